// What the till's own reports count of a stored receipt line: the tax the receipt printed for it,
// and the part of a receipt each payment kind paid when its payment text holds several rows.
#pragma once

#include <QString>

#include <optional>
#include <vector>

// The tax the receipt printed for a line of `amount` (rounded to cents first, as the receipt
// rounds it) at `rate` per cent; no rate or -1 is untaxed.
double PrintedLineTax(double amount, std::optional<int> rate);

// One payment kind's part of a receipt, in the receipt currency.
struct PaymentPart {
    int kind = 0;  // the kind's own number (APM_VEIDS less one)
    double amount = 0;
};

// The parts of a receipt of `total` by its stored payment rows (APM_RINDA, "/0=6.00/1=2.00"): the
// change (what the rows pay above the total) comes off the cash rows, cash in the receipt currency
// first. Parts that then do not add up to the total (an amount in another currency) are scaled to
// it. With no rows, or rows that cannot be read, the whole receipt is the stored kind (APM_VEIDS).
std::vector<PaymentPart> ReceiptPaymentParts(const QString& apmRinda, int apmVeids, double total);
