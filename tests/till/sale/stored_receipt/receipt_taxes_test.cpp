// A receipt's tax by department and its journal rows, over lines rounded one by one and taken
// back: a department's tax is that of what its lines bring in together, take-backs off, as the
// day's counters take it, and the rows read back from the journal give the same tax, amounts and
// discounts.
#include "realiz_rows.h"
#include "receipt_taxes.h"
#include "take_back.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TCekaRinda Line(double cena, double daudzums, double atlaide = 0, int nodala = 1) {
    TCekaRinda l;
    l.Artikuls = "A1";
    l.Cena = cena;
    l.Daudzums = daudzums;
    l.Atlaide = atlaide;
    l.Iepakojums = 1;
    l.Nodala = nodala;
    return l;
}

// Takes `units` back as the sale window books it, or voids the last line when `units` is 0.
void Enter(std::vector<TCekaRinda>& lines, double units) {
    TCekaRinda line;
    if (units == 0) {
        line = lines.back();
        line.Daudzums = -line.Daudzums;
        if (line.TakenBackCents) line.TakenBackCents = -*line.TakenBackCents;
    } else {
        const TakeBack back = FindTakeBack(units, "A1", std::nullopt, 0, lines);
        ASSERT_EQ(back.refusal, TakeBackRefusal::None);
        line = back.line;
        line.Daudzums = -units;
        line.TakenBackCents = back.cents;
    }
    lines.push_back(line);
}

// The rows the journal keeps of `lines`, read back as lines (take-backs not yet found).
std::vector<TCekaRinda> ReadBack(const std::vector<TCekaRinda>& lines) {
    const std::vector<RealizPrice> prices = RealizPrices(lines);
    std::vector<TCekaRinda> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TCekaRinda row = Line(prices[i].cena, lines[i].Daudzums * lines[i].Iepakojums, prices[i].atlaide, lines[i].Nodala);
        rows.push_back(row);
    }
    return rows;
}

const QString kRates = QString("21        ").repeated(24);

// Each row: lines sold (the department of the loaf at 1.49 beside them is 1, as theirs), then
// take-backs (0 voids the last line); the one tax line's tax and net in cents.
TEST(ReceiptTaxesTest, ADepartmentsTaxIsThatOfWhatItsLinesBringIn) {
    const struct Case {
        const char* what;
        std::vector<TCekaRinda> sold;
        std::vector<double> entries;
        long long tax, net;
    } cases[] = {
        {"four at 5 % (2.04 each, 0.35 tax), all back in one", std::vector<TCekaRinda>(4, Line(2.15, 1, 5)), {4}, 26, 123},
        {"four at 5 %, two back (5.57)", std::vector<TCekaRinda>(4, Line(2.15, 1, 5)), {2}, 97, 460},
        {"a loaf in two halves", {Line(2.15, 1)}, {0.5, 0.5}, 26, 123},
        {"ten in twenty halves", {Line(2.15, 10)}, std::vector<double>(20, 0.5), 26, 123},
        {"all four back, the take-back voided (9.65)", std::vector<TCekaRinda>(4, Line(2.15, 1, 5)), {4, 0}, 167, 798},
        {"a line voided", {Line(2.15, 1), Line(2.15, 3)}, {0}, 63, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TCekaRinda> lines = c.sold;
        for (const double units : c.entries) ASSERT_NO_FATAL_FAILURE(Enter(lines, units));
        lines.push_back(Line(1.49, 1));
        const std::vector<DepartmentTax> taxes = DepartmentTaxes(lines, kRates, 1);
        ASSERT_EQ(taxes.size(), 1u);
        EXPECT_EQ(taxes[0].slot, 1);
        EXPECT_EQ(taxes[0].rate, 21);
        EXPECT_EQ(taxes[0].taxCents, c.tax);
        EXPECT_EQ(taxes[0].netCents, c.net);

        // The journal's rows: each its line's amount and counted discount, the tax as printed.
        std::vector<TCekaRinda> rows = ReadBack(lines);
        const std::vector<long long> discounts = CountedDiscounts(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TCekaRinda& row = rows[i];
            const double gross = row.Cena * row.Daudzums;
            EXPECT_EQ(Cents(gross * (1 - row.Atlaide / 100)), Cents(RindasSumma(lines[i]))) << i;
            EXPECT_EQ(Cents(gross * row.Atlaide / 100), discounts[i]) << i;
        }
        // Each take-back's row names the line it came off; rows stored before they did are found
        // by their price.
        std::vector<std::optional<std::size_t>> named;
        for (std::size_t i = 0; i < lines.size(); ++i) named.push_back(TakenBackLine(lines, i));
        for (const bool byRow : {true, false}) {
            std::vector<TCekaRinda> marked = rows;
            using Named = std::span<const std::optional<std::size_t>>;
            MarkStoredTakeBacks(marked, byRow ? Named(named) : Named());
            const std::vector<DepartmentTax> again = DepartmentTaxes(marked, kRates, 1);
            ASSERT_EQ(again.size(), 1u) << byRow;
            EXPECT_EQ(again[0].taxCents, c.tax) << byRow;
            EXPECT_EQ(again[0].netCents, c.net) << byRow;
        }
    }
}

// A department without tax (-1) holds none; lines that net to nothing print no line.
TEST(ReceiptTaxesTest, SlotsWithoutTaxOrWithoutSums) {
    const QString rates = QString("-1        ") + QString("21        ").repeated(23);
    std::vector<TCekaRinda> lines{Line(2.15, 1, 0, 1), Line(1.49, 1, 0, 2), Line(1.49, -1, 0, 2)};
    const std::vector<DepartmentTax> taxes = DepartmentTaxes(lines, rates, 1);
    ASSERT_EQ(taxes.size(), 1u);
    EXPECT_EQ(taxes[0].slot, 1);
    EXPECT_EQ(taxes[0].rate, -1);
    EXPECT_EQ(taxes[0].taxCents, 0);
    EXPECT_EQ(taxes[0].netCents, 215);
}

// A stored receipt's rows hold the tax its paper printed: a department's lines at one rate the tax
// of their running sum, each the part it adds, in a sale and (its rows below 0) in a return alike.
TEST(ReceiptTaxesTest, StoredRowsHoldThePrintedTax) {
    const struct Case {
        const char* what;
        std::vector<TCekaRinda> rows;
        std::vector<int> rates;
        std::vector<long long> taxes;
    } cases[] = {
        {"a line at 12 %", {Line(11.20, 1)}, {12}, {120}},
        {"a line at 10 %", {Line(2.70, 1)}, {10}, {25}},
        {"a returned line", {Line(2.00, -1)}, {21}, {-35}},
        {"untaxed", {Line(5.00, 1)}, {-1}, {0}},
        {"two sold, one taken back", {Line(2.15, 2), Line(2.15, -1)}, {21, 21}, {75, -38}},
        {"two returned, one taken back", {Line(2.15, -2), Line(2.15, 1)}, {21, 21}, {-75, 38}},
        {"a loaf, then a take-back at another rate",
         {Line(1.49, 1, 0, 2), Line(2.15, 2), Line(2.15, -1)},
         {12, 21, 21},
         {16, 75, -38}},
        {"three loaves, a line each (0.37 each alone)", {Line(2.15, 1), Line(2.15, 1), Line(2.15, 1)}, {21, 21, 21}, {37, 38, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StoredRow> rows;
        for (const TCekaRinda& line : c.rows)  // the loaf its own goods
            rows.push_back({line.Nodala, line.Nodala == 2 ? "B2" : line.Artikuls, line.Cena, line.Daudzums, line.Atlaide});
        EXPECT_EQ(StoredLineTaxes(rows, c.rates), c.taxes);
    }
}

}  // namespace
