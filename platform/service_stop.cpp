#include "service_stop.h"
#include "stop_signals.h"

#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Written by the application's end, never by a signal (no signal has the number 0).
constexpr char kWatchEnds = 0;
// How soon a stop that found the program inside its work looks again.
constexpr int kLookAgainMs = 50;

// The self-pipe: all a signal handler may safely do is write a byte to it.
int wakeRead = -1;
int wakeWrite = -1;
std::thread watcher;

void onStopSignal(int signal) {
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

void setStopHandlers(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

// The next byte of the pipe; nothing when `deadline` passed first or the pipe failed.
std::optional<char> nextByte(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            timeoutMs = int(left.count());
        }
        pollfd ready{wakeRead, POLLIN, 0};
        const int count = ::poll(&ready, 1, timeoutMs);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) continue;  // the deadline is looked at again above
        char byte = 0;
        const ssize_t read = ::read(wakeRead, &byte, 1);
        if (read == 1) return byte;
        if (read < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

}  // namespace

StoppableApplication::StoppableApplication(int& argc, char** argv) : QApplication(argc, argv) {
    int ends[2];
    // Without the pipe the signals keep their default: the process ends where it stands.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    wakeRead = ends[0];
    wakeWrite = ends[1];
    // A handler never waits on a full pipe: one byte in it is enough to be heard.
    ::fcntl(wakeWrite, F_SETFL, ::fcntl(wakeWrite, F_GETFL) | O_NONBLOCK);
    watcher = std::thread([this] {
        const std::optional<char> signal = nextByte(std::nullopt);
        if (!signal || *signal == kWatchEnds) return;
        QMetaObject::invokeMethod(this, [this] { stopAsked(); }, Qt::QueuedConnection);
        // Another signal changes nothing; only the program's end stops the clock.
        const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        for (;;) {
            const std::optional<char> next = nextByte(deadline);
            if (next == kWatchEnds) return;
            if (!next) std::_Exit(128 + *signal);
        }
    });
    // Installed before any database is attached: the embedded engine, installing its own handlers
    // at its first attachment, calls this one before its own, which then does nothing (see
    // useSharedEmbeddedEngine).
    setStopSignalsTaken(true);
    setStopHandlers(onStopSignal);
}

StoppableApplication::~StoppableApplication() {
    if (!watcher.joinable()) return;
    // What is left of the process's end is no longer this object's: a signal ends it at once.
    setStopHandlers(SIG_DFL);
    setStopSignalsTaken(false);
    const char end = kWatchEnds;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &end, 1);
    watcher.join();
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

void StoppableApplication::setClose(std::function<void()> close) {
    close_ = std::move(close);
    if (stopPending_) QTimer::singleShot(0, this, [this] { closeWhenAtTop(); });
}

bool StoppableApplication::notify(QObject* receiver, QEvent* event) {
    // Events of other threads (the scanner's, the engine's) are theirs; only the main thread's work
    // is counted.
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    ++handling_;
    const struct Handled {
        int& count;
        ~Handled() { --count; }
    } handled{handling_};
    return QApplication::notify(receiver, event);
}

void StoppableApplication::stopAsked() {
    if (stopPending_) return;
    stopPending_ = true;
    closeWhenAtTop();
}

void StoppableApplication::closeWhenAtTop() {
    if (closing_ || !close_) return;
    // Only the event that brought this call is being handled, straight from the main loop: no step
    // of the program's work is under way (nor waits for its device in processEvents), no dialog
    // waits for an answer in a loop of its own.
    const bool atTop = handling_ == 1 && QThread::currentThread()->loopLevel() == 1 && !activeModalWidget() &&
                       !activePopupWidget();
    if (!atTop) {
        QTimer::singleShot(kLookAgainMs, this, [this] { closeWhenAtTop(); });
        return;
    }
    closing_ = true;
    close_();
}

}  // namespace platform
