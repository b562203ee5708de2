// Taking back a stored receipt: the rows read by number with what earlier returns of it took back,
// the pre-euro divisor, the question, the lines a return puts on, and the payment kind found by its
// number.
#include "receipt_return.h"

#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ReceiptReturnTexts, EuroDivisorAndQuestion) {
    // Dates up to the end of 2013 give the divisor 0.702804; from 2014 on, the divisor is 1.
    EXPECT_DOUBLE_EQ(ReturnDivisor(QDate(2013, 12, 31)), 0.702804);
    EXPECT_DOUBLE_EQ(ReturnDivisor(QDate(2014, 1, 1)), 1.0);
    // The sum is shown divided: 7.03 / 0.702804 ≈ 10.0028, which prints as 10.00.
    EXPECT_EQ(ReturnQuestion(7.03, 0.702804), "Čeka summa   10.00 \n Vai veikt čeka atgriešanu ?");
    EXPECT_EQ(ReturnQuestion(12.5, 1), "Čeka summa   12.50 \n Vai veikt čeka atgriešanu ?");
    EXPECT_EQ(ReturnNumber("41"), 41);
    // Text that is not wholly a number gives 0, not the digits before the letter.
    EXPECT_EQ(ReturnNumber("4x"), 0);
    EXPECT_EQ(ReturnNumber(""), 0);
}

// The lines a return by number puts on: each row as sold (price, discount, department, units),
// less what earlier returns by the number took back, article by article.
struct Row {
    const char* artikuls;
    double cena, daudzums, atlaide;
    // The department, checked against the return line's Nodala.
    int nodoklis;
};

// Builds a stored receipt whose total adds each row rounded to cents, as a printed receipt does.
StoredReceipt ReceiptOf(const std::vector<Row>& rows) {
    StoredReceipt receipt;
    for (const Row& row : rows) {
        ReturnRow r;
        r.artikuls = row.artikuls;
        r.cena = row.cena;
        r.daudzums = row.daudzums;
        r.atlaide = row.atlaide;
        r.nodoklis = row.nodoklis;
        receipt.rows.push_back(r);
        receipt.total += double(RoundSumma(row.cena * row.daudzums * (1 - row.atlaide / 100), 2));
    }
    return receipt;
}

TEST(ReceiptReturnLines, TheRowsAsSoldLessWhatWasReturned) {
    struct Line {
        const char* artikuls;
        double daudzums;
    };
    const struct {
        const char* name;
        std::vector<Row> rows;
        std::map<QString, double> returned;
        std::vector<Line> lines;  // with the rows' own price, discount and department
        bool whole;
        QString refusal;
    } cases[] = {
        {"as sold", {{"A", 2.16, 1, 50, 2}, {"B", 1.23456, 1000, 0, 1}}, {}, {{"A", 1}, {"B", 1000}}, true, {}},
        {"a take-back within the receipt stays", {{"A", 2.15, 3, 0, 1}, {"A", 5.00, -1, 0, 1}}, {}, {{"A", 3}, {"A", -1}}, true, {}},
        {"voided to nothing", {{"A", 2.15, 1, 0, 1}, {"A", 2.15, -1, 0, 1}}, {}, {{"A", 1}, {"A", -1}}, true, {}},
        {"a negative price", {{"A", 2.15, 1, 0, 1}, {"B", -2.00, 1, 0, 1}}, {}, {}, false, NegativePriceRowMessage(7)},
        {"returned whole", {{"A", 2.15, 2, 0, 1}, {"B", 2.32, 1, 0, 1}}, {{"A", 2}, {"B", 1}}, {}, false, AlreadyReturnedMessage(7)},
        {"returned in part", {{"A", 2.15, 3, 0, 1}, {"B", 2.32, 1, 0, 1}}, {{"A", 1}}, {{"A", 2}, {"B", 1}}, false, {}},
        {"over two rows", {{"A", 2.15, 1, 0, 1}, {"A", 2.15, 2, 10, 1}, {"B", 1, 1, 0, 1}}, {{"A", 2}}, {{"A", 1}, {"B", 1}}, false, {}},
        {"an article taken back wholly", {{"A", 2.15, 3, 0, 1}, {"A", 2.15, -1, 0, 1}, {"B", 1, 1, 0, 1}}, {{"A", 2}},
         {{"B", 1}}, false, {}},
        {"four decimals", {{"A", 9000, 1.0005, 0, 1}}, {{"A", 1.0005}}, {}, false, AlreadyReturnedMessage(7)},
        {"nothing returned", {{"A", 2.15, 1, 0, 1}}, {{"A", 0}}, {{"A", 1}}, true, {}},
    };
    for (const auto& c : cases) {
        StoredReceipt receipt = ReceiptOf(c.rows);
        receipt.returned = c.returned;
        // 7 is the receipt number that the refusal texts name. 1 is the divisor that each price is
        // divided by (see kLatiParEiro below).
        const ReturnLines back = LinesToReturn(receipt, 7, 1);
        // A refusal comes with no lines. "whole" holds only while nothing has been taken back yet;
        // a map of zeros counts as nothing.
        EXPECT_EQ(back.refusal, c.refusal) << c.name;
        EXPECT_EQ(back.whole, c.whole) << c.name;
        ASSERT_EQ(back.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const TCekaRinda& line = back.lines[i];
            EXPECT_EQ(line.Artikuls, c.lines[i].artikuls) << c.name << i;
            EXPECT_EQ(line.Daudzums, c.lines[i].daudzums) << c.name << i;
            EXPECT_EQ(line.Iepakojums, 1.0) << c.name << i;
            const auto sold = std::find_if(c.rows.begin(), c.rows.end(), [&](const Row& row) {
                // Lines keep price and discount unchanged at divisor 1, so the sold row can be
                // found by article, price and discount.
                return row.artikuls == line.Artikuls && row.cena == line.Cena && row.atlaide == line.Atlaide;
            });
            ASSERT_NE(sold, c.rows.end()) << c.name << i;
            EXPECT_EQ(line.Nodala, sold->nodoklis) << c.name << i;
        }
    }
    // A whole return's lines give each row's amount: the receipt's total, rounding and all.
    const StoredReceipt receipt =
        ReceiptOf({{"A", 1.23456, 1000, 0, 1}, {"B", 2.16, 1, 50, 2}, {"C", 0.35, 3, 50, 1}, {"C", 0.35, -1, 50, 1}});
    EXPECT_EQ(Cents(ReceiptTotal(LinesToReturn(receipt, 7, 1).lines)), Cents(receipt.total));
    EXPECT_EQ(Cents(receipt.total), 123456 + 108 + 53 - 18);
    // A receipt of lats: each price in euros.
    EXPECT_DOUBLE_EQ(LinesToReturn(ReceiptOf({{"A", 1.51, 2, 0, 1}}), 7, kLatiParEiro).lines.at(0).Cena, 1.51 / kLatiParEiro);
}

// A line is counted at the rate its receipt printed: in its own department while that department
// has the rate, else in the first department that has it now; refused when none has.
TEST(ReceiptReturnLines, EachLineAtTheRateItsReceiptPrinted) {
    QString rates;
    // There are 24 slots of 10 characters: the rate in two columns, then a zero in eight. Slot 2
    // has rate 12, slot 3 has 5, slot 20 has -1, and every other slot has 21.
    for (int slot = 1; slot <= 24; ++slot) rates += QString::asprintf("%2d%8d", slot == 2 ? 12 : slot == 3 ? 5 : slot == 20 ? -1 : 21, 0);
    const struct {
        const char* name;
        int nodoklis;
        std::optional<int> printed;
        QString taxRates;
        int counted;  // 0: refused
    } cases[] = {
        {"its department's rate", 3, 5, rates, 3},
        {"its department's rate changed since", 3, 12, rates, 2},
        {"its department's rate changed since, the rate gone", 3, 9, rates, 0},
        {"a department counted in slot 1", 40, 21, rates, 40},
        {"a voucher's department", 70, -1, rates, 70},
        {"a row kept without its rate", 3, std::nullopt, rates, 3},
        {"the rates not known", 3, 12, {}, 3},
    };
    for (const auto& c : cases) {
        StoredReceipt receipt = ReceiptOf({{"A", 2.15, 1, 0, c.nodoklis}});
        receipt.rows[0].pvnLikme = c.printed;
        const ReturnLines back = LinesToReturn(receipt, 7, 1, {c.taxRates, 20});
        if (c.counted == 0) {
            // The rate is dereferenced only in the refused case, which always has one.
            EXPECT_EQ(back.refusal, RateGoneMessage(7, *c.printed)) << c.name;
            EXPECT_TRUE(back.lines.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(back.refusal, QString()) << c.name;
        ASSERT_EQ(back.lines.size(), 1u) << c.name;
        EXPECT_EQ(back.lines[0].Nodala, c.counted) << c.name;
    }
}

TEST(ReceiptReturnTexts, PaymentKindByItsNumber) {
    PaymentKindList kinds;
    kinds.add(0, "0-Skaidra nauda");
    kinds.add(1, "1-Bankas karte");
    kinds.add(2, "2-Dāvanu karte");
    kinds.add(4, "4-Pārskaitījums");  // kind 3 not in use
    kinds.add(12, kSecondCurrencyText);
    const struct {
        int apmVeids;
        int kind;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {5, 4}, {4, 0}, {13, 0}, {0, 0}, {99, 0}};
    for (const auto& c : cases) EXPECT_EQ(ReturnPaymentKind(kinds, c.apmVeids), c.kind) << c.apmVeids;
}

class StoredReceiptRead : public testsupport::DatabaseTest {
protected:
    // Each row gets the same customer fields, department 4 and payment kind 3. ANULETS "T" marks
    // an annulled row, and ATGR_CEKA_NR, null by default, names the receipt a return took back.
    void addRow(int cekaNr, const QDate& datums, const char* artikuls, double cena, double daudzums, double atlaide,
                const char* anulets = "F", QVariant atgrCekaNr = {}) {
        exec("INSERT INTO REALIZ (CEKA_NR, DATUMS, KL_KODS, KL_NOSAUKUMS, KL_REG_NR, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, "
             "ATLAIDE, APM_RINDA, CITASZINAS, APM_VEIDS, ANULETS, ATGR_CEKA_NR) VALUES (:N, :D, 'K1', 'Vārds', 'LV1', :A, :C, "
             "4, :Q, :AT, '/0=1/1=2', 'Zīmes', 3, :AN, :R)",
             {{"N", cekaNr}, {"D", datums}, {"A", artikuls}, {"C", cena}, {"Q", daudzums}, {"AT", atlaide}, {"AN", anulets},
              {"R", atgrCekaNr}});
    }
};

TEST_F(StoredReceiptRead, RowsOfTheNumberWithoutAnnulledOnes) {
    // 1.005 × 2 = 2.01, and 3.333 at 10 % = 2.9997, which rounds to 3.00, giving a total of 5.01.
    // The "T" row and receipt 8 are left out.
    addRow(7, QDate(2013, 6, 1), "A", 1.005, 2, 0);   // 2.01
    addRow(7, QDate(2013, 6, 2), "B", 3.333, 1, 10);  // 2.9997: 3.00
    addRow(7, QDate(2013, 6, 1), "C", 100, 1, 0, "T");
    addRow(8, QDate(2013, 6, 1), "D", 100, 1, 0);
    const StoredReceipt r = ReadStoredReceipt(db(), 7);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.datums, QDate(2013, 6, 1));
    EXPECT_NEAR(r.total, 5.01, 1e-9);
    EXPECT_EQ(r.rows[1].artikuls, "B");
    EXPECT_DOUBLE_EQ(r.rows[1].atlaide, 10);
    EXPECT_EQ(r.rows[0].klKods, "K1");
    EXPECT_EQ(r.rows[0].klNosaukums, "Vārds");
    EXPECT_EQ(r.rows[0].klRegNr, "LV1");
    EXPECT_EQ(r.rows[0].apmRinda, "/0=1/1=2");
    EXPECT_EQ(r.rows[0].citasZinas, "Zīmes");
    EXPECT_EQ(r.rows[0].apmVeids, 3);
    EXPECT_EQ(r.rows[0].nodoklis, 4);
    // The inserted rows store no rate, so none is read.
    EXPECT_FALSE(r.rows[0].pvnLikme);
    EXPECT_TRUE(r.returned.empty());
    // A number with no rows gives an empty receipt with total 0.
    EXPECT_TRUE(ReadStoredReceipt(db(), 9).rows.empty());
    EXPECT_EQ(ReadStoredReceipt(db(), 9).total, 0);
}

// What the returns of a receipt by its number took back: their rows' units, by article, the
// annulled ones aside.
TEST_F(StoredReceiptRead, WhatItsReturnsTookBack) {
    addRow(7, QDate(2024, 6, 1), "A", 2.15, 3, 0);
    addRow(7, QDate(2024, 6, 1), "B", 1.49, 1, 0);
    addRow(20, QDate(2024, 6, 2), "A", 2.15, -2, 0, "F", 7);
    addRow(20, QDate(2024, 6, 2), "A", 2.15, 1, 0, "F", 7);  // a line voided on the return
    addRow(21, QDate(2024, 6, 2), "B", 1.49, -1, 0, "T", 7);
    addRow(22, QDate(2024, 6, 2), "B", 1.49, -1, 0);          // a return typed by hand
    const StoredReceipt r = ReadStoredReceipt(db(), 7);
    // Receipt 20's rows for 7 net -2 + 1, so 1 unit of A was taken back. Receipt 21 is annulled,
    // and 22 names no receipt, so B counts nothing.
    EXPECT_EQ(r.returned, (std::map<QString, double>{{"A", 1}}));
    EXPECT_TRUE(ReadStoredReceipt(db(), 20).returned.empty());
}

}  // namespace
