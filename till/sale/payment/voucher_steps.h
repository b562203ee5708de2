// The prepaid-voucher steps of a receipt's payment and close, which the payment entry runs and the
// sale engine finishes for a receipt being annulled or an interrupted one.
#pragma once

#include <QString>

#include <functional>

// Whether the till tops prepaid cards up on the payment terminal: the terminal kind of the prepaid
// service (PrepaidServVeids 0) through the terminal control (EFT 1 or 2). The terminal cancels
// card payments only, so a top-up it issued never comes back through the till.
inline bool TopsUpOnTerminal(int prepaidServVeids, int eft) { return prepaidServVeids == 0 && (eft == 1 || eft == 2); }

// A voucher of the voucher service (PrepaidServVeids 2) comes back only by the number of the
// receipt that sold it, whose reference the return cancels it by at the service.
inline const QString kVoucherOnlyByItsReceipt =
    QStringLiteral("ZUDEZO kuponu atgriež tikai pēc tā čeka numura: atcelts tiek čekā pārdotais kupons !!!");

// The open return has a voucher cancelled at the service: its money is owed to the customer.
inline const QString kVoucherReturnNotAnnulled =
    QStringLiteral("ZUDEZO kupons šai atgriešanai jau atcelts: atgriešanu anulēt nevar, izmaksājiet to (\"/\") !!!");

// Prepaid vouchers during payment, by the configured voucher service or terminal. The defaults
// are a till without one: nothing to reserve or sell.
class VoucherSteps {
public:
    virtual ~VoucherSteps() = default;
    // Reserves the receipt's vouchers before printing; false stops the payment.
    virtual bool ReserveVouchers() { return true; }
    // Buys and prints the reserved vouchers after the receipt.
    virtual void AfterPrinting() {}
    // After AfterPrinting: false when a top-up line the terminal sells was not issued, so the
    // receipt must not be counted with it.
    virtual bool TopUpsIssued() { return true; }
    // At the start, before the receipt an earlier run was closing is finished: its vouchers
    // bought and printed when `receiptPaid`, else their reservations cancelled. What the cashier
    // and the driving program are to be told beside the receipt's own message (empty: nothing).
    virtual QString FinishPending(bool /*receiptPaid*/) { return {}; }
    // A close that stops before the receipt is counted: the reservations it made are cancelled.
    virtual void ReleaseReservations() {}
    // Before a return's money goes back (a card refunded, the drawer opened): each voucher its
    // lines give back cancelled at its service, by the reference its receipt sold it under, on
    // record before it is asked (`keepReturn` keeps the open return beside it; false: nothing is
    // sent) and its answer the moment it arrives. False (the cashier told why) leaves the money
    // where it is; an earlier try's cancellation is not asked again.
    virtual bool CancelReturnedVouchers(const std::function<bool()>& /*keepReturn*/) { return true; }
    // The open return has a voucher its service cancelled: the customer is owed its money, so the
    // return is paid, never annulled away.
    virtual bool ReturnedVouchersCancelled() { return false; }
};
