// The real till program, driven by a program's command files on both fiscal-memory kinds, told to
// end by the system: a service manager's stop (SIGTERM), a terminal's Ctrl+C (SIGINT) or hang-up
// (SIGHUP). Idle, or with a receipt open, it ends as its own close ends it (the open receipt
// printed and stored annulled) and its next start sells on. Told to end the moment it has taken a
// sale's file, it finishes the sale first, which the program's resend rule then leaves stored
// once. A till whose database is taken from it says so and ends without touching the file waiting
// for it, which its next start serves. No answer ever says the database is gone.
#include "fiscal_kind_till.h"

#include "command_file_exchange.h"
#include "posmain.h"

#include <QTest>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Loaves A (2.15) and B (2 x 1.49) of the demo database's department 1, paid in cash.
const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
const QString kSaleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";
const QString kOpenLoaf = "SALE:PLU=4750001000031;QNTY=1;\r\n";
const QStringList kStored{"OK", "OK"};
// A bound on a hang, not a measure of speed.
constexpr auto kEndsWithin = 10s;

class CommandFileTill : public testsupport::RealTillTest {
protected:
    void SetUp() override {
        RealTillTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 1);
    }
};

class ServiceStop : public testsupport::OnFiscalKind<CommandFileTill> {
protected:
    // Sends the file and returns the reply, which never speaks of a lost database.
    QStringList serve(const QString& file) {
        sendCommands(file);
        return checked(waitForReply());
    }
    QStringList checked(const QStringList& reply) {
        const QString text = reply.join(u'\n');
        for (const char* gone : {"database", "datu bāz"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(gone), Qt::CaseInsensitive)) << text.toStdString();
        return reply;
    }
    // The stored receipts that sold `cents` and were not annulled.
    int storedSales(long long cents) {
        return value("SELECT COUNT(*) FROM (SELECT CEKA_NR FROM REALIZ WHERE ANULETS = 'F' GROUP BY CEKA_NR "
                     "HAVING ROUND(SUM(CENA * DAUDZUMS) * 100, 0) = :CENTS)",
                     {{":CENTS", cents}})
            .toInt();
    }
    int annulledReceipts() { return value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'T'").toInt(); }
};

// Each signal, at an idle till and at one with a receipt open: the till ends by its own close
// (exit status 0, not the stop's grace), an open receipt annulled once; started again, it sells.
TEST_P(ServiceStop, AnIdleTillEndsAsItsCloseDoesAndItsNextStartSellsOn) {
    const struct {
        const char* name;
        int signal;
        bool receiptOpen;
    } rows[] = {
        {"SIGTERM, idle", SIGTERM, false},
        {"SIGTERM, a receipt open", SIGTERM, true},
        {"SIGINT, a receipt open", SIGINT, true},
        {"SIGHUP, idle", SIGHUP, false},
    };
    int annulled = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(startTill());
        EXPECT_EQ(serve(kSaleA), kStored);
        if (row.receiptOpen) {
            EXPECT_EQ(serve(kOpenLoaf), QStringList{"OK"});
            ++annulled;
        }
        waitUntilReplySettled();
        ASSERT_TRUE(signalTill(row.signal, kEndsWithin)) << "the till still runs";
        EXPECT_FALSE(tillCrashed());
        EXPECT_EQ(tillExitCode(), 0) << tillOutput().toStdString();
    }
    ASSERT_TRUE(startTill());
    EXPECT_EQ(serve(kSaleB), kStored);
    stopTillOncePendingDropped();
    EXPECT_EQ(storedSales(215), int(std::size(rows)));
    EXPECT_EQ(storedSales(298), 1);
    EXPECT_EQ(annulledReceipts(), annulled);
    expectEveryNumberAccountedFor();
}

// The stop comes the moment the till has taken a sale's file: the till ends within the bound, and
// the program, sending the file again as long as it was not told "OK" (to the till started
// again), has the sale stored once. The till then sells on.
TEST_P(ServiceStop, ASaleTakenAsTheStopComesIsStoredOnce) {
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    const fs::path command = dir() / command_file::kCommandFileName;
    const auto taken = std::chrono::steady_clock::now() + testsupport::tillTime(15s);
    while (fs::exists(command) && std::chrono::steady_clock::now() < taken) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(fs::exists(command)) << "the till did not take the file";
    ASSERT_TRUE(signalTill(SIGTERM, kEndsWithin)) << "the till still runs";
    EXPECT_FALSE(tillCrashed());

    QStringList reply = checked(waitForReply(1s));
    if (reply.value(reply.size() - 1) != "OK") {
        ASSERT_TRUE(startTill());
        // The start answers a file it owes; a file not answered "OK" is sent again.
        reply = checked(waitForReply(5s));
        if (reply.value(reply.size() - 1) != "OK") reply = serve(kSaleA);
    }
    EXPECT_EQ(reply, kStored);
    if (!tillRunning()) {
        ASSERT_TRUE(startTill());
    }
    EXPECT_EQ(serve(kSaleB), kStored);
    stopTillOncePendingDropped();
    EXPECT_EQ(storedSales(215), 1);
    EXPECT_EQ(storedSales(298), 1);
    EXPECT_EQ(annulledReceipts(), 0);
    expectEveryNumberAccountedFor();
}

// The database takes the till's connections away (as a server's restart or an administrator does)
// while a sale's file waits: the till says it has lost its database and ends, the file untouched.
// Its next start serves the file, stored once.
TEST_P(ServiceStop, ATillThatLosesItsDatabaseEndsAndItsNextStartServesTheFile) {
    ASSERT_TRUE(startTill());
    EXPECT_EQ(serve(kSaleA), kStored);
    waitUntilReplySettled();
    exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
    closeDb();
    sendCommands(kSaleB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, int(testsupport::tillTime(kEndsWithin).count())))
        << "the till still runs";
    EXPECT_EQ(tillExitCode(), 1);
    EXPECT_TRUE(tillOutput().contains(kDatabaseLostMessage.trimmed())) << tillOutput().toStdString();
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    EXPECT_TRUE(fs::exists(dir() / command_file::kCommandFileName));

    ASSERT_TRUE(startTill());
    EXPECT_EQ(checked(waitForReply()), kStored);
    stopTillOncePendingDropped();
    EXPECT_EQ(storedSales(215), 1);
    EXPECT_EQ(storedSales(298), 1);
    expectEveryNumberAccountedFor();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServiceStop, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
