// The set-up program's save on a day with a sale, run as the real program (tilloraconfig --save)
// after a real till process has sold, on the fiscal-memory module and on the USB device: a
// department's tax rate in the fiscal memory stays what the day's receipts were charged at, the
// installer is told, and the rest is saved; the Z report closing the day takes the new rate by
// itself, also when the till is killed right after the day-close record and its start finishes
// the close, and the next day's receipts are charged at it.
#include "setup_program_run.h"
#include "till_process_control.h"
#include "till_window.h"

#include "codepage_1257.h"
#include "command_file_exchange.h"
#include "fmproc.h"
#include "memorix.h"
#include "pending_receipt.h"
#include "session.h"
#include "till_database.h"
#include "usb_fiscal_device.h"

#include "database.h"

#include <QTest>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

enum class Kind { Module, Usb };

// A newspaper of the demo database: 1.20 in department 3, whose rate is 5 %.
const QString kNewspaperSale = "SALE:PLU=4770001000014;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";

const QString kRatesKeptMessage = QStringLiteral(
    "Dienā jau ir pārdošana: PVN likmes nodaļām 3 fiskālajā blokā paliek līdzšinējās līdz Z atskaitei, pārējais ir "
    "saglabāts. Jaunās likmes stāsies spēkā ar Z atskaiti, no nākamās dienas !!!");

class SetupRatesAfterSales : public testsupport::DatabaseTest,
                             protected testsupport::TillDevices,
                             public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        platform::runScript(platform::parseDatabaseLocation(databaseFile().string()), schema::demoDataScript());
        testsupport::writeTillSetup(settings(), 6);
        setupInteger("FiskPrinteris", 1);
        memorix::setReadTimeoutMs(300);
        ASSERT_TRUE(startDevices(dir(), portsDir(), {.printerType = 6, .display = true, .openingRecord = true}));
        MEMORIX_CloseComPort();  // the programs open it as they start
        if (GetParam() == Kind::Usb) {
            setupInteger("FMTips", 3);
            settings().writeInteger(platform::kFtdiSettingsKey, "ReadTimeoutMs", 300);
            usb = std::make_unique<sim::UsbFiscalDevice>();
            // A device in service, as the module: its list of day-close records opened.
            usb->putDayCloseRecord(formatDayCloseRecord(DayCloseLayout::Usb, TFMProc::OpeningRecord()));
            ASSERT_TRUE(usb->start(portsDir(), "FTDI0"));
        }
        closeDb();
        // The installer's first save: the demo database's rates go in.
        const auto [code, said] = runSetupProgram("Rinda_1=SIA Demo\n");
        ASSERT_EQ(code, 0) << said.toStdString();
        ASSERT_EQ(departmentSlot(3), QStringLiteral(" 5       0"));
    }
    void TearDown() override
    {
        if (usb)
            usb->stop();
        stopDevices();
        memorix::setReadTimeoutMs(5000);
        DatabaseTest::TearDown();
    }

    // The embedded database is opened by one program at a time.
    void closeDb() { QSqlDatabase::database(kTestConnection, false).close(); }

    // The set-up program saving unattended with these entries: its exit code and what it said.
    std::pair<int, QString> runSetupProgram(const std::string& entries)
    {
        closeDb();
        return testsupport::runSetupProgram(dir(), entries);
    }

    // A till driven by command files, each exchange's reply; the till is ended once it has let go
    // of the last receipt. A start that owes the answer to a command file a killed run took
    // answers it first: that answer comes first.
    std::vector<QStringList> runTill(const QStringList& commandFiles, bool answerOwed = false)
    {
        closeDb();
        testsupport::TillProcess till({QStringLiteral("serve"), QStringLiteral("-"), QStringLiteral("0")});
        std::vector<QStringList> replies;
        if (answerOwed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000))
                << till.output().toStdString();
            replies.push_back(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)));
            fs::remove(dir() / command_file::kReplyFileName);
        }
        for (const QString& commands : commandFiles) {
            send(commands);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return (!fs::exists(dir() / command_file::kCommandFileName) &&
                            fs::exists(dir() / command_file::kReplyFileName)) ||
                           !till.running();
                },
                60000))
                << till.output().toStdString();
            replies.push_back(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 60000))
            << till.output().toStdString();
        till.kill();
        return replies;
    }
    // A till that kills itself (SIGKILL) when its Z report reaches `step`, answering nothing.
    void zReportKilledAt(const char* step)
    {
        closeDb();
        testsupport::TillProcess till({QStringLiteral("serve"), QString::fromLatin1(step), QStringLiteral("0")});
        send(QStringLiteral("Z_REPORT:\r\n"));
        EXPECT_EQ(till.finish(), -1) << till.output().toStdString();
        EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    }
    void send(const QString& commands)
    {
        const fs::path part = dir() / "comand.part";
        std::ofstream(part, std::ios::binary) << toCp1257(commands);
        fs::rename(part, dir() / command_file::kCommandFileName);
    }

    QString fiscalRecord(const char* name)
    {
        if (GetParam() == Kind::Usb)
            return fromCp1257(usb->record(name).value_or(std::string()));
        return testsupport::moduleRecord(name);
    }
    // Department d's slot of NOD_D_SUM: its rate and its day sum in cents.
    QString departmentSlot(int d) { return fiscalRecord("NOD_D_SUM").mid((d - 1) * 10, 10); }

    bool printed(const std::string& line)
    {
        printer->waitIdle();
        const auto paper = printer->receipt();
        return std::find(paper.begin(), paper.end(), line) != paper.end();
    }
    // The receipt tax lines of department 3 printed so far.
    QStringList departmentThreeTaxLines()
    {
        printer->waitIdle();
        QStringList lines;
        for (const std::string& line : printer->receipt())
            if (line.starts_with("Likme 3-"))
                lines << QString::fromStdString(line).trimmed();
        return lines;
    }
    int zRows() { return value(QStringLiteral("SELECT COUNT(*) FROM REALIZ WHERE PIEZIMES STARTING WITH 'Z='")).toInt(); }

    // The newspaper sold at 5 %, then department 3's rate goes to 0 % in the database (a
    // back-office pass) and the installer saves a new header: the header goes in, the rate the
    // newspaper was charged at stays, the new one waits for the Z report, and the installer is
    // told so.
    void saveANewRateAfterASale()
    {
        ASSERT_EQ(runTill({kNewspaperSale}), (std::vector<QStringList>{{"OK", "OK"}}));
        ASSERT_EQ(departmentSlot(3), QStringLiteral(" 5     120"));
        exec(QStringLiteral("UPDATE N_NODALAS SET NODOKLIS = 0 WHERE NODALA_NR = 3"));
        const auto [code, said] = runSetupProgram("Rinda_1=SIA Jaunā\n");
        EXPECT_EQ(code, 0) << said.toStdString();
        EXPECT_TRUE(said.contains(kRatesKeptMessage)) << said.toStdString();
        EXPECT_EQ(fiscalRecord("CEKAGALVA1").trimmed(), QStringLiteral("SIA Jaunā"));
        EXPECT_EQ(departmentSlot(3), QStringLiteral(" 5     120"));
    }
    // The day closed (by a till that owes its answer when answerOwed), with no save since: the
    // next day's newspaper is charged at department 3's new rate, nothing waits any more, and the
    // day has one Z row.
    void expectTheNewRateTheNextDay(bool answerOwed)
    {
        const std::vector<QStringList> expected =
            answerOwed ? std::vector<QStringList>{{"OK"}, {"OK", "OK"}} : std::vector<QStringList>{{"OK", "OK"}};
        EXPECT_EQ(runTill({kNewspaperSale}, answerOwed), expected);
        EXPECT_EQ(departmentSlot(3), QStringLiteral(" 0     120"));
        EXPECT_EQ(fiscalRecord("NOD_LIKMES").trimmed(), QString());
        EXPECT_EQ(departmentThreeTaxLines(),
                  (QStringList{QStringLiteral("Likme 3- 5% PVN   0.06 b/n   1.14"), QStringLiteral("Likme 3- 0% PVN   0.00 b/n   1.20")}));
        EXPECT_EQ(zRows(), 1);
        // The journal keeps the rate each receipt printed, whatever the departments say now.
        QList<int> kept;
        for (QSqlQuery rates = exec(QStringLiteral("SELECT PVN_LIKME FROM REALIZ WHERE CEKA_NR IS NOT NULL ORDER BY ISN"));
             rates.next();)
            kept << rates.value(0).toInt();
        EXPECT_EQ(kept, (QList<int>{5, 0}));
        closeDb();
    }

    std::unique_ptr<sim::UsbFiscalDevice> usb;
};

TEST_P(SetupRatesAfterSales, RateChangeWaitsForTheZReport)
{
    saveANewRateAfterASale();

    // The X report taxes the newspaper as its receipt did; the Z report closes the day at it and
    // the next day starts at the new rate.
    ASSERT_EQ(runTill({QStringLiteral("X_REPORT:\r\n"), QStringLiteral("Z_REPORT:\r\n")}),
              (std::vector<QStringList>{{"OK"}, {"OK"}}));
    EXPECT_TRUE(printed(" 3 Alkohols  5%=    1.20 PVN=  0.06"));
    EXPECT_EQ(departmentSlot(3), QStringLiteral(" 0       0"));
    expectTheNewRateTheNextDay(false);

    // A day without sales: a save takes the rate at once and says nothing of it.
    exec(QStringLiteral("UPDATE N_NODALAS SET NODOKLIS = 12 WHERE NODALA_NR = 3"));
    ASSERT_EQ(runTill({QStringLiteral("Z_REPORT:\r\n")}), (std::vector<QStringList>{{"OK"}}));
    const auto [code, said] = runSetupProgram("Rinda_1=SIA Jaunā\n");
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("PVN likmes"))) << said.toStdString();
    EXPECT_EQ(departmentSlot(3), QStringLiteral("12       0"));
    EXPECT_EQ(fiscalRecord("NOD_LIKMES").trimmed(), QString());
}

// Killed right after its day-close record, before the counters are zeroed and the waiting rate
// written: the next start finishes the close, rate included, once, and answers the Z report.
TEST_P(SetupRatesAfterSales, AZReportKilledAfterItsRecordStillBringsTheWaitingRate)
{
    saveANewRateAfterASale();
    zReportKilledAt("day-appended");
    EXPECT_EQ(departmentSlot(3), QStringLiteral(" 5     120"));
    expectTheNewRateTheNextDay(true);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetupRatesAfterSales, ::testing::Values(Kind::Module, Kind::Usb),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Module ? "Module" : "Usb";
                         });

}  // namespace
