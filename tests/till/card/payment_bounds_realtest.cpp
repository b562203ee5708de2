// A driving program's payments bounded on both sides, on the real till program with the terminal
// (kind 2) on its serial line, on both fiscal-memory kinds. Each bad payment file is refused with
// nothing asked of the terminal and not answered "OK"; the receipt stays open, and the right
// payment then registers the return once, or RESET annuls the sale. At the end the terminal's
// refunds equal the card money REALIZ books, and the counters and the X report move by what REALIZ
// holds.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "payment_text.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "sale_engine.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

const char* const kCardDialog = "^Norēķins ar magnētisko/chip karti$";

// Three loaves at 1.49, returned: 4.47.
const QString kReturn = "RETURN:PLU=4750001000024;QNTY=3;\r\n";
// A loaf sold at -5.00.
const QString kNegativeSale = "SALE:PLU=4750001000024;QNTY=1;CENA=-5;\r\n";
constexpr long long kReturnCents = 447;

struct BadPayment {
    const char* name;
    const QString& receipt;
    const char* payment;  // refused
    QString message;      // the till's reason, before the answer
    const char* right;    // the payment that then registers the receipt; none: RESET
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
        {"negative card row on a negative sale", kNegativeSale, "PAYM:MEDIA=1;AMOUNT=-5;", MinimumTotalMessage("EUR"),
         nullptr},
        {"negative cash on a negative sale", kNegativeSale, "PAYM:MEDIA=0;AMOUNT=-5;", MinimumTotalMessage("EUR"),
         nullptr},
    };
    ASSERT_TRUE(startTill());
    std::size_t refundsAsked = 0;
    int registered = 0, annulled = 0;
    for (const BadPayment& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(dir() / command_file::kReplyFileName);
        sendCommands(row.receipt + QString::fromUtf8(row.payment) + "\r\n");
        QStringList reply = waitForReply();
        EXPECT_EQ(reply, (QStringList{"OK", row.message, command_file::messages::kNavSummas}))
            << reply.join(" | ").toStdString();
        EXPECT_FALSE(windowShown(kCardDialog));
        terminal.waitIdle(100, 2000);
        EXPECT_EQ(terminal.requestsOfType("1").size(), refundsAsked) << "the terminal was asked";
        EXPECT_EQ(printedLines("Čeks Nr").size(), std::size_t(registered + annulled));

        fs::remove(dir() / command_file::kReplyFileName);
        if (row.right) {
            const bool byCard = QString::fromUtf8(row.right).contains("MEDIA=1");
            if (byCard) terminal.bookPurchase(kReturnCents);  // the purchase returned was paid on it
            sendCommands(QString::fromUtf8(row.right) + "\r\n");
            if (byCard) {
                const QString dialog = waitForWindow(kCardDialog);
                ASSERT_FALSE(dialog.isEmpty()) << "no card dialog for the refund";
                giveKeyboard(dialog);
                pressKeys({"space"});
                ++refundsAsked;
            }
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
    const std::vector<std::string> cashReturned = printedLines("Atgriezts sk. =");
    const std::vector<std::string> cardReturned = printedLines("Bankas k.atgr.=");

    // Every refund the terminal was asked for, each of the return's amount; no purchase.
    terminal.waitIdle(100, 5000);
    long long terminalRefunds = 0;
    for (const std::string& request : terminal.requestsOfType("1")) {
        EXPECT_EQ(cardtest::field(request, 1), "1") << request;
        terminalRefunds += std::stoll(cardtest::field(request, 2));
    }
    EXPECT_EQ(terminalRefunds, kReturnCents * (refundsAsked));

    stopTillOncePendingDropped();
    // Stored: the returns, each once; the sales only as annulled.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), registered);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'T'").toInt(), annulled);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND DAUDZUMS > 0").toInt(), 0);
    const long long goodsCents =
        std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS='F'").toDouble() * 100);
    EXPECT_EQ(goodsCents, -kReturnCents * registered);
    // The card money REALIZ books: the card rows of a payment of several rows, or the money of a
    // payment of one card row.
    long long cardCents = 0;
    QSqlQuery stored = exec("SELECT DISTINCT CEKA_NR, APM_RINDA, APM_VEIDS, SANEMTS FROM REALIZ WHERE ANULETS = 'F'");
    static const QRegularExpression cardRow(QStringLiteral(R"(/1=(\d+\.\d\d))"));
    while (stored.next()) {
        if (stored.value(1).toString().isEmpty()) {
            if (stored.value(2).toInt() == 2) cardCents += std::llround(stored.value(3).toDouble() * 100);
            continue;
        }
        for (const auto& m : cardRow.globalMatch(stored.value(1).toString()))
            cardCents += std::llround(m.captured(1).toDouble() * 100);
    }
    closeDb();
    EXPECT_EQ(cardCents, terminalRefunds);

    // The counters move by what REALIZ holds; the X report says so.
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), goodsCents);  // department 1
    EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), cardCents);
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
    EXPECT_EQ(cashReturned, std::vector<std::string>{QString::asprintf("Atgriezts sk. =%10.2f", double(-goodsCents - cardCents) / 100).toStdString()});
    EXPECT_EQ(cardReturned, std::vector<std::string>{QString::asprintf("Bankas k.atgr.=%10.2f", double(cardCents) / 100).toStdString()});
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
        {"take-back", "RETURN:PLU=4750001000017;QNTY=-1;\r\nRESET:\r\n", {sale_messages::kRindasNemainamas, notAnnulled, leftOpen}},
        {"new line", "RETURN:PLU=4750001000024;QNTY=1;\r\n", {sale_messages::kRindasNemainamas}},
        {"reset", "RESET:\r\n", {notAnnulled, leftOpen}},
    };
    terminal.bookPurchase(215);
    ASSERT_TRUE(startTill());
    sendCommands("RETURN:PLU=4750001000017;QNTY=1;\r\nRETURN:PLU=4750001000024;QNTY=1;\r\n"
                 "PAYM:MEDIA=1;AMOUNT=2.15;MEDIA=1;AMOUNT=1.49;\r\n");
    QString dialog;
    for (int row = 0; row < 2; ++row) {
        dialog = waitForWindow(kCardDialog, std::chrono::seconds(15), dialog);
        ASSERT_FALSE(dialog.isEmpty()) << "no card dialog for row " << row + 1;
        giveKeyboard(dialog);
        pressKeys({"space"});
    }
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
    dialog = waitForWindow(kCardDialog, std::chrono::seconds(15), dialog);
    ASSERT_FALSE(dialog.isEmpty()) << "no card dialog for the rest";
    giveKeyboard(dialog);
    pressKeys({"space"});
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
