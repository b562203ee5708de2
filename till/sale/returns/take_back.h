// Taking back goods within an open receipt (or an order): which of its lines a take-back comes
// from, whether they still hold it, and what it takes off as the receipt rounded those lines.
#pragma once

#include "receipt.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// Why a take-back is refused: the lines of the article do not hold the units asked (or there are
// none), or none of them is at the typed price or discount.
enum class TakeBackRefusal { None, Quantity, PriceOrDiscount };

struct TakeBack {
    TakeBackRefusal refusal = TakeBackRefusal::None;
    // Refusal None only: the line taken back from (its goods, price and discount are the
    // take-back's), and what the units taken back come to, in cents, negative.
    TCekaRinda line;
    long long cents = 0;
};

// The one bound on a take-back: `units` (above 0: a quantity times the pack factor of the code
// typed, so a box's goods come back by the box or by the unit) of `article` taken back from
// `lines`. It comes from the first line of the article at the typed price (when one was typed)
// and the typed discount (when one above 0 was typed and the line takes discounts) of whose goods
// (the lines of that article, price and discount, their take-backs netted out) at least `units`
// remain. It takes off their share of what those goods brought in as each line was rounded, and
// the last of them exactly what is left, so that no number of take-backs ever takes off more.
TakeBack FindTakeBack(double units, const QString& article, std::optional<double> typedPrice, double typedDiscount,
                      std::span<const TCekaRinda> lines);

// What each of `lines` counts, in cents, of an amount the receipt rounds line by line (what it
// brings in, its discount, its tax; `own` gives a line's own): a take-back its share of what the
// lines before it of its goods counted, by the units it takes of theirs, as FindTakeBack takes its
// amount (the last of them all that is left); a void of a take-back the negative of the
// take-back's; every other line its own. So what the lines and their take-backs count together
// is never less than nothing.
std::vector<long long> CountedCents(std::span<const TCekaRinda> lines, const std::function<long long(const TCekaRinda&)>& own);

// What each of `lines` gives off in discount as the receipt counts it: its own, a take-back's its
// share of what the lines it takes back gave (CountedCents).
std::vector<long long> CountedDiscounts(std::span<const TCekaRinda> lines);

// The take-backs' amounts worked out again after the lines changed (a discount given on the whole
// receipt, a line deleted): each as FindTakeBack would take it from the lines before it, a void of
// one as the line it voids; a void whose take-back is gone comes to its own amount.
void SettleTakeBacks(std::span<TCekaRinda> lines);

// The line a take-back within a receipt (line `index` of `lines`) takes back, which its row names
// (REALIZ.ATGR_ISN): the first line before it of its goods, the one FindTakeBack found. None for
// a line that is no take-back.
std::optional<std::size_t> TakenBackLine(std::span<const TCekaRinda> lines, std::size_t index);

// Lines read back from a sale receipt's stored rows, whose take-backs carry their amounts and the
// row they take back (`named`, by line: the index of the line its row's ATGR_ISN names; none, or
// fewer entries than lines, for a row stored before take-backs named it), marked as the receipt
// counted them: a line below 0 that is not the void of the line right before it (its negative copy)
// is a take-back of the goods of the line it names (unnamed: the earlier line of its article whose
// price after discount is nearest its own), keeping its amount; a void of such a take-back (its
// negative copy right after it) is that take-back's void.
void MarkStoredTakeBacks(std::span<TCekaRinda> lines, std::span<const std::optional<std::size_t>> named);

// The `named` of MarkStoredTakeBacks from a receipt's stored rows in order: for each row, the index
// of the earlier row whose ISN its ATGR_ISN names (0: none named).
std::vector<std::optional<std::size_t>> NamedTakeBackRows(std::span<const int> isns, std::span<const int> atgrIsns);

// What is left of each of the `followed` lines (indexes into `lines`, such as the lines that charge
// order lines), in units, after the lines after it: a line that is the exact negative of the line
// just before it (its void, or a take-back of just that) undoes that line, whatever it came off;
// any other take-back or void comes off the lines of its goods that are not followed first, then
// off the followed ones, the latest first.
std::vector<double> UnitsLeftOf(std::span<const TCekaRinda> lines, std::span<const int> followed);

// For each of `lines`: false for a take-back or void the lines before it do not hold, true for
// every other line.
std::vector<bool> TakeBacksHeld(std::span<const TCekaRinda> lines);

// Whether a later take-back or void counts on line `index`: one that the lines before it hold
// (the units of its goods, and on a return by receipt number of the row it names) and that they
// would no longer hold without that line.
bool CountedOn(std::span<const TCekaRinda> lines, std::size_t index);
