/*
 * Works out a receipt's change to the day counters in whole cents and turns each counter's stored
 * fixed-width text into its new text. CountedLineAmounts sums the lines by department slot,
 * discount, packaging and correction. The text functions take those amounts or the payment rows
 * and return the new text, or nullopt when a value no longer fits its field. A field that does not
 * read as a number counts as 0.
 */
#include "day_counter_steps.h"

#include "fmproc.h"
#include "payment_kinds.h"
#include "take_back.h"

#include <cmath>

namespace {

// A counter field: a whole decimal number, a leading minus allowed; empty or other text is 0.
long long counterValue(const QString& text) {
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    return ok ? value : 0;
}
long long trimmedValue(const QString& text) { return counterValue(text.trimmed()); }
// The department and currency sums take leading blanks only.
long long leadingBlanksValue(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    return counterValue(text.mid(start));
}

// A field's value right-aligned in its width; none when it is too long for it.
std::optional<QString> field(long long value, int width) {
    const QString text = QString::number(value);
    // A value wider than the field, such as 123456789 for width 8, gives nullopt instead of a text
    // that would shift the later fields.
    if (text.size() > width) return std::nullopt;
    return text.rightJustified(width, ' ');
}

// Rounded to the nearest cent, so 19.999 gives 2000.
long long rowCents(const TApmaksasRinda& row) { return std::llround(row.Summa * 100.0); }

}  // namespace

LineAmounts CountedLineAmounts(std::span<const TCekaRinda> lines, bool isReturn, int prepaidNodala) {
    LineAmounts amounts;
    // A take-back's discount is its share of what the lines it takes back gave, as its amount is
    // of what they brought in: taken back whole, they leave no discount on the day.
    const std::vector<long long> discounts = CountedDiscounts(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TCekaRinda& line = lines[i];
        const double units = line.Cena * line.Daudzums * line.Iepakojums;
        // net is TakenBackCents when it is set. Otherwise it is price times quantity times package
        // size with Atlaide per cent taken off: 10.00 × 2 × 1 at 5 gives 1900 cents.
        const long long net = line.TakenBackCents ? *line.TakenBackCents : Cents((1 - 0.01 * line.Atlaide) * units);
        // On a return the discounts are subtracted, a packaging line goes only to packagingCents,
        // and any other line sets returnsGoods.
        const bool returnedPackaging = isReturn && line.Tara;
        if (!isReturn) {
            amounts.discountCents += discounts[i];
        } else {
            amounts.discountCents -= discounts[i];
            if (returnedPackaging) amounts.packagingCents += net;
            else amounts.returnsGoods = true;
        }
        const int slot = DepartmentSlot(line.Nodala, prepaidNodala);
        // Slots outside 1..24 add to no department or correction sum, though their discount is
        // already counted.
        if (slot < 1 || slot > kDepartmentSlots) continue;
        if (!returnedPackaging) amounts.departmentCents[std::size_t(slot)] += net;
        // A negative quantity times package size marks a correction line.
        if (line.Daudzums * line.Iepakojums < 0) {
            ++amounts.correctionCount;
            amounts.correctionCents += net;
        }
    }
    return amounts;
}

CounterText DaySumsText(const QString& old, const LineAmounts& amounts, bool isReturn) {
    // The old text is padded or cut to 240 characters, so every entry keeps its place.
    const QString entries = old.leftJustified(kDepartmentSlots * kDaySumEntry, ' ', true);
    // A sale adds (+1) and a return with goods subtracts (-1). A return of packaging alone (0)
    // copies every entry unchanged.
    const int sign = !isReturn ? 1 : amounts.returnsGoods ? -1 : 0;
    QString text;
    for (int d = 1; d <= kDepartmentSlots; ++d) {
        const QString entry = entries.mid((d - 1) * kDaySumEntry, kDaySumEntry);
        if (sign == 0) {
            text += entry;
            continue;
        }
        // The sum is the 8 characters after the 2-character rate: entry "21     500" with 250
        // cents added becomes "21     750".
        const auto sum = field(leadingBlanksValue(entry.mid(2, 8)) + sign * amounts.departmentCents[std::size_t(d)], 8);
        if (!sum) return std::nullopt;
        text += entry.left(2) + *sum;
    }
    return text;
}

long long ReturnPaidOutCents(const LineAmounts& amounts, const TApmaksas& rows) {
    long long paidOut = 0;
    // Starts from the negated department sums, then takes off every row that is neither cash nor
    // card.
    for (int d = 1; d <= kDepartmentSlots; ++d) paidOut -= amounts.departmentCents[std::size_t(d)];
    for (const TApmaksasRinda& row : rows) {
        // Veids -1 ends the used rows; rows after it are ignored.
        if (row.Veids == -1) break;
        if (!CashKind(row.Veids) && row.Veids != kCardKind) paidOut -= rowCents(row);
    }
    return paidOut;
}

CounterText ReturnsText(const QString& old, long long paidOutCents) {
    // The total is written left-aligned in 9 characters; field() only checks that it fits.
    const long long total = trimmedValue(old.left(9)) + paidOutCents;
    if (!field(total, 9)) return std::nullopt;
    return QString::number(total).leftJustified(9, ' ', true);
}

std::vector<PaymentCounterAddition> PaymentCounterAdditions(const TApmaksas& rows, bool isReturn, int fmKind) {
    std::vector<PaymentCounterAddition> additions;
    for (const TApmaksasRinda& row : rows) {
        if (row.Veids == -1) break;
        if (row.Veids == kCashKind) continue;
        if (row.Veids == kCardKind)
            additions.push_back({isReturn ? QStringLiteral("BANKA_ATGR") : QStringLiteral("BANKA_SUM"), rowCents(row)});
        else if (fmKind == TFMProc::MemorixModule && row.Veids == kSecondCurrencyKind)
            additions.push_back({QStringLiteral("APM_SUM10"), rowCents(row)});
        else
            additions.push_back({QStringLiteral("APM_SUM") + QString::number(row.Veids - 1), rowCents(row)});
    }
    return additions;
}

CounterText PaymentSumText(const QString& old, long long cents) { return field(trimmedValue(old) + cents, 8); }

CounterText CountAndSumText(const QString& old, long long count, long long cents) {
    // The first 4 characters hold the count and the next 8 the sum. Either one overflowing refuses
    // both.
    const auto countField = field(trimmedValue(old.mid(0, 4)) + count, 4);
    const auto sumField = field(trimmedValue(old.mid(4, 8)) + cents, 8);
    if (!countField || !sumField) return std::nullopt;
    return *countField + *sumField;
}

CounterText CurrencySumsText(const QString& old, const QString& currency, long long receivedCents) {
    const QString entries = old.leftJustified(kCurrencyEntries * kCurrencyEntry, ' ', true);
    QString text;
    for (int e = 0; e < kCurrencyEntries; ++e) {
        const QString entry = entries.mid(e * kCurrencyEntry, kCurrencyEntry);
        // Only entries whose 3-letter code equals currency are changed. With no match, the result
        // is the padded old text.
        if (entry.left(3) != currency) {
            text += entry;
            continue;
        }
        const auto sum = field(leadingBlanksValue(entry.mid(3, 8)) + receivedCents, 8);
        if (!sum) return std::nullopt;
        text += entry.left(3) + *sum;
    }
    return text;
}

CounterText DiscountText(const QString& old, long long discountCents) {
    // Only the first 13 characters are read; anything after them is dropped from the new text.
    return field(trimmedValue(old.left(13)) + discountCents, 13);
}
