#include "take_back.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Quantities are read to a few decimals: what is left of a line within this is all of it.
constexpr double kUnitsTolerance = 1e-9;

// Prices are typed and stored to at most four decimals (a return by number re-enters them so).
bool SamePrice(double a, double b) { return std::fabs(a - b) < 0.00005; }
bool SameDiscount(double a, double b) { return std::fabs(a - b) < 1e-6; }

// Lines taken back from one another: the same article at the same price and discount, whatever
// code (unit or box) brought them.
bool SameGoods(const TCekaRinda& a, const TCekaRinda& b) {
    return a.Artikuls == b.Artikuls && SamePrice(a.Cena, b.Cena) && SameDiscount(a.Atlaide, b.Atlaide);
}

double Units(const TCekaRinda& line) { return line.Daudzums * line.Iepakojums; }

// A line entered as a take-back, and a void of one (the take-back's negative copy, right after it).
bool IsTakeBack(const TCekaRinda& line) { return line.TakenBackCents && Units(line) < 0; }
bool IsTakeBackVoid(const TCekaRinda& line) { return line.TakenBackCents && Units(line) > 0; }

// What is left of the goods of `like` on `lines`: the units, and the cents they counted of an
// amount (`counted`, one a line), less what take-backs and voids of them took.
struct Remaining {
    double units = 0;
    long long cents = 0;
};

Remaining RemainingOf(const TCekaRinda& like, std::span<const TCekaRinda> lines, std::span<const long long> counted) {
    Remaining left;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!SameGoods(like, lines[i])) continue;
        left.units += Units(lines[i]);
        left.cents += counted[i];
    }
    return left;
}

// The one bound: what is left holds `units`.
bool Holds(const Remaining& left, double units) { return units <= left.units + kUnitsTolerance; }

// The share of what is left that `units` of it take off, negative; all of it for the last.
long long ShareCents(const Remaining& left, double units) {
    if (std::fabs(left.units - units) <= kUnitsTolerance) return -left.cents;
    return -Cents(double(left.cents) / 100 * (units / left.units));
}

std::vector<long long> AmountCents(std::span<const TCekaRinda> lines) {
    std::vector<long long> cents;
    cents.reserve(lines.size());
    for (const TCekaRinda& line : lines) cents.push_back(Cents(RindasSumma(line)));
    return cents;
}

// Whether the take-back or void at `i` is held by the lines before it: the units of its goods,
// and on a return by receipt number the units of the row it names.
bool HeldBefore(std::span<const TCekaRinda> lines, std::size_t i) {
    const TCekaRinda& line = lines[i];
    double ofGoods = 0, ofRow = 0;
    for (std::size_t j = 0; j < i; ++j) {
        if (!SameGoods(line, lines[j])) continue;
        ofGoods += Units(lines[j]);
        if (lines[j].AtgrIsn == line.AtgrIsn) ofRow += Units(lines[j]);
    }
    return Holds({ofGoods, 0}, -Units(line)) && (line.AtgrIsn == 0 || Holds({ofRow, 0}, -Units(line)));
}

// What a line counts of an amount rounded line by line, and whether that is a share of what the
// lines before it counted (a take-back's, or its void's) rather than its own.
struct Count {
    long long cents = 0;
    bool shared = false;
};

// Each line's count, its own being `own`; a take-back that the lines before it do not hold (none
// is ever entered so) counts its own.
std::vector<Count> Counted(std::span<const TCekaRinda> lines, const std::function<long long(const TCekaRinda&)>& own) {
    std::vector<Count> counted;
    std::vector<long long> cents;
    counted.reserve(lines.size());
    cents.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TCekaRinda& line = lines[i];
        Count count{0, true};
        if (IsTakeBack(line)) {
            const Remaining left = RemainingOf(line, lines.first(i), cents);
            if (left.units > 0 && Holds(left, -Units(line))) count.cents = ShareCents(left, -Units(line));
            else count = {own(line), false};
        } else if (IsTakeBackVoid(line) && i > 0 && IsTakeBack(lines[i - 1]) && counted[i - 1].shared) {
            count.cents = -counted[i - 1].cents;
        } else {
            count = {own(line), false};
        }
        counted.push_back(count);
        cents.push_back(count.cents);
    }
    return counted;
}

}  // namespace

TakeBack FindTakeBack(double units, const QString& article, std::optional<double> typedPrice, double typedDiscount,
                      std::span<const TCekaRinda> lines) {
    bool priceAndDiscountMet = false, articleOnReceipt = false;
    const std::vector<long long> amounts = AmountCents(lines);
    for (const TCekaRinda& line : lines) {
        if (line.Artikuls != article || Units(line) <= 0) continue;
        articleOnReceipt = true;
        if (typedPrice && !SamePrice(*typedPrice, line.Cena)) continue;
        // The field's discount never reached a line that takes none; 0 is no discount typed.
        if (typedDiscount != 0 && !line.NedotAtlaidi && !SameDiscount(typedDiscount, line.Atlaide)) continue;
        priceAndDiscountMet = true;
        const Remaining left = RemainingOf(line, lines, amounts);
        if (Holds(left, units)) return {TakeBackRefusal::None, line, ShareCents(left, units)};
    }
    return {articleOnReceipt && !priceAndDiscountMet ? TakeBackRefusal::PriceOrDiscount : TakeBackRefusal::Quantity, {}, 0};
}

std::vector<long long> CountedCents(std::span<const TCekaRinda> lines, const std::function<long long(const TCekaRinda&)>& own) {
    std::vector<long long> cents;
    cents.reserve(lines.size());
    for (const Count& count : Counted(lines, own)) cents.push_back(count.cents);
    return cents;
}

std::vector<long long> CountedDiscounts(std::span<const TCekaRinda> lines) { return CountedCents(lines, LineDiscountCents); }

void SettleTakeBacks(std::span<TCekaRinda> lines) {
    const std::vector<Count> amounts = Counted(lines, [](const TCekaRinda& line) {
        TCekaRinda own = line;
        own.TakenBackCents = std::nullopt;
        return Cents(RindasSumma(own));
    });
    // A line no longer a take-back's share (its take-back gone) comes to its own amount.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].TakenBackCents) lines[i].TakenBackCents = amounts[i].shared ? std::optional(amounts[i].cents) : std::nullopt;
}

std::optional<std::size_t> TakenBackLine(std::span<const TCekaRinda> lines, std::size_t index) {
    if (!IsTakeBack(lines[index])) return std::nullopt;
    for (std::size_t i = 0; i < index; ++i)
        if (Units(lines[i]) > 0 && SameGoods(lines[i], lines[index])) return i;
    return std::nullopt;
}

void MarkStoredTakeBacks(std::span<TCekaRinda> lines, std::span<const std::optional<std::size_t>> named) {
    const std::vector<TCekaRinda> stored(lines.begin(), lines.end());
    const auto netPrice = [](const TCekaRinda& line) { return line.Cena * (1 - 0.01 * line.Atlaide); };
    const auto voids = [&](std::size_t i) {
        return i > 0 && SameGoods(stored[i], stored[i - 1]) && std::fabs(Units(stored[i]) + Units(stored[i - 1])) <= kUnitsTolerance;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (voids(i)) {
            if (IsTakeBack(lines[i - 1])) {
                lines[i].Cena = lines[i - 1].Cena;
                lines[i].Atlaide = lines[i - 1].Atlaide;
                lines[i].TakenBackCents = -*lines[i - 1].TakenBackCents;
            }
            continue;
        }
        if (Units(stored[i]) >= 0) continue;
        const std::optional<std::size_t> byRow = i < named.size() ? named[i] : std::nullopt;
        std::optional<std::size_t> from = byRow;
        for (std::size_t j = 0; !byRow && j < i; ++j)
            if (stored[j].Artikuls == stored[i].Artikuls && Units(stored[j]) > 0 &&
                (!from || std::fabs(netPrice(stored[j]) - netPrice(stored[i])) < std::fabs(netPrice(stored[*from]) - netPrice(stored[i]))))
                from = j;
        if (!from) continue;
        lines[i].TakenBackCents = Cents(RindasSumma(stored[i]));
        lines[i].Cena = stored[*from].Cena;
        lines[i].Atlaide = stored[*from].Atlaide;
    }
}

bool CountedOn(std::span<const TCekaRinda> lines, std::size_t index) {
    std::vector<TCekaRinda> without(lines.begin(), lines.end());
    without.erase(without.begin() + std::ptrdiff_t(index));
    for (std::size_t i = index + 1; i < lines.size(); ++i)
        if (Units(lines[i]) < 0 && HeldBefore(lines, i) && !HeldBefore(without, i - 1)) return true;
    return false;
}

std::vector<double> UnitsLeftOf(std::span<const TCekaRinda> lines, std::span<const int> followed) {
    std::vector<double> left(followed.size(), 0.0);
    // The followed lines, the latest first: a take-back comes off them in this order.
    std::vector<std::size_t> latestFirst(followed.size());
    for (std::size_t k = 0; k < followed.size(); ++k) latestFirst[k] = k;
    std::ranges::sort(latestFirst, std::greater{}, [&](std::size_t k) { return followed[k]; });
    // What each line did: units to a followed line (its position in `followed`) or, at -1, to the
    // lines of its goods not followed, kept on the first line of those goods.
    using Effect = std::vector<std::pair<int, double>>;
    std::vector<Effect> effects(lines.size());
    std::vector<double> notFollowed(lines.size(), 0.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TCekaRinda& line = lines[i];
        const double units = Units(line);
        std::size_t goods = 0;
        while (!SameGoods(lines[goods], line)) ++goods;
        Effect& effect = effects[i];
        const auto f = std::ranges::find(followed, int(i));
        if (f != followed.end()) {
            effect = {{int(f - followed.begin()), units}};
        } else if (i > 0 && units != 0 && SameGoods(lines[i - 1], line) &&
                   std::fabs(units + Units(lines[i - 1])) <= kUnitsTolerance) {
            effect = effects[i - 1];
            for (auto& part : effect) part.second = -part.second;
        } else if (units >= 0) {
            effect = {{-1, units}};
        } else {
            double rest = -units;
            const double own = std::min(rest, std::max(notFollowed[goods], 0.0));
            if (own > 0) effect.emplace_back(-1, -own);
            rest -= own;
            for (const std::size_t k : latestFirst) {
                if (rest <= kUnitsTolerance) break;
                const auto at = std::size_t(followed[k]);
                if (at >= i || left[k] <= 0 || !SameGoods(lines[at], line)) continue;
                const double taken = std::min(rest, left[k]);
                effect.emplace_back(int(k), -taken);
                rest -= taken;
            }
            if (rest > kUnitsTolerance) effect.emplace_back(-1, -rest);
        }
        for (const auto& [to, amount] : effect) (to < 0 ? notFollowed[goods] : left[std::size_t(to)]) += amount;
    }
    return left;
}

std::vector<bool> TakeBacksHeld(std::span<const TCekaRinda> lines) {
    std::vector<bool> held(lines.size(), true);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Units(lines[i]) < 0) held[i] = HeldBefore(lines, i);
    return held;
}

std::vector<std::optional<std::size_t>> NamedTakeBackRows(std::span<const int> isns, std::span<const int> atgrIsns) {
    std::vector<std::optional<std::size_t>> named(atgrIsns.size());
    for (std::size_t i = 0; i < atgrIsns.size(); ++i)
        for (std::size_t j = 0; atgrIsns[i] != 0 && j < i && j < isns.size(); ++j)
            if (isns[j] == atgrIsns[i]) named[i] = j;
    return named;
}
