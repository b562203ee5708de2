#include "receipt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoundCase {
    double value;
    int digits;
    double expected;
};

class RoundSummaTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundSummaTest, RoundsHalfAwayFromZeroWithTheEightNinesThreshold) {
    const RoundCase c = GetParam();
    EXPECT_DOUBLE_EQ(double(RoundSumma(c.value, c.digits)), c.expected) << c.value << " at " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(Money, RoundSummaTest,
                         ::testing::Values(RoundCase{1.005, 2, 1.01}, RoundCase{-2.345, 2, -2.35}, RoundCase{0.125, 2, 0.13},
                                           RoundCase{0.004999, 2, 0}, RoundCase{0.4999999, 0, 0}, RoundCase{0.49999999, 0, 1},
                                           RoundCase{-0.5, 0, -1}, RoundCase{0, 0, 0}, RoundCase{2.5, 0, 3},
                                           RoundCase{-0.4999999, 0, 0}, RoundCase{5.373, 2, 5.37},
                                           // A value a hair under a whole step: a step up, not two.
                                           RoundCase{0.03 - 0.02, 2, 0.01}, RoundCase{0.02 - 0.03, 2, -0.01}));

// Money in whole cents as RoundSumma makes them, whatever residue a sum of doubles carries.
TEST(Cents, OfSumsAndFinerAmounts) {
    const struct {
        double amount;
        long long cents;
    } cases[] = {{0.70 + 0.10, 80}, {1.10 - 0.30, 80}, {0.14 - 0.13, 1}, {0.1 + 0.2, 30}, {1.005, 101}, {-0.005, -1},
                 {0.004999, 0}, {0.0, 0}, {10000.004, 1000000}, {-2.345, -235}};
    for (const auto& c : cases) EXPECT_EQ(Cents(c.amount), c.cents) << c.amount;
    EXPECT_FALSE(ExceedsInCents(0.80, 0.70 + 0.10));
    EXPECT_TRUE(ExceedsInCents(0.81, 0.70 + 0.10));
}

// Taken money and the change in whole cents: a total summed from lines paid with its own amount
// leaves a change of exactly 0, never a hair below it.
TEST(Cents, ChangeAndTakenMoney) {
    const struct {
        double sanemts, cekaSumma, change;
    } cases[] = {{0.30, 0.1 + 0.2, 0}, {0.80, 0.70 + 0.10, 0}, {1.02, 1.01, 0.01}, {20.00, 11.37, 8.63},
                 {1.00, 1.01, -0.01}, {0, 15.50, -15.50}};
    for (const auto& c : cases) {
        const double change = ChangeGiven(c.sanemts, c.cekaSumma);
        EXPECT_EQ(change, c.change) << c.sanemts << " for " << c.cekaSumma;
        EXPECT_FALSE(change == 0 && std::signbit(change)) << c.sanemts << " for " << c.cekaSumma;
    }
    EXPECT_EQ(WholeCents(1.015), 1.02);
    EXPECT_EQ(WholeCents(0.70 + 0.10), 0.80);
    EXPECT_FALSE(std::signbit(WholeCents(-0.001)));
}

TEST(ReceiptLineTest, LineAmountAppliesDiscountAndPackFactor) {
    TCekaRinda line;
    line.Cena = 1.99;
    line.Daudzums = 3;
    line.Iepakojums = 1;
    line.Atlaide = 10;
    EXPECT_DOUBLE_EQ(RindasSumma(line), 5.37);
    line.Iepakojums = 6;  // a box of six scanned three times
    line.Atlaide = 0;
    EXPECT_DOUBLE_EQ(RindasSumma(line), 35.82);
    line.Daudzums = -1;   // a return line
    EXPECT_DOUBLE_EQ(RindasSumma(line), -11.94);
}

TEST(ReceiptLineTest, ANewLineAndPaymentRowStartEmpty) {
    TCekaRinda line;
    EXPECT_EQ(line.Cena, 0);
    EXPECT_TRUE(line.Artikuls.isEmpty());
    EXPECT_FALSE(line.Tara);
    TApmaksasRinda row;
    EXPECT_EQ(row.Veids, -1);
}

}  // namespace
