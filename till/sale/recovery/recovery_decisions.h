// What a start decides for the receipt its records hold, before it acts on any of them: which
// settlement the marker and the pending file call for, what a numbered file no marker names comes
// to by what REALIZ holds, and which steps finish a marked receipt. Nothing here reads or writes:
// the start (receipt_recovery.h) reads the records, asks these, and settles what they say.
#pragma once

#include "pending_receipt.h"
#include "pending_vouchers.h"

#include <optional>
#include <vector>

// How REALIZ holds a receipt number: a sale's rows or an annulment's, stored before the kill.
enum class Stored { No, Sold, Annulled };

// What a start reads before it decides anything.
struct StartRecords {
    std::optional<ReceiptMarker> marker;  // the receipt the fiscal memory marks, if any
    bool unreadable = false;              // a pending file was there, no longer read, and is set aside
    bool owedAnswer = false;              // the file is kept for a stored receipt's owed answer
    std::optional<PendingReceipt> pending;
};

// Which settlement the records call for.
enum class StartCase {
    Nothing,             // no receipt marked; the file, if any, waits for its owed answer
    UnreadableUnmarked,  // no receipt marked, a file set aside unread: the cashier checks what it stood for
    NoFile,              // no receipt marked and no file: whatever is left of one goes
    Unnumbered,          // no receipt marked, the file's number never taken: its card money settled
    UnmarkedNumbered,    // no receipt marked, a numbered file: REALIZ tells whether it was stored
    MarkerWithoutFile,   // a marked receipt whose file is gone or is another receipt's
    Marked,              // the marked receipt with its own file: finished or annulled
};
StartCase DecideStart(const StartRecords& records);

// What becomes of a numbered file no marker names, by what REALIZ holds of its number (none: it
// could not be asked) and whether card money is on record for it. Card money on a stored receipt
// paid it and is never given back; on one not stored it is settled as a receipt never numbered.
enum class UnmarkedSettlement {
    DatabaseFault,  // card money on record and REALIZ not asked: the file stays for the next start
    SettleCards,    // not stored, card money on record: settled as never numbered
    Drop,           // REALIZ not asked, nothing on the card: only the file goes
    AccountedFor,   // stored: the file goes, the receipt is what it was stored as
    NotRegistered,  // not stored, nothing on the card: the file goes, the receipt is gone
};
UnmarkedSettlement DecideUnmarkedNumbered(std::optional<Stored> stored, bool holdsCardMoney);

// The step the marker names, or "printed" for a receipt the running close saw wholly printed.
ClosingStep ReachedStep(ClosingStep marked, bool whollyPrinted);

// The one rule for a marked receipt at the next start, for the receipt and for the vouchers it
// reserved alike: once counted it is finished; before that it is paid once wholly printed, or
// when a card paid it or a return's refund was paid out (then it is printed again in full), unless
// a top-up of it was never confirmed by the terminal: the customer got no code, so it is annulled
// and not counted. An annulment is never finished as paid.
bool FinishedAsPaid(ClosingStep step, const PendingReceipt& pending, const std::vector<PendingVoucher>& vouchers);

// How a marked receipt with its own file is settled.
struct MarkedPlan {
    enum Kind {
        // Stored as a sale while the marker says it was not counted: the marker is behind what was
        // done (a record put back by hand), so only the marker and the file are cleared.
        ClearOnly,
        Annul,   // annulled under its own number
        Finish,  // finished as paid
    } kind = Finish;
    bool printAgain = false;  // Finish: printed again in full under its number first
    bool count = false;       // Finish: counted (again: on the kinds without transactions some may be)
    bool operator==(const MarkedPlan&) const = default;
};
// `step` as ReachedStep gives it, `paid` as FinishedAsPaid decides.
MarkedPlan DecideMarked(Stored stored, ClosingStep step, bool paid);

// A return annulled at a start whose voucher its service cancelled owes the customer that money,
// which is never annulled away: its number is annulled on paper, and the return is open again
// under none, for its money to be paid. None for any other receipt.
std::optional<PendingReceipt> ReopenedAfterAnnulment(const PendingReceipt& pending,
                                                     const std::vector<PendingVoucher>& vouchers);
// An annulment marked printed, or whose file says so, is on paper already.
bool AnnulmentOnPaper(const PendingReceipt& pending, ClosingStep step);
