// What the till's own reports count of a stored receipt: the part of it each payment kind paid
// when its payment text holds several rows.
#pragma once

#include <QString>

#include <optional>
#include <vector>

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
