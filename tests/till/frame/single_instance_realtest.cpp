// The real till program started a second time on the same folder while it runs: the newcomer,
// once its cashier has logged in, says that two cannot run at once and ends; the running till is
// not touched and goes on selling. (The binary runs in a process namespace of its own, so only
// its own tills count.)
#include "real_till.h"

#include <QProcess>
#include <QTest>

namespace {

using SingleInstance = testsupport::RealTillTest;

TEST_F(SingleInstance, ASecondTillOnTheSameFolderIsRefusedAndTheFirstGoesOn) {
    ASSERT_TRUE(startTill());
    const QString sale = waitForWindow("^Tillora Te str");

    QProcess second;
    ASSERT_TRUE(startProgram(second));
    ASSERT_TRUE(logIn());
    // The refusal "Vienlaicīgi atvērt divas sistēmas nedrīkst !!!" in a message box without a
    // caption, in place of a sale window.
    const QString refusal = waitForWindow("^ $");
    ASSERT_FALSE(refusal.isEmpty()) << "the second till showed no message";
    EXPECT_EQ(second.state(), QProcess::Running);
    giveKeyboard(refusal);
    pressKeys({"Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);

    // The first till still has its sale window, the only one, and sells.
    ASSERT_TRUE(tillRunning());
    EXPECT_EQ(waitForWindow("^Tillora Te str"), sale);
    giveKeyboard(sale);
    typeText("4750001000017");
    pressKeys({"Return"});
    pressKeys({"slash"});
    const QString payment = waitForWindow("^Čeka apmaksa$");
    ASSERT_FALSE(payment.isEmpty()) << "no payment dialog";
    giveKeyboard(payment);
    typeText("5");
    pressKeys({"Return"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto printed = paper();
            return std::find(printed.begin(), printed.end(), "Čeks Nr 2") != printed.end();
        },
        15000));
}

}  // namespace
