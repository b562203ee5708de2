/*
 * Provides the shared ground of the device simulators. FaultSwitches keeps a use count for each
 * fault name under a mutex, and Trace collects readable lines under its own mutex. PseudoTerminal
 * opens a master/slave pair, keeps the slave open in raw mode and can link it under a port name.
 * SerialDevice runs a reader thread that polls the master and hands each chunk to received();
 * replies pass through send(), which applies the armed generic faults, and then through
 * writePaced(), which times the bytes to the baud rate. unplug() stops the reader and closes the
 * master, and plugBackIn() builds a new pair and starts again with the saved port name and baud.
 */
#include "serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sim {
namespace {

// Milliseconds on the monotonic clock; only the difference between two calls means anything.
long nowMs() {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// A duration of zero or less returns at once.
void sleepMs(long ms) {
    if (ms > 0) ::usleep(useconds_t(ms) * 1000);
}

}  // namespace

// ---- FaultSwitches ----

void FaultSwitches::arm(const std::string& name, int times) {
    std::lock_guard lock(mutex_);
    // Arming again replaces the remaining count instead of adding to it; a count of zero or less
    // is stored but is never taken or reported as armed.
    armed_[name] = times;
}

void FaultSwitches::disarm(const std::string& name) {
    std::lock_guard lock(mutex_);
    armed_.erase(name);
}

void FaultSwitches::clear() {
    std::lock_guard lock(mutex_);
    armed_.clear();
}

bool FaultSwitches::take(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = armed_.find(name);
    if (it == armed_.end() || it->second <= 0) return false;
    // The entry is removed once its last use is spent, so a later take() or armed() finds nothing.
    if (--it->second == 0) armed_.erase(it);
    return true;
}

bool FaultSwitches::armed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = armed_.find(name);
    return it != armed_.end() && it->second > 0;
}

// ---- Trace ----

std::string hex(const Bytes& bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Upper-case pairs separated by single spaces, e.g. {0x02, 0xAF} gives "02 AF"; buf holds
        // a space, two digits and the terminator, and empty input gives an empty string.
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

void Trace::received(const Bytes& bytes, const std::string& note) { add("<- " + hex(bytes) + (note.empty() ? "" : "  " + note)); }
void Trace::sent(const Bytes& bytes, const std::string& note) { add("-> " + hex(bytes) + (note.empty() ? "" : "  " + note)); }
void Trace::note(const std::string& text) { add("** " + text); }

void Trace::add(const std::string& line) {
    // Lines come from the reader thread and from the test thread alike, so every access takes the
    // lock.
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::string Trace::text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    return out;
}

std::vector<std::string> Trace::lines() const {
    std::lock_guard lock(mutex_);
    // Hands back a copy made under the lock, so the caller can walk it while the device keeps
    // adding lines.
    return lines_;
}

void Trace::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// ---- PseudoTerminal ----

PseudoTerminal::PseudoTerminal() { open(); }

void PseudoTerminal::open() {
    // O_NOCTTY keeps the pair from becoming the simulator's controlling terminal. Each failing
    // step below closes what was opened and leaves master_ at -1, which isOpen() reports.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = name;
    // Raw line discipline on the slave, so the program's bytes pass untouched whatever it sets.
    slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // When the slave cannot be opened, slaveKeeper_ stays -1 while the master is still usable, and
    // the raw setup is skipped.
    if (slaveKeeper_ >= 0) {
        termios tio{};
        ::tcgetattr(slaveKeeper_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slaveKeeper_, TCSANOW, &tio);
    }
    // A non-blocking master makes a write into a full queue return EAGAIN, which writePaced
    // retries, instead of blocking the device's thread.
    int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    // The link is left when it leads elsewhere by now: another run of the simulators took the port.
    std::error_code ec;
    if (!link_.empty() && std::filesystem::read_symlink(link_, ec) == slavePath_) std::filesystem::remove(link_, ec);
    if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
    if (master_ >= 0) ::close(master_);
}

bool PseudoTerminal::linkAs(const std::filesystem::path& portsDir, const std::string& comName) {
    std::error_code ec;
    std::filesystem::create_directories(portsDir, ec);
    std::filesystem::path link = portsDir / comName;
    std::filesystem::remove(link, ec);
    // The error code is reused by every call, so only the result of creating the link decides
    // success; the directory and remove steps may fail silently.
    std::filesystem::create_symlink(slavePath_, link, ec);
    if (ec) return false;
    link_ = link;
    return true;
}

int PseudoTerminal::pendingToProgram() const {
    int pending = 0;
    // Stays 0 when no slave is kept or the ioctl fails.
    if (slaveKeeper_ >= 0) ::ioctl(slaveKeeper_, FIONREAD, &pending);
    return pending;
}

void PseudoTerminal::discardPendingToProgram() {
    std::uint8_t buffer[512];
    // The program may take the same bytes meanwhile: a read that finds none must not wait.
    const int flags = ::fcntl(slaveKeeper_, F_GETFL);
    ::fcntl(slaveKeeper_, F_SETFL, flags | O_NONBLOCK);
    for (int pending = pendingToProgram(); pending > 0; pending = pendingToProgram()) {
        // At most 512 bytes per pass, counting again after each read; an empty or failed read
        // means the program took the bytes first, and the loop stops.
        if (::read(slaveKeeper_, buffer, std::min<std::size_t>(sizeof buffer, std::size_t(pending))) <= 0) break;
    }
    ::fcntl(slaveKeeper_, F_SETFL, flags);
}

void PseudoTerminal::holdProgramOutput(bool held) {
    // Does nothing when no slave is kept.
    if (slaveKeeper_ >= 0) ::tcflow(slaveKeeper_, held ? TCOOFF : TCOON);
}

void PseudoTerminal::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PseudoTerminal::reopen() {
    closeMaster();
    // Both descriptors are closed before open() makes the new pair, so slavePath_ changes and the
    // old link goes stale until linkAs runs again.
    if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
    slaveKeeper_ = -1;
    open();
}

// ---- SerialDevice ----

SerialDevice::~SerialDevice() { stop(); }

bool SerialDevice::start(const std::filesystem::path& portsDir, const std::string& comName, long baud) {
    if (!pty_.isOpen()) return false;
    // An empty portsDir skips linking, so the program reaches the device only through slavePath().
    if (!portsDir.empty() && !pty_.linkAs(portsDir, comName)) return false;
    portsDir_ = portsDir;
    comName_ = comName;
    // The port name and baud are kept for plugBackIn(), which calls start() again with them.
    baud_ = baud;
    if (watchFlushes_) {
        // Packet mode: every read of the master starts with a status byte, 0 before data.
        int on = 1;
        if (::ioctl(pty_.masterFd(), TIOCPKT, &on) != 0) return false;
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) return false;
    running_ = true;
    // Starting the activity clock now makes waitIdle count its quiet period from the start.
    lastActivityMs_ = nowMs();
    reader_ = std::thread([this] { readLoop(); });
    return true;
}

void SerialDevice::stop() {
    // exchange turns a second call, or the destructor's call after an earlier stop(), into a
    // no-op.
    if (!running_.exchange(false)) return;
    const std::uint64_t one = 1;
    // Writing to the eventfd makes it readable, so the reader's poll returns and the loop sees
    // running_ already false.
    if (::write(wake_, &one, sizeof one) < 0) std::perror("serial device: waking the reader");
    if (reader_.joinable()) reader_.join();
    ::close(wake_);
    wake_ = -1;
}

void SerialDevice::unplug() {
    // The reader is joined before the master is closed, so it never polls or reads a closed
    // descriptor.
    stop();
    trace_.note("unplugged");
    pty_.closeMaster();
}

bool SerialDevice::plugBackIn() {
    if (running_) return false;
    pty_.reopen();
    trace_.note("plugged back in");
    return start(portsDir_, comName_, baud_);
}

void SerialDevice::waitIdle(int quietMs, int limitMs) {
    // Quiet means: nothing waiting on the line, nothing being handled, and nothing new for quietMs
    // counted from the call at the earliest: bytes the program has just written can still be on
    // their way through the pseudo-terminal and not yet countable.
    const long start = nowMs();
    // With quietMs 100 and no traffic, this returns about 100 ms after the call; a chunk handled
    // 60 ms in pushes the return to at least 160 ms. At limitMs it returns without any sign of
    // whether the device went quiet.
    while (nowMs() - start < limitMs) {
        int pending = 0;
        ::ioctl(pty_.masterFd(), FIONREAD, &pending);
        if (pending == 0 && !handling_ && nowMs() - std::max(start, lastActivityMs_.load()) >= quietMs) return;
        sleepMs(5);
    }
}

void SerialDevice::readLoop() {
    std::uint8_t buffer[4096];
    while (running_) {
        // stop() wakes the wait at once through wake_.
        pollfd p[2] = {{pty_.masterFd(), POLLIN, 0}, {wake_, POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        // A wake from stop(), an interrupted poll or an error goes back to the while test, which
        // ends the loop once running_ is false.
        if (r <= 0 || p[1].revents) continue;
        ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
        if (n <= 0) {
            // The 5 ms back-off keeps a master that keeps polling ready with nothing to read from
            // spinning the thread.
            sleepMs(5);
            continue;
        }
        std::uint8_t* data = buffer;
        if (watchFlushes_) {
            // In packet mode a nonzero first byte is a control report with no data. Only a flush
            // of the read queue is passed on; other reports are dropped.
            if (buffer[0] != TIOCPKT_DATA) {
                if (buffer[0] & TIOCPKT_FLUSHREAD) inputFlushed();
                continue;
            }
            ++data;
            // A packet that holds only the status byte has nothing to hand on.
            if (--n == 0) continue;
        }
        // handling_ and the two timestamps bracket received(), so waitIdle neither returns while a
        // chunk is being handled nor right after it.
        handling_ = true;
        lastActivityMs_ = nowMs();
        Bytes chunk(data, data + n);
        received(chunk);
        lastActivityMs_ = nowMs();
        handling_ = false;
    }
}

void SerialDevice::send(const Bytes& bytes, const std::string& note) {
    // Silent ends the reply before anything is traced as sent. Delay, drop and corrupt run before
    // the trace, so the trace shows the bytes that actually go out. Split and dribble change only
    // how they are written, and split wins when both are armed and the reply has two bytes or
    // more.
    if (faults_.take("silent")) {
        trace_.note("silent: reply not sent (" + hex(bytes) + ")");
        return;
    }
    Bytes out = bytes;
    if (faults_.take("delay")) {
        trace_.note("delay: reply held 1500 ms");
        sleepMs(1500);
    }
    if (!out.empty() && faults_.take("drop")) {
        out.pop_back();
        trace_.note("drop: last byte not sent");
    }
    if (!out.empty() && faults_.take("corrupt")) {
        // For a 5-byte reply, byte 2 is XORed with 0x5A; after a drop the index comes from the
        // shortened size.
        out[out.size() / 2] ^= 0x5A;
        trace_.note("corrupt: byte " + std::to_string(out.size() / 2) + " flipped");
    }
    trace_.sent(out, note);
    if (out.size() > 1 && faults_.take("split")) {
        // A 5-byte reply goes out as 2 bytes, then 3 bytes.
        Bytes first(out.begin(), out.begin() + long(out.size() / 2));
        Bytes second(out.begin() + long(out.size() / 2), out.end());
        writePaced(first);
        sleepMs(300);
        writePaced(second);
        return;
    }
    if (faults_.take("dribble")) {
        for (std::uint8_t b : out) {
            writePaced(Bytes{b});
            sleepMs(20);
        }
        return;
    }
    writePaced(out);
}

void SerialDevice::sendRaw(const Bytes& bytes) {
    trace_.sent(bytes, "raw");
    writePaced(bytes);
}

void SerialDevice::writePaced(const Bytes& bytes) {
    // At a set baud rate each byte takes ten bit times on the wire (start, 8 data, stop); the
    // bytes go out in small slices so the reader sees them arrive as from a real line.
    const std::size_t slice = baud_ > 0 ? std::max<std::size_t>(1, std::size_t(baud_ / 10 / 1000)) : bytes.size();
    auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t n = std::min(slice, bytes.size() - done);
        std::size_t written = 0;
        while (written < n) {
            ssize_t w = ::write(pty_.masterFd(), bytes.data() + done + written, n - written);
            if (w > 0) {
                written += std::size_t(w);
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else {
                sleepMs(1);
            }
        }
        done += n;
        if (baud_ > 0) {
            // Deadlines run from the start of the call rather than from the last slice, so
            // oversleeping does not add up: at 9600 baud byte 10 is due 10*10'000'000/9600 = 10416
            // µs after the start.
            auto due = start + std::chrono::microseconds(long(done) * 10'000'000L / baud_);
            std::this_thread::sleep_until(due);
        }
    }
    // waitIdle then counts its quiet period from the last byte written.
    lastActivityMs_ = nowMs();
}

}  // namespace sim
