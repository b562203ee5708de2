// The notice that a command file is complete in the till's folder: renamed into place or closed by
// its writer, and nothing else the folder sees.
#include "command_file_exchange.h"
#include "command_file_watch.h"
#include "test_environment.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

using namespace command_file;
namespace fs = std::filesystem;

namespace {

class CommandFileWatchTest : public testsupport::TestEnvironment {
public:
    void write(const char* name, const std::string& bytes = "SALE:PLU=1;QNTY=1;\r\n") {
        std::ofstream(dir() / name, std::ios::binary) << bytes;
    }
    void move(const char* from, const char* to) { fs::rename(dir() / from, dir() / to); }
};

struct FolderStep {
    const char* what;
    std::function<void(CommandFileWatchTest&)> step;
    bool tells;
};

// Every event the kernel gives for the folder, read as the watch reads it: the kernel queues them
// as the call that made them returns, so a read right after it holds them all.
TEST_F(CommandFileWatchTest, TellsOnlyOfTheCommandFileComplete) {
    const auto put = [](const char* part, const char* name) {
        return [=](CommandFileWatchTest& t) { t.write(part), t.move(part, name); };
    };
    const std::vector<FolderStep> steps{
        {"written as comand.part and renamed", put("comand.part", kCommandFileName), true},
        {"written under its name and closed", [](CommandFileWatchTest& t) { t.write(kCommandFileName); }, true},
        {"the reply written whole", put("ret.pos.part", kReplyFileName), false},
        {"the file taken", put("taken.part", kTakenFileName), false},
        {"another file closed", [](CommandFileWatchTest& t) { t.write("comand.pos2"); }, false},
        {"renamed into place and taken at once",
         [&](CommandFileWatchTest& t) { put("comand.part", kCommandFileName)(t), t.move(kCommandFileName, kTakenFileName); }, true},
    };
    for (const FolderStep& row : steps) {
        SCOPED_TRACE(row.what);
        fs::remove(dir() / kCommandFileName);
        const int fd = ::inotify_init1(IN_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_GE(::inotify_add_watch(fd, dir().c_str(), IN_ALL_EVENTS), 0);
        row.step(*this);
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        ASSERT_GT(got, 0);
        EXPECT_EQ(TellsOfCommandFile(std::span<const char>(buffer, std::size_t(got))), row.tells);
    }
}

// Created and still being written: no notice until its writer closes it.
TEST_F(CommandFileWatchTest, NoticeWhenTheWriterCloses) {
    int told = 0;
    CommandFileWatch watch(dir(), [&told] { ++told; }, nullptr);
    ASSERT_TRUE(watch.watching());

    std::FILE* file = std::fopen((dir() / kCommandFileName).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("SALE:PLU=1;", file);
    std::fflush(file);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 0);
    std::fputs("QNTY=1;\r\n", file);
    std::fclose(file);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 20000));

    // Renamed into place: one notice for the file, however many events its arrival made.
    told = 0;
    fs::remove(dir() / kCommandFileName);
    write("comand.part");
    move("comand.part", kCommandFileName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
}

// A folder the system cannot watch: no watch, and the poll alone serves it.
TEST_F(CommandFileWatchTest, NoWatchOnAFolderThatIsNot) {
    CommandFileWatch watch(dir() / "missing", [] {}, nullptr);
    EXPECT_FALSE(watch.watching());
}

}  // namespace
