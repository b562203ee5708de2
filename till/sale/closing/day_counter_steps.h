// The steps that reckon a receipt's share of the day counters: what its lines and payment rows
// add, and each record's new fixed-width text of whole cents from the text it holds now.
#pragma once

#include "closing_receipt.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

// NOD_D_SUM: 24 department entries of 10 characters (a two-character tax rate, then the sum in 8).
inline constexpr int kDepartmentSlots = 24;
inline constexpr int kDaySumEntry = 10;
// VALUT_D_S: 30 currency entries of 11 characters (a three-letter code, then the sum in 8).
inline constexpr int kCurrencyEntries = 30;
inline constexpr int kCurrencyEntry = 11;

// What a receipt's lines add to the day, in whole cents.
struct LineAmounts {
    std::array<long long, kDepartmentSlots + 1> departmentCents{};  // by slot, 1 .. 24
    long long discountCents = 0;    // a return's discount is taken off the day's
    long long packagingCents = 0;   // returned packaging, paid out as packaging alone
    long long correctionCount = 0;  // lines of a negative quantity
    long long correctionCents = 0;
    // A return with goods beside (or without) its packaging: their departments and the returns
    // go down as for any return.
    bool returnsGoods = false;
    bool operator==(const LineAmounts&) const = default;
};
LineAmounts CountedLineAmounts(std::span<const TCekaRinda> lines, bool isReturn, int prepaidNodala);

// A record's new text, or none when one of its fields would not hold its new value (a longer text
// would shift every field after it).
using CounterText = std::optional<QString>;

// NOD_D_SUM: each department's sum moved by the receipt, each entry's tax rate kept. A short text
// is read as blank entries, so the ones after it keep their places; a return of packaging alone
// changes no department.
CounterText DaySumsText(const QString& old, const LineAmounts& amounts, bool isReturn);

// What a return of goods paid out in cash and by card, whatever the order of its rows: the
// reports take the card's part (BANKA_ATGR) off it and print the rest as the cash returned.
long long ReturnPaidOutCents(const LineAmounts& amounts, const TApmaksas& rows);
// STORNO_SUM: the returns' total standing at the left of its 9 characters.
CounterText ReturnsText(const QString& old, long long paidOutCents);

// A payment row's amount added to its kind's counter.
struct PaymentCounterAddition {
    QString record;
    long long cents = 0;
    bool operator==(const PaymentCounterAddition&) const = default;
};
// Every non-cash row up to the first unused one, wherever it stands among the rows: the card's
// to BANKA_SUM (BANKA_ATGR on a return), the second currency's to APM_SUM10 on the module kind
// (`fmKind` TFMProc::FMTips), every other kind k to APM_SUM<k-1>.
std::vector<PaymentCounterAddition> PaymentCounterAdditions(const TApmaksas& rows, bool isReturn, int fmKind);
// A payment counter's 8 characters with `cents` added.
CounterText PaymentSumText(const QString& old, long long cents);

// KOREKCIJA and ATGRTARA: a count in 4 characters and a sum in 8, each moved by its own.
CounterText CountAndSumText(const QString& old, long long count, long long cents);

// VALUT_D_S: `receivedCents` added to the entry of `currency`; no entry holds it, nothing added.
CounterText CurrencySumsText(const QString& old, const QString& currency, long long receivedCents);

// DIENAS_ATL: the day's discount in 13 characters.
CounterText DiscountText(const QString& old, long long discountCents);
