/*
 * Gives each test a folder of its own as the working folder and points the settings store and the
 * port and registry environment variables at it. It also freezes the clock at a set local time and
 * installs a message handler that records every text and answers from a queue. TearDown undoes
 * these in reverse order and deletes the folder only when the test passed, so the files of a
 * failed test stay behind to be looked at.
 */
#include "test_environment.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testsupport {

ScriptedMessages::ScriptedMessages() {
    // The lock lets messages come from any thread while the test queues answers or reads the
    // texts.
    platform::ui::setMessageHandler([this](const platform::ui::MessageRequest& r) {
        std::lock_guard lock(mutex_);
        texts_ << r.text;
        if (!answers_.empty()) {
            int a = answers_.front();
            answers_.pop_front();
            return a;
        }
        // With the queue empty, a Yes/No or Yes/No/Cancel question gets Yes and anything else gets
        // Ok.
        return (r.buttons == platform::ui::Buttons::YesNo || r.buttons == platform::ui::Buttons::YesNoCancel) ? int(platform::ui::Yes)
                                                                                                         : int(platform::ui::Ok);
    });
    // Program ends then throw, which startSaleWindow() catches, instead of ending the test binary.
    platform::ui::setEndProgramThrows(true);
}

ScriptedMessages::~ScriptedMessages() {
    platform::ui::setMessageHandler({});
    platform::ui::setEndProgramThrows(false);
}

void ScriptedMessages::answerNext(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

QStringList ScriptedMessages::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

bool ScriptedMessages::shown(const QString& text) const { return texts().contains(text); }

void ScriptedMessages::clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
}

void TestEnvironment::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    // The unique folder sits above the one named after the test, so TearDown removes both at once
    // through parent_path().
    dir_ = makeUniqueFolder(std::filesystem::temp_directory_path(), "tillora-test-") / name;
    std::filesystem::create_directories(dir_ / "ports");
    previousDir_ = std::filesystem::current_path();
    // From here on, relative paths used by the code under test land in the test's folder.
    std::filesystem::current_path(dir_);
    ::setenv("TILLORA_PORTS", portsDir().c_str(), 1);
    ::setenv("TILLORA_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
    platform::SettingsStore::setCurrent(dir_ / "registry.reg");
    // 2026-03-02 10:15:00 local time: a fixed day, away from midnight and month ends.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 2;
    tm.tm_hour = 10;
    tm.tm_min = 15;
    // A value of -1 lets mktime decide whether daylight time applies on this local date.
    tm.tm_isdst = -1;
    clock_ = std::make_unique<platform::ManualClock>(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
    platform::setClock(clock_.get());
    messages_ = std::make_unique<ScriptedMessages>();
}

void TestEnvironment::TearDown() {
    // The message handler goes first, then the clock, in reverse of the order SetUp set them.
    messages_.reset();
    platform::setClock(nullptr);
    std::filesystem::current_path(previousDir_);
    if (!HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_.parent_path(), ec);
    }
}

void TestEnvironment::setupInteger(const std::string& name, int value) { settings().writeInteger(kSetupKey, name, value); }

void TestEnvironment::setupText(const std::string& name, const std::string& value) { settings().writeText(kSetupKey, name, value); }

std::filesystem::path makeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X with random characters and makes the folder with owner-only
    // access; the buffer then holds the final name.
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
    return pattern;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing file leaves the stream failed, so the range is empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
