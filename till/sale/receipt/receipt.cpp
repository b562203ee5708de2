#include "receipt.h"

#include <cmath>

long double RoundSumma(double value, int digits) {
    const long double p = std::pow(10.0L, digits);
    const double x = double(p * value);
    // The step is taken after flooring: a value a hair under a whole number plus one would round
    // up to the next whole number in doubles and be floored there, a step too far.
    if (x > 0) return (std::floor(x) + (std::fmod(x, 1.0) >= 0.49999999 ? 1.0 : 0.0)) / p;
    return (std::ceil(x) - (std::fmod(x, 1.0) <= -0.49999999 ? 1.0 : 0.0)) / p;
}

long long Cents(double amount) { return std::llround(RoundSumma(amount, 2) * 100); }

bool ExceedsInCents(double amount, double limit) { return Cents(amount) > Cents(limit); }

double WholeCents(double amount) { return double(Cents(amount)) / 100; }

double ChangeGiven(double sanemts, double cekaSumma) { return double(Cents(sanemts) - Cents(cekaSumma)) / 100; }

namespace {
long double unroundedAmount(const TCekaRinda& line) {
    const long double f = 1.0L - 0.01L * line.Atlaide;
    const long double g = (long double)line.Cena * line.Daudzums * line.Iepakojums;
    return f * g;
}
}  // namespace

double RindasSumma(const TCekaRinda& line) {
    if (line.TakenBackCents) return double(*line.TakenBackCents) / 100;
    return double(RoundSumma(double(unroundedAmount(line)), 2));
}

long long LineDiscountCents(const TCekaRinda& line) {
    // What the line took off as the receipt shows it: its goods and its amount each in cents.
    return Cents(line.Cena * line.Daudzums * line.Iepakojums) - Cents(double(unroundedAmount(line)));
}

bool LineAmountWithinBounds(const TCekaRinda& line) {
    // Written so that an amount that is not a number is out of bounds too.
    return std::fabs(double(unroundedAmount(line))) <= kMaxRindasSumma;
}

bool RoundsToNothing(double cena, double units) {
    if (RoundSumma(units, 3) == 0) return true;
    return cena != 0 && Cents(cena * units) == 0;
}

double ReceiptTotal(std::span<const TCekaRinda> lines) {
    double total = 0;
    for (const TCekaRinda& line : lines) total += RindasSumma(line);
    return total;
}
