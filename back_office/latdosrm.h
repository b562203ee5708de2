// LatDosToWin: Latvian letters of the DOS code page the older exchange programs write, to their
// Windows-1257 bytes; WinToLatDos the other way, for a program that writes such a table.
#pragma once

#include <string>
#include <string_view>

// Each of the 22 Latvian letters' DOS bytes becomes its Windows-1257 byte; every other byte is
// copied, so the result has the input's length.
std::string LatDosToWin(std::string_view dosBytes);

// Each of the 22 letters' Windows-1257 byte becomes its DOS byte; every other byte is copied.
std::string WinToLatDos(std::string_view windowsBytes);
