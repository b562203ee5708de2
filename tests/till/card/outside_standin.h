// The outside vendor's library stood in on a test's till (terminal kind 3): the stand-in copied
// into a folder of its own, the library's and its slip's Windows paths pointing there, and what the
// stand-in is to answer.
#pragma once

#include "outside_terminal_control.h"
#include "settings_store.h"
#include "terminal_request.h"
#include "windows_paths.h"

#include <filesystem>
#include <vector>

namespace outsidetest {

// Copies the stand-in into `library` and points the library's path there and the slip's at `slip`.
inline void installStandIn(const std::filesystem::path& standIn, const std::filesystem::path& library,
                           const std::filesystem::path& slip,
                           platform::SettingsStore& store = platform::SettingsStore::current()) {
    std::filesystem::create_directories(library);
    std::filesystem::copy_file(standIn, library / "arccom.so");
    platform::mapWindowsPath(kArccomLibrary, (library / "arccom.so").string(), store);
    platform::mapWindowsPath(kArccomSlipFile, slip.string(), store);
}

// Every call answered by the next of `results` (the last one for the rest), its slip written to
// `slip`; call `killAtCall` kills its caller as it answers (0: none). Forgets the requests kept.
inline void answer(const std::filesystem::path& library, const std::filesystem::path& slip, std::vector<int> results,
                   int killAtCall = 0) {
    sim::OutsideTerminalControl c;
    c.results = std::move(results);
    c.slipFile = slip;
    c.slipLines = {"INGENICO", "Darijums %n"};
    c.killAtCall = killAtCall;
    c.write(library);
}

}  // namespace outsidetest
