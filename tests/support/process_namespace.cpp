#include "process_namespace.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {
namespace {

// Set for the binary run again inside its namespace.
constexpr const char* kInsideVariable = "TILLORA_OWN_PROCESS_NAMESPACE";

// unshare's options for a PID namespace with its own /proc; --kill-child ends the namespace when
// unshare itself is ended (ctest's time-out). Without root a user namespace of the same user is
// made first, in which the mount of /proc is allowed.
std::vector<std::string> unshareCommand(bool asRoot) {
    std::vector<std::string> command{"unshare"};
    if (!asRoot) command.insert(command.end(), {"--user", "--map-current-user"});
    command.insert(command.end(), {"--pid", "--fork", "--mount-proc", "--kill-child"});
    return command;
}

std::vector<char*> argumentArray(std::vector<std::string>& words) {
    std::vector<char*> array;
    for (std::string& word : words) array.push_back(word.data());
    array.push_back(nullptr);
    return array;
}

// Whether the command runs and ends with status 0, its output and errors dropped.
bool succeeds(std::vector<std::string> command) {
    std::vector<char*> arguments = argumentArray(command);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ownExecutable() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

// The embedded database engine's lock tables, for this namespace alone. The engine knows the
// processes attached to a database by their ids and drops those no longer alive; ids of this
// namespace, read in another, name other processes (or none). A till killed here leaves its entry
// in the table of its database file, and a later database made on the same machine may get that
// file's inode and so that table: with the tables shared, a process outside would take the dead
// entry for a live one and wait on it for ever.
std::string ownDatabaseLockFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tillora-test-fblock.XXXXXX";
    if (!::mkdtemp(folder.data())) return {};
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    return folder;
}

// The namespace's first process: every process whose parent ends is given to it, and a signal
// without a handler sent from inside the namespace does not reach it. So it runs the tests as a
// child and only waits.
std::optional<int> runTestsAsChild() {
    const std::string lockFolder = ownDatabaseLockFolder();
    const pid_t tests = ::fork();
    if (tests <= 0) return std::nullopt;  // the child (or no child: the tests run here)
    const auto ended = [&](int status) {
        std::error_code ignored;
        if (!lockFolder.empty()) std::filesystem::remove_all(lockFolder, ignored);
        return status;
    };
    for (;;) {
        int status = 0;
        const pid_t child = ::waitpid(-1, &status, 0);
        if (child == tests) return ended(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        if (child < 0 && errno != EINTR) return ended(1);
    }
}

}  // namespace

std::optional<int> RunInOwnProcessNamespace(char** argv) {
    if (std::getenv(kInsideVariable)) return ::getpid() == 1 ? runTestsAsChild() : std::nullopt;
    const std::string self = ownExecutable();
    if (!self.empty()) {
        for (const bool asRoot : {true, false}) {
            if (asRoot && ::geteuid() != 0) continue;
            std::vector<std::string> probe = unshareCommand(asRoot);
            probe.push_back("true");
            if (!succeeds(probe)) continue;
            std::vector<std::string> command = unshareCommand(asRoot);
            command.insert(command.end(), {"--", self});
            for (char** word = argv + 1; *word; ++word) command.push_back(*word);
            ::setenv(kInsideVariable, "1", 1);
            std::vector<char*> arguments = argumentArray(command);
            ::execvp(arguments[0], arguments.data());
            ::unsetenv(kInsideVariable);
            break;
        }
    }
    std::fprintf(stderr,
                 "No process namespace of its own (unshare cannot make one here): the programs these tests start see "
                 "every process of the machine, and a till running elsewhere on it stops the till they start.\n");
    return std::nullopt;
}

}  // namespace testsupport
