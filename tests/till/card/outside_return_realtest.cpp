// A driving program's card return on the real till program whose terminal is the outside vendor's
// library (kind 3, its stand-in): the refund is the return's card row, asked of the library while
// the payment is read, before the return takes its number. A declined refund prints no return and
// uses no number: "EFT - Cancel", and RESET annuls the open return under the number it would have
// had. Killed as the library answers the refund, the restart stores no return, asks the library
// nothing and tells the program to check the refund on the terminal. A return whose header does not
// print after its refund was approved keeps the refund on record and is never answered "OK".
#include "outside_standin.h"
#include "real_till.h"

#include "command_file_exchange.h"
#include "pending_receipt.h"
#include "recovery_messages.h"

#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

const QString kCardReturn = "RETURN:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n";
constexpr long long kReturnCents = 215;
// The return's number on a fresh fiscal memory.
constexpr int kFirstNumber = 2;

class OutsideReturn : public testsupport::RealTillTest {
protected:
    void SetUp() override {
        RealTillTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupText("EFT", "3");
        setupInteger("IngenicoPardosana", 1);
        setupInteger("IngenicoAtgr", 3);
        setupText("IngenicoVal", "EUR");
        setupInteger("FiskPrinteris", 1);
        outsidetest::installStandIn(OUTSIDE_TERMINAL_STANDIN, library(), dir() / "cheq.out", settings());
        control(0);
    }

    fs::path library() const { return dir() / "Arcus2"; }
    // The stand-in approves every call; call `killAtCall` kills the till as it answers (0: none).
    void control(int killAtCall) { outsidetest::answer(library(), dir() / "cheq.out", {0}, killAtCall); }
    std::size_t refundsAsked() { return sim::outsideTerminalRequests(library()).size(); }
    int storedReturns() {
        const int n = value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND DAUDZUMS < 0").toInt();
        closeDb();
        return n;
    }
    long long returnCounter() { return std::llabs(fiscalRecord("BANKA_ATGR").trimmed().toLongLong()); }
    // How often a text was printed on the paper so far.
    long printed(const std::string& text) {
        const std::vector<std::string> all = paper();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(OutsideReturn, ADeclinedRefundLeavesTheReturnOpenWithNothingPrinted) {
    outsidetest::answer(library(), dir() / "cheq.out", {8});
    ASSERT_TRUE(startTill());
    sendCommands("RETURN:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=4.47;\r\n");
    const QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty()) << "no reply to the return";
    EXPECT_EQ(reply.first(), "OK") << reply.join(" | ").toStdString();
    EXPECT_EQ(reply.last(), "EFT - Cancel") << reply.join(" | ").toStdString();
    EXPECT_EQ(refundsAsked(), 1u);
    EXPECT_EQ(printed("Čeks Nr"), 0);
    EXPECT_EQ(printed("PIRKUMA ATGRIEŠANA"), 0);

    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    EXPECT_EQ(printed("Čeks Nr " + std::to_string(kFirstNumber)), 1);
    EXPECT_EQ(printed("ČEKS ANULĒTS"), 1);
    EXPECT_EQ(refundsAsked(), 1u);
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kFirstNumber}}).toInt(), 1);
    closeDb();
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kFirstNumber);
    EXPECT_EQ(returnCounter(), 0);
}

TEST_F(OutsideReturn, KilledAsTheRefundIsAnsweredTheRestartStoresNoReturnAndSaysToCheckIt) {
    control(1);
    ASSERT_TRUE(startTill());
    sendCommands(kCardReturn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 30000)) << "the refund never went to the terminal";
    stopTill();
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    EXPECT_EQ(printed("Čeks Nr"), 0);
    ASSERT_EQ(refundsAsked(), 1u);

    control(0);  // forgets the request kept
    ASSERT_TRUE(startTill(1));  // the cashier sees it in a box too
    const QStringList reply = waitForReply();
    EXPECT_EQ(reply, (QStringList{"OK", RefundUnansweredMessage(2.15), RefundUnansweredMessage(2.15)}))
        << reply.join(" | ").toStdString();
    EXPECT_EQ(refundsAsked(), 0u);  // never asked again
    stopTillOncePendingDropped();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
    EXPECT_EQ(returnCounter(), 0);
    EXPECT_LT(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kFirstNumber);  // no number taken
}

// The refund goes before the return prints: approved, then the printer is found off the line. The
// refund is on record with the open return, asked once, and the program never hears "OK" for it.
TEST_F(OutsideReturn, AReturnWhoseHeaderDoesNotPrintKeepsItsRefundOnRecordAndIsNotAnsweredOk) {
    ASSERT_TRUE(startTill());
    printer.reset();  // off the line
    sendCommands(kCardReturn);
    const QStringList reply = waitForReply();
    EXPECT_TRUE(reply.isEmpty() || reply.back() != "OK") << reply.join(" | ").toStdString();
    EXPECT_EQ(refundsAsked(), 1u);
    stopTill();
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->approvedCards.size(), 1u);
    EXPECT_EQ(Cents(kept->approvedCards[0].Summa), -kReturnCents);
    EXPECT_EQ(storedReturns(), 0);
    EXPECT_EQ(returnCounter(), 0);
}

}  // namespace
