// Card receipts returned by their number at the window of the real till program, the terminal
// (kind 2) simulated on its serial line, on both fiscal-memory kinds. The terminal gives a
// cancellation back only off the payment whose TransactionID it names, at most what that payment
// has left. A receipt paid on two card charges (3.00 and 6.86 of 9.86), returned whole or in three
// parts ("Pa rindām" with lines taken back, then the rest at once), and a sale whose 2.00 stood on
// it while the rest was charged anew: each return sends one cancellation per charge it gives back,
// naming that charge, never more than the charge has left after the earlier parts. Every cent goes
// back to the card, and the books (the card sum and the card returns of the fiscal memory, the
// card charges REALIZ keeps) equal what the terminal moved.
#include "fiscal_kind_till.h"
#include "terminal_real_till.h"

#include "payment_text.h"
#include "pending_receipt.h"
#include "receipt_return.h"
#include "receipt_store.h"
#include "card_operation.h"
#include "unknown_outcome.h"
#include "untold_messages.h"

#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

namespace fs = std::filesystem;
using cardtest::kCardDialog;

const char* const kMessageBox = "^ $";
const char* const kReturnQuestion = "^TOVEL Tillora 2013$";
// The first receipt's number on a fresh fiscal memory.
constexpr int kFirstNumber = 2;

// The whole 9.86 back at once, one cancellation's answer lost on its way. The till asks the
// terminal for its record of the charge that cancellation names (what it holds now against what it
// held) and settles it with nobody asked: given back, the return goes on and closes; not given
// back, the cashier is told, the return stays open with what was given back, and "/" pays the rest
// back, that charge cancelled again. A terminal that cannot tell leaves it to the cashier, whose
// answer (given back or not, as the terminal did) is booked the same way. Either way every cent
// goes back once, the return closes and the books equal what the terminal holds.
struct LostCancellation {
    const char* name;
    int lost;            // the cancellation whose answer is lost: 1 (of 3.00) or 2 (of 6.86)
    bool givenBack;      // the terminal gave it back ("lost-answer") or did nothing ("lost-request")
    bool recordsKept;    // false: the terminal answers no request for its record ("no-records")
};


class ReturnedCharges
    : public testsupport::OnFiscalKind<cardtest::TerminalRealTill, std::tuple<LostCancellation, testsupport::FiscalKind>> {
protected:
    void SetUp() override {
        OnFiscalKind::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
    }

    void giveSaleWindowTheKeyboard() {
        const QString sale = waitForWindow("^Tillora Te str");
        ASSERT_FALSE(sale.isEmpty());
        giveKeyboard(sale);
    }
    // Every message box the till shows closed with Enter.
    void closeBoxes() {
        for (QString box; !(box = waitForWindow(kMessageBox, std::chrono::seconds(3), box)).isEmpty();) {
            giveKeyboard(box);
            pressKeys({"Return"});
        }
    }
    // The box whose text starts with `text`, answered with `keys`.
    void answerBoxSaying(const QString& text, const QStringList& keys) {
        const QString box = waitForWindow(kMessageBox, std::chrono::seconds(15));
        ASSERT_FALSE(box.isEmpty()) << "no box for " << text.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").value_or("").startsWith(text); }, 5000))
            << shownText("/qt_msgbox_label").value_or("(none)").toStdString();
        giveKeyboard(box);
        pressKeys(keys);
        ASSERT_TRUE(waitUntilGone(box));
    }
    void waitUntilStored() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 30000));
        closeBoxes();
    }
    // The return question's box, its text checked, answered with `keys`.
    void answerBox(const QString& text, const QStringList& keys, QString& box) {
        box = waitForWindow(kReturnQuestion, std::chrono::seconds(15), box);
        ASSERT_FALSE(box.isEmpty()) << "no box for " << text.toStdString();
        EXPECT_TRUE(waitForShownText("/qt_msgbox_label", text)) << shownText("/qt_msgbox_label").value_or("(none)").toStdString();
        giveKeyboard(box);
        pressKeys(keys);
    }

    // The 9.86 receipt (2 x 2.15, 3 x 1.49, 1.09) paid "/1=3.00/1=6.86": two charges.
    void sellOnTwoCharges() {
        ASSERT_TRUE(startTill());
        enter("2*4750001000017");
        enter("3*4750001000024");
        enter("4750001000031");
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "9.86"));
        typePayment("1=3.00/1=6.86");
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(2, lastDialog_));
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    }
    // The sale's number (the first sale's unless another is named) typed into the return field
    // (F6 first), Enter; the question, which shows
    // what goes back (`question`), answered with `answer`.
    void openReturn(const QString& question, const QStringList& answer, QString& box, int number = kFirstNumber) {
        giveSaleWindowTheKeyboard();
        pressKeys({"F6"});
        // The receipt number's field ("no čeka Nr.") shows once the window is in return mode: the
        // cashier clicks it and types the number.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownText("POSMain/shAtgrnr").has_value(); }, 5000));
        clickAt(741, 93);
        QTest::qWait(300);
        pressKeys({"ctrl+a"});
        enter(QString::number(number));
        ASSERT_NO_FATAL_FAILURE(answerBox(question, answer, box));
    }
    // The whole rest of the receipt back at once ("Visu čeku uzreiz", the default), and on the
    // card: one card dialog per charge it gives back.
    void returnTheRest(const QString& question, int cancellations) {
        QString box;
        ASSERT_NO_FATAL_FAILURE(openReturn(question, {"Return"}, box));
        ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(cancellations, lastDialog_));
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    }
    // "Pa rindām" (the button after the default): the lines on the return, `takenBack` taken back
    // off it, then `payment` and Enter pays the rest (`total`) back: one card dialog per charge it
    // gives back.
    void returnInPart(const QString& question, const QStringList& takenBack, const QString& total, const QString& payment,
                      int cancellations) {
        QString box;
        ASSERT_NO_FATAL_FAILURE(openReturn(question, {"Tab", "space"}, box));
        ASSERT_TRUE(waitUntilGone(kReturnQuestion));
        giveSaleWindowTheKeyboard();
        for (const QString& entry : takenBack) enter(entry);
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", total)) << shownText("POSMain/shCekaSumma").value_or("").toStdString();
        enter(payment);
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(cancellations, lastDialog_));
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    }

    // The charges the sale was stored with, in the order the terminal took them.
    std::vector<ApprovedCard> soldCharges() {
        return CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kFirstNumber}}).toString());
    }

    // The terminal was asked for the cancellations `cancelled` (cents and the index of the charge
    // each names), in that order, and holds nothing of the sale; `amounts` and `ids` get what was
    // asked.
    void expectCancellationsSent(const std::vector<ApprovedCard>& charges, const std::vector<std::pair<long long, int>>& cancelled,
                                 std::vector<std::string>& amounts, std::vector<std::string>& ids) {
        for (const auto& [cents, charge] : cancelled) {
            amounts.push_back(std::to_string(cents));
            ids.push_back(charges[std::size_t(charge)].transactionId.toStdString());
        }
        EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), amounts);
        EXPECT_EQ(cardtest::requestIds(terminal, "1"), ids);
        EXPECT_EQ(terminal.chargedCents(), 0);
    }

    // The till stopped: the terminal was asked for the sale's charges, then for the cancellations
    // `cancelled` (amount in cents and the index of the charge each names), each approved, and
    // holds nothing of them; each return is stored with the cancellations it made, naming their
    // charges; the fiscal memory's card sum and card returns are the terminal's.
    void expectEveryCentBack(const std::vector<long long>& charged, const std::vector<std::pair<long long, int>>& cancelled) {
        terminal.waitIdle(100, 5000);
        const std::vector<ApprovedCard> charges = soldCharges();
        ASSERT_EQ(charges.size(), charged.size());
        std::vector<std::string> ids, amounts, chargeAmounts;
        for (std::size_t i = 0; i < charges.size(); ++i) {
            EXPECT_EQ(Cents(charges[i].Summa), charged[i]);
            chargeAmounts.push_back(std::to_string(charged[i]));
        }
        std::vector<std::string> chargeIds;
        for (const ApprovedCard& charge : charges) chargeIds.push_back(charge.transactionId.toStdString());
        EXPECT_EQ(cardtest::requestIds(terminal, "0"), chargeIds);
        EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), chargeAmounts);
        expectCancellationsSent(charges, cancelled, amounts, ids);
        EXPECT_EQ(cardtest::terminalNetCents(terminal), 0);

        // What the returns keep: each cancellation, naming its charge.
        std::vector<std::string> kept;
        for (int number = kFirstNumber + 1; number <= kFirstNumber + 3; ++number)
            for (const ApprovedCard& refund :
                 CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE CEKA_NR = :N", {{":N", number}}).toString()))
                kept.push_back(std::to_string(-Cents(refund.Summa)) + " " + refund.transactionId.toStdString());
        std::vector<std::string> sent;
        for (std::size_t i = 0; i < amounts.size(); ++i) sent.push_back(amounts[i] + " " + ids[i]);
        EXPECT_EQ(kept, sent);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
        long long total = 0;
        for (const long long cents : charged) total += cents;
        EXPECT_EQ(std::llround(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ").toDouble() * 100), 0);
        closeDb();
        EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), total);
        EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), total);
    }

    // The till stopped, one cancellation's answer lost (of charge `lost`, 1 or 2): the terminal
    // was asked for that charge's record once, by its TransactionID; it was asked for the
    // cancellations `cancelled` (cents and the index of the charge each names) and holds nothing of
    // the sale; one return holds each charge's cancellation once; nothing is annulled, nothing left
    // to a person, and the fiscal memory's card sum and card returns are the terminal's.
    void expectSettledOnce(int lost, const std::vector<std::pair<long long, int>>& cancelled) {
        terminal.waitIdle(100, 5000);
        const std::vector<ApprovedCard> charges = soldCharges();
        ASSERT_EQ(charges.size(), 2u);
        EXPECT_EQ(cardtest::requestIds(terminal, "7"), std::vector<std::string>{charges[std::size_t(lost - 1)].transactionId.toStdString()});
        std::vector<std::string> amounts, ids;
        expectCancellationsSent(charges, cancelled, amounts, ids);
        std::vector<std::string> kept;
        for (const ApprovedCard& refund :
             CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kFirstNumber + 1}}).toString()))
            kept.push_back(std::to_string(-Cents(refund.Summa)) + " " + refund.transactionId.toStdString());
        EXPECT_EQ(kept, (std::vector<std::string>{"300 " + ids.front(), "686 " + ids.back()}));
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 2);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
        EXPECT_EQ(std::llround(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ").toDouble() * 100), 0);
        EXPECT_TRUE(UntoldMessages(dir()).isEmpty());
        closeDb();
        EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 986);
        EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), 986);
    }

    QString lastDialog_;
};

TEST_P(ReturnedCharges, AReceiptOfTwoChargesReturnedWholeCancelsEachCharge) {
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    ASSERT_NO_FATAL_FAILURE(returnTheRest(ReturnQuestion(9.86, 1), 2));
    stopTill();
    expectEveryCentBack({300, 686}, {{300, 0}, {686, 1}});
}

// 1.09 back ("/" filling in the card's part), then 4.47 (its card row typed as one: the 1.91 the
// first charge has left and 2.56 of the second), then the rest, 4.30, all off the second charge.
TEST_P(ReturnedCharges, AReceiptOfTwoChargesReturnedInThreePartsCancelsEachAtMostWhatItHasLeft) {
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    ASSERT_NO_FATAL_FAILURE(returnInPart(ReturnQuestion(9.86, 1), {"-2*4750001000017", "-3*4750001000024"}, "1.09", "/", 1));
    ASSERT_NO_FATAL_FAILURE(returnInPart(ReturnQuestion(8.77, 1), {"-2*4750001000017"}, "4.47", "/1=4.47", 2));
    ASSERT_NO_FATAL_FAILURE(returnTheRest(ReturnQuestion(4.30, 1), 1));
    stopTill();
    expectEveryCentBack({300, 686}, {{109, 0}, {191, 0}, {256, 1}, {430, 1}});
}

// A sale of 4.47 whose card charged 2.00 and whose second card row's dialog was closed: the 2.00
// stood on it, and the rest was charged anew ("/1=2.47", stored "/1=2.00/1=2.47"). Its return
// cancels each charge.
TEST_P(ReturnedCharges, AStandingChargesRestChargedAnewIsReturnedChargeByCharge) {
    ASSERT_TRUE(startTill());
    enter("3*4750001000024");
    typePayment("1=2.00/1=2.47");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_, QStringLiteral("Escape")));
    closeBoxes();
    giveSaleWindowTheKeyboard();
    typePayment("1=2.47");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.00/1=2.47");
    ASSERT_NO_FATAL_FAILURE(returnTheRest(ReturnQuestion(4.47, 1), 2));
    stopTill();
    expectEveryCentBack({200, 247}, {{200, 0}, {247, 1}});
}

// The 9.86 receipt paid 5.00 by card and 4.86 in cash, its lines left on the return ("Pa rindām"),
// and a row short of the rest typed: a card row of 1.00 goes back to the card and leaves 8.86
// open; a lats row (1 LVL, 1.42) cannot stand on an open return and is refused, nothing sent.
// Then "/" gives back the rest in the kinds the receipt has left: the card its 5.00 less what it
// gave, the cash its 4.86. A kind's refusal names what it has left now. Each receipt goes back
// once, 9.86, the drawer giving out no more than its 4.86.
TEST_P(ReturnedCharges, ARowShortOfTheRestLeavesTheRestOpenEachKindWithinItsBound) {
    setupInteger("CekaValuta", 1);
    setupInteger("EUR_Summa", 1);
    setupText("EUR_Kurss", "1.422872");
    ASSERT_TRUE(startTill());
    const auto closeBox = [&](const QString& said) {
        const QString box = waitForWindow(kMessageBox);
        ASSERT_FALSE(box.isEmpty()) << "not said: " << said.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").value_or("").contains(said); }, 5000))
            << shownText("/qt_msgbox_label").value_or("(none)").toStdString();
        giveKeyboard(box);
        pressKeys({"Return"});
        ASSERT_TRUE(waitUntilGone(kMessageBox));
        giveSaleWindowTheKeyboard();
    };
    for (const bool cardRow : {true, false}) {
        giveSaleWindowTheKeyboard();
        enter("2*4750001000017");
        enter("3*4750001000024");
        enter("4750001000031");
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "9.86"));
        typePayment("1=5.00/0=4.86");
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());

        QString box;
        const int sold = cardRow ? kFirstNumber : kFirstNumber + 2;
        ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Tab", "space"}, box, sold));
        ASSERT_TRUE(waitUntilGone(kReturnQuestion));
        giveSaleWindowTheKeyboard();
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "9.86"));
        enter(cardRow ? "/1=1.00" : "/12=1");
        if (cardRow) { ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_)); }
        ASSERT_NO_FATAL_FAILURE(closeBox(cardRow ? ReturnRestMessage(1.00, 8.86) : ReturnShortMessage(9.86)));
        if (cardRow) {
            // More than the card has left: refused, naming what it has left.
            enter("/1=5.00");
            ASSERT_NO_FATAL_FAILURE(closeBox("1-Bankas karte 4.00,"));
        }
        enter("/");
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
        EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE CEKA_NR = :N", {{":N", sold + 1}}).toString(),
                  cardRow ? "/1=1.00/1=4.00/0=4.86" : "/1=5.00/0=4.86");
        EXPECT_EQ(std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ATGR_CEKA_NR = :N", {{":N", sold}})
                                   .toDouble() * 100),
                  -986);
        closeDb();
    }
    stopTill();

    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"100", "400", "500"}));
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    // The returns (counted below 0): 9.86 each, 5.00 of it to the card, the drawer's 4.86 in cash.
    EXPECT_EQ(record("STORNO_SUM").trimmed().toLongLong(), -1972);
    EXPECT_EQ(record("BANKA_ATGR").trimmed().toLongLong(), -1000);
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 1000);
}

// The second charge holds less than the till believes (2.56 of it given back at the terminal by
// other means): its cancellation is declined, and the rest of the return goes back in cash, the
// customer paid once (3.00 on the card, 6.86 in cash).
TEST_P(ReturnedCharges, AChargeHoldingLessIsDeclinedAndTheRestPaidInCash) {
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    const std::vector<ApprovedCard> charges = soldCharges();
    ASSERT_EQ(charges.size(), 2u);
    terminal.giveBackOutside(charges[1].transactionId.toStdString(), 256);
    QString box;
    ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(2, lastDialog_));
    closeBoxes();
    giveSaleWindowTheKeyboard();
    enter("/0=6.86");
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    stopTill();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"300", "686"}));
    EXPECT_EQ(terminal.chargedCents(), 430);
    const int back = kFirstNumber + 1;
    const std::vector<ApprovedCard> refunds =
        CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE CEKA_NR = :N", {{":N", back}}).toString());
    ASSERT_EQ(refunds.size(), 1u);
    EXPECT_EQ(Cents(refunds[0].Summa), -300);
    EXPECT_EQ(refunds[0].transactionId, charges[0].transactionId);
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE CEKA_NR = :N", {{":N", back}}).toString(), "/1=3.00/0=6.86");
    EXPECT_EQ(std::llround(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ").toDouble() * 100), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 986);
    EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), 300);
}

// A plain card return (no receipt number) between the receipt's sale and its return by number:
// its refund carries a TransactionID of its own, names none of the receipt's charges and takes
// nothing of them (this terminal answers "no such payment" to it, and the cashier pays it in cash);
// the receipt then goes back to the card whole.
TEST_P(ReturnedCharges, APlainCardRefundLeavesAnotherReceiptsChargesAlone) {
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    giveSaleWindowTheKeyboard();
    pressKeys({"F6"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownText("POSMain/shAtgrnr").has_value(); }, 5000));
    giveSaleWindowTheKeyboard();
    enter("4750001000031");
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.09"));
    enter("/1=1.09");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    closeBoxes();
    giveSaleWindowTheKeyboard();
    enter("/0=1.09");
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    ASSERT_NO_FATAL_FAILURE(returnTheRest(ReturnQuestion(9.86, 1), 2));
    stopTill();
    terminal.waitIdle(100, 5000);
    const std::vector<ApprovedCard> charges = soldCharges();
    ASSERT_EQ(charges.size(), 2u);
    const std::vector<std::string> ids = cardtest::requestIds(terminal, "1");
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_FALSE(ids[0].empty());
    EXPECT_NE(ids[0], charges[0].transactionId.toStdString());
    EXPECT_NE(ids[0], charges[1].transactionId.toStdString());
    EXPECT_EQ(ids[1], charges[0].transactionId.toStdString());
    EXPECT_EQ(ids[2], charges[1].transactionId.toStdString());
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"109", "300", "686"}));
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_EQ(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kFirstNumber + 1}}).toString(), "");
    closeDb();
    EXPECT_EQ(std::llabs(record("BANKA_ATGR").trimmed().toLongLong()), 986);
}

// The first cancellation's answer lost (the terminal gave the 3.00 back) and the terminal unable to
// tell: the cashier, asked, answers that it was given back, and then closes the second card dialog.
// The 3.00 stands as given back: "--" leaves the return, and a start on the same folder brings it
// back open for the rest, whose "/" asks the second charge alone for the 6.86. Each charge is
// cancelled once, and the books equal the terminal.
TEST_P(ReturnedCharges, ALostCancellationTheCashierSettlesStaysCountedAcrossARestart) {
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    terminal.faults().arm("lost-answer");
    terminal.faults().arm("no-records");
    QString box;
    ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    ASSERT_NO_FATAL_FAILURE(answerBoxSaying(TransactionResultText(1), {"Return"}));
    ASSERT_NO_FATAL_FAILURE(answerBoxSaying(LostRefundQuestion(3.00), {"Return"}));  // Yes: given back
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_, QStringLiteral("Escape")));
    closeBoxes();
    giveSaleWindowTheKeyboard();
    enter("--");
    closeBoxes();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    terminal.waitIdle(100, 5000);
    stopTill();

    QString said;
    ASSERT_TRUE(startTill({{kMessageBox, "Return", &said}}));
    giveSaleWindowTheKeyboard();
    enter("/");
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    stopTill();
    expectSettledOnce(1, {{300, 0}, {686, 1}});
}

class LostCancellationAnswer : public ReturnedCharges {};

TEST_P(LostCancellationAnswer, IsSettledFromTheTerminalBeforeAnyPersonAndTheReturnClosesPaidOnce) {
    const LostCancellation& c = std::get<LostCancellation>(GetParam());
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    const char* fault = c.givenBack ? "lost-answer" : "lost-request";
    // The fault taken by the lost cancellation: the first, or the one after the first's answer.
    if (c.lost == 1) {
        terminal.faults().arm(fault);
    } else {
        auto armed = std::make_shared<std::atomic<bool>>(false);
        terminal.whenSent([this, fault, armed](const std::string& frame) {
            if (frame.starts_with("5|000") && !armed->exchange(true)) terminal.faults().arm(fault);
        });
    }
    if (!c.recordsKept) terminal.faults().arm("no-records");
    QString box;
    ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
    const double lostAmount = c.lost == 1 ? 3.00 : 6.86;
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(c.lost, lastDialog_));
    // The dialog tells of the request cut short; then the terminal's record is asked for, or, when
    // it cannot tell, the cashier, who answers as the terminal did.
    ASSERT_NO_FATAL_FAILURE(answerBoxSaying(TransactionResultText(1), {"Return"}));
    if (!c.recordsKept) {
        const QStringList answer = c.givenBack ? QStringList{"Return"} : QStringList{"Tab", "space"};
        ASSERT_NO_FATAL_FAILURE(answerBoxSaying(LostRefundQuestion(lostAmount), answer));
    }
    std::vector<std::pair<long long, int>> cancelled = {{300, 0}, {686, 1}};
    if (c.givenBack) {
        if (c.lost == 1) {
            ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
        }
    } else {
        // Told, the return open; "/" pays the rest back on the card.
        ASSERT_NO_FATAL_FAILURE(answerBoxSaying(RefundNotGivenBackMessage(lostAmount), {"Return"}));
        closeBoxes();
        giveSaleWindowTheKeyboard();
        enter("/");
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(c.lost == 1 ? 2 : 1, lastDialog_));
        cancelled.insert(cancelled.begin() + (c.lost - 1), cancelled[std::size_t(c.lost - 1)]);
    }
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    stopTill();
    expectSettledOnce(c.lost, cancelled);
}

const LostCancellation kLostCancellations[] = {
    {"SecondGivenBack", 2, true, true},
    {"SecondNotDone", 2, false, true},
    {"FirstGivenBack", 1, true, true},
    {"FirstNotDone", 1, false, true},
    {"CannotTellCashierSaysGivenBack", 2, true, false},
    {"CannotTellCashierSaysNotGivenBack", 1, false, false},
};
const auto kBothKinds = ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb);
std::string rowName(const ::testing::TestParamInfo<std::tuple<LostCancellation, testsupport::FiscalKind>>& info) {
    return std::string(std::get<LostCancellation>(info.param).name) + "_" +
           (std::get<testsupport::FiscalKind>(info.param) == testsupport::FiscalKind::Module ? "Module" : "Usb");
}
INSTANTIATE_TEST_SUITE_P(Rows, LostCancellationAnswer, ::testing::Combine(::testing::ValuesIn(kLostCancellations), kBothKinds), rowName);

// The till killed as the terminal sends a cancellation's answer (it gave the charge back), started
// again on the same folder: the start asks the terminal for that charge's record and settles the
// cancellation as given back, nobody asked. Killed on the second, the return is refunded in full
// and finished; killed on the first, it comes back open with the 3.00 given back, and "/" gives
// the 6.86 back. Each charge is cancelled once.
class KilledOnACancellation : public ReturnedCharges {};

TEST_P(KilledOnACancellation, IsSettledFromTheTerminalAtTheStartAndEachChargeCancelledOnce) {
    const LostCancellation& c = std::get<LostCancellation>(GetParam());
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    auto answers = std::make_shared<std::atomic<int>>(0);
    const qint64 pid = tillProcessId();
    terminal.whenSent([answers, pid, lost = c.lost](const std::string& frame) {
        if (frame.starts_with("5|000") && ++*answers == lost) ::kill(pid_t(pid), SIGKILL);
    });
    QString box;
    ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(c.lost, lastDialog_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 30000));
    terminal.whenSent({});
    stopTill();

    QString said;
    ASSERT_TRUE(startTill({{kMessageBox, "Return", &said}}));
    EXPECT_FALSE(said.contains(kUnknownOutcome)) << said.toStdString();
    if (c.lost == 1) {
        giveSaleWindowTheKeyboard();
        enter("/");
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    }
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    stopTill();
    expectSettledOnce(c.lost, {{300, 0}, {686, 1}});
}

const LostCancellation kKilledCancellations[] = {
    {"KilledOnTheSecond", 2, true, true},
    {"KilledOnTheFirst", 1, true, true},
};
INSTANTIATE_TEST_SUITE_P(Rows, KilledOnACancellation, ::testing::Combine(::testing::ValuesIn(kKilledCancellations), kBothKinds),
                         rowName);

// The returns above lose no answer.
const LostCancellation kNoAnswerLost{"", 0, true, true};
INSTANTIATE_TEST_SUITE_P(Kinds, ReturnedCharges, ::testing::Combine(::testing::Values(kNoAnswerLost), kBothKinds),
                         [](const auto& info) { return rowName(info).substr(1); });

}  // namespace
