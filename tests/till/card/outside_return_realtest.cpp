// A driving program's card return on the real till program whose terminal is the outside vendor's
// library (kind 3, its stand-in): the refund goes to the terminal only once the return is numbered
// and wholly printed. Killed as the terminal approves the refund, the till finishes the return at
// its restart: counted and stored once, the refund asked of the terminal once, and the program
// told to check the refund whose answer was never read. A return whose header does not print is
// never refunded nor answered "OK".
#include "outside_standin.h"
#include "real_till.h"

#include "command_file_exchange.h"
#include "receipt_recovery.h"

#include <QTest>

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
};

TEST_F(OutsideReturn, KilledAsTheRefundIsApprovedTheRestartFinishesTheReturnOnce) {
    control(1);
    ASSERT_TRUE(startTill());
    sendCommands(kCardReturn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 30000)) << "the refund never went to the terminal";
    stopTill();
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    ASSERT_EQ(refundsAsked(), 1u);

    control(0);  // forgets the request kept
    ASSERT_TRUE(startTill());
    const QStringList reply = waitForReply();
    EXPECT_EQ(reply, (QStringList{"OK", FinishedAfterInterruption(kFirstNumber), RefundUnansweredMessage(2.15), "OK"}))
        << reply.join(" | ").toStdString();
    EXPECT_EQ(refundsAsked(), 0u);  // never asked again
    stopTill();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(storedReturns(), 1);
    EXPECT_EQ(returnCounter(), kReturnCents);
}

TEST_F(OutsideReturn, AReturnWhoseHeaderDoesNotPrintIsNeitherRefundedNorAnsweredOk) {
    ASSERT_TRUE(startTill());
    printer.reset();  // off the line
    sendCommands(kCardReturn);
    const QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty()) << "no reply to the return";
    EXPECT_NE(reply.back(), "OK") << reply.join(" | ").toStdString();
    EXPECT_EQ(refundsAsked(), 0u);
    stopTill();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(storedReturns(), 0);
    EXPECT_EQ(returnCounter(), 0);
}

}  // namespace
