#include "clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

TEST(ClockTest, ManualClockMovesOnlyWhenToldAndSleepsWithoutWaiting) {
    using namespace std::chrono;
    platform::ManualClock manual(system_clock::from_time_t(0) + hours(24 * 365));
    platform::setClock(&manual);
    auto before = platform::clock().now();
    auto steadyBefore = platform::clock().steadyNow();
    auto wallStart = steady_clock::now();
    platform::clock().sleepMs(60 * 60 * 1000);  // an hour, at once
    EXPECT_LT(steady_clock::now() - wallStart, seconds(5));
    EXPECT_EQ(platform::clock().now() - before, hours(1));
    EXPECT_EQ(platform::clock().steadyNow() - steadyBefore, hours(1));
    platform::setClock(nullptr);
    EXPECT_GT(platform::clock().now(), before);  // the system clock is back
}

TEST(ClockTest, LocalTimeFields) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 58;
    tm.tm_isdst = -1;
    auto t = platform::toLocal(std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(250));
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.millisecond, 250);
    EXPECT_EQ(t.weekday, 4);  // a Thursday
}

// A wait a test sets through the environment: a whole number of milliseconds, 0 included; a text
// that is no such number, or none, keeps the program's own wait.
TEST(ClockTest, EnvironmentWaitTakesAWholeNumberOrKeepsTheFallback) {
    const char* name = "TILLORA_TEST_WAIT_MS";
    const std::pair<const char*, int> cases[] = {{nullptr, 150}, {"", 150}, {"50", 50}, {"0", 0},
                                                 {"-5", 150}, {"5x", 150}, {"x", 150}};
    for (const auto& [text, expected] : cases) {
        if (text) ::setenv(name, text, 1);
        else ::unsetenv(name);
        EXPECT_EQ(platform::environmentWaitMs(name, 150), expected) << (text ? text : "(unset)");
    }
    ::unsetenv(name);
}

}  // namespace
