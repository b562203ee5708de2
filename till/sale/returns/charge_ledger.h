// The card cancellations the till asked of the terminal, by the charge each names, and what each
// charge of a receipt still holds. The record (a file beside the journal) outlives the return that
// asked: a return annulled, left open or cut by a kill still leaves its cancellations counted
// against their charges. A cancellation is on record as asked before it may leave the till, as
// given back the moment its approval is read, and leaves the record when it is settled as not
// done; one whose answer was never read stays asked (possibly given back) until it is settled.
// One the terminal declined stays as declined while the return that asked it is open, so that a
// return brought back by the start asks that charge nothing more; the next return by number
// starts with no declines (ForgetDeclines), and may try the charge again.
#pragma once

#include "payment_kinds.h"
#include "receipt.h"

#include <QString>

#include <filesystem>
#include <vector>

inline constexpr const char* kChargeCancellationsFile = "KartesAtcelsanas.json";

// What became of a cancellation on record.
enum class CancellationState {
    Asked,     // it may have left the till, its outcome not known yet
    Given,     // the terminal approved it
    Declined,  // the terminal declined it during the open return
};

struct ChargeCancellation {
    QString transactionId;  // the TransactionID of the charge it cancels
    long long cents = 0;    // what it asks back, above 0
    CancellationState state = CancellationState::Asked;
    bool operator==(const ChargeCancellation&) const = default;
};

// How a cancellation asked was settled.
enum class CancellationOutcome { Given, NotDone, Declined };

// Every cancellation on record in the till's folder `folder`, in the order they were asked. A
// record that does not read as one is set aside (it may have stood for money) and reads as none.
std::vector<ChargeCancellation> LoadChargeCancellations(const std::filesystem::path& folder);
// Puts a cancellation on record as asked, before it may leave the till; false when it cannot be
// written (it is then not sent).
bool KeepCancellationAsked(const std::filesystem::path& folder, const QString& transactionId, long long cents);
// Settles the first cancellation asked of that charge and amount whose outcome is not known: given
// back, it stays as given; declined, it stays as declined; not done, it leaves the record. False
// when it cannot be written.
bool SettleCancellation(const std::filesystem::path& folder, const QString& transactionId, long long cents,
                        CancellationOutcome outcome);
// Drops the declines on record, as a new return by number starts. False when it cannot be written.
bool ForgetDeclines(const std::filesystem::path& folder);

// Takes each refund of `refunds` off the charge it cancelled: the one it names, or, for one that
// named none (stored before refunds named their charge), the first charges first. A charge never
// has less than nothing left.
void TakeOffCharges(std::vector<ApprovedCard>& charges, const std::vector<ApprovedCard>& refunds);

// What each charge of a receipt returned by its number may still give back, in the receipt's
// order: of `booked` (each charge less the refunds its stored returns booked), less the open
// return's refunds `refunded`, and at most the charge as sold (`sold`) less every cancellation on
// record naming it, given back or possibly given; a charge the terminal declined a cancellation of
// during the open return (declined on record) holds nothing for it.
std::vector<ApprovedCard> ChargesHeld(const std::vector<ApprovedCard>& sold, const std::vector<ApprovedCard>& booked,
                                      const std::vector<ApprovedCard>& refunded, const std::vector<ChargeCancellation>& ledger);
// What the cancellations on record whose outcome is not known may have given back of the charges
// `sold`, in cents.
long long PossiblyGivenBack(const std::vector<ApprovedCard>& sold, const std::vector<ChargeCancellation>& ledger);
// What each kind may pay back of a return by number once its card share is more than the charges
// can give back: the part the terminal neither holds nor may have given back already goes to cash,
// so the customer is paid once. `left` as KindsLeftToPayBack gives it, `refunded` what the open
// return's refunds gave back, `held` what the charges hold, `possiblyGiven` what cancellations of
// unknown outcome may have given.
std::vector<KindCents> CardShareInCash(std::vector<KindCents> left, long long refunded, long long held, long long possiblyGiven);
