// The set-up program beside a real till process on one fiscal-memory module and one database
// (reached through the test Firebird server, as two programs reach it): the counters the till
// advances while the form is open, a save while a receipt is being printed, and the module's
// store held by one program while the other works. Only the module kind is shared: the USB device
// takes one program at a time.
#include "driven_till.h"
#include "setup_form.h"
#include "setup_program_run.h"
#include "till_process_control.h"
#include "till_window.h"

#include "fmproc.h"
#include "memorix.h"
#include "pending_receipt.h"
#include "recovery_messages.h"
#include "session.h"
#include "till_database.h"
#include "ui_services.h"

#include "database.h"

#include <QTest>

#include <functional>
#include <map>

namespace {

// Receipts of the demo database's department 1 (rate 21): 2.15, 2.98 and 1.09.
const char* const kReceiptA = "4750001000017|/0=5.00";
const char* const kReceiptB = "2*4750001000024|/0=10.00";
const char* const kReceiptC = "4750001000031|/0=2.00";
constexpr long long kCentsA = 215;
constexpr long long kCentsB = 298;
constexpr long long kCentsC = 109;

class SetupBesideTill : public testsupport::DatabaseTest, protected testsupport::TillDevices {
protected:
    bool throughFirebirdServer() const override { return true; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        platform::runScript(platform::resolveAlias(platform::kPosDbAlias), schema::demoDataScript());
        testsupport::writeTillSetup(settings(), 6);
        memorix::setReadTimeoutMs(300);
        // The module stays open in this process as well: a close here would close it for the till.
        ASSERT_TRUE(startDevices(dir(), portsDir(), {.printerType = 6, .display = true, .openingRecord = true}));
    }
    void TearDown() override
    {
        form.reset();
        stopDevices();
        memorix::setReadTimeoutMs(5000);
        DatabaseTest::TearDown();
    }

    // The till selling the receipts given (see till_process.cpp for the arguments).
    std::unique_ptr<testsupport::TillProcess> startTill(const QStringList& arguments)
    {
        return std::make_unique<testsupport::TillProcess>(arguments);
    }
    // The same till giving up on a held store after 50 ms a try, for a test that holds it
    // through every try: the number of tries, not their length, is what it checks.
    std::unique_ptr<testsupport::TillProcess> startTillWithShortStoreWaits(const QStringList& arguments)
    {
        const testsupport::EnvironmentValue shortWaits("MEMORIX_STORE_WAIT_MS", "50");
        return startTill(arguments);
    }
    std::pair<int, QString> runTill(const QStringList& arguments)
    {
        testsupport::TillProcess till(arguments);
        const int code = till.finish();
        return {code, till.output()};
    }

    // The set-up program saving unattended with these entries; its exit code.
    int runSetupProgram(const std::string& entries)
    {
        const auto [code, said] = testsupport::runSetupProgram(dir(), entries);
        EXPECT_EQ(code, 0) << said.toStdString();
        return code;
    }

    // The set-up form opened in this process, as the program opens it.
    void openForm() { ASSERT_NO_THROW(form = std::make_unique<TSetup>()); }
    // "Saglabāt" on the open form; false when it ended the program.
    bool save()
    {
        try {
            form->BtSaveClick();
        } catch (const platform::ui::ProgramEnded&) {
            return false;
        }
        return true;
    }

    QString record(const char* name)
    {
        TFMProc fm;
        QString text;
        EXPECT_TRUE(fm.FMRead(QString::fromLatin1(name), text)) << name;
        return text;
    }
    // Every receipt number in REALIZ with its rows' ANULETS flags.
    std::map<int, QString> storedReceipts()
    {
        std::map<int, QString> flags;
        QSqlQuery rows = exec("SELECT DISTINCT CEKA_NR, ANULETS FROM REALIZ ORDER BY CEKA_NR");
        while (rows.next())
            flags[rows.value(0).toInt()] += rows.value(1).toString();
        return flags;
    }

    // Takes the module's store while the till stands paused at `step`, lets the till go on, and
    // gives the store back once the till has said it is busy, that is after it waited for it in
    // vain. False (the test failed) when the till never said so.
    bool holdStoreUntilTold(testsupport::TillProcess& till, const QString& step)
    {
        if (!till.waitForOutput("PAUSED " + step)) {
            ADD_FAILURE() << "the till never paused at " << step.toStdString() << ":\n" << till.output().toStdString();
            return false;
        }
        EXPECT_EQ(HT_BeginTrans(), 0);
        testsupport::TillProcess::resume(dir());
        const bool told = till.waitForOutput(kFMStoreBusyMessage);
        EXPECT_EQ(HT_Rollback(), 0);
        EXPECT_TRUE(told) << till.output().toStdString();
        return told;
    }

    std::unique_ptr<TSetup> form;
};

// The form is opened, the till sells three receipts, then the installer saves: a counter the
// installer left alone is not written back over the till's, and one the installer changed is
// written only while the till has not moved it.
TEST_F(SetupBesideTill, CountersTheTillMovedWhileTheFormWasOpenAreNotWrittenBack)
{
    // The installer's first save: the receipts are charged at the demo database's rates, which a
    // save on a day with sales keeps (and says so when the database's differ).
    ASSERT_EQ(runSetupProgram("Rinda_1=SIA Demo\n"), 0);
    openForm();
    ASSERT_EQ(form->CekaNr->text().trimmed().toInt(), 1);
    auto [code, output] = runTill({"-", "0", kReceiptA, kReceiptB, kReceiptC});
    ASSERT_EQ(code, 0) << output.toStdString();
    ASSERT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000004"));

    // The installer typed a new counter: the till moved it meanwhile, so nothing is saved and the
    // installer is told, with the counter as it stands in the field.
    form->FormDblClick();
    form->CekaNr->setText(QStringLiteral("100"));
    form->Rinda[0]->setText(QStringLiteral("SIA Maizīte"));
    messages().clear();
    ASSERT_TRUE(save());
    EXPECT_FALSE(form->Saved);
    ASSERT_EQ(messages().texts().size(), 1);
    EXPECT_TRUE(messages().texts()[0].contains(QStringLiteral("\"Čeka Nr\" fiskālajā blokā mainījies"))) << messages().texts()[0].toStdString();
    EXPECT_EQ(form->CekaNr->text(), QStringLiteral("00000000004"));
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000004"));
    EXPECT_NE(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Maizīte"));

    // Saved again as it now stands: the header goes in, the counter is left to the till.
    messages().clear();
    ASSERT_TRUE(save());
    EXPECT_TRUE(form->Saved);
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
    EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Maizīte"));
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000004"));

    // A form that only shows the counter, saved after more sales, leaves it too: the next receipt
    // takes the next number, and no number is used twice.
    form.reset();
    openForm();
    std::tie(code, output) = runTill({"-", "0", kReceiptA});
    ASSERT_EQ(code, 0) << output.toStdString();
    ASSERT_TRUE(save());
    EXPECT_TRUE(form->Saved);
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000005"));
    std::tie(code, output) = runTill({"-", "0", kReceiptB});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}, {3, "F"}, {4, "F"}, {5, "F"}, {6, "F"}}));
}

// A save that would set a department's tax rate and gives a new currency its slot while a receipt
// paid in a foreign currency is being printed: the receipt was charged at the rate the department
// had, so the rate stays until the Z report; the currency's slot stands after the receipt's count,
// and its sums go in.
TEST_F(SetupBesideTill, SaveWhileAReceiptIsPrintedStandsAfterTheReceiptIsCounted)
{
    ASSERT_EQ(runSetupProgram("Rinda_1=SIA Demo\n"), 0);
    ASSERT_EQ(record("VALUT_D_S").left(22), QStringLiteral("EUR00000000USD00000000"));
    // 5 USD at 0.92 for a receipt of 2.15.
    auto till = startTill({"pause:printed", "1", "4750001000017|/USD5"});
    ASSERT_TRUE(till->waitForOutput(QStringLiteral("PAUSED printed"))) << till->output().toStdString();
    exec(QStringLiteral("UPDATE N_NODALAS SET NODOKLIS = 12 WHERE NODALA_NR = 1"));
    exec(QStringLiteral("INSERT INTO N_VALUTAS (VAL_KODS, GNOS, KURSS) VALUES ('GBP', 'Sterliņu mārciņa', 1.15)"));
    ASSERT_EQ(runSetupProgram("Rinda_1=SIA Demo\n"), 0);
    ASSERT_EQ(record("NOD_D_SUM").left(10), QStringLiteral("21       0"));
    ASSERT_EQ(record("VALUT_D_S").left(33), QStringLiteral("EUR00000000USD00000000GBP00000000"));
    testsupport::TillProcess::resume(dir());
    ASSERT_EQ(till->finish(), 0) << till->output().toStdString();
    EXPECT_EQ(record("NOD_D_SUM").left(10), QString::asprintf("21%8lld", kCentsA));
    EXPECT_EQ(record("VALUT_D_S").left(33), QStringLiteral("EUR00000000USD     500GBP00000000"));
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}}));
}

// The set-up program's save fails on the module while the till sells: the message it shows waits
// for nobody's answer, and the till sells all the same, for the save's transaction was rolled back
// before the message; nothing of the failed save stays.
TEST_F(SetupBesideTill, FailedSaveShowsItsMessageOnlyAfterLettingGoOfTheModule)
{
    openForm();
    const QString header = record("CEKAGALVA1");
    form->Rinda[0]->setText(QStringLiteral("SIA Maizīte"));
    form->edApmVeids[0]->setText(QStringLiteral("Dāvanu karte"));
    fiscal->faults().arm(sim::FiscalMemorySim::recordWriteFail("VALUT_D_S"));
    QStringList shown;
    std::pair<int, QString> sale{-2, {}};
    platform::ui::setMessageHandler([&](const platform::ui::MessageRequest& request) {
        shown << request.text;
        // While the message is up, the till sells a receipt.
        if (sale.first == -2)
            sale = runTill({"-", "0", kReceiptA});
        return int(platform::ui::Ok);
    });
    EXPECT_FALSE(save());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Problēmas ar fiskālo bloku !!!"))) << shown[0].toStdString();
    EXPECT_EQ(sale.first, 0) << sale.second.toStdString();
    EXPECT_FALSE(sale.second.contains(kFMStoreBusyMessage)) << sale.second.toStdString();
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}}));
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA);
    EXPECT_EQ(record("CEKAGALVA1"), header);
    EXPECT_NE(record("APMVEID1").trimmed(), QStringLiteral("Dāvanu karte"));
}

// Another program keeps the module's store past every wait as the receipt is paid: the till tries
// again on each of the cashier's Ok, then keeps the receipt open with nothing printed or taken
// (neither annulled nor the program ended) and closes it when paid again later.
TEST_F(SetupBesideTill, TillThatCannotGetTheModuleKeepsTheReceiptOpen)
{
    auto till = startTillWithShortStoreWaits({"-", "0", "pause", kReceiptA, "pause", "|/0=5.00"});
    ASSERT_TRUE(till->waitForOutput(QStringLiteral("PAUSED"))) << till->output().toStdString();
    ASSERT_EQ(HT_BeginTrans(), 0);
    testsupport::TillProcess::resume(dir());
    const bool refused = till->waitForOutput(QStringLiteral("PAUSED"), 2);
    EXPECT_EQ(HT_Rollback(), 0);
    ASSERT_TRUE(refused) << till->output().toStdString();
    EXPECT_EQ(till->output().count(kFMStoreBusyMessage), kStoreBusyTries) << till->output().toStdString();
    EXPECT_TRUE(storedReceipts().empty());
    testsupport::TillProcess::resume(dir());
    ASSERT_EQ(till->finish(), 0) << till->output().toStdString();
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}}));
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000002"));
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA);
}

// Another program holds the module's store past the wait once the receipt is being printed: the
// close finds it held when it marks the receipt printed, counts it, or clears its marker (the step
// the store is taken at comes just before that write). The till says so and tries again on the
// cashier's Ok; once the store is let go the paid receipt is counted and stored once, and the till
// goes on selling, neither ended nor leaving the receipt to its next start.
class StoreHeldAfterPrinting : public SetupBesideTill, public ::testing::WithParamInterface<const char*> {};

TEST_P(StoreHeldAfterPrinting, ReceiptIsFinishedOnceTheStoreIsLetGo)
{
    // A receipt's end prints the next one's header, read from the store the first time: the
    // second receipt, whose store is held, needs it no more.
    ASSERT_EQ(runSetupProgram("Rinda_1=SIA Demo\n"), 0);
    const QString step = QString::fromLatin1(GetParam());
    auto till = startTill({"pause:" + step, "2", kReceiptB, kReceiptA, kReceiptC});
    ASSERT_TRUE(holdStoreUntilTold(*till, step));
    ASSERT_EQ(till->finish(), 0) << till->output().toStdString();
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}, {3, "F"}, {4, "F"}})) << till->output().toStdString();
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000004"));
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA + kCentsB + kCentsC);
    // Nothing is left for the next start to finish.
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
    EXPECT_TRUE(record("CSLEGSANA").trimmed().isEmpty()) << record("CSLEGSANA").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, StoreHeldAfterPrinting, ::testing::Values("numbered", "printed", "stored"));

// A module holding no shop header yet has it read at the end of every receipt, for the next one's
// head: held there, the receipt, wholly printed and paid, waits for the store instead of being
// annulled and ending the till.
TEST_F(SetupBesideTill, ReceiptEndWaitsForAHeldStoreToReadTheNextHeader)
{
    auto till = startTill({"pause:first-line", "1", kReceiptA});
    ASSERT_TRUE(holdStoreUntilTold(*till, QStringLiteral("first-line")));
    ASSERT_EQ(till->finish(), 0) << till->output().toStdString();
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}})) << till->output().toStdString();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA);
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
}

// A store held through every try ends the till as any failed write after printing does, once the
// cashier has said Ok to the busy message each try; its next start finishes the receipt.
TEST_F(SetupBesideTill, StoreHeldThroughEveryTryEndsTheTill)
{
    auto till = startTillWithShortStoreWaits({"pause:printed", "1", kReceiptA});
    ASSERT_TRUE(till->waitForOutput(QStringLiteral("PAUSED printed"))) << till->output().toStdString();
    ASSERT_EQ(HT_BeginTrans(), 0);
    testsupport::TillProcess::resume(dir());
    const int code = till->finish();
    EXPECT_EQ(HT_Rollback(), 0);
    EXPECT_EQ(code, 1) << till->output().toStdString();
    EXPECT_EQ(till->output().count(kFMStoreBusyMessage), kStoreBusyTries) << till->output().toStdString();
    EXPECT_TRUE(storedReceipts().empty());
    auto [again, output] = runTill({"-", "0"});
    ASSERT_EQ(again, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(2)), 1) << output.toStdString();
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}}));
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA);
}

// Driven by a command file nobody reads the boxes: the till tries again without saying the store
// is busy, and the driving program gets the plain answer of a sale, which stands once.
TEST_F(SetupBesideTill, DrivenTillWaitsForAHeldStoreWithoutSayingSo)
{
    setupInteger("FiskPrinteris", 1);
    testsupport::TillProcess till({"serve", "pause:printed", "1"});
    driven_till::putCommandFile(dir(), "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n");
    ASSERT_TRUE(till.waitForOutput(QStringLiteral("PAUSED printed"))) << till.output().toStdString();
    const std::filesystem::path log = dir() / "error.log";
    ASSERT_FALSE(std::filesystem::exists(log));
    ASSERT_EQ(HT_BeginTrans(), 0);
    testsupport::TillProcess::resume(dir());
    // Each try the store refused leaves its block in the log: let go after the first.
    const bool refused = QTest::qWaitFor([&] { return std::filesystem::exists(log) || !till.running(); }, 60000);
    EXPECT_EQ(HT_Rollback(), 0);
    ASSERT_TRUE(refused);
    const std::filesystem::path reply = dir() / command_file::kReplyFileName;
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(reply) || !till.running(); }, 60000));
    EXPECT_TRUE(till.running());
    EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(reply)), (QStringList{"OK", "OK"}));
    EXPECT_EQ(storedReceipts(), (std::map<int, QString>{{2, "F"}}));
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000002"));
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA);
}

}  // namespace
