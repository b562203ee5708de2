// What the till leaves to a person stays on record until the person is told. A card sale typed at
// the window of the real till, the terminal (kind 2) on its serial line: the purchase of 2.15 is
// approved and its answer lost on the way, and the terminal cannot tell of it when asked for its
// record; the cancellation the till sends at once is refused, so
// the charge may stand on the card and a person must check the terminal. Killed while the box that
// says so shows, the till brings the message back at its next start, to the cashier in a box and to
// a driving program in the answer to its next file; once told, the start after says nothing.
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "recovery_messages.h"
#include "untold_messages.h"

#include <QTest>

#include <filesystem>

namespace {

using cardtest::kCardDialog;
const char* const kMessageBox = "^ $";

class UntoldMessage : public cardtest::TerminalRealTill {
protected:
    void SetUp() override {
        TerminalRealTill::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
    }
    // The text of the message box showing now.
    QString boxText() {
        (void)QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").has_value(); }, 5000);
        return shownText("/qt_msgbox_label").value_or(QString());
    }
};

TEST_F(UntoldMessage, AKillBeforeThePersonIsToldBringsTheMessageBackAtTheNextStartOnce) {
    using sim::PaymentTerminalSim;
    terminal.faults().arm("lost-answer");
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {PaymentTerminalSim::raw({0x04})});  // its record: none
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    typeText("4750001000017");
    pressKeys({"Return"});
    pressKeys({"F12"});  // "Bankas karte F12": the total by card
    QString dialog;
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, dialog));  // the purchase
    // Its answer lost: the card dialog's own box, then the cancellation, with nobody's press.
    const QString lost = waitForWindow(kMessageBox);
    ASSERT_FALSE(lost.isEmpty());
    giveKeyboard(lost);
    pressKeys({"Return"});
    const QString told = CardRequestNotCancelledMessage(2.15);
    // The terminal's refusal of the cancellation closed; the till killed while the box with what
    // is left to a person shows, before the cashier closes it.
    bool shown = false;
    for (QString box; !shown && !(box = waitForWindow(kMessageBox, std::chrono::seconds(15), box)).isEmpty();) {
        shown = boxText().contains(told);
        if (shown) break;
        giveKeyboard(box);
        pressKeys({"Return"});
    }
    ASSERT_TRUE(shown) << "no box saying " << told.toStdString();
    stopTill();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{"215"});
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"215"});

    // Started again, now driven by a program: the cashier's box, and the program's next file is
    // answered with it, nothing of that file done.
    setupInteger("FiskPrinteris", 1);
    QString atStart;
    ASSERT_TRUE(startTill({{kMessageBox, "Return", &atStart}}));
    EXPECT_TRUE(atStart.contains(told)) << atStart.toStdString();
    sendCommands("SALE:PLU=4750001000017;QNTY=1;\r\n");
    const QStringList answered = waitForReply();
    ASSERT_FALSE(answered.isEmpty());
    EXPECT_EQ(answered.first(), told) << answered.join(" | ").toStdString();
    stopTillOnceReplySettled();
    EXPECT_FALSE(std::filesystem::exists(dir() / kUntoldMessagesFile)) << "the message is still on record once told";

    // Told: the next start says nothing, and the next file is served.
    ASSERT_TRUE(startTill());
    EXPECT_TRUE(waitForWindow(kMessageBox, std::chrono::seconds(3)).isEmpty()) << boxText().toStdString();
    sendCommands("SALE:PLU=4750001000017;QNTY=1;\r\nRESET:\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{command_file::messages::kOk, command_file::messages::kOk}));
    stopTill();
    // The purchase, its record and its cancellation: nothing asked of the terminal again.
    EXPECT_EQ(terminal.requestsOfType("1").size(), 3u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
}

}  // namespace
