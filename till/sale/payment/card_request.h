// What the caller of one card request (a row's charge or refund, a top-up, a cancellation) keeps
// on record while the request runs.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

struct CardRequestHooks {
    // The TransactionID the request carries: a new one (NewTransactionId) for a charge, put on
    // record with it in `sending`; the charge's own for its cancellation, so the terminal gives
    // back that charge and no other. Empty: the dialog makes a new one for the request.
    QString transactionId;
    // A cancellation's: what the charge it cancels holds before it, in cents (-1 not known), so
    // that a lost answer is settled by what the terminal then says the charge holds.
    long long chargeHolds = -1;
    // Called the moment the request may leave the till: the card dialog's "Veikt operāciju", the
    // outside library's call. A dialog that only waits for the cashier has sent nothing, so a
    // till that ends there leaves no request in flight. False when the request could not be put on
    // record: it is then not sent (kCardRequestNotRecorded tells the cashier), as money taken
    // with nothing on record could be neither booked nor cancelled after a kill.
    std::function<bool()> sending;
    // Called the moment the terminal's approval is read, before anything else happens.
    std::function<void()> approved;
    // Called the moment a refusal is read, before anything else happens (its message waits for
    // the cashier): the terminal declined the request, or never took it (it refused every copy,
    // or the request never reached the line). Nothing stands on the card for it, so nothing of it
    // is left in flight for a start to settle.
    std::function<void()> refused;
    // Called instead of `refused` when a request whose answer was lost is settled as not carried
    // out (by the terminal's record, or by the cashier who checked it): the terminal refused
    // nothing, so a charge it would have cancelled still holds what it held. Unset, such a
    // settlement is a refusal like any other.
    std::function<void()> notDone;
    // Called instead of `refused` when the terminal answers a cancellation that it made no payment
    // with the TransactionID named (kUnknownChargeCode): nothing of that request stands on the card.
    // Unset, such an answer is a refusal like any other.
    std::function<void()> unknownCharge;
};

// A TransactionID for one card request, unique on this till: a random (version 4) UUID, so that
// neither a restart, a clock set back nor a second till on the same terminal repeats one.
QString NewTransactionId();
// The response code the terminal answers a cancellation with when it made no payment with the
// TransactionID named ("unable to locate record").
inline constexpr int kUnknownChargeCode = 25;

// What came of a cancellation of an approved card charge asked of the terminal: the charge given
// back; not given back (the terminal refused, or nothing was sent: its dialog closed, its record
// not written); or sent with no answer read, when the terminal may have given it back or not.
// A cancellation of a request whose answer was lost may also find that the terminal never made
// that payment (NeverMade): the request was not carried out, and nothing of it stands on the card.
enum class CardCancellation { Cancelled, NotCancelled, Unanswered, NeverMade };

inline const QString kCardRequestNotRecorded =
    QStringLiteral("Nevarēju pierakstīt kartes pieprasījumu, tas netika nosūtīts !!!");

// The terminal's own record of the transaction a TransactionID names, as it answers a request for
// it: whether it approved one with that TransactionID; for a payment (a charge or a top-up), what
// it still holds on the card in cents, after every cancellation it gave back of it; for a refund
// that named none of its payments (its processing code a refund's), the cents it gave back.
struct CardRecord {
    bool found = false;
    long long holds = 0;
    bool refund = false;
};
// What became of a request whose answer was lost, by that record (none: the terminal could not be
// asked, or could not tell). A charge or a top-up of `cents` made the payment its TransactionID
// names: done when the terminal holds it whole, not done when it made none. A cancellation giving
// back -`cents` of a charge that held `holdsBefore` is done when the charge holds that much less,
// not done when it holds what it held (or was never made). A refund that names no charge
// (`holdsBefore` -1) carries an ID of its own: done when the terminal's record of that ID is a
// refund of -`cents`, not done when it has none. Anything else the till cannot tell.
enum class RecordedOutcome { Done, NotDone, CannotTell };
RecordedOutcome SettledByRecord(long long cents, long long holdsBefore, const std::optional<CardRecord>& record);

// What the terminal gave with an approval: its reference (the ticket number) and the values of the
// card slip the till prints for it (empty when the till prints none).
struct CardApproval {
    QString reference;
    QJsonObject slip;
};
