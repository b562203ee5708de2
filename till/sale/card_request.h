// What the caller of one card request (a row's charge or refund, a top-up, a cancellation) keeps
// on record while the request runs.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

struct CardRequestHooks {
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
};

// What came of a cancellation of an approved card charge asked of the terminal: the charge given
// back; not given back (the terminal refused, or nothing was sent: its dialog closed, its record
// not written); or sent with no answer read, when the terminal may have given it back or not.
enum class CardCancellation { Cancelled, NotCancelled, Unanswered };

inline const QString kCardRequestNotRecorded =
    QStringLiteral("Nevarēju pierakstīt kartes pieprasījumu, tas netika nosūtīts !!!");

// What the terminal gave with an approval: its reference (the ticket number) and the values of the
// card slip the till prints for it (empty when the till prints none).
struct CardApproval {
    QString reference;
    QJsonObject slip;
};
