#include "command_file_watch.h"

#include "command_file_exchange.h"

#include <QSocketNotifier>

#include <cstring>
#include <string_view>

#include <sys/inotify.h>
#include <unistd.h>

namespace command_file {

namespace {

// Complete: the driving program renamed its file into place, or closed the file it wrote under
// the name itself.
constexpr std::uint32_t kCompleteMask = IN_MOVED_TO | IN_CLOSE_WRITE;

}  // namespace

bool TellsOfCommandFile(std::span<const char> events) {
    std::size_t at = 0;
    while (at + sizeof(inotify_event) <= events.size()) {
        inotify_event event;
        std::memcpy(&event, events.data() + at, sizeof event);
        if (event.mask & IN_Q_OVERFLOW) return true;
        const std::size_t nameAt = at + sizeof(inotify_event);
        if (nameAt + event.len > events.size()) break;
        // The name is padded with NULs to its field's length.
        const std::string_view name(events.data() + nameAt, ::strnlen(events.data() + nameAt, event.len));
        if ((event.mask & kCompleteMask) && name == kCommandFileName) return true;
        at = nameAt + event.len;
    }
    return false;
}

CommandFileWatch::CommandFileWatch(const std::filesystem::path& folder, std::function<void()> arrived, QObject* parent)
    : QObject(parent), arrived_(std::move(arrived)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    if (::inotify_add_watch(fd_, folder.c_str(), kCompleteMask) < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readNotices(); });
}

CommandFileWatch::~CommandFileWatch() {
    if (fd_ < 0) return;
    delete notifier_;
    ::close(fd_);
}

void CommandFileWatch::readNotices() {
    // Every notice waiting is read before the till is told once: the file is served whole, however
    // many notices its arrival made.
    alignas(inotify_event) char buffer[4096];
    bool told = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) break;
        told = TellsOfCommandFile(std::span<const char>(buffer, std::size_t(got))) || told;
    }
    if (told) arrived_();
}

}  // namespace command_file
