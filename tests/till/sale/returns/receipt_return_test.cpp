// Taking back a stored receipt: the rows read by number with what earlier returns of it took back,
// the pre-euro divisor, the question, the lines a return puts on, and the payment kind found by its
// number.
#include "receipt_return.h"
#include "charge_ledger.h"

#include "payment_text.h"
#include "receipt_store.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ReceiptReturnTexts, EuroDivisorAndQuestion) {
    EXPECT_DOUBLE_EQ(ReturnDivisor(QDate(2013, 12, 31)), 0.702804);
    EXPECT_DOUBLE_EQ(ReturnDivisor(QDate(2014, 1, 1)), 1.0);
    EXPECT_EQ(ReturnQuestion(7.03, 0.702804), "Čeka summa   10.00 \n Vai veikt čeka atgriešanu ?");
    EXPECT_EQ(ReturnQuestion(12.5, 1), "Čeka summa   12.50 \n Vai veikt čeka atgriešanu ?");
    EXPECT_EQ(ReturnNumber("41"), 41);
    EXPECT_EQ(ReturnNumber(" 41 "), 41);
    EXPECT_EQ(ReturnNumber("4x"), 0);
    EXPECT_EQ(ReturnNumber(""), 0);
    EXPECT_EQ(ReturnNumber("-5"), 0);
    EXPECT_EQ(ReturnNumber("0"), 0);
}

// A number that names no receipt the till can return is refused, saying why.
TEST(ReceiptReturnTexts, NumbersThatNameNoReturnableReceipt) {
    StoredReceipt none;
    StoredReceipt annulled;
    annulled.annulled = true;
    StoredReceipt sale;
    sale.rows.resize(1);
    sale.total = 2.15;
    StoredReceipt aReturn = sale;
    aReturn.isReturn = true;
    StoredReceipt freeReturn = sale;
    freeReturn.total = -2.15;
    StoredReceipt zero = sale;
    zero.total = 0;
    const struct {
        const char* typed;
        const StoredReceipt* receipt;
        QString told;
    } cases[] = {
        {"abc", &none, "\"abc\" nav čeka numurs: jāievada pārdošanas čeka numurs (vesels skaitlis, lielāks par 0) !!!"},
        {"-5", &none, "\"-5\" nav čeka numurs: jāievada pārdošanas čeka numurs (vesels skaitlis, lielāks par 0) !!!"},
        {"9999", &none, "Čeks Nr 9999 nav atrasts, atgriezt to nevar !!!"},
        {"12", &annulled, "Čeks Nr 12 ir anulēts, atgriezt to nevar !!!"},
        {"13", &aReturn, "Čeks Nr 13 ir atgriešanas čeks, pēc tā numura atgriezt nevar !!!"},
        {"14", &freeReturn, "Čeks Nr 14 ir atgriešanas čeks, pēc tā numura atgriezt nevar !!!"},
        {"15", &zero, NothingToReturnMessage(15)},
        {"16", &sale, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NotReturnableMessage(c.typed, *c.receipt), c.told) << c.typed;
}

// The lines a return by number puts on: each row as sold (price, discount, department, units),
// less what earlier returns by the number took back, article by article.
struct Row {
    const char* artikuls;
    double cena, daudzums, atlaide;
    int nodoklis;
};

StoredReceipt ReceiptOf(const std::vector<Row>& rows) {
    StoredReceipt receipt;
    for (const Row& row : rows) {
        ReturnRow r;
        r.isn = 100 + int(receipt.rows.size());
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
        // The receipt's own take-backs come off the rows that sold the article: no line of them.
        {"a take-back within the receipt", {{"A", 2.15, 3, 0, 1}, {"A", 2.15, -1, 0, 1}}, {}, {{"A", 2}}, true, {}},
        {"a take-back over two rows", {{"A", 2.15, 1, 0, 1}, {"B", 1, 1, 0, 1}, {"A", 2.15, 2, 0, 1}, {"A", 2.15, -2, 0, 1}},
         {}, {{"B", 1}, {"A", 1}}, true, {}},
        {"voided to nothing", {{"A", 2.15, 1, 0, 1}, {"A", 2.15, -1, 0, 1}}, {}, {}, false, NothingToReturnMessage(7)},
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
        const ReturnLines back = LinesToReturn(receipt, 7, 1);
        EXPECT_EQ(back.refusal, c.refusal) << c.name;
        EXPECT_EQ(back.whole, c.whole) << c.name;
        ASSERT_EQ(back.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const TCekaRinda& line = back.lines[i];
            EXPECT_EQ(line.Artikuls, c.lines[i].artikuls) << c.name << i;
            EXPECT_EQ(line.Daudzums, c.lines[i].daudzums) << c.name << i;
            EXPECT_EQ(line.Iepakojums, 1.0) << c.name << i;
            const auto sold = std::find_if(c.rows.begin(), c.rows.end(), [&](const Row& row) {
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

// Earlier returns by the number counted row by row: each returned row names the row it took back,
// so two rows of one article at different prices are each returned once, and what is left of a
// row is given back at what it brought in less what its returns paid, rounding and all.
TEST(ReceiptReturnLines, EachRowLessWhatItsReturnsTook) {
    using Taken = StoredReceipt::Taken;
    struct Line {
        double daudzums;
        long long cents;
        int isn;  // the row it names
    };
    const struct {
        const char* name;
        std::vector<Row> rows;
        std::map<int, Taken> returned;  // by the rows' ISN, 100 on
        std::vector<Line> lines;
        QString refusal;
    } cases[] = {
        {"the 9.00 row returned", {{"A", 1.00, 1, 0, 1}, {"A", 9.00, 1, 0, 1}}, {{101, {1, 900}}}, {{1, 100, 100}}, {}},
        {"the 1.00 row returned", {{"A", 1.00, 1, 0, 1}, {"A", 9.00, 1, 0, 1}}, {{100, {1, 100}}}, {{1, 900, 101}}, {}},
        {"both returned", {{"A", 1.00, 1, 0, 1}, {"A", 9.00, 1, 0, 1}}, {{100, {1, 100}}, {101, {1, 900}}}, {},
         AlreadyReturnedMessage(7)},
        {"a row returned in part", {{"A", 0.335, 3, 0, 1}}, {{100, {1, 34}}}, {{2, 67, 100}}, {}},
        {"the last of a row after rounding", {{"A", 0.335, 3, 0, 1}}, {{100, {2, 68}}}, {{1, 33, 100}}, {}},
        {"a take-back within and a return", {{"A", 1.49, 3, 0, 1}, {"A", 1.49, -1, 0, 1}}, {{100, {1, 149}}}, {{1, 149, 100}}, {}},
        {"a return's take-back of the row", {{"A", 1.49, 2, 0, 1}}, {{100, {-1, -149}}}, {{2, 298, 100}}, {}},
    };
    for (const auto& c : cases) {
        StoredReceipt receipt = ReceiptOf(c.rows);
        receipt.returnedRows = c.returned;
        const ReturnLines back = LinesToReturn(receipt, 7, 1);
        EXPECT_EQ(back.refusal, c.refusal) << c.name;
        ASSERT_EQ(back.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(back.lines[i].Daudzums, c.lines[i].daudzums) << c.name << i;
            EXPECT_EQ(Cents(RindasSumma(back.lines[i])), c.lines[i].cents) << c.name << i;
            EXPECT_EQ(back.lines[i].AtgrIsn, c.lines[i].isn) << c.name << i;
        }
    }
}

// A take-back on an open return by number names the row it takes back: the first of the goods'
// rows whose lines hold it alone.
TEST(ReceiptReturnLines, ATakeBackNamesItsRow) {
    const auto line = [](double cena, double daudzums, int isn) {
        TCekaRinda l;
        l.Artikuls = "A";
        l.Cena = cena;
        l.Daudzums = daudzums;
        l.Iepakojums = 1;
        l.AtgrIsn = isn;
        return l;
    };
    std::vector<TCekaRinda> lines{line(1.00, 1, 100), line(9.00, 1, 101)};
    EXPECT_EQ(RowTakenBack(1, line(9.00, 1, 0), lines), 101);
    EXPECT_EQ(RowTakenBack(1, line(1.00, 1, 0), lines), 100);
    EXPECT_EQ(RowTakenBack(2, line(9.00, 1, 0), lines), std::nullopt);
    lines = {line(2.15, 1, 100), line(2.15, 2, 101)};
    EXPECT_EQ(RowTakenBack(2, line(2.15, 1, 0), lines), 101);
    EXPECT_EQ(RowTakenBack(1, line(2.15, 1, 0), lines), 100);
    EXPECT_EQ(RowTakenBack(3, line(2.15, 1, 0), lines), std::nullopt);
    lines.push_back(line(2.15, -1, 100));
    EXPECT_EQ(RowTakenBack(1, line(2.15, 1, 0), lines), 101);
}

// What each kind paid of a receipt, its change off the cash; what a return pays back in each, the
// kinds other than cash first, each at most what it has left.
TEST(ReceiptReturnPayment, KindByKind) {
    const struct {
        const char* apmRinda;
        int apmVeids;
        long long total;
        std::vector<KindCents> paid;
    } texts[] = {
        {"/1=2.00/0=5.00", 2, 447, {{1, 200}, {0, 247}}},
        {"", 2, 447, {{1, 447}}},
        {"", 5, 149, {{4, 149}}},
        {"/0=5.00/0=3.00", 1, 794, {{0, 794}}},
        {"/0=2.24/1=5.00", 1, 724, {{0, 224}, {1, 500}}},
        {"/0=10.00/1=2.00", 1, 200, {{1, 200}}},    // all the cash went back as change
        {"/1=2.00/0=0", 1, 447, {{1, 200}, {0, 247}}},  // a return's row of 0: the rest
        {"/x=1/0=2", 1, 300, {{0, 300}}},
        // Read as the payment entry reads them: a row without a kind in the kind the list showed
        // (cash), a kind written "1.0" as 1, lats at the rate the drawer took them at.
        {"/1=10.00/4.30", 2, 1430, {{1, 1000}, {0, 430}}},
        {"/1.0=10.00/0=4.30", 2, 1430, {{1, 1000}, {0, 430}}},
        {"/12=5.00/0=3.00", 13, 986, {{12, 711}, {0, 275}}},
        {"/1=2.00/12=2.00", 2, 447, {{1, 200}, {12, 247}}},
        {"/12=5.00/0=2.89", 13, 1000, {{12, 711}, {0, 289}}},
    };
    for (const auto& t : texts) EXPECT_EQ(PaidInKinds(t.apmRinda, t.apmVeids, t.total, kCashKind, 1.422872), t.paid) << t.apmRinda;

    PaymentKindList kinds;
    kinds.add(0, "0-Skaidra nauda");
    kinds.add(1, "1-Bankas karte");
    kinds.add(2, "2-Dāvanu karte");
    StoredReceipt receipt;
    receipt.paid = {{0, 224}, {1, 500}, {3, 100}};  // kind 3 no longer in use: cash
    EXPECT_EQ(KindsLeftToPayBack(receipt, kinds), (std::vector<KindCents>{{0, 324}, {1, 500}}));
    receipt.paidBack = {{1, 475}};
    EXPECT_EQ(KindsLeftToPayBack(receipt, kinds), (std::vector<KindCents>{{0, 324}, {1, 25}}));
    receipt.paidBack = {{0, 400}};
    EXPECT_EQ(KindsLeftToPayBack(receipt, kinds), (std::vector<KindCents>{{0, 0}, {1, 500}}));

    const std::vector<KindCents> left{{0, 224}, {2, 100}, {1, 500}};
    EXPECT_EQ(PayBackRows(left, 475), (std::vector<KindCents>{{2, 100}, {1, 375}}));
    EXPECT_EQ(PayBackRows(left, 824), (std::vector<KindCents>{{0, 224}, {2, 100}, {1, 500}}));
    EXPECT_EQ(PayBackRows(left, 825), std::vector<KindCents>{});
    EXPECT_EQ(PayBackText(PayBackRows(left, 824)), "/0=2.24/2=1.00/1=5.00");
    EXPECT_EQ(ReturnKindsMessage({{1, 25}, {0, 324}}, &kinds),
              "Atgriešanā pēc čeka numura katru apmaksas veidu var izmaksāt tikai līdz tam, kas ar to čekā samaksāts "
              "(iepriekšējās atgriešanas atskaitot): 1-Bankas karte 0.25, 0-Skaidra nauda 3.24 !!!");
}

// A line is counted at the rate its receipt printed: in its own department while that department
// has the rate, else in the first department that has it now; refused when none has.
TEST(ReceiptReturnLines, EachLineAtTheRateItsReceiptPrinted) {
    QString rates;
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
    // The row's ISN.
    int addRow(int cekaNr, const QDate& datums, const char* artikuls, double cena, double daudzums, double atlaide,
               const char* anulets = "F", QVariant atgrCekaNr = {}, QVariant atgrIsn = {}, const char* apmRinda = "/0=1/1=2",
               int apmVeids = 3) {
        exec("INSERT INTO REALIZ (CEKA_NR, DATUMS, KL_KODS, KL_NOSAUKUMS, KL_REG_NR, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, "
             "ATLAIDE, APM_RINDA, CITASZINAS, APM_VEIDS, ANULETS, ATGR_CEKA_NR, ATGR_ISN) VALUES (:N, :D, 'K1', 'Vārds', 'LV1', "
             ":A, :C, 4, :Q, :AT, :AR, 'Zīmes', :AV, :AN, :R, :RI)",
             {{"N", cekaNr}, {"D", datums}, {"A", artikuls}, {"C", cena}, {"Q", daudzums}, {"AT", atlaide}, {"AN", anulets},
              {"R", atgrCekaNr}, {"RI", atgrIsn}, {"AR", apmRinda}, {"AV", apmVeids}});
        return value("SELECT MAX(ISN) FROM REALIZ").toInt();
    }
};

TEST_F(StoredReceiptRead, RowsOfTheNumberWithoutAnnulledOnes) {
    addRow(7, QDate(2013, 6, 1), "A", 1.005, 2, 0);   // 2.01
    addRow(7, QDate(2013, 6, 2), "B", 3.333, 1, 10);  // 2.9997: 3.00
    addRow(7, QDate(2013, 6, 1), "C", 100, 1, 0, "T");
    addRow(8, QDate(2013, 6, 1), "D", 100, 1, 0);
    const StoredReceipt r = ReadStoredReceipt(db(), 7, 0);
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
    EXPECT_FALSE(r.rows[0].pvnLikme);
    EXPECT_TRUE(r.returned.empty());
    EXPECT_TRUE(ReadStoredReceipt(db(), 9, 0).rows.empty());
    EXPECT_EQ(ReadStoredReceipt(db(), 9, 0).total, 0);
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
    const StoredReceipt r = ReadStoredReceipt(db(), 7, 0);
    EXPECT_EQ(r.returned, (std::map<QString, double>{{"A", 1}}));
    EXPECT_TRUE(r.returnedRows.empty());
    EXPECT_TRUE(ReadStoredReceipt(db(), 20, 0).returned.empty());
    EXPECT_TRUE(ReadStoredReceipt(db(), 20, 0).isReturn);
    EXPECT_FALSE(r.isReturn);
}

// Returns that name the rows they took back: units and money by row, and what the receipt paid
// and its returns paid back in each kind. A number of annulled rows alone is an annulled receipt's.
TEST_F(StoredReceiptRead, WhatItsReturnsTookBackRowByRow) {
    const QDate day(2024, 6, 1);
    const int one = addRow(30, day, "A", 1.00, 1, 0, "F", {}, {}, "/0=2.24/1=8.00", 1);
    const int nine = addRow(30, day, "A", 9.00, 1, 0, "F", {}, {}, "/0=2.24/1=8.00", 1);
    addRow(31, day, "A", 9.00, -1, 0, "F", 30, nine, "", 2);                      // 9.00 back to the card
    addRow(32, day, "A", 1.00, -1, 0, "F", 30, one, "/1=0.40/0=0.60", 1);          // annulled below
    exec("UPDATE REALIZ SET ANULETS='T' WHERE CEKA_NR=32");
    const StoredReceipt r = ReadStoredReceipt(db(), 30, 0);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].isn, one);
    EXPECT_EQ(r.rows[1].isn, nine);
    EXPECT_TRUE(r.returned.empty());
    ASSERT_EQ(r.returnedRows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.returnedRows.at(nine).units, 1);
    EXPECT_EQ(r.returnedRows.at(nine).cents, 900);
    EXPECT_EQ(r.paid, (std::vector<KindCents>{{0, 200}, {1, 800}}));
    EXPECT_EQ(r.paidBack, (std::vector<KindCents>{{1, 900}}));
    const StoredReceipt annulled = ReadStoredReceipt(db(), 32, 0);
    EXPECT_TRUE(annulled.rows.empty());
    EXPECT_TRUE(annulled.annulled);
    EXPECT_FALSE(ReadStoredReceipt(db(), 33, 0).annulled);
}

// The card charges a receipt was paid with, each with what it has left once its earlier returns'
// cancellations are off: each off the charge it names, one that named none off the first charges
// first, an annulled return's not at all.
TEST_F(StoredReceiptRead, WhatEachCardChargeHasLeft) {
    const QDate day(2024, 6, 1);
    const auto charges = [](std::vector<std::pair<long long, const char*>> cards) {
        std::vector<ApprovedCard> all;
        for (const auto& [cents, id] : cards) all.push_back({double(cents) / 100, kCardKind, "T1", {}, id});
        return CardChargesText(all);
    };
    const auto withCharges = [&](int number, const QString& text) {
        exec("UPDATE REALIZ SET KARTES_DARIJUMI=:K WHERE CEKA_NR=:N", {{"K", text}, {"N", number}});
    };
    const int row = addRow(40, day, "A", 9.86, 1, 0, "F", {}, {}, "/1=3.00/1=6.86", 2);
    withCharges(40, charges({{300, "a"}, {686, "b"}}));
    EXPECT_EQ(ReadStoredReceipt(db(), 40, 0).charges.size(), 2u);
    addRow(41, day, "A", 1.09, -1, 0, "F", 40, row, "", 2);
    withCharges(41, charges({{-109, "a"}}));
    addRow(42, day, "A", 4.47, -1, 0, "F", 40, row, "", 2);
    withCharges(42, charges({{-191, "a"}, {-256, "b"}}));
    addRow(43, day, "A", 1.00, -1, 0, "T", 40, row, "", 2);
    withCharges(43, charges({{-100, "b"}}));
    addRow(44, day, "A", 0.50, -1, 0, "F", 40, row, "", 2);
    withCharges(44, charges({{-50, ""}}));  // a refund stored before refunds named their charge
    const StoredReceipt r = ReadStoredReceipt(db(), 40, 0);
    ASSERT_EQ(r.charges.size(), 2u);
    EXPECT_EQ(r.charges[0].transactionId, "a");
    EXPECT_EQ(Cents(r.charges[0].Summa), 0);
    EXPECT_EQ(r.charges[1].transactionId, "b");
    EXPECT_EQ(Cents(r.charges[1].Summa), 380);
    EXPECT_TRUE(ReadStoredReceipt(db(), 30, 0).charges.empty());
}

// A discounted row goes back at the price and discount it was sold and printed at (PARD_CENA); a
// row stored before the till kept that price goes back at CENA, the price its amount gives: both
// give back what the row brought in.
TEST_F(StoredReceiptRead, ARowGoesBackAtThePriceItWasSoldAt) {
    const QDate day(2024, 6, 1);
    const double worked = 1.94 / 0.9;  // CENA of a 2.15 loaf sold at 10 %
    addRow(50, day, "A", worked, 1, 10);
    exec("UPDATE REALIZ SET PARD_CENA=2.15 WHERE CEKA_NR=50");
    addRow(51, day, "A", worked, 1, 10);  // stored before PARD_CENA
    const StoredReceipt kept = ReadStoredReceipt(db(), 50, 0);
    ASSERT_EQ(kept.rows.size(), 1u);
    EXPECT_EQ(kept.rows[0].pardCena, std::optional<double>(2.15));
    const StoredReceipt old = ReadStoredReceipt(db(), 51, 0);
    ASSERT_EQ(old.rows.size(), 1u);
    EXPECT_FALSE(old.rows[0].pardCena);
    const struct {
        const StoredReceipt* receipt;
        double price;
    } cases[] = {{&kept, 2.15}, {&old, worked}};
    for (const auto& c : cases) {
        const ReturnLines back = LinesToReturn(*c.receipt, 7, 1);
        ASSERT_EQ(back.lines.size(), 1u);
        EXPECT_DOUBLE_EQ(back.lines[0].Cena, c.price);
        EXPECT_EQ(back.lines[0].Atlaide, 10);
        EXPECT_EQ(Cents(RindasSumma(back.lines[0])), 194);
    }
}

// A return's card money given back charge by charge: in the receipt's order, each at most what it
// has left less what the open return's own refunds gave back of it, each naming its charge.
TEST(ReceiptReturnPayment, CancellationsOfEachCharge) {
    const auto card = [](long long cents, const char* id) { return ApprovedCard{double(cents) / 100, kCardKind, "T", {}, id}; };
    const std::vector<ApprovedCard> charges{card(300, "a"), card(686, "b")};
    using Parts = std::vector<std::pair<long long, std::string>>;
    const struct {
        std::vector<ApprovedCard> refunded;
        long long cents;
        Parts parts;
    } cases[] = {
        {{}, 986, {{-300, "a"}, {-686, "b"}}},
        {{}, 109, {{-109, "a"}}},
        {{card(-109, "a")}, 447, {{-191, "a"}, {-256, "b"}}},
        {{card(-300, "a")}, 686, {{-686, "b"}}},
        {{card(-300, "a"), card(-256, "b")}, 430, {{-430, "b"}}},
        {{}, 1000, {{-300, "a"}, {-686, "b"}}},  // more than they hold: what they hold
        {{card(-300, "a"), card(-686, "b")}, 1, {}},
        {{card(-100, "")}, 886, {{-200, "a"}, {-686, "b"}}},  // a refund naming none: first charges first
    };
    for (const auto& c : cases) {
        Parts parts;
        for (const ApprovedCard& part : CancellationsOfCharges(ChargesHeld(charges, charges, c.refunded, {}), c.cents)) {
            EXPECT_EQ(part.Veids, kCardKind);
            parts.emplace_back(Cents(part.Summa), part.transactionId.toStdString());
        }
        EXPECT_EQ(parts, c.parts) << c.cents;
    }
    EXPECT_EQ(ChargesLeftMessage(430), "Čeka kartes maksājumos atgriezt atlicis tikai 4.30, vairāk uz karti atgriezt nevar !!!");
}

}  // namespace
