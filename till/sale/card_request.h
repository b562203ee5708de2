// What the caller of one card request (a row's charge or refund, a top-up, a cancellation) keeps
// on record while the request runs.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

struct CardRequestHooks {
    // Called the moment the request may leave the till: the card dialog's "Veikt operāciju", the
    // outside library's call. A dialog that only waits for the cashier has sent nothing, so a
    // till that ends there leaves no request in flight.
    std::function<void()> sending;
    // Called the moment the terminal's approval is read, before anything else happens.
    std::function<void()> approved;
};

// What the terminal gave with an approval: its reference (the ticket number) and the values of the
// card slip the till prints for it (empty when the till prints none).
struct CardApproval {
    QString reference;
    QJsonObject slip;
};
