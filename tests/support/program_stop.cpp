#include "program_stop.h"

#include <signal.h>

#include <fstream>
#include <string>
#include <thread>

namespace testsupport {
namespace {

// The signals the process catches, from the "SigCgt" line of its status (a mask in hex, bit n-1
// for signal n).
bool catchesSigterm(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

}  // namespace

bool waitUntilStopsTaken(QProcess& program, std::chrono::milliseconds timeout) {
    if (!program.waitForStarted(int(timeout.count()))) return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (program.state() == QProcess::Running && !catchesSigterm(program.processId())) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return program.state() == QProcess::Running;
}

bool stopsOnSigterm(QProcess& program, std::chrono::milliseconds timeout) {
    // Sent even to a program that never took the signal: it is to end all the same.
    (void)waitUntilStopsTaken(program);
    if (program.state() != QProcess::Running || ::kill(pid_t(program.processId()), SIGTERM) != 0) return false;
    if (!program.waitForFinished(int(timeout.count()))) return false;
    return program.exitStatus() == QProcess::NormalExit;
}

}  // namespace testsupport
