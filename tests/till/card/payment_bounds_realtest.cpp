// A driving program's payments bounded on both sides, on the real till program with the terminal
// (kind 2) on its serial line, on both fiscal-memory kinds. Each bad payment file is refused with
// nothing asked of the terminal and not answered "OK", as is a line at a negative price and the
// payment of its file; the receipt stays open, and the right payment then registers the receipt
// once, or RESET annuls a receipt that has nothing to pay. At the end the terminal's charges less
// its refunds equal the card money REALIZ books, and the counters and the X report move by what
// REALIZ holds.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "entry_number.h"
#include "payment_text.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "sale_engine.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

namespace fs = std::filesystem;
using cardtest::kCardDialog;

// Three loaves at 1.49, returned: 4.47.
const QString kReturn = "RETURN:PLU=4750001000024;QNTY=3;\r\n";
// Three loaves at 1.49 sold: 4.47.
const QString kSale = "SALE:PLU=4750001000024;QNTY=3;\r\n";
// A loaf sold and taken back: 0.00.
const QString kZeroSale = "SALE:PLU=4750001000024;QNTY=1;\r\nSALE:PLU=4750001000024;QNTY=-1;\r\n";
constexpr long long kReturnCents = 447;
// A loaf at -5.00 beside the return, before it and after it.
const QString kNegativeBeforeReturn = "RETURN:PLU=4750001000017;QNTY=1;CENA=-5;\r\n" + kReturn;
const QString kReturnThenNegative = kReturn + "RETURN:PLU=4750001000017;QNTY=1;CENA=-5;\r\n";
// The return's three loaves taken back: 0.00.
const QString kZeroReturn = kReturn + "RETURN:PLU=4750001000024;QNTY=-3;\r\n";

// Why a payment's amount is not read, told before the answer.
QString notAnAmount(const char* text) { return ReadEntryNumber(QString::fromUtf8(text), NumberField::Amount).refusal; }

struct BadPayment {
    const char* name;
    const QString& receipt;
    const char* payment;  // refused
    QString message;      // the till's reason, before the answer (none: the answer alone)
    const char* right;    // the payment that then registers the receipt; none: RESET
    // The whole reply to the receipt and the refused payment; none: "OK" for the receipt, then the
    // message and "Nav ievadīta summa !!!".
    QStringList reply = {};
};

class PaymentBounds : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
protected:
    // The lines on paper that begin with `start`.
    std::vector<std::string> printedLines(const std::string& start) {
        std::vector<std::string> lines;
        for (const std::string& line : paper())
            if (line.rfind(start, 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_P(PaymentBounds, ARefusedPaymentMovesNoMoneyAndTheRightOneRegistersTheReceiptOnce) {
    const BadPayment rows[] = {
        {"card above the return", kReturn, "PAYM:MEDIA=1;AMOUNT=100.00;", ReturnAboveLeftMessage(4.47),
         "PAYM:MEDIA=1;AMOUNT=4.47;"},
        {"two card rows above the return", kReturn, "PAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=100.00;",
         ReturnAboveLeftMessage(4.47), "PAYM:MEDIA=1;AMOUNT=4.47;"},
        {"card and cash above the return", kReturn, "PAYM:MEDIA=1;AMOUNT=2.00;MEDIA=0;AMOUNT=100.00;",
         ReturnAboveLeftMessage(4.47), "PAYM:MEDIA=0;AMOUNT=0;"},
        {"negative card row on the return", kReturn, "PAYM:MEDIA=1;AMOUNT=-4.47;", kNegativeAmountMessage,
         "PAYM:MEDIA=1;AMOUNT=4.47;"},
        {"negative card row on a zero sale", kZeroSale, "PAYM:MEDIA=1;AMOUNT=-5;", MinimumTotalMessage("EUR"), nullptr,
         {"OK", "OK", MinimumTotalMessage("EUR"), command_file::messages::kNavSummas}},
        {"negative cash on a zero sale", kZeroSale, "PAYM:MEDIA=0;AMOUNT=-5;", MinimumTotalMessage("EUR"), nullptr,
         {"OK", "OK", MinimumTotalMessage("EUR"), command_file::messages::kNavSummas}},

        // Card rows together above a sale's total, each within it: change is given from cash only.
        {"two card rows above the sale", kSale, "PAYM:MEDIA=1;AMOUNT=4.47;MEDIA=1;AMOUNT=4.47;",
         NonCashAboveTotalMessage(4.47), "PAYM:MEDIA=1;AMOUNT=4.47;"},
        {"three card rows above the sale", kSale, "PAYM:MEDIA=1;AMOUNT=4.00;MEDIA=1;AMOUNT=4.00;MEDIA=1;AMOUNT=4.00;",
         NonCashAboveTotalMessage(4.47), "PAYM:MEDIA=1;AMOUNT=2.00;MEDIA=0;AMOUNT=5.00;"},
        // An amount that is not a number, never read as the kind's number.
        {"an amount of letters on the return", kReturn, "PAYM:MEDIA=1;AMOUNT=abc;", notAnAmount("abc"), "PAYM:MEDIA=1;AMOUNT=4.47;"},
        {"an empty amount on the return", kReturn, "PAYM:MEDIA=1;AMOUNT=;", notAnAmount(""), "PAYM:MEDIA=0;AMOUNT=0;"},
        {"a hexadecimal amount on the return", kReturn, "PAYM:MEDIA=1;AMOUNT=0x10;", notAnAmount("0x10"), "PAYM:MEDIA=0;AMOUNT=0;"},
        {"nan on the return", kReturn, "PAYM:MEDIA=1;AMOUNT=nan;", notAnAmount("nan"), "PAYM:MEDIA=0;AMOUNT=0;"},
        {"a decimal comma on the return", kReturn, "PAYM:MEDIA=1;AMOUNT=4,47;", notAnAmount("4,47"), "PAYM:MEDIA=0;AMOUNT=0;"},
        {"a second amount of letters on the sale", kSale, "PAYM:MEDIA=0;AMOUNT=5;MEDIA=1;AMOUNT=x;", notAnAmount("x"),
         "PAYM:MEDIA=0;AMOUNT=5;"},
    };
    // Money comes off a receipt only as a take-back: a line at a negative price is refused, and so
    // is the payment of the file that asked for it, whatever it pays with; a return that nets to
    // nothing has nothing to pay out.
    const BadPayment lineRows[] = {
        {"a negative price before the return, by card", kNegativeBeforeReturn, "PAYM:MEDIA=1;AMOUNT=0;",
         sale_messages::kNegativaCenaAtgriesana, "PAYM:MEDIA=1;AMOUNT=4.47;",
         {sale_messages::kNegativaCenaAtgriesana, command_file::messages::kRindaNavPievienota, "OK", command_file::messages::kCeksBezRindas}},
        {"a negative price after the return, in cash", kReturnThenNegative, "PAYM:MEDIA=0;AMOUNT=0;",
         sale_messages::kNegativaCenaAtgriesana, "PAYM:MEDIA=0;AMOUNT=0;",
         {"OK", sale_messages::kNegativaCenaAtgriesana, command_file::messages::kRindaNavPievienota, command_file::messages::kCeksBezRindas}},
        {"a zero return by card", kZeroReturn, "PAYM:MEDIA=1;AMOUNT=0;", MinimumTotalMessage("EUR", true), nullptr,
         {"OK", "OK", MinimumTotalMessage("EUR", true), command_file::messages::kNavSummas}},
        {"a zero return in cash", kZeroReturn, "PAYM:MEDIA=0;AMOUNT=0;", MinimumTotalMessage("EUR", true), nullptr,
         {"OK", "OK", MinimumTotalMessage("EUR", true), command_file::messages::kNavSummas}},
    };
    ASSERT_TRUE(startTill());
    std::size_t cardAsked = 0;
    int registered = 0, annulled = 0;
    // What the registered receipts hold, in cents: goods sold and returned, card money charged and
    // refunded.
    long long soldCents = 0, returnedCents = 0, chargedCents = 0, refundedCents = 0;
    static const QRegularExpression cardAmount(QStringLiteral(R"(MEDIA=1;AMOUNT=(\d+\.\d\d);)"));
    std::vector<std::reference_wrapper<const BadPayment>> all(std::begin(rows), std::end(rows));
    all.insert(all.end(), std::begin(lineRows), std::end(lineRows));
    for (const BadPayment& row : all) {
        SCOPED_TRACE(row.name);
        const bool isSale = row.receipt.startsWith(u"SALE");
        fs::remove(dir() / command_file::kReplyFileName);
        sendCommands(row.receipt + QString::fromUtf8(row.payment) + "\r\n");
        QStringList reply = waitForReply();
        QStringList refused = row.reply;
        if (refused.isEmpty()) {
            refused.append("OK");
            if (!row.message.isEmpty()) refused.append(row.message);
            refused.append(command_file::messages::kNavSummas);
        }
        EXPECT_EQ(reply, refused) << reply.join(" | ").toStdString();
        EXPECT_FALSE(windowShown(kCardDialog));
        terminal.waitIdle(100, 2000);
        EXPECT_EQ(terminal.requestsOfType("1").size(), cardAsked) << "the terminal was asked";
        EXPECT_EQ(printedLines("Čeks Nr").size(), std::size_t(registered + annulled));

        fs::remove(dir() / command_file::kReplyFileName);
        if (row.right) {
            const QString right = QString::fromUtf8(row.right);
            const QRegularExpressionMatch card = cardAmount.match(right);
            if (card.hasMatch() && !isSale) terminal.bookPurchase(kReturnCents);  // the purchase returned was paid on it
            sendCommands(right + "\r\n");
            if (card.hasMatch()) {
                ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));
                ++cardAsked;
                (isSale ? chargedCents : refundedCents) += std::llround(card.captured(1).toDouble() * 100);
            }
            (isSale ? soldCents : returnedCents) += kReturnCents;
            ++registered;
        } else {
            sendCommands("RESET:\r\n");
            ++annulled;
        }
        reply = waitForReply();
        EXPECT_EQ(reply, QStringList{"OK"}) << reply.join(" | ").toStdString();
        EXPECT_EQ(printedLines("Čeks Nr").size(), std::size_t(registered + annulled));
    }
    const std::vector<std::string> onPaper = paper();
    EXPECT_EQ(std::count_if(onPaper.begin(), onPaper.end(),
                            [](const std::string& l) { return l.find("ČEKS ANULĒTS") != std::string::npos; }),
              annulled);

    // The X report, from the counters.
    fs::remove(dir() / command_file::kReplyFileName);
    sendCommands("X_REPORT:\r\n");
    waitForReply();
    const std::vector<std::string> cashReturnedLines = printedLines("Atgriezts sk. =");
    const std::vector<std::string> cardReturnedLines = printedLines("Bankas k.atgr.=");
    const std::vector<std::string> cardNetLines = printedLines("Bankas karte  =");

    // Every card row the terminal was asked for, each once: the sales' charges, the returns'
    // refunds.
    terminal.waitIdle(100, 5000);
    long long terminalCharges = 0, terminalRefunds = 0;
    for (const std::string& request : terminal.requestsOfType("1")) {
        const std::string operation = cardtest::field(request, 1);
        EXPECT_TRUE(operation == "0" || operation == "1") << request;
        (operation == "0" ? terminalCharges : terminalRefunds) += std::stoll(cardtest::field(request, 2));
    }
    EXPECT_EQ(terminalCharges, chargedCents);
    EXPECT_EQ(terminalRefunds, refundedCents);

    stopTillOncePendingDropped();
    // Stored: each registered receipt once, the others only as annulled.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), registered);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'T'").toInt(), annulled);
    // The goods REALIZ books in cents: sold (`side` "> 0") or returned ("< 0").
    const auto goods = [this](const char* side) {
        const QString sql = "SELECT COALESCE(SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)), 0) FROM REALIZ WHERE ANULETS='F' AND DAUDZUMS ";
        return std::llround(value(sql + side).toDouble() * 100);
    };
    EXPECT_EQ(goods("> 0"), soldCents);
    EXPECT_EQ(goods("< 0"), -returnedCents);
    // The card money REALIZ books, a sale's charged and a return's refunded: the card rows of a
    // payment of several rows, or the money of a payment of one card row.
    long long cardSold = 0, cardReturned = 0;
    QSqlQuery stored = exec("SELECT CEKA_NR, MAX(APM_RINDA), MAX(APM_VEIDS), MAX(SANEMTS), MIN(DAUDZUMS) FROM REALIZ "
                            "WHERE ANULETS = 'F' GROUP BY CEKA_NR");
    static const QRegularExpression cardRow(QStringLiteral(R"(/1=(\d+\.\d\d))"));
    while (stored.next()) {
        long long& card = stored.value(4).toDouble() > 0 ? cardSold : cardReturned;
        if (stored.value(1).toString().isEmpty()) {
            if (stored.value(2).toInt() == 2) card += std::llabs(std::llround(stored.value(3).toDouble() * 100));
            continue;
        }
        for (const auto& m : cardRow.globalMatch(stored.value(1).toString()))
            card += std::llround(m.captured(1).toDouble() * 100);
    }
    closeDb();
    EXPECT_EQ(cardSold, terminalCharges);
    EXPECT_EQ(cardReturned, terminalRefunds);

    // The counters move by what REALIZ holds; the X report says so.
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), soldCents - returnedCents);  // department 1
    EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), cardReturned);
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), cardSold);
    const auto reportLine = [](const char* format, long long cents) {
        return std::vector<std::string>{QString::asprintf(format, double(cents) / 100).toStdString()};
    };
    EXPECT_EQ(cashReturnedLines, reportLine("Atgriezts sk. =%10.2f", returnedCents - cardReturned));
    EXPECT_EQ(cardReturnedLines, reportLine("Bankas k.atgr.=%10.2f", cardReturned));
    EXPECT_EQ(cardNetLines, reportLine("Bankas karte  =%10.2f Bezs.nauda", cardSold - cardReturned));
}

// A return of 2.15 and 1.49 paid back on two card rows, the terminal refunding the 2.15 and
// declining the 1.49. While that refund stands the return's lines are fixed and it is never
// annulled: each of the program's next files below is not answered "OK", nothing asked of the
// terminal and nothing printed. Its payment of the rest on the card then registers the return once:
// the terminal's money equals the card money REALIZ books, and the counters move by what REALIZ
// holds.
TEST_P(PaymentBounds, ALineOrAResetAfterAPartRefundIsRefusedAndTheRestPaysTheReturnOnce) {
    const QString left = ReturnRestMessage(2.15, 1.49);
    const QString notAnnulled = sale_messages::kAtgriesanaNeanulejama + left;
    const QString leftOpen = command_file::messages::kDalejiAtmaksats + left;
    const struct {
        const char* name;
        const char* file;
        QStringList reply;
    } refused[] = {
        {"take-back", "RETURN:PLU=4750001000017;QNTY=-1;\r\nRESET:\r\n",
         {sale_messages::kRindasNemainamas, command_file::messages::kRindaNavPievienota, notAnnulled, leftOpen}},
        {"new line", "RETURN:PLU=4750001000024;QNTY=1;\r\n", {sale_messages::kRindasNemainamas, command_file::messages::kRindaNavPievienota}},
        {"reset", "RESET:\r\n", {notAnnulled, leftOpen}},
    };
    terminal.bookPurchase(215);
    ASSERT_TRUE(startTill());
    sendCommands("RETURN:PLU=4750001000017;QNTY=1;\r\nRETURN:PLU=4750001000024;QNTY=1;\r\n"
                 "PAYM:MEDIA=1;AMOUNT=2.15;MEDIA=1;AMOUNT=1.49;\r\n");
    QString dialog;
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2, dialog));
    QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_EQ(reply.last(), leftOpen) << reply.join(" | ").toStdString();

    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        fs::remove(dir() / command_file::kReplyFileName);
        sendCommands(QString::fromUtf8(row.file));
        reply = waitForReply();
        EXPECT_EQ(reply, row.reply) << reply.join(" | ").toStdString();
        EXPECT_FALSE(windowShown(kCardDialog));
        terminal.waitIdle(100, 2000);
        EXPECT_EQ(terminal.requestsOfType("1").size(), 2u) << "the terminal was asked";
        EXPECT_TRUE(printedLines("Čeks Nr").empty());
    }

    fs::remove(dir() / command_file::kReplyFileName);
    terminal.bookPurchase(149);  // the customer's purchase of the 1.49, found
    sendCommands("PAYM:MEDIA=1;AMOUNT=0;\r\n");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, dialog));  // the rest's
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    EXPECT_EQ(printedLines("Čeks Nr").size(), 1u);
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::terminalNetCents(terminal), -364);

    stopTillOncePendingDropped();
    EXPECT_FALSE(fs::exists(fs::path(dir() / kPendingReceiptFile) += kUnreadableRecordSuffix));
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    const long long goodsCents =
        std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS='F'").toDouble() * 100);
    EXPECT_EQ(goodsCents, -364);
    // The card money REALIZ books: both rows on the card.
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.15/1=1.49");
    closeDb();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), goodsCents);  // department 1
    EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), 364);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaymentBounds, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
