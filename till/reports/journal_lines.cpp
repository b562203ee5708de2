/*
 * Splits a receipt's payment text into one amount per payment kind, summing to the receipt total.
 * When the text cannot be used, it falls back to one part of the receipt's own kind.
 */
#include "journal_lines.h"

#include "payment_kinds.h"
#include "entry_number.h"
#include "payment_text.h"
#include "receipt.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The rows "kind=amount" of a payment text; empty when one cannot be read.
std::vector<PaymentPart> readRows(const QString& apmRinda)
{
    std::vector<PaymentPart> rows;
    for (const QString& row : apmRinda.split(u'/', Qt::SkipEmptyParts)) {
        const qsizetype equals = row.indexOf(u'=');
        // One malformed row discards every row.
        if (equals < 0) return {};
        bool ok = false;
        const int kind = row.left(equals).trimmed().toInt(&ok);
        const std::optional<double> amount = ParseEntryNumber(row.mid(equals + 1));
        if (!ok || !amount) return {};
        rows.push_back({kind, *amount});
    }
    return rows;
}

}  // namespace

std::vector<PaymentPart> ReceiptPaymentParts(const QString& apmRinda, int apmVeids, double total)
{
    // The stored kind is apmVeids less 1.
    const std::vector<PaymentPart> whole{{apmVeids - 1, total}};
    std::vector<PaymentPart> parts = readRows(apmRinda);
    // A text with fewer than two rows uses the whole-receipt part.
    if (parts.size() < 2) return whole;
    double paid = 0;
    for (const PaymentPart& part : parts) paid += part.amount;
    // The change given back is cash: it comes off the cash rows, the receipt currency's first.
    double change = paid - total;
    for (const int cashKind : {kCashKind, kSecondCurrencyKind})
        for (PaymentPart& part : parts) {
            // Example: total 10, with cash 15 and card 5, gives paid 20 and change 10; the change
            // comes off cash, leaving cash 5 and card 5.
            if (part.kind != cashKind || std::abs(change) < 0.005 || (change > 0) != (part.amount > 0)) continue;
            const double taken = change > 0 ? std::min(change, part.amount) : std::max(change, part.amount);
            part.amount -= taken;
            change -= taken;
        }
    paid = 0;
    for (const PaymentPart& part : parts) paid += part.amount;
    if (std::abs(paid) < 0.005) return whole;
    if (std::abs(paid - total) >= 0.005)
        for (PaymentPart& part : parts) part.amount = part.amount * total / paid;
    std::erase_if(parts, [](const PaymentPart& part) { return std::abs(part.amount) < 0.005; });
    return parts.empty() ? whole : parts;
}
