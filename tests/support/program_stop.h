// A program of the suite started by a test and told to end as the system tells it (a service
// manager's SIGTERM): how the test knows the program has taken the stop signals, and how it ended.
#pragma once

#include <QProcess>

#include <chrono>

namespace testsupport {

// Waits until the process handles SIGTERM itself (its application object stands), at most
// `timeout`; false when it never did.
bool waitUntilStopsTaken(QProcess& program, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Sends the program SIGTERM once it takes it (or once the wait for that is over) and waits at most `timeout` (a bound on a hang) for
// its end; true when it ended of itself (its own exit, not killed by the signal).
bool stopsOnSigterm(QProcess& program, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
