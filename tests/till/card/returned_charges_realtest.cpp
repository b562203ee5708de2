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

#include <QTest>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using cardtest::kCardDialog;

const char* const kMessageBox = "^ $";
const char* const kReturnQuestion = "^TOVEL Tillora 2013$";
// The first receipt's number on a fresh fiscal memory.
constexpr int kFirstNumber = 2;

class ReturnedCharges : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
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
        for (const auto& [cents, charge] : cancelled) {
            amounts.push_back(std::to_string(cents));
            ids.push_back(charges[std::size_t(charge)].transactionId.toStdString());
        }
        EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), amounts);
        EXPECT_EQ(cardtest::requestIds(terminal, "1"), ids);
        EXPECT_EQ(terminal.chargedCents(), 0);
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

// The first cancellation's answer lost (the terminal gave the 3.00 back), the return annulled with
// "--": the cancellation stays counted against its charge, so the receipt returned by number again
// asks the first charge for nothing and the 6.86 goes back on the card off the second; the 3.00
// whose outcome is not known is neither asked again nor paid in cash.
TEST_P(ReturnedCharges, ALostCancellationStaysCountedAfterItsReturnIsAnnulled) {
    ASSERT_NO_FATAL_FAILURE(sellOnTwoCharges());
    const std::vector<ApprovedCard> charges = soldCharges();
    ASSERT_EQ(charges.size(), 2u);
    terminal.faults().arm("lost-answer");
    QString box;
    ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    closeBoxes();
    giveSaleWindowTheKeyboard();
    enter("--");
    ASSERT_TRUE(QTest::qWaitFor([&] { return value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt() > 0; }, 30000));
    closeBoxes();
    ASSERT_NO_FATAL_FAILURE(openReturn(ReturnQuestion(9.86, 1), {"Return"}, box));
    ASSERT_NO_FATAL_FAILURE(answerBox(kUzliktUzKartes, {"Return"}, box));
    ASSERT_TRUE(waitForWindow(kMessageBox, std::chrono::seconds(15)).size() > 0);
    closeBoxes();
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    closeBoxes();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"300", "686"}));
    EXPECT_EQ(cardtest::requestIds(terminal, "1"),
              (std::vector<std::string>{charges[0].transactionId.toStdString(), charges[1].transactionId.toStdString()}));
    EXPECT_EQ(terminal.chargedCents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReturnedCharges, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
