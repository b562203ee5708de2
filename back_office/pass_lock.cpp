/*
 * Opens or creates the folder's lock file and takes an exclusive flock on it without waiting. The
 * descriptor then belongs to a PassLock, whose destructor closes it and so releases the lock.
 */
#include "pass_lock.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::optional<PassLock> PassLock::Take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("Cannot open " + file.string() + ": " + std::strerror(errno));
    int taken;
    do taken = ::flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken == 0) return PassLock(fd);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw std::runtime_error("Cannot lock " + file.string() + ": " + std::strerror(error));
}

// The moved-from object is left at -1, so only one destructor closes the descriptor.
PassLock::PassLock(PassLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PassLock::~PassLock() {
    if (fd_ >= 0) ::close(fd_);
}
