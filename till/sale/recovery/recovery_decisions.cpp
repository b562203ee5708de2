#include "recovery_decisions.h"

StartCase DecideStart(const StartRecords& records) {
    if (records.marker)
        return records.pending && records.pending->number == records.marker->number ? StartCase::Marked
                                                                                     : StartCase::MarkerWithoutFile;
    // A file kept for a stored receipt's owed answer stays for the start to answer it (its card
    // rows are on that stored receipt).
    if (records.owedAnswer) return StartCase::Nothing;
    if (records.unreadable) return StartCase::UnreadableUnmarked;
    if (!records.pending) return StartCase::NoFile;
    // The card money of a receipt never numbered goes back, unless it refunded a return.
    if (records.pending->number < 1) return StartCase::Unnumbered;
    // A numbered file whose marker is blank: the receipt's close ended after the marker was
    // cleared and before the file went, or before the marker was ever written (its number not
    // taken: nothing of it counted).
    return StartCase::UnmarkedNumbered;
}

UnmarkedSettlement DecideUnmarkedNumbered(std::optional<Stored> stored, bool holdsCardMoney) {
    if (!stored) return holdsCardMoney ? UnmarkedSettlement::DatabaseFault : UnmarkedSettlement::Drop;
    if (*stored != Stored::No) return UnmarkedSettlement::AccountedFor;
    return holdsCardMoney ? UnmarkedSettlement::SettleCards : UnmarkedSettlement::NotRegistered;
}

ClosingStep ReachedStep(ClosingStep marked, bool whollyPrinted) {
    return whollyPrinted && marked == ClosingStep::Numbered ? ClosingStep::Printed : marked;
}

bool FinishedAsPaid(ClosingStep step, const PendingReceipt& pending, const std::vector<PendingVoucher>& vouchers) {
    if (pending.annulled) return false;
    if (step == ClosingStep::Counted) return true;
    return (step == ClosingStep::Printed || !pending.approvedCards.empty()) && TopUpsConfirmed(vouchers);
}

MarkedPlan DecideMarked(Stored stored, ClosingStep step, bool paid) {
    // A sale is stored only once counted, so a marker that says less is behind what was done:
    // counting its texts again would take back whatever was counted after it.
    if (stored == Stored::Sold && step != ClosingStep::Counted) return {MarkedPlan::ClearOnly};
    // Cut before it was wholly printed, or with a top-up the terminal never confirmed: annulled
    // under its own number, as an open receipt is annulled when the program ends, so the number
    // is accounted for on paper.
    if (!paid) return {MarkedPlan::Annul};
    // The card has paid it, or a return's refund was paid out: never annulled, printed again in
    // full and finished.
    const bool printAgain = step == ClosingStep::Numbered && stored == Stored::No;
    return {MarkedPlan::Finish, printAgain, printAgain || step == ClosingStep::Printed};
}

std::optional<PendingReceipt> ReopenedAfterAnnulment(const PendingReceipt& pending,
                                                     const std::vector<PendingVoucher>& vouchers) {
    if (!pending.isReturn || pending.annulled || !ReturnedVoucherCancelled(vouchers)) return std::nullopt;
    PendingReceipt reopen = pending;
    reopen.number = 0;
    reopen.rows.CekaNr = 0;
    reopen.counters.clear();
    reopen.unprinted = false;
    return reopen;
}

bool AnnulmentOnPaper(const PendingReceipt& pending, ClosingStep step) {
    return pending.annulled && (step == ClosingStep::Printed || pending.annulmentPrinted);
}
