// The Z report asked for by a driving program on the real till program, with a second program
// holding the fiscal-memory module's store through the driver (as a set-up save does), held from
// the start of the close or from the moment the day-close record is appended; and a Z report asked
// for while a receipt the database refused is waiting to be stored. After each run every sale is
// in exactly one day-close record: the records' day sums add up to the sales in REALIZ, the grand
// total holds them, each Z number is on paper once with its record's sum, and each record has its
// Z row.
#include "real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "fmproc.h"
#include "memorix.h"
#include "pending_receipt.h"
#include "recovery_messages.h"
#include "xz_report.h"

#include <QTest>

#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Sale A, 2.15, and sale C, 1.09, in department 1 of the demo database.
const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
const QString kSaleC = "SALE:PLU=4750001000031;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.00;\r\n";
constexpr long long kCentsA = 215;
constexpr long long kCentsC = 109;
const QString kZReport = "Z_REPORT:\r\n";

// The second program: this test process, holding the store with HT_BeginTrans until it lets go.
class StoreHolder {
public:
    explicit StoreHolder(fs::path portsDir) : lockFile_(std::move(portsDir) / ".memorix-store") {}
    ~StoreHolder() { letGo(); }

    // Takes the store on a thread of its own and returns once that thread holds the store's lock
    // (or was refused it). Its exchange with the module follows once the till lets go of the port:
    // called on the module's thread while the till waits for an answer, the store is the holder's
    // before the till's next call on it.
    void take()
    {
        thread_ = std::thread([this] {
            code_ = HT_BeginTrans();
            done_ = true;
        });
        while (!done_ && !lockHeld())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives the store back (HT_Rollback) when it was taken.
    void letGo()
    {
        if (!thread_.joinable())
            return;
        thread_.join();
        if (code_ == 0) {
            EXPECT_EQ(HT_Rollback(), 0);
        }
    }

private:
    // The driver keeps the store's turn as a lock on this file, beside the port's shared state.
    bool lockHeld() const
    {
        const int fd = ::open(lockFile_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    fs::path lockFile_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> code_{-1};
};

class DrivenDayClose : public testsupport::RealTillTest {
protected:
    void SetUp() override
    {
        RealTillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setupInteger("FiskPrinteris", 1);
    }
    void TearDown() override
    {
        fiscal->whenRecordCommitted({});
        RealTillTest::TearDown();
    }

    QStringList serve(const QString& commands)
    {
        sendCommands(commands);
        return waitForReply(std::chrono::seconds(90));
    }
    void sell(const QString& sale)
    {
        const QStringList reply = serve(sale);
        EXPECT_EQ(reply, (QStringList{"OK", "OK"})) << reply.join(" | ").toStdString();
    }

    // A Z report answered while the store is held; the holder lets go once the till has waited
    // for it in vain (each refused try leaves its block in the till's error log).
    QStringList zReportBeside(StoreHolder& holder)
    {
        sendCommands(kZReport);
        const fs::path log = dir() / "error.log";
        const fs::path reply = dir() / command_file::kReplyFileName;
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(log) || fs::exists(reply) || !tillRunning(); }, 60000));
        holder.letGo();
        return waitForReply(std::chrono::seconds(90));
    }

    // The books once the till is stopped: every sale in exactly one day-close record.
    void expectEverySaleInOneZ(long long sold, int reports)
    {
        const std::vector<std::string> lines = paper();
        stopTill();

        const long long inRealiz = std::llround(
            value("SELECT SUM(CENA * DAUDZUMS * (1 - ATLAIDE / 100)) FROM REALIZ WHERE ANULETS = 'F' AND "
                  "CEKA_NR IS NOT NULL")
                .toDouble() *
            100);
        EXPECT_EQ(inRealiz, sold);
        std::map<int, QString> zRows;
        QSqlQuery rows = exec("SELECT PIEZIMES, FREEKOMENT FROM REALIZ WHERE PIEZIMES LIKE 'Z=%'");
        while (rows.next())
            zRows[rows.value(0).toString().mid(2).toInt()] += rows.value(1).toString();
        closeDb();

        std::map<int, DayCloseRecord> records;
        {
            TFMProc fm;
            ASSERT_EQ(fm.Status, 0);
            int count = 0;
            ASSERT_TRUE(fm.FMGetRecordCount(count));
            for (int index = 1; index < count; ++index) {
                DayCloseRecord r;
                ASSERT_TRUE(fm.FMReadGrand(index, r.nr, r.grandTotal, r.grandVat, r.date, r.time, r.daySum, r.dayVat,
                                           r.check));
                records[r.nr - 1] = r;  // a record carries the number of the report after it
            }
            QString daySums, marker;
            EXPECT_TRUE(fm.FMRead("NOD_D_SUM", daySums));
            EXPECT_EQ(daySums.mid(2, 8).trimmed().toLongLong(), 0);
            EXPECT_TRUE(fm.FMRead(kDayCloseMarker, marker));
            EXPECT_TRUE(marker.trimmed().isEmpty()) << marker.toStdString();
        }
        MEMORIX_CloseComPort();

        ASSERT_EQ(int(records.size()), reports);
        long long days = 0;
        for (const auto& [number, record] : records) {
            SCOPED_TRACE("Z report " + std::to_string(number));
            days += (long long)record.daySum;
            const std::string title = QString::asprintf("            Z atskaites Nr %4i", number).toStdString();
            const auto at = std::find(lines.begin(), lines.end(), title);
            ASSERT_NE(at, lines.end());
            EXPECT_EQ(std::count(lines.begin(), lines.end(), title), 1);
            const std::string sum = QString::asprintf("Kopā realizēts=%10.2f", record.daySum / 100).toStdString();
            EXPECT_NE(std::find(at, lines.end(), sum), lines.end()) << sum;
            ASSERT_EQ(zRows.count(number), 1u);
            EXPECT_TRUE(zRows[number].contains(QString::asprintf("|GR_TOTAL=%.2f|", record.grandTotal / 100)))
                << zRows[number].toStdString();
        }
        EXPECT_EQ(zRows.size(), records.size());
        EXPECT_EQ(days, sold);
        EXPECT_EQ((long long)records.rbegin()->second.grandTotal, sold);
    }
};

enum class HeldFrom { TheStartOfTheClose, TheAppend };

class StoreHeldDuringTheZ : public DrivenDayClose, public ::testing::WithParamInterface<HeldFrom> {};

// The till waits the store out with the one wait of its closes: the Z report is answered "OK" and
// closes the day with A; C, sold after it, goes into the next Z report.
TEST_P(StoreHeldDuringTheZ, EverySaleIsInOneZReport)
{
    ASSERT_TRUE(startTill());
    sell(kSaleA);

    StoreHolder holder(portsDir());
    std::atomic<bool> once{false};
    if (GetParam() == HeldFrom::TheStartOfTheClose) {
        holder.take();
    } else {
        fiscal->whenRecordCommitted([&] {
            if (!once.exchange(true))
                holder.take();
        });
    }
    const QStringList first = zReportBeside(holder);
    EXPECT_EQ(first, QStringList{"OK"}) << first.join(" | ").toStdString();
    ASSERT_TRUE(tillRunning());

    sell(kSaleC);
    const QStringList second = serve(kZReport);
    EXPECT_EQ(second, QStringList{"OK"}) << second.join(" | ").toStdString();
    expectEverySaleInOneZ(kCentsA + kCentsC, 2);
}

INSTANTIATE_TEST_SUITE_P(Held, StoreHeldDuringTheZ, ::testing::Values(HeldFrom::TheStartOfTheClose, HeldFrom::TheAppend),
                         [](const auto& info) {
                             return info.param == HeldFrom::TheAppend ? "FromTheAppend" : "FromTheStartOfTheClose";
                         });

// A's rows are refused by the database at its close and once more when the Z report tries to
// store them first: the Z report is refused with its message, nothing recorded, and the till goes
// on serving. The next Z report stores A first and closes the day with it.
TEST_F(DrivenDayClose, ZReportWaitsForAReceiptTheDatabaseRefused)
{
    exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
    exec("CREATE GENERATOR G_REFUSED");
    exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN "
         "IF (NEW.CEKA_NR IS NOT NULL AND GEN_ID(G_REFUSED, 1) <= 2) THEN EXCEPTION E_REFUSED; END");
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    const QStringList sale = waitForReply();
    ASSERT_FALSE(sale.isEmpty());
    EXPECT_EQ(sale.last(), "OK") << sale.join(" | ").toStdString();
    const int number = 2;

    const QStringList refused = serve(kZReport);
    EXPECT_EQ(refused, QStringList{PendingReceiptRefusal(number)} + command_file::messages::kZAtskaitesKluda.split(u'\n'))
        << refused.join(" | ").toStdString();
    ASSERT_TRUE(tillRunning());
    EXPECT_TRUE(fs::exists(dir() / kPendingReceiptFile));

    const QStringList closed = serve(kZReport);
    EXPECT_EQ(closed, (QStringList{FinishedAfterInterruption(number), "OK"})) << closed.join(" | ").toStdString();
    expectEverySaleInOneZ(kCentsA, 1);
}

}  // namespace

namespace {

// The module refuses to write the day's sums as the close zeroes them, after the day-close record
// is appended: the till takes nothing more and ends without an answer, and its next start stores
// the Z row, zeroes the counters and answers the Z report "OK", so that the driving program does
// not send it again; C, sold after that, goes into the next Z report.
TEST_F(DrivenDayClose, CloseThatCannotBeFinishedEndsTheTillAndItsStartFinishesIt)
{
    ASSERT_TRUE(startTill());
    sell(kSaleA);
    fiscal->faults().arm(sim::FiscalMemorySim::recordWriteFail("NOD_D_SUM"));
    sendCommands(kZReport);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 60000));
    EXPECT_EQ(tillExitCode(), 1);
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    EXPECT_TRUE(fs::exists(dir() / command_file::kOwedDayCloseFile));

    ASSERT_TRUE(startTill());
    const QStringList answered = waitForReply();
    EXPECT_EQ(answered, QStringList{"OK"}) << answered.join(" | ").toStdString();
    sell(kSaleC);
    const QStringList next = serve(kZReport);
    EXPECT_EQ(next, QStringList{"OK"}) << next.join(" | ").toStdString();
    expectEverySaleInOneZ(kCentsA + kCentsC, 2);
}

}  // namespace
