// A driving program's cash sales on the real till program, each met by a fault that does not kill
// the till: the printer gone off the line, one module answer with a wrong check word, another
// program holding the module's store through the library as a set-up save does. Every receipt
// number ends counted and stored or printed and stored as annulled before the next command, and
// the program hears "OK" only for a receipt that was stored. A start on a marker such a fault
// leaves standing for a stored receipt comes up.
#include "real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "fiscal_memory_sim.h"
#include "fmproc.h"
#include "memorix.h"
#include "pending_receipt.h"
#include "printer_sim.h"
#include "recovery_messages.h"
#include "sale_engine.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// Receipts A, B and C of the demo database's department 1 (2.15, 2 x 1.49, 1.09): their numbers
// on a fresh fiscal memory and their amounts in cents.
const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
const QString kSaleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";
const QString kSaleC = "SALE:PLU=4750001000031;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.00;\r\n";
constexpr int kNumberB = 3;
constexpr long long kCentsA = 215, kCentsB = 298, kCentsC = 109;
const QStringList kStored{"OK", "OK"};

class ClosingFault : public testsupport::RealTillTest {
protected:
    void SetUp() override {
        RealTillTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 1);
    }

    // Every receipt number in REALIZ with its rows' ANULETS flags, and the sum of the stored sales.
    std::map<int, QString> receipts() {
        std::map<int, QString> flags;
        QSqlQuery rows = exec("SELECT DISTINCT CEKA_NR, ANULETS FROM REALIZ ORDER BY CEKA_NR");
        while (rows.next()) flags[rows.value(0).toInt()] += rows.value(1).toString();
        return flags;
    }
    long long storedCents() {
        return std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS='F'").toDouble() * 100);
    }
    // The till stopped: REALIZ and the fiscal counters agree, and no receipt is left half closed.
    void expectAgreement(const std::map<int, QString>& flags, long long cents) {
        stopTillOncePendingDropped();
        EXPECT_EQ(receipts(), flags);
        EXPECT_EQ(storedCents(), cents);
        closeDb();
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), cents);
        EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), flags.rbegin()->first);
        EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    }
};

// The printer goes off the line before B is printed: not even B's annulment can be printed, so the
// till ends without answering (the program waits). Started again with the printer back, it annuls
// B under its number and answers the waiting program with that, not "OK"; C is then sold as usual.
TEST_F(ClosingFault, APrinterOffTheLineEndsTheReceiptAnnulledAndNeverAnsweredOk) {
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    printer->unplug();
    sendCommands(kSaleB);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 60000));
    EXPECT_EQ(tillExitCode(), 1);
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));

    printer = std::make_unique<sim::PrinterSimulator>(6);
    ASSERT_TRUE(printer->start(portsDir(), "COM2"));
    ASSERT_TRUE(startTill());
    const QString annulled = AnnulledAfterInterruption(kNumberB);
    EXPECT_EQ(waitForReply(), (QStringList{"OK", annulled, annulled}));
    fs::remove(dir() / command_file::kReplyFileName);
    sendCommands(kSaleC);
    EXPECT_EQ(waitForReply(), kStored);
    expectAgreement({{2, "F"}, {3, "T"}, {4, "F"}}, kCentsA + kCentsC);
}

// One module answer with a wrong check word as B closes: the tax rates cannot be read, so B is
// annulled, and the program is told so, not "OK".
TEST_F(ClosingFault, AModuleErrorThatAnnulsTheReceiptIsNotAnsweredOk) {
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    fiscal->faults().arm(sim::FiscalMemorySim::kBadCheck);
    sendCommands(kSaleB);
    const QStringList answer = waitForReply();
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_TRUE(answer.contains("FMDRV: Interface CRC")) << answer.join(" | ").toStdString();
    EXPECT_NE(answer.last(), "OK") << answer.join(" | ").toStdString();
    sendCommands(kSaleC);
    EXPECT_EQ(waitForReply(), kStored);
    expectAgreement({{2, "F"}, {3, "T"}, {4, "F"}}, kCentsA + kCentsC);
}

// Another program takes the module's store through the library as B is paid, and gives it back
// once the till has found it held: the till waits for it, B is stored and answered "OK", and C is
// a receipt of its own.
TEST_F(ClosingFault, AStoreAnotherProgramHoldsIsWaitedForAndTheReceiptStored) {
    // The other program has the module open from before the till starts, as the set-up program
    // beside a running till has.
    auto holder = std::make_unique<TFMProc>();
    ASSERT_EQ(holder->Status, 0);
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    {
        ASSERT_TRUE(holder->FMBeginTrans(QStringLiteral("test")));
        const auto busyLogged = [&] {
            const std::string busy = "FMStatus            - " + std::to_string(MEMORIX_TRANSACTION_OPEN) + "\n";
            return fs::exists(dir() / "error.log") && testsupport::readFile(dir() / "error.log").find(busy) != std::string::npos;
        };
        sendCommands(kSaleB);
        EXPECT_TRUE(QTest::qWaitFor(busyLogged, 60000)) << "the till never found the store held";
        EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    }
    EXPECT_EQ(waitForReply(), kStored);
    sendCommands(kSaleC);
    EXPECT_EQ(waitForReply(), kStored);
    stopTillOncePendingDropped();
    holder.reset();
    MEMORIX_CloseComPort();
    expectAgreement({{2, "F"}, {3, "F"}, {4, "F"}}, kCentsA + kCentsB + kCentsC);
}

// A start on a folder whose receipt marker still stands "counted" for receipt B, which REALIZ
// holds, with no pending file: what a close leaves when the fiscal memory will not blank the
// marker once B is stored (the till then ends with B answered "OK"). The till comes up, clears the
// marker and sells on; B's command file, answered once and its reply taken, is not answered again,
// for a second reply could be read as the answer to the program's next file. (The same on the USB
// device, and the fault itself, are driven in receipt_kill_test's FaultWhileServing.)
TEST_F(ClosingFault, AStartOnAMarkerLeftForAStoredReceiptClearsItAndComesUp) {
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    fs::remove(dir() / command_file::kReplyFileName);
    sendCommands(kSaleB);
    ASSERT_EQ(waitForReply(), kStored);
    stopTillOncePendingDropped();
    {
        TFMProc fm;
        ASSERT_EQ(fm.Status, 0);
        ASSERT_TRUE(WriteReceiptMarker(fm, {kNumberB, ClosingStep::Counted}));
    }
    MEMORIX_CloseComPort();
    fs::remove(dir() / command_file::kReplyFileName);
    ASSERT_FALSE(fs::exists(dir() / kPendingReceiptFile));

    ASSERT_TRUE(startTill());
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    sendCommands(kSaleC);
    EXPECT_EQ(waitForReply(), kStored);
    expectAgreement({{2, "F"}, {3, "F"}, {4, "F"}}, kCentsA + kCentsB + kCentsC);
}

// B's line, then the program's RESET.
const QString kAnnulB = "SALE:PLU=4750001000024;QNTY=2;\r\nRESET:\r\n";

// The lines on paper that hold `text`.
long countOn(const std::vector<std::string>& paper, const std::string& text) {
    return std::count_if(paper.begin(), paper.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The database refuses B's annulled rows once as the program's RESET annuls B: B's number is on
// paper as annulled once, its rows are kept and stored before C is paid, and the program hears
// why beside its "OK" (the receipt is gone); C takes none of B's lines.
TEST_F(ClosingFault, AnnulledRowsTheDatabaseRefusesAreKeptAndStoredBeforeTheNextReceipt) {
    exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
    exec("CREATE SEQUENCE G_REFUSALS");
    exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN "
         "IF (NEW.ANULETS = 'T' AND GEN_ID(G_REFUSALS, 1) = 1) THEN EXCEPTION E_REFUSED; END");
    closeDb();
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    sendCommands(kAnnulB);
    const QStringList answer = waitForReply();
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_EQ(answer.last(), "OK");
    const QString said = answer.join(" | ");
    EXPECT_TRUE(said.contains("rows refused") && said.contains(sale_messages::AnuletaisSaglabasVelak(kNumberB)))
        << said.toStdString();
    sendCommands(kSaleC);
    EXPECT_EQ(waitForReply(), kStored);
    const std::vector<std::string> onPaper = paper();
    EXPECT_EQ(countOn(onPaper, "Čeks Nr 3"), 1);
    EXPECT_EQ(countOn(onPaper, "ČEKS ANULĒTS"), 1);
    expectAgreement({{2, "F"}, {3, "T"}, {4, "F"}}, kCentsA + kCentsC);
}

// Another program holds the module's store past every wait of B's annulment (the till's waits made
// short): nothing is taken or printed, and RESET is not answered "OK". Once the store is free, the
// next command finishes the annulment first, under B's number, and C is a receipt of its own.
TEST_F(ClosingFault, AnAnnulmentAHeldStoreKeepsBackIsFinishedBeforeTheNextReceipt) {
    qputenv("MEMORIX_STORE_WAIT_MS", "50");
    auto holder = std::make_unique<TFMProc>();
    ASSERT_EQ(holder->Status, 0);
    const bool started = startTill();
    qunsetenv("MEMORIX_STORE_WAIT_MS");
    ASSERT_TRUE(started);
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    ASSERT_TRUE(holder->FMBeginTrans(QStringLiteral("test")));
    sendCommands(kAnnulB);
    const QStringList answer = waitForReply();
    EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    EXPECT_EQ(answer, (QStringList{"OK", kFMStoreBusyMessage, sale_messages::kAnulesanaGaida, command_file::messages::kNavAnulets}));
    EXPECT_EQ(countOn(paper(), "Čeks Nr 3"), 0);
    sendCommands(kSaleC);
    EXPECT_EQ(waitForReply(), kStored);
    const std::vector<std::string> onPaper = paper();
    EXPECT_EQ(countOn(onPaper, "Čeks Nr 3"), 1);
    EXPECT_EQ(countOn(onPaper, "ČEKS ANULĒTS"), 1);
    stopTillOncePendingDropped();
    holder.reset();
    MEMORIX_CloseComPort();
    expectAgreement({{2, "F"}, {3, "T"}, {4, "F"}}, kCentsA + kCentsC);
}

}  // namespace
