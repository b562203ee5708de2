// A driving program's numbers on the real till program, the terminal (kind 2) on its serial line,
// on both fiscal-memory kinds. A price, a quantity or an amount that is not a number, or more than
// the records hold, is refused naming it; a line refused by any step stops its file's payment;
// nothing is asked of the terminal, nothing stored, and no payment answered "OK". A line the entry
// takes, however large its quantity, is one the pending receipt's file holds: the card money a kill
// leaves standing on it is cancelled by the next start.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "entry_number.h"
#include "recovery_messages.h"
#include "sale_engine.h"

namespace {

namespace fs = std::filesystem;
namespace messages = command_file::messages;
using cardtest::kCardDialog;

// A loaf at 1.49.
const QString kLoaf = "SALE:PLU=4750001000024;QNTY=1;\r\n";

QString refusal(const char* text, NumberField field) { return ReadEntryNumber(QString::fromUtf8(text), field).refusal; }

class EntryNumbers : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
protected:
    // Serves the file and returns its reply.
    QStringList serve(const QString& file) {
        fs::remove(dir() / command_file::kReplyFileName);
        sendCommands(file);
        return waitForReply();
    }
};

TEST_P(EntryNumbers, ARefusedNumberOrLineStopsItsFilesPaymentWithNothingAskedOfTheTerminal) {
    const QString tooMuch = sale_messages::SummaParLielu("EUR");
    const struct {
        const char* name;
        QString file;
        QStringList reply;
    } rows[] = {
        // Numbers that are not numbers.
        {"a price of letters", "SALE:PLU=4750001000024;QNTY=1;CENA=abc;\r\nPAYM:MEDIA=1;AMOUNT=1.49;\r\n",
         {refusal("abc", NumberField::Price), messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"a price with a comma", "SALE:PLU=4750001000024;QNTY=1;CENA=0,50;\r\nPAYM:MEDIA=1;AMOUNT=0.50;\r\n",
         {refusal("0,50", NumberField::Price), messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"an amount with a comma", kLoaf + "PAYM:MEDIA=1;AMOUNT=1,49;\r\n",
         {"OK", refusal("1,49", NumberField::Amount), messages::kNavSummas}},
        // Numbers beyond what the records hold.
        {"a quantity above the pending file's", "SALE:PLU=4750001000024;QNTY=1e10;CENA=1e-10;\r\nPAYM:MEDIA=1;AMOUNT=1.00;\r\n",
         {refusal("1e10", NumberField::Quantity), messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"card rows that would overflow", kLoaf + "PAYM:MEDIA=1;AMOUNT=1e308;MEDIA=1;AMOUNT=1e308;MEDIA=0;AMOUNT=10.00;\r\n",
         {"OK", refusal("1e308", NumberField::Amount), messages::kNavSummas}},
        {"card rows far above a payment", kLoaf + "PAYM:MEDIA=1;AMOUNT=1e9;MEDIA=1;AMOUNT=1e9;MEDIA=0;AMOUNT=10.00;\r\n",
         {"OK", "Apmaksas summa nedrīkst būt lielāka par EUR 10000", messages::kNavSummas}},
        {"a take-back at a huge price", kLoaf + "SALE:PLU=4750001000024;QNTY=-1;CENA=1e308;\r\nPAYM:MEDIA=1;AMOUNT=0;\r\n",
         {"OK", refusal("1e308", NumberField::Price), messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"a line above 10000", kLoaf + "SALE:PLU=4750001000024;QNTY=2;CENA=6000;\r\nPAYM:MEDIA=1;AMOUNT=1.49;\r\n",
         {"OK", tooMuch, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        // Above 10000 and above its line's own price: taken back at the line's price or not at all.
        {"a take-back above 10000", kLoaf + "SALE:PLU=4750001000024;QNTY=-1;CENA=20000;\r\nPAYM:MEDIA=1;AMOUNT=0;\r\n",
         {"OK", sale_messages::kAtgrieztCitaCena, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        // Lines refused before the item entry.
        {"no article", kLoaf + "SALE:QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=1.49;\r\n", {"OK", messages::kNavArtikula, messages::kCeksBezRindas}},
        {"quantity 0", kLoaf + "SALE:PLU=4750001000017;QNTY=0;\r\nPAYM:MEDIA=1;AMOUNT=1.49;\r\n",
         {"OK", messages::kNavDaudzuma, messages::kCeksBezRindas}},
        {"a quantity of letters", kLoaf + "SALE:PLU=4750001000017;QNTY=abc;\r\nPAYM:MEDIA=1;AMOUNT=1.49;\r\n",
         {"OK", refusal("abc", NumberField::Quantity), messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"a return among sales", kLoaf + "RETURN:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=1.49;\r\n",
         {"OK", messages::kJauktsCeks, messages::kCeksBezRindas}},
        // A price the host programs is read as the item field reads one.
        {"a programmed price of letters", "PRG:PLU=4750009999999;GNOS=Pārbaude;CENA=abc;\r\n",
         {refusal("abc", NumberField::Price), messages::kPreceNavIerakstita}},
    };
    ASSERT_TRUE(startTill());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList reply = serve(row.file);
        EXPECT_EQ(reply, row.reply) << reply.join(" | ").toStdString();
        EXPECT_FALSE(windowShown(kCardDialog));
        EXPECT_EQ(serve("RESET:\r\n"), QStringList{"OK"});
    }
    terminal.waitIdle(100, 2000);
    EXPECT_TRUE(terminal.requestsOfType("1").empty()) << "the terminal was asked";
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM N_PRECE WHERE ARTIKULS = '4750009999999'").toInt(), 0);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
}

// A line of a quantity as large as the entry takes, 1e9 at a price of 1e-9, and a line of 9.00,
// paid on two card rows of 5.00: the terminal approves the first and declines the second. The
// receipt's lines are fixed while the 5.00 stands: a further line or a discount is refused and so
// is its file's payment. Killed there, the till's next start has the 5.00 cancelled: the pending
// file held the receipt the entry took.
TEST_P(EntryNumbers, AChargeStandingOnTheLargestQuantityIsCancelledByTheNextStart) {
    using sim::PaymentTerminalSim;
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    fs::remove(dir() / command_file::kReplyFileName);
    sendCommands("SALE:PLU=4750001000024;QNTY=1e9;CENA=1e-9;\r\nSALE:PLU=4750001000017;QNTY=1;CENA=9;\r\n"
                 "PAYM:MEDIA=1;AMOUNT=5.00;MEDIA=1;AMOUNT=5.00;\r\n");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2));
    const QStringList paid = waitForReply();
    ASSERT_FALSE(paid.isEmpty());
    EXPECT_EQ(paid.mid(0, 2), (QStringList{"OK", "OK"})) << paid.join(" | ").toStdString();
    EXPECT_EQ(paid.last(), messages::kEftCancel) << paid.join(" | ").toStdString();

    EXPECT_EQ(serve("SALE:PLU=4750001000024;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=20.00;\r\n"),
              (QStringList{sale_messages::kRindasNemainamas, messages::kRindaNavPievienota, messages::kCeksBezRindas}));
    EXPECT_EQ(serve("DISC:PRC=10;\r\nPAYM:MEDIA=0;AMOUNT=20.00;\r\n"),
              (QStringList{sale_messages::kRindasNemainamas, messages::kRindaNavPievienota, messages::kCeksBezRindas}));
    terminal.waitIdle(100, 2000);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 2u);
    fs::remove(dir() / command_file::kReplyFileName);
    stopTillOnceReplySettled();

    ASSERT_TRUE(startTill());  // the 5.00's cancellation goes out with nobody's press
    stopTillOncePendingDropped();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::terminalNetCents(terminal), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EntryNumbers, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
