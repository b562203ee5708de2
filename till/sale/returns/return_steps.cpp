/*
 * Works out what a return by receipt number may still take back of each sold row.
 * SoldLessTakeBacks nets the receipt's own negative rows into the rows that sold the same article,
 * in the order TakeBackOrder gives. TakeOffEarlierReturns then subtracts what earlier returns
 * took, by row or by article. Both work on RowLeft, indexed as the receipt's rows, holding units
 * and whole cents; PayBackRoadOf picks a payback road from the kinds and eft.
 */
#include "return_steps.h"

#include "receipt.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes `units` and `cents` off the rows `order` names, first first, each at most the units it
// has left; the money goes with the units, the last part taking what rounding left.
void TakeOff(std::vector<RowLeft>& left, const std::vector<std::size_t>& order, double units, long long cents) {
    double rest = units;
    long long restCents = cents;
    for (const std::size_t i : order) {
        if (UnitsLeft(rest) <= 0) break;
        if (UnitsLeft(left[i].units) <= 0) continue;
        const double off = std::min(rest, left[i].units);
        // The last part takes the cents still left instead of its own rounded share, so the parts
        // add up to `cents`: 100 cents over 3 units from rows holding 1 and 2 gives 33, then 67.
        const long long offCents = UnitsLeft(rest - off) <= 0 ? restCents : std::llround(double(cents) * off / units);
        left[i].units = UnitsLeft(left[i].units - off);
        left[i].cents -= offCents;
        rest = UnitsLeft(rest - off);
        restCents -= offCents;
    }
}

double NetPrice(const ReturnRow& row) { return row.cena * (1 - row.atlaide / 100); }

// The rows a take-back comes off, in the order it comes off them.
std::vector<std::size_t> TakeBackOrder(const std::vector<ReturnRow>& rows, const ReturnRow& back) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].daudzums > 0 && rows[i].artikuls == back.artikuls) order.push_back(i);
    const auto named = std::find_if(rows.begin(), rows.end(),
                                    [&](const ReturnRow& row) { return back.atgrIsn != 0 && row.isn == back.atgrIsn; });
    const double price = NetPrice(named == rows.end() ? back : *named);
    // The named row sorts first, then rows by nearness of net price to the named row's (or the
    // take-back's own); the stable sort keeps row order among ties.
    const auto key = [&](std::size_t i) { return std::pair(rows[i].isn != back.atgrIsn, std::fabs(NetPrice(rows[i]) - price)); };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

}  // namespace

// Six decimals let float drift, as in 1 - 0.7 - 0.3, compare as exactly 0.
double UnitsLeft(double units) { return std::round(units * 1e6) / 1e6; }

long long RowCents(const ReturnRow& row) { return Cents(row.cena * row.daudzums * (1 - row.atlaide / 100)); }

std::vector<RowLeft> SoldLessTakeBacks(const std::vector<ReturnRow>& rows) {
    std::vector<RowLeft> left(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].daudzums > 0) left[i] = {rows[i].daudzums, RowCents(rows[i])};
    for (const ReturnRow& back : rows)
        if (back.daudzums < 0) TakeOff(left, TakeBackOrder(rows, back), -back.daudzums, -RowCents(back));
    return left;
}

bool TakeOffEarlierReturns(const StoredReceipt& receipt, double divisor, std::vector<RowLeft>& left) {
    const std::vector<ReturnRow>& rows = receipt.rows;
    bool earlier = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto taken = receipt.returnedRows.find(rows[i].isn);
        if (taken == receipt.returnedRows.end() || UnitsLeft(taken->second.units) <= 0) continue;
        earlier = true;
        left[i].units = std::max(0.0, UnitsLeft(left[i].units - taken->second.units));
        // Cents are not floored here; LinesToReturn skips a row left below 0.
        left[i].cents -= taken->second.cents;
    }
    // A return that named no row kept no money by row either: each row keeps at most its own
    // amount of the units it has left.
    for (const auto& [artikuls, taken] : receipt.returned) {
        if (UnitsLeft(taken) <= 0) continue;
        earlier = true;
        double rest = taken;
        for (std::size_t i = 0; i < rows.size() && UnitsLeft(rest) > 0; ++i) {
            if (rows[i].artikuls != artikuls || left[i].units <= 0) continue;
            const double off = std::min(rest, left[i].units);
            left[i].units = UnitsLeft(left[i].units - off);
            rest = UnitsLeft(rest - off);
            // Capped at the units left at the row's price and discount in the return currency: 3
            // at 2.00 less 10 % with 1 taken gives at most 360.
            left[i].cents = std::min(left[i].cents, Cents(rows[i].cena / divisor * left[i].units * (1 - rows[i].atlaide / 100)));
        }
    }
    return earlier;
}

PayBackRoad PayBackRoadOf(const std::vector<KindCents>& payBack, int eft) {
    if (payBack.size() > 1) return PayBackRoad::PaymentText;
    // Reached with at most one kind, so 3 chooses Enter whatever that kind is.
    if (eft == 3) return PayBackRoad::Enter;
    if ((eft == 1 || eft == 2) && !payBack.empty() && payBack.front().kind == kCardKind) return PayBackRoad::Card;
    return PayBackRoad::Rest;
}
