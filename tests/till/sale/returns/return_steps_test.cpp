// A return by number's steps one by one: what each sold row has left after the receipt's own
// take-backs and after earlier returns, and the road the money goes back by.
#include "return_steps.h"
#include "receipt_return.h"

#include <gtest/gtest.h>

namespace {

// A sold row as a case writes it: article, price, units and per cent off; a negative count is a
// take-back, and atgrIsn left at 0 names no row.
struct Row {
    const char* artikuls;
    double cena, daudzums, atlaide;
    int atgrIsn = 0;  // a take-back's: the row it names
};

// Rows keyed 100 on, in their order.
std::vector<ReturnRow> RowsOf(const std::vector<Row>& rows) {
    std::vector<ReturnRow> out;
    for (const Row& row : rows) {
        ReturnRow r;
        // Keys follow the order rows are given in, so the third row gets 102, and a take-back with
        // atgrIsn 101 names the second row.
        r.isn = 100 + int(out.size());
        r.artikuls = row.artikuls;
        r.cena = row.cena;
        r.daudzums = row.daudzums;
        r.atlaide = row.atlaide;
        r.atgrIsn = row.atgrIsn;
        out.push_back(r);
    }
    return out;
}

// Each case gives, per row, the units and cents left. In "as sold", 2.16 at 50 % is 108 cents, and
// 1000 units at 1.23456 is 123456 cents.
TEST(ReturnSteps, WhatTheRowsSoldLessTheReceiptsOwnTakeBacks) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<RowLeft> left;
    };
    const Case cases[] = {
        {"as sold", {{"A", 2.16, 1, 50}, {"B", 1.23456, 1000, 0}}, {{1, 108}, {1000, 123456}}},
        {"a take-back off its article's row", {{"A", 2.15, 3, 0}, {"A", 2.15, -1, 0}}, {{2, 430}, {0, 0}}},
        {"over two rows, first first", {{"A", 2.15, 1, 0}, {"B", 1, 1, 0}, {"A", 2.15, 2, 0}, {"A", 2.15, -2, 0}},
         {{0, 0}, {1, 100}, {1, 215}, {0, 0}}},
        {"the row it names first", {{"A", 2.15, 1, 0}, {"A", 2.15, 1, 0}, {"A", 2.15, -1, 0, 101}}, {{1, 215}, {0, 0}, {0, 0}}},
        {"unnamed, the nearest price after discount", {{"A", 1.00, 1, 0}, {"A", 9.00, 1, 0}, {"A", 9.00, -1, 0}},
         {{1, 100}, {0, 0}, {0, 0}}},
        {"the money goes with the units", {{"A", 0.25, 1, 0}, {"A", 0.25, 2, 0}, {"A", 0.25, -2, 0}}, {{0, 0}, {1, 25}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output, since all cases share one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoldLessTakeBacks(RowsOf(c.rows)), c.left);
    }
}

// Earlier returns come in two forms: returnedRows is keyed by row isn with the units and cents
// taken, and returned is keyed by article with units only. The call reports whether anything was
// taken.
TEST(ReturnSteps, WhatEarlierReturnsTookBack) {
    using Taken = StoredReceipt::Taken;
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::map<int, Taken> byRow;
        std::map<QString, double> byArticle;
        double divisor;
        std::vector<RowLeft> left;
        bool earlier;
    };
    // In "nothing taken is none", entries that hold zeros still count as no earlier return, so the
    // call gives false.
    const Case cases[] = {
        {"none", {{"A", 1.00, 2, 0}}, {}, {}, 1, {{2, 200}}, false},
        {"nothing taken is none", {{"A", 1.00, 2, 0}}, {{100, {0, 0}}}, {{"A", 0}}, 1, {{2, 200}}, false},
        {"by its row", {{"A", 1.00, 1, 0}, {"A", 9.00, 1, 0}}, {{101, {1, 900}}}, {}, 1, {{1, 100}, {0, 0}}, true},
        {"a row in part, its money as paid", {{"A", 0.50, 3, 0}}, {{100, {1, 49}}}, {}, 1, {{2, 101}}, true},
        {"by article, first rows first", {{"A", 1.00, 1, 0}, {"A", 1.00, 2, 0}}, {}, {{"A", 2}}, 1, {{0, 0}, {1, 100}}, true},
        {"by article, at most the row's own amount", {{"A", 1.00, 3, 0}}, {}, {{"A", 1}}, 1, {{2, 200}}, true},
        {"by article in lats", {{"A", 1.51, 2, 0}}, {}, {{"A", 1}}, kLatiParEiro, {{1, Cents(1.51 / kLatiParEiro)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredReceipt receipt;
        receipt.rows = RowsOf(c.rows);
        receipt.returnedRows = c.byRow;
        receipt.returned = c.byArticle;
        std::vector<RowLeft> left;
        // Each row starts whole: its units, and its price times units divided by the case's
        // divisor, in cents. In "a row in part", 3 at 0.50 is 150 cents; taking {1, 49} leaves {2,
        // 101}.
        for (const ReturnRow& row : receipt.rows) left.push_back({row.daudzums, Cents(row.cena * row.daudzums / c.divisor)});
        // The call changes left in place, so the bool and the rows are checked separately.
        EXPECT_EQ(TakeOffEarlierReturns(receipt, c.divisor, left), c.earlier);
        EXPECT_EQ(left, c.left);
    }
}

// The road depends on the kinds the money goes back in and the terminal number. In these cases,
// two kinds give PaymentText on 2 or 3, and a single kind on 3 gives Enter. A card gives Card on 1
// or 2, and cash on 2 or a card on 0 gives Rest.
TEST(ReturnSteps, TheRoadTheMoneyGoesBackBy) {
    struct Case {
        const char* name;
        std::vector<KindCents> payBack;
        int eft;
        PayBackRoad road;
    };
    const Case cases[] = {
        {"two kinds", {{kCashKind, 100}, {kCardKind, 200}}, 2, PayBackRoad::PaymentText},
        {"two kinds on the outside terminal", {{kCashKind, 100}, {kCardKind, 200}}, 3, PayBackRoad::PaymentText},
        {"cash", {{kCashKind, 100}}, 2, PayBackRoad::Rest},
        {"the card on the till's terminal", {{kCardKind, 100}}, 2, PayBackRoad::Card},
        {"the card on the chip reader's kind", {{kCardKind, 100}}, 1, PayBackRoad::Card},
        {"the card on the outside terminal", {{kCardKind, 100}}, 3, PayBackRoad::Enter},
        {"cash on the outside terminal", {{kCashKind, 100}}, 3, PayBackRoad::Enter},
        {"the card with no terminal", {{kCardKind, 100}}, 0, PayBackRoad::Rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PayBackRoadOf(c.payBack, c.eft), c.road);
    }
}

}  // namespace
