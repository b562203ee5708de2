// Who acts on the signals that tell a program to end (SIGTERM, SIGINT, SIGHUP): the program itself
// once its application object takes them, and then no library it loads.
#pragma once

namespace platform {

// Whether the program takes those signals itself (platform::StoppableApplication): a library that
// would act on them inside the program (the embedded database engine shuts itself down) leaves
// them to it. A program that does not, a command-line tool, keeps the library's own handling.
bool stopSignalsTaken();
void setStopSignalsTaken(bool taken);

}  // namespace platform
