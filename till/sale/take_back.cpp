#include "take_back.h"

#include <cmath>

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

// What is left of the goods of `like` on `lines`: the units, and the cents they brought in as
// each line was rounded, less what take-backs and voids of them took.
struct Remaining {
    double units = 0;
    long long cents = 0;
};

Remaining RemainingOf(const TCekaRinda& like, std::span<const TCekaRinda> lines) {
    Remaining left;
    for (const TCekaRinda& line : lines) {
        if (!SameGoods(like, line)) continue;
        left.units += Units(line);
        left.cents += Cents(RindasSumma(line));
    }
    return left;
}

// The share of what is left that `units` of it take off, negative; all of it for the last.
long long ShareCents(const Remaining& left, double units) {
    if (std::fabs(left.units - units) <= kUnitsTolerance) return -left.cents;
    return -Cents(double(left.cents) / 100 * (units / left.units));
}

}  // namespace

TakeBack FindTakeBack(double units, const QString& article, std::optional<double> typedPrice, double typedDiscount,
                      std::span<const TCekaRinda> lines) {
    bool priceAndDiscountMet = false, articleOnReceipt = false;
    for (const TCekaRinda& line : lines) {
        if (line.Artikuls != article || Units(line) <= 0) continue;
        articleOnReceipt = true;
        if (typedPrice && !SamePrice(*typedPrice, line.Cena)) continue;
        // The field's discount never reached a line that takes none; 0 is no discount typed.
        if (typedDiscount != 0 && !line.NedotAtlaidi && !SameDiscount(typedDiscount, line.Atlaide)) continue;
        priceAndDiscountMet = true;
        const Remaining left = RemainingOf(line, lines);
        if (units <= left.units + kUnitsTolerance) return {TakeBackRefusal::None, line, ShareCents(left, units)};
    }
    return {articleOnReceipt && !priceAndDiscountMet ? TakeBackRefusal::PriceOrDiscount : TakeBackRefusal::Quantity, {}, 0};
}

void SettleTakeBacks(std::span<TCekaRinda> lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TCekaRinda& line = lines[i];
        if (!line.TakenBackCents) continue;
        if (Units(line) > 0) {
            // A void is the negative copy of the line before it.
            line.TakenBackCents = i > 0 && lines[i - 1].TakenBackCents ? std::optional(-*lines[i - 1].TakenBackCents) : std::nullopt;
            continue;
        }
        line.TakenBackCents = std::nullopt;
        const Remaining left = RemainingOf(line, lines.first(i));
        if (-Units(line) <= left.units + kUnitsTolerance && left.units > 0) line.TakenBackCents = ShareCents(left, -Units(line));
    }
}
