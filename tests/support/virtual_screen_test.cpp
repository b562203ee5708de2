// The virtual screen a real-till test runs its programs on: the same server for the whole test,
// whatever clients come and go on it, and a display of its own beside the other tests'.
#include "real_till.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// xprop on the screen's root window: its output, none when it could not run.
std::optional<std::string> xprop(const QString& display, const QStringList& arguments) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    client.setProcessEnvironment(env);
    client.start("xprop", QStringList{"-root"} + arguments);
    if (!client.waitForFinished(10000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return std::nullopt;
    return client.readAllStandardOutput().toStdString();
}

class VirtualScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xprop").isEmpty())
            GTEST_SKIP() << "Xvfb or xprop is missing (scripts/bootstrap installs them)";
    }
};

// A server that starts itself again as its last client leaves refuses a client that comes just
// then: the till a test starts again after the previous one, or after the test's own xdotool.
// What one client leaves on the root window is still there for the next: the server was not
// started again between them.
TEST_F(VirtualScreenTest, TheServerOutlivesItsLastClient) {
    testsupport::VirtualScreen screen;
    ASSERT_TRUE(screen.start());
    for (int client = 0; client < 3; ++client) {
        ASSERT_TRUE(xprop(screen.display(), {"-f", "TILLORA_MARK", "8s", "-set", "TILLORA_MARK", "kept"}));
        EXPECT_EQ(xprop(screen.display(), {"TILLORA_MARK"}), "TILLORA_MARK(STRING) = \"kept\"\n") << "client " << client;
    }
}

TEST_F(VirtualScreenTest, ScreensOfOneRunHaveDisplaysOfTheirOwn) {
    testsupport::VirtualScreen first;
    testsupport::VirtualScreen second;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    EXPECT_NE(first.display(), second.display());
    ASSERT_TRUE(xprop(second.display(), {"-f", "TILLORA_MARK", "8s", "-set", "TILLORA_MARK", "second"}));
    const auto onFirst = xprop(first.display(), {"TILLORA_MARK"});
    ASSERT_TRUE(onFirst);
    EXPECT_EQ(onFirst->find("second"), std::string::npos) << *onFirst;
}

}  // namespace
