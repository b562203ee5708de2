/*
 * Supplies the process-wide clock: the system clock by default, swappable through an atomic
 * pointer for a manual clock that tests move by hand. It also converts times to local calendar
 * fields and reads waits from the environment. The manual clock's sleeps advance both its wall and
 * steady readings instead of blocking, so time-outs measured with steadyNow expire without real
 * waiting.
 */
#include "clock.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <thread>

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
    void sleepMs(int ms) override {
        // Zero or negative waits return at once.
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

SystemClock systemClock;
std::atomic<Clock*> installed{&systemClock};

}  // namespace

Clock& clock() { return *installed.load(); }

// The caller keeps ownership, so an installed clock must outlive every use of clock().
void setClock(Clock* replacement) { installed.store(replacement ? replacement : &systemClock); }

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : now_(start), steady_(std::chrono::steady_clock::time_point{}) {}

std::chrono::system_clock::time_point ManualClock::now() const { return now_; }
std::chrono::steady_clock::time_point ManualClock::steadyNow() const { return steady_; }
void ManualClock::sleepMs(int ms) { advance(std::chrono::milliseconds(ms > 0 ? ms : 0)); }
void ManualClock::set(std::chrono::system_clock::time_point when) { now_ = when; }
// Both readings move together: advancing 1500 ms moves wall and steady time by 1500 ms.
void ManualClock::advance(std::chrono::milliseconds by) {
    now_ += by;
    steady_ += by;
}

LocalTime toLocal(std::chrono::system_clock::time_point when) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // For example, 1234567 ms gives 1234 seconds here and millisecond 567 below.
    std::time_t seconds = std::time_t(ms / 1000);
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms % 1000), tm.tm_wday};
}

LocalTime localNow() { return toLocal(clock().now()); }

int environmentWaitMs(const char* name, int fallbackMs) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallbackMs;
    const std::string_view digits(text);
    int ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    // The whole text must parse as a non-negative integer: "250" gives 250, while "25x" or "-5"
    // keeps the fallback.
    return error == std::errc() && end == digits.data() + digits.size() && ms >= 0 ? ms : fallbackMs;
}

}  // namespace platform
