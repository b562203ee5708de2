// A driving program's card payments and top-ups on the real till program: the terminal (kind 2)
// on its serial line. A split card payment: the first card row approved and the second refused, by
// the terminal or by the cashier's Esc in the card dialog; the program sends the payment again with
// the approved amount kept on the card and the rest in cash, or on the card again, approved this
// time. The resent payment is answered "OK", its receipt is stored once, and every approval it
// holds, kept or fresh, is settled on the terminal and its slip printed once. A resent payment the
// till refuses because it leaves the approved amount unpaid stores nothing and is not answered
// "OK". A top-up whose confirmation the till never read (killed as the terminal sent it): the
// restart accounts for the receipt and has the top-up cancelled. A top-up whose printer went as the
// terminal confirmed it: the restart finishes the paid receipt. A card return whose refund the
// terminal declines: asked while the payment is read, it leaves the return open with nothing
// printed and no number used, answered "EFT - Cancel"; RESET annuls it under the number it would
// have had.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "payment_text.h"
#include "pending_receipt.h"
#include "prepaid_voucher_steps.h"
#include "receipt_return.h"
#include "receipt_store.h"
#include "recovery_messages.h"

#include "control.h"

#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>

namespace {

namespace fs = std::filesystem;

using cardtest::kCardDialog;

// 4750001000017 costs 2.15: 1.00 and 1.15 by card, then 1.00 kept on the card and 1.15 in cash.
const QString kSplitCardPayment = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=1.00;MEDIA=1;AMOUNT=1.15;\r\n";

enum class Refusal { Terminal, Escape };

struct Resend {
    const char* name;
    Refusal refusal;    // of the first try's second row
    int secondKind;     // of the resent payment's second row: 0 cash, 1 card
};

void PrintTo(const Resend& r, std::ostream* os) { *os << r.name; }

class CardCounter : public cardtest::TerminalRealTill {
protected:
    // The terminal's purchase requests, each as its amount in cents.
    std::vector<std::string> purchases() {
        std::vector<std::string> amounts;
        for (const std::string& request : terminal.requestsOfType("1"))
            if (cardtest::field(request, 1) == "0") amounts.push_back(cardtest::field(request, 2));
        return amounts;
    }

    // The first of two card rows' dialogs worked (approved), then the till killed (a power cut)
    // while the second's waits for "Veikt operāciju", the customer still looking for a card.
    void killedAtTheSecondCardDialog() {
        QString first;
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, first));
        ASSERT_FALSE(waitForWindow(kCardDialog, std::chrono::seconds(15), first).isEmpty())
            << "no card dialog for the second row";
        stopTill();
        terminal.waitIdle(100, 5000);
        EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);  // the second row's request never went out
    }

    // The return of three items at 1.49 registered once with "/1=2.00/0=2.47" (the till stopped):
    // the terminal asked to refund `refunds` (each in cents) and nothing more, the 2.00 in
    // BANKA_ATGR.
    void expectTwoRowReturnOnce(const std::vector<std::string>& refunds) {
        terminal.waitIdle(100, 5000);
        std::vector<std::string> asked;
        for (const std::string& request : terminal.requestsOfType("1")) asked.push_back(cardtest::field(request, 2));
        EXPECT_EQ(asked, refunds);
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F' AND DAUDZUMS < 0").toInt(), 1);
        EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.00/0=2.47");
        closeDb();
        EXPECT_EQ(std::llabs(fiscalRecord("BANKA_ATGR").trimmed().toLongLong()), 200);
    }

    // The paper from line `from` on holds the slip of the return's 2.00 refund once: its customer's
    // copy below the receipt, then its merchant's copy, both the payment's cancellation of 2.00.
    void expectTheRefundsSlip(std::size_t from) {
        const std::vector<std::string> all = paper();
        const std::vector<std::string> closing(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end());
        const auto count = [&](auto pred) { return std::count_if(closing.begin(), closing.end(), pred); };
        EXPECT_EQ(count([](const std::string& l) { return l == "Atcelšana"; }), 2) << printer->paperText();
        EXPECT_EQ(count([](const std::string& l) { return l.rfind("Summa :", 0) == 0 && l.find(" -2.00 EUR") != std::string::npos; }), 2);
        EXPECT_EQ(count([](const std::string& l) { return l == "Saglabājiet čeku informācijai !"; }), 1);
    }

    // The split payment's first try: 1.00 approved, 1.15 refused.
    void firstTry(Refusal refusal) {
        sendCommands(kSplitCardPayment);
        // The card dialog, shown again for the second row: 1.00 approved, then 1.15 declined by the
        // terminal, or the dialog closed by the cashier.
        QString dialog;
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, dialog));
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, dialog, refusal == Refusal::Terminal ? "space" : "Escape"));
        const QStringList reply = waitForReply();
        ASSERT_FALSE(reply.isEmpty()) << "no reply to the split payment";
        EXPECT_EQ(reply.first(), "OK") << reply.join(" | ").toStdString();
        EXPECT_EQ(reply.last(), "EFT - Cancel") << reply.join(" | ").toStdString();
    }
};

class CardAtTheCounter : public CardCounter, public ::testing::WithParamInterface<Resend> {};

TEST_P(CardAtTheCounter, TheResentPaymentIsAnsweredOkAndEachApprovalSettledAndSlippedOnce) {
    const Resend c = GetParam();
    const Refusal refusal = c.refusal;
    const bool secondByCard = c.secondKind == 1;
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("000"))});
    if (refusal == Refusal::Terminal)
        terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    if (secondByCard) terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("000"))});
    ASSERT_TRUE(startTill());

    ASSERT_NO_FATAL_FAILURE(firstTry(refusal));
    const std::size_t paperBefore = paper().size();

    sendCommands(QStringLiteral("PAYM:MEDIA=1;AMOUNT=1.00;MEDIA=%1;AMOUNT=1.15;\r\n").arg(c.secondKind));
    if (secondByCard) {
        // Only the 1.15 goes to the terminal: the kept 1.00 is not charged again.
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));
    }
    const QStringList reply = waitForReply();
    EXPECT_EQ(reply, QStringList{"OK"}) << reply.join(" | ").toStdString();
    EXPECT_FALSE(windowShown(kCardDialog));

    // Each charge the terminal approved, settled at the close that stored it, with one encash.
    terminal.waitIdle(100, 5000);
    std::vector<std::string> charged{"100"};
    if (refusal == Refusal::Terminal) charged.push_back("115");
    if (secondByCard) charged.push_back("115");
    EXPECT_EQ(purchases(), charged);
    EXPECT_EQ(terminal.requestsOfType("8"), (std::vector<std::string>{"8|0"}));

    // The receipt and, under it, the slips of each amount the card paid (customer's and
    // merchant's copy of each).
    const std::vector<std::string> all = paper();
    const std::vector<std::string> closing(all.begin() + std::ptrdiff_t(std::min(paperBefore, all.size())), all.end());
    const auto count = [&](auto pred) { return std::count_if(closing.begin(), closing.end(), pred); };
    const auto slipAmount = [](const char* amount) {
        return [amount](const std::string& l) { return l.rfind("Summa :", 0) == 0 && l.find(amount) != std::string::npos; };
    };
    EXPECT_EQ(count([](const std::string& l) { return l.find("Čeks Nr") != std::string::npos; }), 1);
    EXPECT_EQ(count([](const std::string& l) { return l.find("Saglabājiet čeku informācijai !") != std::string::npos; }),
              secondByCard ? 2 : 1);
    EXPECT_EQ(count(slipAmount(" 1.00 EUR")), 2);
    EXPECT_EQ(count(slipAmount(" 1.15 EUR")), secondByCard ? 2 : 0);
    EXPECT_EQ(count([](const std::string& l) { return l.find("1.15 EUR") != std::string::npos; }), secondByCard ? 2 : 0);

    // Stored and counted once, what the card paid among the card money.
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_SUM").trimmed(), secondByCard ? "215" : "100");
}

INSTANTIATE_TEST_SUITE_P(SecondRow, CardAtTheCounter,
                         ::testing::Values(Resend{"DeclinedThenCash", Refusal::Terminal, 0},
                                           Resend{"ClosedWithEscThenCash", Refusal::Escape, 0},
                                           Resend{"DeclinedThenCard", Refusal::Terminal, 1},
                                           Resend{"ClosedWithEscThenCard", Refusal::Escape, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The resent payment leaves the approved 1.00 unpaid: all in cash, or a card row short of it. The
// till refuses it with its message; the answer is not "OK", and not "EFT - Cancel" either, as no
// card row of it failed. Nothing is charged, settled, printed or stored.
struct ShortResend {
    const char* name;
    const char* payment;
};

void PrintTo(const ShortResend& r, std::ostream* os) { *os << r.name; }

class ApprovedCardLeftUnpaid : public CardCounter, public ::testing::WithParamInterface<ShortResend> {};

TEST_P(ApprovedCardLeftUnpaid, TheRefusedResendIsNotAnsweredOk) {
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    ASSERT_NO_FATAL_FAILURE(firstTry(Refusal::Terminal));
    const std::size_t paperBefore = paper().size();

    sendCommands(QString::fromUtf8(GetParam().payment) + "\r\n");
    const QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty()) << "no reply to the resent payment";
    EXPECT_TRUE(reply.first().startsWith("Ar karti šim čekam jau samaksāts ")) << reply.join(" | ").toStdString();
    EXPECT_EQ(reply.last(), "Nav ievadīta summa !!!") << reply.join(" | ").toStdString();
    EXPECT_FALSE(windowShown(kCardDialog));

    terminal.waitIdle(100, 5000);
    EXPECT_EQ(purchases(), (std::vector<std::string>{"100", "115"}));
    EXPECT_TRUE(terminal.requestsOfType("8").empty());
    EXPECT_EQ(paper().size(), paperBefore);
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Resent, ApprovedCardLeftUnpaid,
                         ::testing::Values(ShortResend{"AllInCash", "PAYM:MEDIA=0;AMOUNT=2.15;"},
                                           ShortResend{"CardRowShort", "PAYM:MEDIA=1;AMOUNT=0.50;MEDIA=0;AMOUNT=1.65;"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The receipt's number on a fresh fiscal memory.
constexpr int kFirstNumber = 2;

// A return of three items at 1.49 paid back to the card, the terminal declining the refund (the
// payment's cancellation with the return's amount): nothing is printed, the receipt counter does
// not move and nothing is stored; the program hears "EFT - Cancel". Its RESET then annuls the open
// return under the first number, printed and stored as annulled, so no number is left unaccounted.
TEST_F(CardCounter, ADeclinedRefundLeavesTheReturnOpenWithNothingPrinted) {
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    const std::size_t paperBefore = paper().size();
    sendCommands("RETURN:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=4.47;\r\n");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));  // the refund's
    const QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty()) << "no reply to the return";
    EXPECT_EQ(reply.first(), "OK") << reply.join(" | ").toStdString();
    EXPECT_EQ(reply.last(), "EFT - Cancel") << reply.join(" | ").toStdString();
    terminal.waitIdle(100, 5000);
    const std::vector<std::string> refunds = terminal.requestsOfType("1");
    ASSERT_EQ(refunds.size(), 1u);
    EXPECT_EQ(cardtest::field(refunds[0], 1), "1");
    EXPECT_EQ(cardtest::field(refunds[0], 2), "447");
    const auto printed = [&](const std::string& text) {
        const std::vector<std::string> all = paper();
        return std::count_if(all.begin() + std::ptrdiff_t(std::min(paperBefore, all.size())), all.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(printed("Čeks Nr"), 0);
    EXPECT_EQ(printed("PIRKUMA ATGRIEŠANA"), 0);

    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    EXPECT_EQ(printed("Čeks Nr " + std::to_string(kFirstNumber)), 1);
    EXPECT_EQ(printed("ČEKS ANULĒTS"), 1);
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kFirstNumber}}).toInt(), 1);
    closeDb();
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kFirstNumber);
    EXPECT_EQ(fiscalRecord("BANKA_ATGR").trimmed().toLongLong(), 0);
}

// A return of three items at 1.49 paid back on two card rows, the terminal refunding the 2.00 and
// declining the 2.47; the program is answered "DAĻĒJI ATMAKSĀTS: ..." and takes the reply. Then the
// till is killed (a power cut). Its start brings the return back open, tells the cashier in a box,
// and writes the program no reply: it has its answer. The program's payment of the rest, as that
// answer says, registers the return once, the 2.00 on the card and 2.47 in cash, the 2.00's card
// slip under it as under a return never killed.
const QString kTwoRowReturn = "RETURN:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n";

TEST_F(CardCounter, AReturnRefundedInPartComesBackAfterAKillForTheProgramToPayTheRest) {
    terminal.bookPurchase(200);
    ASSERT_TRUE(startTill());
    sendCommands(kTwoRowReturn);
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2));
    const QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_EQ(reply.last(), command_file::messages::kDalejiAtmaksats + ReturnRestMessage(2.00, 2.47))
        << reply.join(" | ").toStdString();
    fs::remove(dir() / command_file::kReplyFileName);
    stopTillOnceReplySettled();  // the power cut after the till is done with the reply

    ASSERT_TRUE(startTill(1));  // "Nepabeigtais atgriešanas čeks atjaunots: ..."
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    const std::size_t paperBefore = paper().size();
    sendCommands("PAYM:MEDIA=0;AMOUNT=0;\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    stopTillOncePendingDropped();
    expectTwoRowReturnOnce({"200", "247"});
    expectTheRefundsSlip(paperBefore);
}

// The same return killed while the card dialog of its 2.47 waits for the cashier, nothing of that
// refund sent: nothing is in flight on the terminal, so the start brings the return back open,
// tells the cashier in a box, and answers the program's payment the kill cut short with what is
// left to pay. The program pays the rest; the terminal is asked nothing but the 2.00, whose slip
// follows the return.
TEST_F(CardCounter, AReturnKilledWhileItsNextCardDialogWaitsComesBackForTheRest) {
    terminal.bookPurchase(200);
    ASSERT_TRUE(startTill());
    sendCommands(kTwoRowReturn);
    ASSERT_NO_FATAL_FAILURE(killedAtTheSecondCardDialog());
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));

    ASSERT_TRUE(startTill(1));  // "Nepabeigtais atgriešanas čeks atjaunots: ..."
    const QString reopened = ReturnReopenedMessage(2.00, 2.47);
    EXPECT_EQ(waitForReply(), (QStringList{"OK", reopened, command_file::messages::kDalejiAtmaksats + ReturnRestMessage(2.00, 2.47)}));
    EXPECT_FALSE(tillOutput().contains(kUnknownOutcome)) << tillOutput().toStdString();
    const std::size_t paperBefore = paper().size();
    sendCommands("PAYM:MEDIA=0;AMOUNT=0;\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    stopTillOncePendingDropped();
    expectTwoRowReturnOnce({"200"});
    expectTheRefundsSlip(paperBefore);
}

// A sale of 4.47 on two card rows killed the same way, the 2.00 approved: the start has the
// cashier cancel the 2.00 on the terminal and asks nothing about the 2.47, which never went out;
// no text says the outcome is unknown. The program's payment is answered with the cancellation,
// not done; its RESET and the file sent again make the sale once, with its card money.
TEST_F(CardCounter, ASaleKilledWhileItsNextCardDialogWaitsIsMadeOnceWhenSentAgain) {
    const QString sale = "SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n";
    ASSERT_TRUE(startTill());
    sendCommands(sale);
    ASSERT_NO_FATAL_FAILURE(killedAtTheSecondCardDialog());

    ASSERT_TRUE(startTill());  // the 2.00's cancellation goes out with nobody's press
    const QString cancelled = CardsCancelledAfterInterruption(2.00);
    EXPECT_EQ(waitForReply(), (QStringList{"OK", cancelled, cancelled}));
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    sendCommands(sale);
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2));
    EXPECT_EQ(waitForReply(), (QStringList{"OK", "OK"}));
    stopTillOncePendingDropped();
    EXPECT_FALSE(tillOutput().contains(kUnknownOutcome)) << tillOutput().toStdString();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(purchases(), (std::vector<std::string>{"200", "200", "247"}));
    const std::vector<std::string> asked = terminal.requestsOfType("1");
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& r) { return cardtest::field(r, 1) == "1"; }), 1);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 1);
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.00/1=2.47");
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_SUM").trimmed().toLongLong(), 447);
}

// A sale of 4.47 on two card rows, the terminal approving the 2.00 and declining the 2.47: the
// program is answered "EFT - Cancel" and takes the reply. Killed then, the till's start asks the
// terminal to cancel the 2.00 (nobody pressing anything), which the terminal refuses. The
// start says so in a box, and the program, which has its answer, hears it in the answer to its next
// command file: its RESET is answered so and nothing is done, and the careful program stops. The
// terminal holds the 2.00 that REALIZ does not, the amount the text names.
TEST_F(CardCounter, ACardPaymentTheStartCannotCancelStopsTheProgram) {
    using sim::PaymentTerminalSim;
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    sendCommands("SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2));
    const QStringList paid = waitForReply();
    ASSERT_FALSE(paid.isEmpty());
    EXPECT_EQ(paid.last(), "EFT - Cancel") << paid.join(" | ").toStdString();
    fs::remove(dir() / command_file::kReplyFileName);
    stopTillOnceReplySettled();

    // The cancellation goes out with nobody's press: the terminal's refusal, then what is left to
    // the cashier.
    ASSERT_TRUE(startTill({{"^ $", "Return"}, {"^ $", "Return"}}));
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    const QString notCancelled = CardNotCancelledMessage(2.00);
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{notCancelled, notCancelled}));
    sendCommands("CASHSUM:\r\n");
    const QStringList next = waitForReply();
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next.last(), "OK");  // told once
    stopTill();
    EXPECT_EQ(purchases(), (std::vector<std::string>{"200", "247"}));
    const std::vector<std::string> asked = terminal.requestsOfType("1");
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& r) { return cardtest::field(r, 1) == "1" && cardtest::field(r, 2) == "200"; }),
              1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_SUM").trimmed().toLongLong(), 0);
}

// The cashier at the window of the same till (no driving program): a return of three items at
// 1.49 paid back on two card rows, "/1=2.00/1=2.47", the terminal refunding the 2.00 and declining
// the 2.47 (it holds no more of the customer's purchases). "Aizvērt sistēmu" (Shift+F4) is refused
// with what is left to pay, and the till stays. Killed then (a power cut), its next start brings
// the return back on the screen with its refund standing and says so in a box; the cashier pays
// the rest in cash. The return is registered once, its card row the 2.00 the terminal paid out,
// with that refund's slip, nothing asked of the terminal again.
class CardAtTheWindow : public CardCounter {
protected:
    void SetUp() override {
        CardCounter::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
    }
    // Each card dialog of the payment worked ("Veikt operāciju"), then every message the till shows
    // closed with Enter; the number of messages closed.
    int closeMessages(std::chrono::seconds firstWait = std::chrono::seconds(3)) {
        int closed = 0;
        for (QString box; !(box = waitForWindow(kMessageBox, closed ? std::chrono::seconds(3) : firstWait, box)).isEmpty();) {
            giveKeyboard(box);
            pressKeys({"Return"});
            ++closed;
        }
        return closed;
    }
    void giveSaleWindowTheKeyboard() {
        const QString sale = waitForWindow("^Tillora Te str");
        ASSERT_FALSE(sale.isEmpty());
        giveKeyboard(sale);
    }
    // The cashier's return of three items at 1.49, paid back "/1=2.00/1=2.47".
    void enterTheTwoRowReturn() {
        pressKeys({"F6"});  // return
        typeText("3*4750001000024");
        pressKeys({"Return"});
        typeText("/1=2.00/1=2.47");
        pressKeys({"Return"});
    }
    static constexpr const char* kMessageBox = "^ $";
};

// A card sale at the window, the receipt printing for seconds after the approval (300 ms a line):
// the Enter that pressed "Veikt operāciju" is held while it prints and let go on the sale window
// (as a window manager gives it the keyboard). Neither its repeats nor its release are a key of
// the sale: the item field stays empty and has the keyboard, the paid receipt's sums stay on the
// screen (an Enter would clear them), and the next code typed is found.
TEST_F(CardAtTheWindow, TheEnterHeldOnTheClosingCardDialogStaysOutOfTheItemField) {
    setupInteger("Printeris", 0);
    ASSERT_TRUE(startTill());
    typeText("4750001000031");
    pressKeys({"Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText("POSMain/shCekaSumma").value_or("0.00").trimmed() != "0.00"; }, 5000));
    const QString total = shownText("POSMain/shCekaSumma")->trimmed();
    const std::size_t before = printer->receipt().size();
    pressKeys({"F12"});  // "Bankas karte F12": the receipt's total by card
    const QString dialog = waitForWindow(kCardDialog);
    ASSERT_FALSE(dialog.isEmpty());
    giveKeyboard(dialog);
    keyDown("Return");
    // Approved: the receipt is printing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer->receipt().size() > before + 2; }, 15000));
    giveKeyboard(waitForWindow("^Tillora Te str"));
    keyUp("Return");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 30000));
    EXPECT_TRUE(waitForShownText("POSMain/shSanemts", total)) << shownText("POSMain/shSanemts").value_or("<none>").toStdString();
    QTest::qWait(500);
    EXPECT_EQ(shownText("POSMain/edArtikuls"), QString(""));
    EXPECT_EQ(shownText("POSMain/shSanemts").value_or("").trimmed(), total);
    typeText("4750001000031");
    pressKeys({"Return"});
    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", total)) << shownText("POSMain/shCekaSumma").value_or("").toStdString();
    EXPECT_FALSE(windowShown(kMessageBox));  // no "nav atrasts"
    stopTill();
}

TEST_F(CardAtTheWindow, AReturnRefundedInPartOutlivesTheProgramsEnd) {
    terminal.bookPurchase(200);
    ASSERT_TRUE(startTill());
    enterTheTwoRowReturn();
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2));
    EXPECT_EQ(closeMessages(std::chrono::seconds(15)), 2);  // the terminal's decline, then what is left to pay
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 2u);

    giveSaleWindowTheKeyboard();
    pressKeys({"shift+F4"});
    EXPECT_EQ(closeMessages(), 1);  // "Atgriešanas čeku anulēt nevar: ..."
    EXPECT_TRUE(tillRunning());
    EXPECT_TRUE(windowShown("^Tillora Te str"));

    stopTill();  // a power cut
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    ASSERT_TRUE(fs::exists(dir() / kPendingReceiptFile));
    ASSERT_TRUE(startTill(1));  // the return back, and what is left to pay
    const std::size_t paperBefore = paper().size();
    typeText("/0=0");
    pressKeys({"Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 15000));
    EXPECT_EQ(closeMessages(), 0);
    stopTill();

    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    expectTwoRowReturnOnce({"200", "247"});
    expectTheRefundsSlip(paperBefore);
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kFirstNumber);
}

// The same return at the window, the sums and the status line read off the screen. The moment the
// terminal's decline leaves the return open, they show the refund as the money given back so far
// and what is left to pay, as a start that brings the return back shows them. The rest paid, by
// "/" and Enter (the whole rest in cash) or by "/0=2.47", they show the whole return, as for a
// return paid in one go, and the sale's captions are back.
class CardAtTheWindowRest : public CardAtTheWindow, public ::testing::WithParamInterface<const char*> {
protected:
    // What a label of the sale window shows, blanks around it aside ("hidden" when it does not show).
    std::string shown(const char* label) {
        return shownText(QStringLiteral("POSMain/") + label).value_or(QStringLiteral("hidden")).trimmed().toStdString();
    }
    // The window's total, the money given back or received, and the change.
    std::string sums() { return shown("shCekaSumma") + " | " + shown("shSanemts") + " | " + shown("shIzdot"); }
};

TEST_P(CardAtTheWindowRest, TheSumsShowTheRefundStandingThenTheWholeReturn) {
    terminal.bookPurchase(200);
    ASSERT_TRUE(startTill());
    enterTheTwoRowReturn();
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2));
    EXPECT_EQ(closeMessages(std::chrono::seconds(15)), 2);  // the terminal's decline, then what is left to pay

    EXPECT_TRUE(waitForShownText("POSMain/shSanemts", "2.00")) << sums();
    EXPECT_EQ(sums(), "4.47 | 2.00 | hidden");
    EXPECT_EQ(shown("shSanetanaudaTXT"), "Atgrieztā nauda :");
    EXPECT_EQ(shown("StatusPanel0"), ReturnRestStatus(2.00, 2.47).toStdString());

    giveSaleWindowTheKeyboard();
    typeText(GetParam());
    pressKeys({"Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 15000));
    EXPECT_EQ(closeMessages(), 0);
    EXPECT_TRUE(waitForShownText("POSMain/shSanemts", "4.47")) << sums();
    // The return's figures under its own captions while they stand.
    EXPECT_EQ(sums(), "4.47 | 4.47 | hidden");
    EXPECT_EQ(shown("shSanetanaudaTXT"), "Atgrieztā nauda :");
    EXPECT_EQ(shown("StatusPanel0"), "");
    stopTill();
    expectTwoRowReturnOnce({"200", "247"});
}

INSTANTIATE_TEST_SUITE_P(Rest, CardAtTheWindowRest, ::testing::Values("/", "/0=2.47"),
                         [](const auto& info) { return std::string(info.index == 0 ? "AsTheSlashFillsIt" : "InCash"); });

// The same return at the window, killed while the card dialog of the 2.47 waits: the start brings
// it back on the screen for the rest, the terminal asked nothing but the 2.00, whose slip follows
// the return.
TEST_F(CardAtTheWindow, AReturnKilledWhileItsNextCardDialogWaitsComesBackForTheRest) {
    terminal.bookPurchase(200);
    ASSERT_TRUE(startTill());
    enterTheTwoRowReturn();
    ASSERT_NO_FATAL_FAILURE(killedAtTheSecondCardDialog());
    ASSERT_TRUE(startTill(1));  // the return back, and what is left to pay
    EXPECT_FALSE(tillOutput().contains(kUnknownOutcome)) << tillOutput().toStdString();
    const std::size_t paperBefore = paper().size();
    typeText("/0=0");
    pressKeys({"Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 15000));
    EXPECT_EQ(closeMessages(), 0);
    stopTill();
    expectTwoRowReturnOnce({"200"});
    expectTheRefundsSlip(paperBefore);
}

// A card receipt of 2.15 returned by its number at the window, the cashier answering "No" to
// putting the money back on the card: nothing is booked without the terminal. The return stays
// open and unpaid, the terminal is asked nothing more, nothing is stored nor counted as a card
// return. On both fiscal-memory kinds.
class CardQuestionAnsweredNo : public testsupport::OnFiscalKind<CardAtTheWindow> {
protected:
    // The return's question that shows: its text checked, then answered with `key` (Return "Yes",
    // Escape "No").
    void answerBox(const QString& text, const char* key, QString& box) {
        box = waitForWindow(kReturnQuestion, std::chrono::seconds(15), box);
        ASSERT_FALSE(box.isEmpty()) << "no box for " << text.toStdString();
        EXPECT_TRUE(waitForShownText("/qt_msgbox_label", text)) << shownText("/qt_msgbox_label").value_or("(none)").toStdString();
        giveKeyboard(box);
        pressKeys({key});
    }
    static constexpr const char* kReturnQuestion = "^TOVEL Tillora 2013$";
    long long printed(const std::string& text) {
        const std::vector<std::string> all = paper();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_P(CardQuestionAnsweredNo, NothingIsBookedOnTheCard) {
    ASSERT_TRUE(startTill());
    typeText("4750001000017");
    pressKeys({"Return"});
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.15"));
    pressKeys({"F12"});
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed("Čeks Nr " + std::to_string(kFirstNumber)) == 1; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 30000));

    giveSaleWindowTheKeyboard();
    pressKeys({"F6"});
    // The receipt number's field ("no čeka Nr.") shows once the window is in return mode: the
    // cashier clicks it and types the number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText("POSMain/shAtgrnr").has_value(); }, 5000));
    clickAt(741, 93);
    QTest::qWait(300);
    typeText(QString::number(kFirstNumber));
    pressKeys({"Return"});
    QString box;
    ASSERT_NO_FATAL_FAILURE(answerBox(ReturnQuestion(2.15, 1), "Return", box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, "Escape", box));
    ASSERT_TRUE(waitUntilGone(kReturnQuestion));
    // Open and unpaid: its lines on the screen, no card dialog, no box.
    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.15"));
    QTest::qWait(1000);
    EXPECT_FALSE(windowShown(kCardDialog));
    EXPECT_FALSE(windowShown(kMessageBox));
    terminal.waitIdle(100, 2000);
    EXPECT_EQ(purchases(), std::vector<std::string>{"215"});
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u) << "the terminal was asked for a refund";
    EXPECT_EQ(printed("Čeks Nr " + std::to_string(kFirstNumber + 1)), 0);
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE DAUDZUMS < 0").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 1);
    // The sale is stored with its charge, named as the terminal took it.
    const std::vector<ApprovedCard> charges = CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ").toString());
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(Cents(charges[0].Summa), 215);
    EXPECT_EQ(cardtest::requestIds(terminal, "0"), std::vector<std::string>{charges[0].transactionId.toStdString()});
    closeDb();
    EXPECT_EQ(record("BANKA_ATGR").trimmed().toLongLong(), 0);
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 215);
    EXPECT_EQ(terminal.chargedCents(), 215);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CardQuestionAnsweredNo,
                         ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

// A top-up of 5.00 (department 70) and an item of 2.15, paid in cash.
const QString kTopUpSale =
    "SALE:PLU=4750000000001;QNTY=1;\r\nSALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";

class TopUpAtTheCounter : public CardCounter {
protected:
    // The top-up sale sent and its top-up confirmed by the terminal, `asConfirmed` run with the
    // till's process id as the terminal sends the confirmation; returns once the till has ended.
    void sellTheTopUpUntilTheTillEnds(std::function<void(qint64 till)> asConfirmed) {
        terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
        ASSERT_TRUE(startTill());
        terminal.whenSent([asConfirmed, till = tillProcessId()](const std::string& frame) {
            if (frame.starts_with("5|000")) asConfirmed(till);
        });
        sendCommands(kTopUpSale);
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));  // the top-up's
        const bool ended = QTest::qWaitFor([&] { return !tillRunning(); }, 60000);
        terminal.whenSent({});
        ASSERT_TRUE(ended) << "the till did not end";
    }
};

// A top-up the terminal confirmed does not come back through a driving program's RETURN: the till
// can ask the terminal to cancel card payments only, so the line is not added, nothing is paid out
// and the terminal is asked nothing more; the top-up's receipt stands as sold. On both fiscal-memory
// kinds.
class TopUpReturnedByAHost : public testsupport::OnFiscalKind<CardCounter> {};

TEST_P(TopUpReturnedByAHost, AConfirmedTopUpIsNotReturned) {
    terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
    ASSERT_TRUE(startTill());
    sendCommands(kTopUpSale);
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));  // the top-up's
    QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty());
    ASSERT_EQ(reply.last(), command_file::messages::kOk) << reply.join(" | ").toStdString();
    sendCommands("RETURN:PLU=4750000000001;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=0;\r\n");
    reply = waitForReply();
    EXPECT_TRUE(reply.contains(kTopUpNotReturned)) << reply.join(" | ").toStdString();
    EXPECT_TRUE(reply.contains(command_file::messages::kRindaNavPievienota)) << reply.join(" | ").toStdString();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_NE(reply.last(), command_file::messages::kOk);
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{command_file::messages::kOk});
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);  // the top-up, nothing more
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND DAUDZUMS < 0").toInt(), 0);
    EXPECT_NEAR(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 7.15, 1e-9);
    closeDb();
    EXPECT_EQ(record("STORNO_SUM").left(9).trimmed().toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TopUpReturnedByAHost,
                         ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

// The till is killed as the terminal sends its confirmation of the top-up, before the till read
// it: the top-up stands on the terminal and the customer has no code. The restart annuls the
// receipt under its number, counts nothing, prints no voucher slip, asks the terminal nothing more
// (the till cancels card payments only) and tells the driving program and the cashier, in a box,
// that the receipt was annulled and that the top-up of 5.00 is to be cancelled on the terminal.
TEST_F(TopUpAtTheCounter, KilledAsTheTerminalConfirmedItTheRestartSaysToCancelTheTopUp) {
    ASSERT_NO_FATAL_FAILURE(sellTheTopUpUntilTheTillEnds([](qint64 till) { ::kill(pid_t(till), SIGKILL); }));
    stopTill();
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    const auto count = [&](const std::string& text) {
        const std::vector<std::string> all = paper();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Čeks Nr"), 1);  // printed before the top-up was asked for

    ASSERT_TRUE(startTill(1));  // the cashier sees it in a box too
    // The payment's answer, its message line by line and again in place of "OK"; the top-up whose
    // outcome the till cannot know first, so the answer tells the program not to send it again.
    const QStringList annulled{TopUpUnanswered(5.00), AnnulledAfterInterruption(kFirstNumber), kTopUpNotConfirmedMessage};
    const QStringList reply = waitForReply();
    EXPECT_EQ(reply, (QStringList{"OK", "OK"} + annulled + annulled)) << reply.join(" | ").toStdString();
    // The receipt printed again as annulled, no voucher slip ever.
    EXPECT_EQ(count("ČEKS ANULĒTS"), 1);
    EXPECT_EQ(count("ATJAUNOŠANAS KARTE"), 0);
    EXPECT_EQ(count("1234-5678"), 0);
    terminal.waitIdle(100, 5000);
    const std::vector<std::string> asked = terminal.requestsOfType("1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(cardtest::field(asked[0], 1), "4");
    EXPECT_EQ(cardtest::field(asked[0], 2), "500");
    EXPECT_TRUE(terminal.requestsOfType("8").empty());

    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kFirstNumber}}).toInt(), 2);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 0);
    EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// The printer goes off the line as the terminal confirms the top-up: the customer paid and the
// top-up stands, so the receipt is never annulled. Nobody is at a till a driving program works, so
// no box waits for a key: the program ends with exit code 1 and owes the payment's answer. The
// restart, with the printer back, finishes the receipt as paid, counts and stores it once, prints
// both voucher slips once (the code on the customer's), asks the terminal nothing more and answers
// the payment "OK".
TEST_F(TopUpAtTheCounter, APrinterLostAsTheTerminalConfirmedItHasTheRestartFinishTheReceiptAsPaid) {
    ASSERT_NO_FATAL_FAILURE(sellTheTopUpUntilTheTillEnds([this](qint64) { printer->unplug(); }));
    EXPECT_EQ(tillExitCode(), 1);
    stopTill();
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));

    printer = std::make_unique<sim::PrinterSimulator>(6);
    ASSERT_TRUE(printer->start(portsDir(), "COM2"));
    ASSERT_TRUE(startTill());
    const QStringList reply = waitForReply();
    EXPECT_EQ(reply, (QStringList{"OK", "OK", FinishedAfterInterruption(kFirstNumber), "OK"})) << reply.join(" | ").toStdString();
    const std::vector<std::string> all = paper();
    const auto count = [&](const std::string& text) {
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("ATJAUNOŠANAS KARTE"), 2);
    EXPECT_EQ(count("KODS       1234-5678"), 1);
    EXPECT_EQ(count("ANULĒTS"), 0);
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);
    EXPECT_EQ(terminal.requestsOfType("8").size(), 1u);  // the top-up's own encash, before the printer went

    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kFirstNumber}}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 500 + 215);  // the top-up and the item
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

}  // namespace
