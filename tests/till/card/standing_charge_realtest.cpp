// A sale of 4.47 paid on two card rows, 2.00 and 2.47: the terminal (kind 2, on the real till's
// serial line) approves the 2.00 and the 2.47's dialog is closed, and the 2.00 stands on the open
// receipt (a driving program's RESET, the customer walking away, leaves it standing when the
// terminal refuses its cancellation, which goes out with nobody's press). The rest pays it beside the charge, by the one rule of
// every road: typed at the window ("/0=2.47") and a driving program's PAYM of the rest alone. The receipt is registered
// once, its rows the standing 2.00 by card and the 2.47 in cash, nothing asked of the terminal
// again, and the fiscal memory's card sum is the 2.00.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "command_file_messages.h"
#include "payment_text.h"
#include "pending_receipt.h"

#include <QTest>

namespace {

namespace fs = std::filesystem;
using cardtest::kCardDialog;
const char* const kMessageBox = "^ $";

class StandingCharge : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
protected:
    void SetUp() override {
        OnFiscalKind::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("000"))});
    }
    // Every message box the till shows closed with Enter; their texts.
    QStringList closeBoxes(std::chrono::seconds firstWait = std::chrono::seconds(3)) {
        QStringList texts;
        for (QString box; !(box = waitForWindow(kMessageBox, texts.isEmpty() ? firstWait : std::chrono::seconds(3), box)).isEmpty();) {
            (void)QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").has_value(); }, 5000);
            texts << shownText("/qt_msgbox_label").value_or(QString());
            giveKeyboard(box);
            pressKeys({"Return"});
        }
        return texts;
    }
    // The till stopped: one receipt registered, paid 2.00 by card beside 2.47 in cash; the terminal
    // asked for the 2.00 alone and for no cancellation but those given (refused); the card sum the
    // 2.00.
    void expectPaidOnce(const std::vector<std::string>& cancellations = {}) {
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
        EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE ANULETS = 'F'").toString(), "/1=2.00/0=2.47");
        EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{"200"});
        EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), cancellations);
        EXPECT_EQ(terminal.chargedCents(), 200);
        closeDb();
        EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 200);
    }
};

TEST_P(StandingCharge, AHostsPaymentOfTheRestPaysBesideIt) {
    // The RESET's cancellation of the 2.00 refused.
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    sendCommands("SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n");
    QString last;
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, last));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, last, QStringLiteral("Escape")));
    const QStringList paid = waitForReply();
    ASSERT_FALSE(paid.isEmpty());
    EXPECT_EQ(paid.last(), command_file::messages::kEftCancel) << paid.join(" | ").toStdString();
    sendCommands("RESET:\r\n");
    const QStringList reset = waitForReply();
    EXPECT_TRUE(reset.contains(ChargeNotCancelledMessage(2.00, 2.47))) << reset.join(" | ").toStdString();
    sendCommands("PAYM:MEDIA=0;AMOUNT=2.47;\r\n");
    EXPECT_EQ(waitForReply(), QStringList{command_file::messages::kOk});
    stopTillOncePendingDropped();
    expectPaidOnce({"200"});
}

TEST_P(StandingCharge, TheRestTypedAtTheWindowPaysBesideIt) {
    setupInteger("FiskPrinteris", 0);
    ASSERT_TRUE(startTill());
    typeText("3*4750001000024");
    pressKeys({"Return"});
    typePayment("1=2.00/1=2.47");
    QString last;
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, last));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, last, QStringLiteral("Escape")));
    closeBoxes();
    EXPECT_TRUE(waitForShownText("POSMain/StatusPanel0", StandingChargeStatus(2.00, 2.47)));
    giveKeyboard(waitForWindow("^Tillora Te str"));
    typePayment("0=2.47");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 30000));
    const QStringList said = closeBoxes();
    EXPECT_FALSE(said.contains(kNotEnoughMessage)) << said.join(" | ").toStdString();
    stopTill();
    expectPaidOnce();
}

INSTANTIATE_TEST_SUITE_P(Kinds, StandingCharge, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
