// What a start decides from the records it finds, case by case: which settlement the marker and
// the pending file call for, what a numbered file no marker names comes to, and which steps finish
// a marked receipt.
#include "recovery_decisions.h"

#include <gtest/gtest.h>

namespace {

// Builds a PendingReceipt with only its number set. The cases use 7 to match marker7, 6 for
// another receipt's number, and 0 for a file never numbered.
PendingReceipt Numbered(int number) {
    PendingReceipt pending;
    pending.number = number;
    return pending;
}

ApprovedCard Card(double amount) {
    ApprovedCard card;
    card.Summa = amount;
    return card;
}

// Builds a top-up voucher carrying the given reference. FinishedAsPaid treats an empty reference
// as an unconfirmed top-up, and that withholds "paid" at Numbered and Printed but not at Counted.
PendingVoucher TopUp(const char* reference) {
    PendingVoucher voucher{QStringLiteral("R1"), QString::fromUtf8(reference)};
    voucher.topUp = true;
    return voucher;
}

// Builds a returned voucher carrying the given reference. ReopenedAfterAnnulment reads a non-empty
// reference as cancelled and an empty one as still unanswered.
PendingVoucher Returned(const char* reference) {
    PendingVoucher voucher{QStringLiteral("R2"), QString::fromUtf8(reference)};
    voucher.returned = true;
    return voucher;
}

// Each case's records list, in order: the marker, whether the file was unreadable, whether an
// answer is owed, and the pending file. With no marker, an owed answer gives Nothing even over an
// unreadable file. With a marker, only a file numbered 7 like marker7 gives Marked, and a file
// numbered 0 or 6 gives MarkerWithoutFile.
TEST(RecoveryDecisions, WhichSettlementTheRecordsCallFor) {
    const ReceiptMarker marker7{7, ClosingStep::Printed};
    struct Case {
        const char* name;
        StartRecords records;
        StartCase settlement;
    };
    const Case cases[] = {
        {"nothing on record", {}, StartCase::NoFile},
        {"a file kept for its owed answer", {std::nullopt, false, true, Numbered(7)}, StartCase::Nothing},
        {"an owed answer outweighs an unreadable file", {std::nullopt, true, true, std::nullopt}, StartCase::Nothing},
        {"an unreadable file, no marker", {std::nullopt, true, false, std::nullopt}, StartCase::UnreadableUnmarked},
        {"a file never numbered", {std::nullopt, false, false, Numbered(0)}, StartCase::Unnumbered},
        {"a numbered file, no marker", {std::nullopt, false, false, Numbered(7)}, StartCase::UnmarkedNumbered},
        {"a marker, no file", {marker7, false, false, std::nullopt}, StartCase::MarkerWithoutFile},
        {"a marker, an unreadable file", {marker7, true, false, std::nullopt}, StartCase::MarkerWithoutFile},
        {"a marker over another receipt's file", {marker7, false, false, Numbered(0)}, StartCase::MarkerWithoutFile},
        {"a marker over another number's file", {marker7, false, false, Numbered(6)}, StartCase::MarkerWithoutFile},
        {"a marker over its own file", {marker7, false, false, Numbered(7)}, StartCase::Marked},
        {"a marker over its own file kept for an answer", {marker7, false, true, Numbered(7)}, StartCase::Marked},
    };
    // SCOPED_TRACE puts the case's name on any failure in this pass, since a table row has no
    // source line of its own to point to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideStart(c.records), c.settlement);
    }
}

// An empty stored state means the database gave no answer: with cards that is DatabaseFault,
// without cards the file is dropped. Stored::No settles the cards or, with none, is NotRegistered.
// Sold and Annulled are AccountedFor whether or not there are cards.
TEST(RecoveryDecisions, ANumberedFileNoMarkerNames) {
    struct Case {
        std::optional<Stored> stored;
        bool cards;
        UnmarkedSettlement settlement;
    };
    const Case cases[] = {
        {std::nullopt, true, UnmarkedSettlement::DatabaseFault},
        {std::nullopt, false, UnmarkedSettlement::Drop},
        {Stored::No, true, UnmarkedSettlement::SettleCards},
        {Stored::No, false, UnmarkedSettlement::NotRegistered},
        {Stored::Sold, true, UnmarkedSettlement::AccountedFor},
        {Stored::Sold, false, UnmarkedSettlement::AccountedFor},
        {Stored::Annulled, true, UnmarkedSettlement::AccountedFor},
        {Stored::Annulled, false, UnmarkedSettlement::AccountedFor},
    };
    for (const Case& c : cases) {
        // An empty stored state prints as -1, so the trace tells a missing database answer apart
        // from every enum value.
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? int(*c.stored) : -1) << " cards " << c.cards);
        EXPECT_EQ(DecideUnmarkedNumbered(c.stored, c.cards), c.settlement);
    }
}

// With true, a Numbered step becomes Printed; with false it stays Numbered. Printed and Counted
// come back unchanged.
TEST(RecoveryDecisions, TheStepReached) {
    EXPECT_EQ(ReachedStep(ClosingStep::Numbered, false), ClosingStep::Numbered);
    EXPECT_EQ(ReachedStep(ClosingStep::Numbered, true), ClosingStep::Printed);
    EXPECT_EQ(ReachedStep(ClosingStep::Printed, true), ClosingStep::Printed);
    EXPECT_EQ(ReachedStep(ClosingStep::Counted, true), ClosingStep::Counted);
}

// card copies plain and then adds the 2.50 charge, and annulled copies card, so the annulled cases
// still carry a charge. They show that annulment alone decides the result.
TEST(RecoveryDecisions, FinishedAsPaid) {
    PendingReceipt plain = Numbered(7);
    PendingReceipt card = plain;
    card.approvedCards.push_back(Card(2.50));
    PendingReceipt refund = plain;
    refund.isReturn = true;
    refund.approvedCards.push_back(Card(-2.50));
    PendingReceipt annulled = card;
    annulled.annulled = true;
    const std::vector<PendingVoucher> confirmed{TopUp("T9")};
    const std::vector<PendingVoucher> unconfirmed{TopUp("")};
    struct Case {
        const char* name;
        ClosingStep step;
        // These references bind to the locals above, which stay alive for as long as the cases
        // array.
        const PendingReceipt& pending;
        const std::vector<PendingVoucher>& vouchers;
        bool paid;
    };
    // Traced through the cases: at Numbered, "paid" needs a card or refund plus every top-up
    // confirmed. At Printed it needs only the top-ups confirmed. At Counted it holds even with an
    // unconfirmed top-up. An annulled receipt is never paid.
    const Case cases[] = {
        {"numbered, nothing paid it", ClosingStep::Numbered, plain, confirmed, false},
        {"numbered, a card paid it", ClosingStep::Numbered, card, confirmed, true},
        {"numbered, a refund paid out", ClosingStep::Numbered, refund, confirmed, true},
        {"numbered, a card paid it, a top-up unconfirmed", ClosingStep::Numbered, card, unconfirmed, false},
        {"wholly printed", ClosingStep::Printed, plain, confirmed, true},
        {"wholly printed, a top-up unconfirmed", ClosingStep::Printed, plain, unconfirmed, false},
        {"counted, a top-up unconfirmed", ClosingStep::Counted, plain, unconfirmed, true},
        {"an annulment, even counted", ClosingStep::Counted, annulled, confirmed, false},
        {"an annulment a card paid", ClosingStep::Printed, annulled, confirmed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FinishedAsPaid(c.step, c.pending, c.vouchers), c.paid);
    }
}

TEST(RecoveryDecisions, HowAMarkedReceiptIsSettled) {
    using enum ClosingStep;
    struct Case {
        Stored stored;
        ClosingStep step;
        bool paid;
        MarkedPlan plan;
    };
    const MarkedPlan clear{MarkedPlan::ClearOnly};
    const MarkedPlan annul{MarkedPlan::Annul};
    // The Finish plans differ by their two flags: store sets neither, count sets only the second,
    // and reprint sets both.
    const MarkedPlan store{MarkedPlan::Finish, false, false};
    const MarkedPlan count{MarkedPlan::Finish, false, true};
    const MarkedPlan reprint{MarkedPlan::Finish, true, true};
    // Stored::No is finished when paid and annulled when not. Stored::Sold is only cleared unless
    // the step is Counted, which stores. Stored::Annulled at Numbered is annulled when unpaid and
    // stored when paid.
    const Case cases[] = {
        {Stored::No, Numbered, false, annul},   {Stored::No, Numbered, true, reprint},
        {Stored::No, Printed, false, annul},    {Stored::No, Printed, true, count},
        {Stored::No, Counted, true, store},     {Stored::Sold, Numbered, true, clear},
        {Stored::Sold, Printed, false, clear},  {Stored::Sold, Counted, true, store},
        {Stored::Annulled, Numbered, false, annul}, {Stored::Annulled, Numbered, true, store},
        {Stored::Annulled, Printed, true, count},   {Stored::Annulled, Counted, false, annul},
    };
    for (const Case& c : cases) {
        // The step is cast to char, so the trace shows its underlying value as a character.
        SCOPED_TRACE(testing::Message() << "stored " << int(c.stored) << " step " << char(c.step) << " paid " << c.paid);
        EXPECT_EQ(DecideMarked(c.stored, c.step, c.paid), c.plan);
    }
}

// Only an unannulled return whose returned voucher has a reference is reopened. The reopened copy
// loses its number, the rows' CekaNr, its counters and its unprinted flag, but it keeps isReturn.
TEST(RecoveryDecisions, AnAnnulledReturnWhoseVoucherWasCancelledIsOpenAgain) {
    PendingReceipt sale = Numbered(7);
    sale.rows.CekaNr = 7;
    sale.counters.push_back({});
    sale.unprinted = true;
    PendingReceipt voucherReturn = sale;
    voucherReturn.isReturn = true;
    PendingReceipt annulledReturn = voucherReturn;
    annulledReturn.annulled = true;
    const std::vector<PendingVoucher> cancelled{Returned("C1")};
    const std::vector<PendingVoucher> unanswered{Returned("")};
    EXPECT_FALSE(ReopenedAfterAnnulment(sale, cancelled));
    EXPECT_FALSE(ReopenedAfterAnnulment(annulledReturn, cancelled));
    EXPECT_FALSE(ReopenedAfterAnnulment(voucherReturn, unanswered));
    const std::optional<PendingReceipt> reopened = ReopenedAfterAnnulment(voucherReturn, cancelled);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->number, 0);
    EXPECT_EQ(reopened->rows.CekaNr, 0);
    EXPECT_TRUE(reopened->counters.empty());
    EXPECT_FALSE(reopened->unprinted);
    EXPECT_TRUE(reopened->isReturn);
}

// A receipt that is not annulled is never on paper. An annulled one is on paper at the Printed
// step, or at any step once annulmentPrinted is set.
TEST(RecoveryDecisions, AnAnnulmentOnPaper) {
    PendingReceipt annulled = Numbered(7);
    annulled.annulled = true;
    PendingReceipt annulledPrinted = annulled;
    annulledPrinted.annulmentPrinted = true;
    EXPECT_FALSE(AnnulmentOnPaper(Numbered(7), ClosingStep::Printed));
    EXPECT_FALSE(AnnulmentOnPaper(annulled, ClosingStep::Numbered));
    EXPECT_TRUE(AnnulmentOnPaper(annulled, ClosingStep::Printed));
    EXPECT_TRUE(AnnulmentOnPaper(annulledPrinted, ClosingStep::Numbered));
}

}  // namespace
