// The prepaid vouchers of the receipt being closed, kept under "vouchers" in its pending file by
// the voucher steps as each is reserved, bought and printed: a reservation is on record before
// the receipt is numbered (a start that finishes the receipt as paid buys it, or cancels the
// purchase whose answer was lost), a purchase's reference and receipt text (the code the customer
// paid for) the moment they arrive and before they are printed, and a cancellation before it is
// sent. The top-ups the payment terminal sells are on record from before the receipt is numbered
// too, each with its charge, marked asked for (with its request's TransactionID) before it goes to
// the terminal, and with the terminal's reference and its slip's values once it confirmed it,
// before the slips are printed.
// SavePendingReceipt keeps them as they stand. At the next start the voucher steps buy and print
// what a receipt finished as paid reserved, and cancel what the receipt of a reservation that was
// never finished reserved; a receipt with a top-up the terminal never confirmed is not counted (the
// cashier told to cancel on the terminal one asked for whose answer was lost), and one finished as
// paid has the slips of every confirmed top-up printed that were not.
#pragma once

#include "receipt.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

struct PendingVoucher {
    QString reservation;  // the service's reference of the reservation
    QString reference{};  // of the purchase; empty until bought
    QString receipt{};    // the purchase's receipt text
    bool printed = false;
    bool asked = false;       // a top-up asked of the terminal whose answer is not kept yet
    bool cancelling = false;  // its cancellation (of the reservation, or of a purchase) was asked for
    bool topUp = false;       // a top-up on the payment terminal: `reference` is the terminal's
    QJsonObject slip{};       // a confirmed top-up's slip values, kept with its reference
    double amount = 0;        // a top-up's charge, for the cashier to cancel one whose answer was lost
    // A sold voucher the open return gives back: `reservation` the reference its receipt sold it
    // under, `cancelling` while its cancellation is asked for with no answer, `reference` the
    // service's answer once cancelled. The return finishes it: it is never bought, printed or
    // released here.
    bool returned = false;
    // A top-up's request to the terminal by its TransactionID: on record before the request may
    // leave, and kept with the terminal's confirmation.
    QString transactionId{};
};

// Whether the file keeps a voucher an open return had cancelled or asked to cancel.
bool ReturnedVouchersOnRecord(const std::vector<PendingVoucher>& vouchers);
// Whether its service cancelled a voucher the open return gives back: the customer is owed its money.
bool ReturnedVoucherCancelled(const std::vector<PendingVoucher>& vouchers);
// The references of the vouchers the open return asked its service to cancel with no answer kept.
QStringList ReturnedVouchersUnanswered(const std::vector<PendingVoucher>& vouchers);
// A voucher line still naming the reservation of a voucher bought takes the purchase's reference,
// as the close that bought it gives its line: the row keeps what the service answered.
void TakePurchaseReferences(std::vector<TCekaRinda>& lines, const std::vector<PendingVoucher>& vouchers);

// Whether the receipt of these vouchers may be counted: every top-up of it confirmed.
bool TopUpsConfirmed(const std::vector<PendingVoucher>& vouchers);

std::vector<PendingVoucher> LoadPendingVouchers(const std::filesystem::path& file);
// Writes them into the file, made when there is none; none removes them, and the file when it
// held nothing else. False when it cannot be written.
bool KeepPendingVouchers(const std::filesystem::path& file, const std::vector<PendingVoucher>& vouchers);
// The vouchers the file holds now (`old`, as read), put into the receipt's JSON that replaces it.
void CarryPendingVouchers(const QJsonObject& old, QJsonObject& receipt);
