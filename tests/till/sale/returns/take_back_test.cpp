// The take-back bound over a receipt's lines: units of a box's goods, and what each take-back
// takes off as the lines it takes back were rounded, never more in sum.
#include "take_back.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TCekaRinda Line(double cena, double daudzums, double atlaide = 0, double iepakojums = 1, const char* artikuls = "A1") {
    TCekaRinda l;
    l.Artikuls = artikuls;
    l.Cena = cena;
    l.Daudzums = daudzums;
    l.Atlaide = atlaide;
    l.Iepakojums = iepakojums;
    return l;
}

// Takes `units` back from `lines` as the sale window books it (its own code's pack factor 1 or
// `iepakojums`), appending the line; the take-back's cents, or the refusal as -1.
long long TakeBackOnto(std::vector<TCekaRinda>& lines, double units, double iepakojums = 1) {
    const TakeBack back = FindTakeBack(units, "A1", std::nullopt, 0, lines);
    if (back.refusal != TakeBackRefusal::None) return -1;
    TCekaRinda line = back.line;
    line.Daudzums = -units / iepakojums;
    line.Iepakojums = iepakojums;
    line.TakenBackCents = back.cents;
    lines.push_back(line);
    return back.cents;
}

long long TotalCents(const std::vector<TCekaRinda>& lines) { return Cents(ReceiptTotal(lines)); }

// Each row: the lines sold, then take-backs of the given units in turn: what each takes off and
// what the receipt comes to after them.
TEST(TakeBackTest, TakesOffWhatTheLinesBroughtInAsTheyWereRounded) {
    const struct Case {
        const char* what;
        std::vector<TCekaRinda> sold;
        std::vector<double> units;
        std::vector<long long> cents;
        long long total;
    } cases[] = {
        {"four lines at 5 % (2.0425 each, 2.04 on the receipt), all four in one",
         {Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5)}, {4}, {-816}, 0},
        {"the same, one by one", {Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5)},
         {1, 1, 1, 1}, {-204, -204, -204, -204}, 0},
        {"one line in two halves", {Line(2.15, 1)}, {0.5, 0.5}, {-108, -107}, 0},
        {"one line in a half and the rest", {Line(2.15, 1)}, {0.5}, {-108}, 107},
        {"lines rounded apart, the whole in one", {Line(2.15, 1, 5), Line(2.15, 3, 5)}, {4}, {-817}, 0},
        {"a box of 12 by the unit", {Line(0.65, 1, 0, 12)}, {1, 11}, {-65, -715}, 0},
        {"a box of 12 and a bottle, all of them", {Line(0.65, 1, 0, 12), Line(0.65, 1)}, {13}, {-845}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TCekaRinda> lines = c.sold;
        for (std::size_t i = 0; i < c.units.size(); ++i) EXPECT_EQ(TakeBackOnto(lines, c.units[i]), c.cents[i]) << i;
        EXPECT_EQ(TotalCents(lines), c.total);
    }
}

// Ten taken back in twenty halves: each takes off 1.07 or 1.08, and the last leaves exactly 0.00.
TEST(TakeBackTest, ALineTakenBackInManyPartsEndsAtNothing) {
    std::vector<TCekaRinda> lines{Line(2.15, 10)};
    long long taken = 0;
    for (int i = 0; i < 20; ++i) {
        const long long cents = TakeBackOnto(lines, 0.5);
        EXPECT_TRUE(cents == -107 || cents == -108) << i << ": " << cents;
        taken += cents;
        EXPECT_GE(TotalCents(lines), 0) << i;
    }
    EXPECT_EQ(taken, -2150);
    EXPECT_EQ(TotalCents(lines), 0);
    EXPECT_EQ(TakeBackOnto(lines, 0.5), -1);
}

// The one bound: units the lines of the article hold at the typed price and discount, whatever
// code (unit or box) sold or takes back them; one refusal for an article the receipt does not hold.
TEST(TakeBackTest, BoundedByTheUnitsTheLinesHold) {
    using R = TakeBackRefusal;
    const std::vector<TCekaRinda> box{Line(0.65, 1, 0, 12)};
    const std::vector<TCekaRinda> twoPrices{Line(1.49, 1), Line(0.99, 1)};
    const std::vector<TCekaRinda> discounted{Line(2.00, 2, 10)};
    std::vector<TCekaRinda> takenBack{Line(1.49, 1), Line(0.99, 1)};
    takenBack.push_back(Line(1.49, -1));
    const struct Case {
        const char* what;
        const std::vector<TCekaRinda>& lines;
        double units;
        const char* article;
        std::optional<double> price;
        double discount;
        R refusal;
        double cena;
    } cases[] = {
        {"a box's 12 units", box, 12, "A1", {}, 0, R::None, 0.65},
        {"one unit of a box", box, 1, "A1", {}, 0, R::None, 0.65},
        {"13 units of a box", box, 13, "A1", {}, 0, R::Quantity, 0},
        {"another article", box, 1, "B2", {}, 0, R::Quantity, 0},
        {"the second line's price", twoPrices, 1, "A1", 0.99, 0, R::None, 0.99},
        {"more than the line at that price", twoPrices, 2, "A1", 0.99, 0, R::Quantity, 0},
        {"a price no line has", twoPrices, 1, "A1", 5, 0, R::PriceOrDiscount, 0},
        {"the first line taken back already", takenBack, 1, "A1", {}, 0, R::None, 0.99},
        {"the line's discount typed", discounted, 1, "A1", {}, 10, R::None, 2.00},
        {"another discount typed", discounted, 1, "A1", {}, 50, R::PriceOrDiscount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TakeBack back = FindTakeBack(c.units, c.article, c.price, c.discount, c.lines);
        EXPECT_EQ(back.refusal, c.refusal);
        if (c.refusal == R::None) {
            EXPECT_DOUBLE_EQ(back.line.Cena, c.cena);
        }
    }
}

// A discount given on the whole receipt afterwards: the take-backs take off what the lines now
// bring in, and a void of one puts back what it took.
TEST(TakeBackTest, SettledAgainWhenTheDiscountsChange) {
    std::vector<TCekaRinda> lines{Line(2.15, 1)};
    ASSERT_EQ(TakeBackOnto(lines, 0.5), -108);
    TCekaRinda voided = lines.back();
    voided.Daudzums = -voided.Daudzums;
    voided.TakenBackCents = -*voided.TakenBackCents;
    lines.push_back(voided);
    ASSERT_EQ(TakeBackOnto(lines, 1), -215);
    for (TCekaRinda& line : lines) line.Atlaide = 5;  // 2.0425: 2.04 on the receipt
    SettleTakeBacks(lines);
    EXPECT_EQ(lines[1].TakenBackCents, -102);
    EXPECT_EQ(lines[2].TakenBackCents, 102);
    EXPECT_EQ(lines[3].TakenBackCents, -204);
    EXPECT_EQ(TotalCents(lines), 0);
}

// What the lines gave as discount (5 % of 2.15 is 0.1075: 0.11 a line) their take-backs take off
// in shares, as their amounts: lines taken back whole leave no discount; a void puts back what its
// take-back took.
TEST(TakeBackTest, CountsItsShareOfTheDiscountItsLinesGave) {
    const auto discount = [](const TCekaRinda& l) { return Cents(0.01 * l.Atlaide * l.Cena * l.Daudzums * l.Iepakojums); };
    const struct Case {
        const char* what;
        std::vector<TCekaRinda> sold;
        std::vector<double> units;
        bool voidLast;
        std::vector<long long> discounts;
    } cases[] = {
        {"four lines, all four in one",
         {Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5)},
         {4},
         false,
         {11, 11, 11, 11, -44}},
        {"one line in two halves", {Line(2.15, 1, 5)}, {0.5, 0.5}, false, {11, -6, -5}},
        {"four lines, two back", {Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5), Line(2.15, 1, 5)}, {2}, false,
         {11, 11, 11, 11, -22}},
        {"a half voided, then the whole", {Line(2.15, 1, 5)}, {0.5}, true, {11, -6, 6, -11}},
        {"no discount", {Line(2.15, 1)}, {0.5}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TCekaRinda> lines = c.sold;
        for (double units : c.units) ASSERT_NE(TakeBackOnto(lines, units), -1);
        if (c.voidLast) {
            TCekaRinda voided = lines.back();
            voided.Daudzums = -voided.Daudzums;
            voided.TakenBackCents = -*voided.TakenBackCents;
            lines.push_back(voided);
            ASSERT_NE(TakeBackOnto(lines, 1), -1);
        }
        EXPECT_EQ(CountedCents(lines, discount), c.discounts);
    }
}

// A line on which a later take-back or void counts, and lines that may go.
TEST(TakeBackTest, ALineIsCountedOnWhileATakeBackNeedsIt) {
    std::vector<TCekaRinda> lines{Line(2.15, 1), Line(2.15, 1)};
    ASSERT_EQ(TakeBackOnto(lines, 1), -215);
    lines.push_back(Line(2.15, 1));
    EXPECT_FALSE(CountedOn(lines, 0));  // the second still holds the loaf taken back
    EXPECT_FALSE(CountedOn(lines, 2));  // the take-back itself
    EXPECT_FALSE(CountedOn(lines, 3));  // a later line
    lines.erase(lines.begin());
    EXPECT_TRUE(CountedOn(lines, 0));
    std::vector<TCekaRinda> voided{Line(2.15, 1), Line(2.15, -1)};
    EXPECT_TRUE(CountedOn(voided, 0));
    EXPECT_FALSE(CountedOn(voided, 1));
}

// What is left of the followed lines (those that charge order lines) after the lines after them:
// a void undoes the line before it and a void of that void redoes it; a take-back comes off the
// lines not followed first, then off the followed ones, the latest first, and its void gives back
// what it took; a box's take-back counts its units.
TEST(TakeBackTest, WhatIsLeftOfTheFollowedLines) {
    const TCekaRinda one = Line(1.80, 1), two = Line(1.80, 2), three = Line(1.80, 3), other = Line(1.20, 1, 0, 1, "B2");
    TCekaRinda takeBack = Line(1.80, -1);
    takeBack.TakenBackCents = -180;
    TCekaRinda takeBackVoid = Line(1.80, 1);
    takeBackVoid.TakenBackCents = 180;
    const struct Case {
        const char* what;
        std::vector<TCekaRinda> lines;
        std::vector<int> followed;
        std::vector<double> left;
    } cases[] = {
        {"void", {one, other, Line(1.20, -1, 0, 1, "B2")}, {0, 1}, {1, 0}},
        {"void of the void", {other, Line(1.20, -1, 0, 1, "B2"), other}, {0}, {1}},
        {"own lines first", {two, one, Line(1.80, -2)}, {1}, {1}},
        {"then the latest followed", {one, two, Line(1.80, -1)}, {0, 1}, {1, 1}},
        {"across followed lines", {two, one, Line(1.80, -3)}, {0, 1}, {0, 0}},
        {"take-back and its void", {three, takeBack, takeBackVoid}, {0}, {3}},
        {"a followed take-back is its own", {three, takeBack, Line(1.80, -1)}, {0, 1}, {2, -1}},
        {"another price is other goods", {one, Line(1.50, 1), Line(1.50, -1)}, {0}, {1}},
        {"a box by its units", {Line(0.65, 2, 0, 12), Line(0.65, -6)}, {0}, {18}},
    };
    for (const Case& c : cases) {
        const std::vector<double> left = UnitsLeftOf(c.lines, c.followed);
        ASSERT_EQ(left.size(), c.left.size()) << c.what;
        for (std::size_t k = 0; k < left.size(); ++k) EXPECT_NEAR(left[k], c.left[k], 1e-9) << c.what << " " << k;
    }
}

}  // namespace
