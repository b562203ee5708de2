// The terminal's refusal is on record the moment the till reads it, before its message box waits
// for the cashier. The real till worked at its window, the terminal (kind 2) on its serial line, on
// either fiscal-memory kind, killed while the box of the refusal shows and started again on the
// same folder:
// - the cancellation of a standing card charge ("--") refused: the charge stands, so the start
//   cancels it on the terminal as it cancels any charge left on a receipt never numbered, and says
//   so; it never tells an unknown outcome for a cancellation that was answered;
// - a top-up refused after the receipt printed: nothing was issued, so the start annuls the receipt
//   and has nobody check the terminal for a top-up; the terminal is asked nothing more.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "pending_receipt.h"
#include "pending_vouchers.h"
#include "recovery_messages.h"

#include <QTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using cardtest::kCardDialog;
using sim::PaymentTerminalSim;
const char* const kMessageBox = "^ $";
const char* const kSaleWindow = "^Tillora Te str";
// The receipt's number on a fresh fiscal memory.
constexpr int kFirstNumber = 2;
// What the card dialog's box of a refusal says ("051": the authorisation refused).
const QString kRefusal = QStringLiteral("Autorizācijas kļūda (5) !!!");

class RefusalBoxKill : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
protected:
    void SetUp() override {
        OnFiscalKind::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
    }
    // The text of the message box showing now.
    QString boxText() {
        (void)QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").has_value(); }, 5000);
        return shownText("/qt_msgbox_label").value_or(QString());
    }
    // Waits for the box of the terminal's refusal and kills the till while it shows.
    void killedWhileTheRefusalShows() {
        const QString box = waitForWindow(kMessageBox, std::chrono::seconds(20));
        ASSERT_FALSE(box.isEmpty()) << "no box of the refusal";
        ASSERT_TRUE(boxText().contains(kRefusal)) << boxText().toStdString();
        stopTill();
        terminal.waitIdle(100, 5000);
    }
    // Every message box the till shows closed with Enter; their texts.
    QStringList closeBoxes() {
        QStringList texts;
        for (QString box; !(box = waitForWindow(kMessageBox, std::chrono::seconds(3), box)).isEmpty();) {
            texts << boxText();
            giveKeyboard(box);
            pressKeys({"Return"});
        }
        return texts;
    }
};

// 4.47 paid "/1=2.00/1=2.47": the 2.00 approved, the 2.47's dialog closed. The cashier's "--" asks
// the terminal to cancel the 2.00, which refuses.
TEST_P(RefusalBoxKill, ARefusedCancellationLeavesTheChargeStandingForTheStart) {
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    enter("3*4750001000024");
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "4.47"));
    typePayment("1=2.00/1=2.47");
    QString dialog;
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, dialog));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, dialog, QStringLiteral("Escape")));
    closeBoxes();
    ASSERT_EQ(terminal.chargedCents(), 200);

    giveKeyboard(waitForWindow(kSaleWindow));
    typeText("--");
    ASSERT_TRUE(waitForShownText("POSMain/edArtikuls", "--"));
    pressKeys({"Return"});  // the cancellation goes out with nobody's press
    ASSERT_NO_FATAL_FAILURE(killedWhileTheRefusalShows());
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->cancelRequest) << "the refused cancellation is on record as in flight";

    // The charge stands: the start cancels it on the terminal, nobody pressing anything, and
    // tells nothing of an unanswered cancellation.
    QString atStart;
    ASSERT_TRUE(startTill({{kMessageBox, "Return", &atStart}}));
    const QString said = (QStringList{atStart} + closeBoxes()).join(u'\n');
    EXPECT_TRUE(said.contains(CardsCancelledAfterInterruption(2.00))) << said.toStdString();
    EXPECT_FALSE(said.contains(kUnknownOutcome)) << said.toStdString();
    terminal.waitIdle(100, 5000);
    stopTill();
    EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{"200"});
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"200", "200"}));
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
}

// A top-up of 5.00 and an item of 2.15 paid in cash; after the receipt printed the terminal refuses
// the top-up.
TEST_P(RefusalBoxKill, ARefusedTopUpIsAnsweredOnRecordBeforeItsBox) {
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    enter("4750000000001");
    enter("4750001000017");
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "7.15"));
    typePayment("0=10.00");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));  // the top-up's
    ASSERT_NO_FATAL_FAILURE(killedWhileTheRefusalShows());
    const std::vector<PendingVoucher> kept = LoadPendingVouchers(dir() / kPendingReceiptFile);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].asked) << "the refused top-up is on record as in flight";

    // Nothing issued: the receipt annulled under its number, nobody sent to check the terminal.
    QString atStart;
    ASSERT_TRUE(startTill({{kMessageBox, "Return", &atStart}}));
    const QString said = (QStringList{atStart} + closeBoxes()).join(u'\n');
    EXPECT_TRUE(said.contains(AnnulledAfterInterruption(kFirstNumber))) << said.toStdString();
    EXPECT_FALSE(said.contains(kUnknownOutcome)) << said.toStdString();
    stopTillOncePendingDropped();
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);  // the top-up, nothing more
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kFirstNumber}}).toInt(), 2);
    closeDb();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusalBoxKill, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
