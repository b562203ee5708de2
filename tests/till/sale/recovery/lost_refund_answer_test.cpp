// A return's card refund in flight when the till ended, whose answer was never read and of which
// the terminal's record cannot tell: the start books what the cashier answers (given back or not)
// as it would the record's answer, and with nobody to ask leaves it to a person as before.
#include "closing_fixture.h"

#include "charge_ledger.h"
#include "pending_receipt.h"
#include "receipt_recovery.h"
#include "recovery_messages.h"
#include "untold_messages.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace {

class LostRefundAnswer : public ClosingTest {
protected:
    void SetUp() override {
        ClosingTest::SetUp();
        startPrinter(1);
    }

    int rows() { return value("SELECT COUNT(*) FROM REALIZ").toInt(); }

    // A return of 15.50 paid back by card, `before` refunded already and `inFlight` asked of the
    // terminal with no answer read, its cancellation on record as asked against charge T1.
    PendingReceipt returnWithRefundInFlight(const std::vector<double>& before, double inFlight) {
        PendingReceipt kept;
        kept.isReturn = true;
        TCekaRinda line = Line("A", 7.75, 2, 5);
        line.ApmVeids = 2;
        kept.lines = {line};
        kept.payments[0] = {-15.50, "1-Bankas karte", kCardKind};
        kept.CekaSumma = kept.Sanemts = 15.50;
        kept.rows = {0, QDate(2026, 3, 2), "10:15:00", "", 1, "ADMIN", "/1=15.50", "", "", "", {}, 0, "Administrators"};
        for (const double refund : before) kept.approvedCards.push_back({refund, kCardKind, "000041", {}, "T1"});
        kept.cardRequest = ApprovedCard{inFlight, kCardKind, {}, {}, "T1", 1550 + Cents(before.empty() ? 0 : before[0])};
        for (const double refund : before) EXPECT_TRUE(KeepCancellationAsked(dir(), "T1", -Cents(refund)));
        for (const double refund : before)
            EXPECT_TRUE(SettleCancellation(dir(), "T1", -Cents(refund), CancellationOutcome::Given));
        EXPECT_TRUE(KeepCancellationAsked(dir(), "T1", -Cents(inFlight)));
        return kept;
    }
};

TEST_F(LostRefundAnswer, TheCashiersAnswerIsBookedAndNoAnswerLeavesItToAPerson) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    const struct {
        const char* name;
        std::vector<double> before;
        double inFlight;
        std::optional<bool> answer;  // none: nobody to ask
        ReceiptRecovery::Outcome outcome;
        QString message;  // empty: finished under the next number
        // The in-flight cancellation on record afterwards: given, still asked, or gone (none).
        std::optional<CancellationState> ledger;
    } cases[] = {
        {"whole refund, given back", {}, -15.50, true, ReceiptRecovery::Finished, {}, CancellationState::Given},
        {"whole refund, not given back", {}, -15.50, false, ReceiptRecovery::CardsCancelled, kNotRegisteredMessage,
         std::nullopt},
        {"whole refund, nobody to ask", {}, -15.50, std::nullopt, ReceiptRecovery::CardsCancelled,
         RefundUnansweredMessage(-15.50), CancellationState::Asked},
        {"second refund, given back", {-10.00}, -5.50, true, ReceiptRecovery::Finished, {}, CancellationState::Given},
        {"second refund, not given back", {-10.00}, -5.50, false, ReceiptRecovery::Reopened,
         ReturnReopenedMessage(10.00, 5.50), std::nullopt},
        {"second refund, nobody to ask", {-10.00}, -5.50, std::nullopt, ReceiptRecovery::CardsCancelled,
         RefundOfUnfinishedReturnMessage(-10.00) + u'\n' + RefundUnansweredMessage(-5.50), CancellationState::Asked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir() / kChargeCancellationsFile);
        const int next = record("CEKANRCOUN").toInt() + 1;
        const int storedRows = rows();
        ASSERT_TRUE(SavePendingReceipt(file, returnWithRefundInFlight(c.before, c.inFlight)));
        std::vector<double> asked;
        RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
        context.askRefundGiven = [&](double amount) {
            asked.push_back(amount);
            return c.answer;
        };
        const ReceiptRecovery recovery = RecoverPendingReceipt(context);
        MarkTold(dir(), recovery.message);  // the cashier told, as the window tells it
        EXPECT_EQ(asked, std::vector<double>{c.inFlight});
        EXPECT_EQ(recovery.outcome, c.outcome);
        EXPECT_EQ(recovery.message, c.message.isEmpty() ? FinishedAfterInterruption(next) : c.message);
        EXPECT_EQ(record("CEKANRCOUN").toInt(), c.message.isEmpty() ? next : next - 1);
        EXPECT_EQ(rows(), storedRows + (c.message.isEmpty() ? 1 : 0));
        const std::vector<ChargeCancellation> ledger = LoadChargeCancellations(dir());
        ASSERT_EQ(ledger.size(), c.before.size() + (c.ledger ? 1 : 0));
        if (c.ledger) {
            EXPECT_EQ(ledger.back().cents, -Cents(c.inFlight));
            EXPECT_EQ(ledger.back().state, *c.ledger);
        }
        if (c.outcome == ReceiptRecovery::Reopened) {
            // Open again with what the terminal gave back, no request in flight, the rest to pay.
            ASSERT_TRUE(recovery.reopened);
            EXPECT_FALSE(recovery.reopened->cardRequest);
            EXPECT_EQ(recovery.reopened->approvedCards.size(), c.before.size());
        }
        std::filesystem::remove(file);
    }
}

}  // namespace
