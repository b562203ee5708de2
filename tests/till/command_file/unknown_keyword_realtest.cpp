// A driving program's line of a keyword no command knows ("Sale:" in lower case) among a receipt's
// lines, on the real till program, the terminal (kind 2) on its serial line, on both fiscal-memory
// kinds: the line is answered "Nezināma komanda !!!" and the file's payment is refused, nothing
// asked of the terminal, paid or numbered. Sent again as it is, the file is answered the same and
// its first loaf is not entered twice. The program then annuls the open receipt (the first loaf
// once) and sends the file put right: each loaf is booked once; sent before the RESET, the file put
// right is refused beside the first file's loaf, and a payment refused for its amount leaves its
// loaf sold once. A number that is not one is answered as a line the item entry refused: its
// reason, then the command's answer. A blank line is no command: a file ending in one is answered by
// its last command.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "entry_number.h"
#include "sale_engine.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;
namespace messages = command_file::messages;
using cardtest::kCardDialog;

// Loaves A (2.15) and B (1.49) of the demo database's department 1, paid on the card.
const QString kMistyped = "SALE:PLU=4750001000017;QNTY=1;\r\nSale:PLU=4750001000024;QNTY=1;\r\n"
                          "PAYM:MEDIA=1;AMOUNT=3.64;\r\n";
const QString kPutRight = "SALE:PLU=4750001000017;QNTY=1;\r\nSALE:PLU=4750001000024;QNTY=1;\r\n"
                          "PAYM:MEDIA=0;AMOUNT=3.64;\r\n";

class UnknownKeyword : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
protected:
    // Serves the file and returns its reply.
    QStringList serve(const QString& file) {
        fs::remove(dir() / command_file::kReplyFileName);
        sendCommands(file);
        return waitForReply();
    }
    // The paper's lines that hold `text`.
    long printed(const std::string& text) {
        const std::vector<std::string> lines = paper();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_P(UnknownKeyword, StopsItsFilesPaymentAndTheFilePutRightIsBookedOnce) {
    ASSERT_TRUE(startTill());
    QStringList reply = serve(kMistyped);
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kNezinamaKomanda, messages::kCeksBezRindas})) << reply.join(" | ").toStdString();
    EXPECT_FALSE(windowShown(kCardDialog));
    EXPECT_EQ(printed("Čeks Nr"), 0) << printer->paperText();
    // Not told "OK", the program sends the file again: the same answers, nothing entered twice.
    reply = serve(kMistyped);
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kNezinamaKomanda, messages::kCeksBezRindas})) << reply.join(" | ").toStdString();
    EXPECT_EQ(printed("Čeks Nr"), 0) << printer->paperText();

    // Then it annuls what the file left open and sends the file put right.
    EXPECT_EQ(serve("RESET:\r\n"), QStringList{messages::kOk});
    reply = serve(kPutRight);
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kOk, messages::kOk})) << reply.join(" | ").toStdString();
    terminal.waitIdle(100, 2000);
    EXPECT_TRUE(terminal.requestsOfType("1").empty()) << "the terminal was asked";
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 1);  // the first loaf, once
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA * DAUDZUMS) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 3.64);
    closeDb();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 364);
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
}

// The file put right, sent without a RESET after the reply that refused the first one's payment, is
// a new request and not that file sent again: its loaves do not go onto the receipt that still holds
// the first file's loaf (paid in cash well above the total, it would sell that loaf twice). Its
// lines are refused, saying why, and so is its payment; after the RESET it is booked once.
TEST_P(UnknownKeyword, TheFilePutRightWithoutAResetIsNotBookedOnTopOfTheFirst) {
    const QString putRight = "SALE:PLU=4750001000017;QNTY=1;\r\nSALE:PLU=4750001000024;QNTY=1;\r\n"
                             "PAYM:MEDIA=0;AMOUNT=10.00;\r\n";
    const QStringList notOnTheReceipt{messages::kCitaFailaCeks, messages::kRindaNavPievienota, messages::kCitaFailaCeks,
                                      messages::kRindaNavPievienota, messages::kCeksBezRindas};
    ASSERT_TRUE(startTill());
    QStringList reply = serve(kMistyped);
    ASSERT_EQ(reply, (QStringList{messages::kOk, messages::kNezinamaKomanda, messages::kCeksBezRindas})) << reply.join(" | ").toStdString();
    reply = serve(putRight);
    EXPECT_EQ(reply, notOnTheReceipt) << reply.join(" | ").toStdString();
    reply = serve(putRight);  // sent again as it is: the same
    EXPECT_EQ(reply, notOnTheReceipt) << reply.join(" | ").toStdString();
    EXPECT_EQ(printed("Čeks Nr"), 0) << printer->paperText();
    EXPECT_EQ(serve("RESET:\r\n"), QStringList{messages::kOk});
    reply = serve(putRight);
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kOk, messages::kOk})) << reply.join(" | ").toStdString();
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 1);  // the first file's loaf, once
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA * DAUDZUMS) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 3.64);
    closeDb();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 364);
}

// A payment refused for its amount (short of the total) leaves its receipt open with the file's
// loaf. The file sent again as it is enters the loaf no second time; the file with the amount put
// right is a new request, whose loaf is refused beside the first; a file of payments alone pays the
// receipt as it stands. The loaf is sold once.
TEST_P(UnknownKeyword, AReceiptARefusedPaymentLeftOpenIsSoldOnce) {
    const QString shortPaid = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=1.00;\r\n";
    const QString amountPutRight = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
    ASSERT_TRUE(startTill());
    QStringList reply = serve(shortPaid);
    ASSERT_GE(reply.size(), 2) << reply.join(" | ").toStdString();
    EXPECT_EQ(reply.first(), messages::kOk);
    EXPECT_NE(reply.last(), messages::kOk);
    const QStringList refusedAgain = serve(shortPaid);  // sent again at once: the loaf stays once on it
    EXPECT_EQ(refusedAgain, reply) << refusedAgain.join(" | ").toStdString();
    reply = serve(amountPutRight);
    EXPECT_EQ(reply, (QStringList{messages::kCitaFailaCeks, messages::kRindaNavPievienota, messages::kCeksBezRindas}))
        << reply.join(" | ").toStdString();
    EXPECT_EQ(serve("PAYM:MEDIA=0;AMOUNT=5.00;\r\n"), QStringList{messages::kOk});
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA * DAUDZUMS) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 2.15);
    closeDb();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 215);
}

// A number the reader refuses, in any command, and a line the item entry refuses answer in one
// shape: the reason, then the command's answer ("Rinda čekam nav pievienota !!!" for a receipt's
// line or discount, "Prece nav ierakstīta !!!" for an item, "Nepareiza summa !!!" for cash); the
// file's payment is refused after any of them, and the item keeps its price.
TEST_P(UnknownKeyword, ARefusedNumberIsAnsweredWithItsReasonThenTheCommandsAnswer) {
    const struct {
        const char* name;
        QString file;
        QStringList reply;
    } rows[] = {
        {"a price of letters", "SALE:PLU=4750001000017;QNTY=1;CENA=abc;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n",
         {ReadEntryNumber("abc", NumberField::Price).refusal, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"a decimal comma", "SALE:PLU=4750001000017;QNTY=1,5;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n",
         {ReadEntryNumber("1,5", NumberField::Quantity).refusal, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"refused by the item entry", "SALE:PLU=4750001000017;QNTY=1;CENA=-5;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n",
         {sale_messages::kNegativaCena, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"a discount of letters", "DISC:PRC=0x10;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n",
         {ReadEntryNumber("0x10", NumberField::Discount).refusal, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"an item's price of letters", "PRG:PLU=4750001000017;GNOS=Maize;CENA=abc;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n",
         {ReadEntryNumber("abc", NumberField::Price).refusal, messages::kPreceNavIerakstita, messages::kCeksBezRindas}},
        {"a cash amount of letters", "INOUTCASH:SUM=1,5;\r\n",
         {ReadEntryNumber("1,5", NumberField::Amount, 999999.99).refusal, messages::kNepareizaSumma}},
    };
    ASSERT_TRUE(startTill());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList reply = serve(row.file);
        EXPECT_EQ(reply, row.reply) << reply.join(" | ").toStdString();
    }
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    EXPECT_EQ(value("SELECT CENA FROM N_PRECE WHERE ARTIKULS = '4750001000017'").toDouble(), 2.15);
}

// A host reads the reply's last line and, not told "OK", sends the file again at once. A file ending
// in a blank line is answered by its payment ("OK", the blank line no command): the host goes on,
// and the same lines sent later are the next customer's loaf. A file whose payment was done and
// whose last line is of a keyword no command knows is answered so; sent again, its loaf is not sold
// a second time. Each loaf is sold once per request, and the drawer's counters say the same.
TEST_P(UnknownKeyword, AFileIsSentAgainOnlyForAReplyNotOkAndItsLoafIsSoldOncePerRequest) {
    const QString blankEnded = "SALE:PLU=4750001000017;QNTY=1;\r\n\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n\r\n";
    const QString unknownEnded = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\nBEEP:\r\n";
    int sent = 0;
    // What the host does: the file sent, and sent again as long as the reply's last line is not
    // "OK" (at most once more here: the second reply is checked by the caller).
    const auto hostSends = [&](const QString& file) {
        QStringList reply = serve(file);
        ++sent;
        if (reply.value(reply.size() - 1) != messages::kOk) {
            reply = serve(file);
            ++sent;
        }
        return reply;
    };
    ASSERT_TRUE(startTill());
    QStringList reply = hostSends(blankEnded);
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kOk})) << reply.join(" | ").toStdString();
    EXPECT_EQ(sent, 1);
    reply = hostSends(unknownEnded);
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kOk, messages::kNezinamaKomanda})) << reply.join(" | ").toStdString();
    EXPECT_EQ(sent, 3);
    reply = hostSends(blankEnded);  // the next customer's loaf
    EXPECT_EQ(reply, (QStringList{messages::kOk, messages::kOk})) << reply.join(" | ").toStdString();
    EXPECT_EQ(printed("Čeks Nr"), 3) << printer->paperText();
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 3);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 3);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA * DAUDZUMS) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 6.45);
    closeDb();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 645);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnknownKeyword, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
