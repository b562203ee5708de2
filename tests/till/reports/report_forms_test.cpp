// The report forms over a real till database seeded with sales, returns, an annulled receipt,
// typed-price lines and Z rows; the parameter dialog's filters; the receipt summary and its CSV.
#include "journal_lines.h"
#include "receipt_summary.h"
#include "report_forms.h"
#include "test_database.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using platform::report::Band;
using platform::report::Report;

namespace {

// One REALIZ journal line as add() binds it. The tests fill it positionally, so the braces run
// date, time, receipt, article, price, quantity, discount, department, then customer key, stored
// customer name, notes, annulled flag, kind, cashier, printed rate and payment rows. Trailing
// members keep their defaults when left out.
struct JournalRow {
    QDate date;
    QString time;
    int receipt;
    QString article;
    // The discount is a percent: journalSum multiplies by (1 - ATLAIDE/100), so 10 on a 3.00 line
    // counts 2.70.
    double price, quantity, discount;
    int department;
    // Empty texts, as the till stores them (not NULL).
    QString customer = QStringLiteral(""), customerName = QStringLiteral(""), notes = QStringLiteral(""),
            annulled = QStringLiteral("F");
    int kind = 1;  // APM_VEIDS: the kind's number plus one
    QString cashier = QStringLiteral("anna");
    std::optional<int> printedRate = {};  // PVN_LIKME; none in a row of a till before it kept one
    QString payments = QStringLiteral("");  // APM_RINDA
};

// Three consecutive days of journal; period() spans all three by default, and period(day, day)
// narrows a report to one of them.
const QDate kDay1(2026, 3, 2), kDay2(2026, 3, 3), kDay3(2026, 3, 4);

// The base is a test database with three departments, three goods, two customers and three named
// payment kinds. Each test adds its own journal lines and Z rows on top.
class ReportFormsTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The untaxed department carries rate -1. The tax-rate report prints "b/n" for it and
        // leaves its tax cell empty.
        for (const auto& [nr, name, rate] : std::vector<std::tuple<int, QString, double>>{
                 {1, "PVN 21%", 21}, {2, "Virtuve", 10}, {3, "Bez PVN", -1}})
            exec("INSERT INTO N_NODALAS (NODALA_NR, GNOS, NODOKLIS) VALUES (:N, :G, :R)", {{":N", nr}, {":G", name}, {":R", rate}});
        for (const auto& [article, name, price, dept] : std::vector<std::tuple<QString, QString, double, int>>{
                 {"100", "Maize", 1.00, 1}, {"200", "Zupa", 3.00, 2}, {"300", "Avīze", 2.00, 3}})
            exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, CENA, NODALA) VALUES (:A, :G, :C, :N)",
                 {{":A", article}, {":G", name}, {":C", price}, {":N", dept}});
        // The key "O'B" holds a quote, so the filter tests can show it reaches the query as a
        // bound value.
        for (const auto& [code, name] : std::vector<std::pair<QString, QString>>{{"K1", "SIA Alfa"}, {"O'B", "O'Brien"}})
            exec("INSERT INTO N_KLIENTI (KODS, GNOS) VALUES (:K, :G)", {{":K", code}, {":G", name}});
        // Kinds 0, 1 and 3 are named and kind 2 is not. A journal row stores kind plus one, so
        // stored 4 appears under "3-Dāvanu karte" and stored 2 under "1-Bankas karte".
        kinds.add(0, "0-Skaidra nauda");
        kinds.add(1, "1-Bankas karte");
        kinds.add(3, "3-Dāvanu karte");
    }

    // A row without printedRate stores a NULL integer in PVN_LIKME, not 0. The tax reports then
    // fall back to the department's current rate.
    void add(const JournalRow& r)
    {
        exec("INSERT INTO REALIZ (CEKA_NR, DATUMS, LAIKS, KL_KODS, KL_NOSAUKUMS, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, "
             "ATLAIDE, APM_VEIDS, KASIERIS, PIEZIMES, ANULETS, PVN_LIKME, APM_RINDA) VALUES (:NR, :D, :T, :KK, :KN, :A, :C, "
             ":N, :Q, :AT, :AV, :KA, :P, :AN, :L, :AR)",
             {{":NR", r.receipt}, {":D", r.date}, {":T", r.time}, {":KK", r.customer}, {":KN", r.customerName},
              {":A", r.article}, {":C", r.price}, {":N", r.department}, {":Q", r.quantity}, {":AT", r.discount},
              {":AV", r.kind}, {":KA", r.cashier}, {":P", r.notes}, {":AN", r.annulled},
              {":L", r.printedRate ? QVariant(*r.printedRate) : QVariant(QMetaType(QMetaType::Int))},
              {":AR", r.payments}});
    }

    // A Z row has no receipt, article or quantity; its number goes into PIEZIMES as "Z=<n>" and
    // its key=value totals into FREEKOMENT. Its NULL DAUDZUMS keeps it out of journalSum.
    void addZ(const QDate& date, int number, const QString& totals)
    {
        exec("INSERT INTO REALIZ (DATUMS, LAIKS, PIEZIMES, FREEKOMENT) VALUES (:D, '23:00:00', :P, :F)",
             {{":D", date}, {":P", QString("Z=%1").arg(number)}, {":F", totals}});
    }

    // A journal of three days: sales of three departments, a return, an annulled receipt, a typed
    // price line (article not in N_PRECE), a line of a department N_NODALAS does not know.
    void seedJournal()
    {
        // Receipt 1, paid in cash (stored kind 1): three loaves at 1.00, then a soup at 3.00 with
        // 10 % off, which is 2.70.
        add({kDay1, "07:59:10", 1, "100", 1.00, 3, 0, 1, "K1", "", "", "F", 1});
        add({kDay1, "07:59:10", 1, "200", 3.00, 1, 10, 2, "K1", "", "", "F", 1});
        // Receipt 2 falls after 22:00 in the untaxed department and is paid by card (stored 2), so
        // it lands in the last hour slot.
        add({kDay1, "22:10:00", 2, "300", 2.00, 1, 0, 3, "", "", "", "F", 2});
        // A typed price: both article 999 and customer X9 are absent from their tables. The
        // customer's name comes only from the row itself.
        add({kDay2, "12:00:40", 3, "999", 4.40, 1, 0, 1, "X9", "Vecais klients", "BR.CENA", "F", 4});
        // A return of two loaves: the negative quantity makes the line -2.00.
        add({kDay2, "23:50:00", 4, "100", 1.00, -2, 0, 1, "O'B", "", "", "F", 1});
        // Department 7 has no N_NODALAS row, so the reports must keep this line without a rate.
        add({kDay2, "23:59:30", 5, "200", 3.00, 1, 0, 7, "", "", "", "F", 2});
        // Annulled with ANULETS 'T': its 50 loaves must stay out of every sum, and it is the only
        // line of the third day.
        add({kDay3, "09:00:00", 6, "100", 1.00, 50, 0, 1, "K1", "", "", "T", 1});
    }

    // This reference total is computed straight from REALIZ, independent of the report code. Z
    // rows drop out through their NULL quantity, and annulled receipts through the ANULETS test.
    double journalSum()
    {
        return value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE DAUDZUMS IS NOT NULL "
                     "AND ANULETS!='T' AND ANULETS IS NOT NULL")
            .toDouble();
    }

    // Each request carries the fixture's payment-kind names, so the reports can title groups by
    // kind.
    ReportRequest period(const QDate& from = kDay1, const QDate& to = kDay3)
    {
        ReportRequest request;
        request.from = from;
        request.to = to;
        request.title = "TEST";
        request.kinds = kinds;
        return request;
    }

    // Keeps the laid-out bands of one kind in layout order, so index 0 is the first such band. For
    // a summary, it is the only one.
    static std::vector<Band> bands(const Report& report, Band::Kind kind)
    {
        std::vector<Band> found;
        for (const Band& band : platform::report::layoutBands(report))
            if (band.kind == kind) found.push_back(band);
        return found;
    }

    PaymentKindList kinds;
};

// ---------------------------------------------------------------- filters of the parameter dialog

TEST(ReportFilterTest, SelectionsBecomeConditionsAndDescriptions)
{
    // "Alfa " ends in a blank, and the one-of-five case expects "Alfa". This shows the
    // descriptions are trimmed.
    const std::vector<SelectionEntry> five{{"A", "Alfa "}, {"B", "Beta"}, {"C", "Cēsis"}, {"D", "Dzelme"}, {"E", "Ezers"}};
    const std::vector<SelectionEntry> four(five.begin(), five.begin() + 4);
    const std::vector<SelectionEntry> one{{"Q'1", "Kvote"}};
    struct Case {
        const char* name;
        std::vector<SelectionEntry> list;
        std::vector<int> chosen;
        QString condition, description;
        QStringList keys;
    };
    // Choosing none or all yields no condition, and all also describes as kAllSelected. Three of
    // four is written as NOT IN over the one left out, with "Nav :," before its name. Two use IN
    // with placeholders in the chosen order. One is an equality. The only entry of a one-entry
    // list counts as all.
    const std::vector<Case> cases{
        {"none", five, {}, "", "", {}},
        {"all 5", five, {0, 1, 2, 3, 4}, "", kAllSelected, {}},
        {"3 of 4", four, {0, 2, 3}, " R.KL_KODS NOT IN(:KL0) ", "Nav :,Beta", {"B"}},
        {"2 of 4", four, {3, 1}, " R.KL_KODS IN(:KL0,:KL1) ", "Dzelme,Beta", {"D", "B"}},
        {"1 of 4", four, {2}, " R.KL_KODS=:KL0 ", "Cēsis", {"C"}},
        {"1 of 1", one, {0}, "", kAllSelected, {}},
        {"quote in the key", five, {0}, " R.KL_KODS=:KL0 ", "Alfa", {"A"}},
    };
    for (const Case& c : cases) {
        // Placeholders take the given prefix and a running index (KL0, KL1). The keys list the
        // values to bind, in the same order.
        const ReportFilter filter = BuildSelectionFilter(c.list, c.chosen);
        EXPECT_EQ(filter.condition("R.KL_KODS", "KL"), c.condition) << c.name;
        EXPECT_EQ(filter.description, c.description) << c.name;
        EXPECT_EQ(filter.keys, c.keys) << c.name;
    }
    EXPECT_TRUE(BuildSelectionFilter(five, {0, 1}, false).empty());
}

// Choosing only "O'B" leaves just its return row. Two of three become NOT IN over X9, so every
// other customer's lines remain.
TEST_F(ReportFormsTest, AFilterKeyHoldingAQuoteIsBoundNotQuoted)
{
    seedJournal();
    const std::vector<SelectionEntry> customers{{"K1", "SIA Alfa"}, {"O'B", "O'Brien"}, {"X9", "X"}};
    ReportRequest request = period();
    request.customers = BuildSelectionFilter(customers, {1});
    const Report report = BuildMenuReport(MenuReport::RealizPaKasieriem, db(), request);
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(report.rows[0].values[1].toDouble(), -2.0);
    request.customers = BuildSelectionFilter(customers, {0, 1});  // 2 of 3: everyone but X9
    const Report negated = BuildMenuReport(MenuReport::RealizPaKasieriem, db(), request);
    // 13.10 for the whole journal less X9's 4.40 gives 8.70.
    EXPECT_EQ(bands(negated, Band::Summary)[0].cells[1], "8.70");  // all but the 4.40 of X9
}

// ---------------------------------------------------------------- the menu reports' models

TEST_F(ReportFormsTest, GroupAndSummarySumsEqualTheJournalsOwnSum)
{
    seedJournal();
    const QString total = platform::report::formatMask(journalSum(), "0.00");
    ASSERT_EQ(total, "13.10");  // 3 + 2.70 + 2 + 4.40 - 2 + 3; the annulled receipt is out
    // sumColumn is where each form prints its money total; the forms lay out their columns
    // differently.
    struct Case {
        MenuReport form;
        int sumColumn;
    };
    for (const Case& c : std::vector<Case>{{MenuReport::RealizPaKlientiem, 2},
                                           {MenuReport::RealizPaKasieriem, 1},
                                           {MenuReport::RealizPaStundam, 1},
                                           {MenuReport::RealizPaKlientiemSummari, 7},
                                           {MenuReport::KopsavNodPreces, 4},
                                           {MenuReport::PaNodokluLikmem, 2},
                                           {MenuReport::AtlidesPaKlientiem, 2}}) {
        const Report report = BuildMenuReport(c.form, db(), period());
        const auto summary = bands(report, Band::Summary);
        ASSERT_EQ(summary.size(), 1u) << int(c.form);
        EXPECT_EQ(summary[0].cells[c.sumColumn], total) << int(c.form);
        // Footers of the outermost groups add up to the summary.
        double footers = 0;
        bool grouped = false;
        for (const Band& footer : bands(report, Band::GroupFooter))
            if (footer.level == 0) footers += footer.cells[c.sumColumn].toDouble(), grouped = true;
        if (grouped) {
            EXPECT_EQ(platform::report::formatMask(footers, "0.00"), total) << int(c.form);
        }
    }
}

// Slot 0 holds everything before 08:00, then there is one slot per hour, and slot 15 runs from
// 22:00 to midnight. The slot's cell is slot + 2, so 12:00 is slot 5 and cell 7.
TEST_F(ReportFormsTest, HoursFallIntoTheirSlots)
{
    seedJournal();
    EXPECT_EQ(HourSlot("07:59:10"), 0);
    EXPECT_EQ(HourSlot("08:00:00"), 1);
    EXPECT_EQ(HourSlot("21:59:59"), 14);
    EXPECT_EQ(HourSlot("22:10:00"), 15);
    EXPECT_EQ(HourSlot("23:50:00"), 15);
    const Report report = BuildMenuReport(MenuReport::RealizPaStundam, db(), period());
    const auto days = bands(report, Band::GroupFooter);
    ASSERT_EQ(days.size(), 2u);  // the third day holds only the annulled receipt
    EXPECT_EQ(days[0].cells[0], "02.03.2026");
    // Receipt 1 at 07:59:10 adds 3.00 and 2.70, which is 5.70.
    EXPECT_EQ(days[0].cells[2], "5.70");   // 0-7.59
    EXPECT_EQ(days[0].cells[17], "2.00");  // 22-24
    EXPECT_EQ(days[1].cells[7], "4.40");   // 12
    // The return of -2.00 and the sale of 3.00 both fall after 22:00 of the second day, giving
    // 1.00.
    EXPECT_EQ(days[1].cells[17], "1.00");  // 23:50 return and 23:59:30 sale
}

TEST_F(ReportFormsTest, TaxRatesListSalesAndReturnsApartAndUntaxedPrintsBn)
{
    seedJournal();
    const Report report = BuildMenuReport(MenuReport::PaNodokluLikmem, db(), period());
    QStringList names, rates, taxes;
    // Detail rows list the departments first, then an empty separator row, then returns titled
    // "Atgr." with the department name.
    for (const Band& band : bands(report, Band::Detail)) names << band.cells[0], rates << band.cells[1], taxes << band.cells[3];
    EXPECT_EQ(names, (QStringList{"PVN 21%", "Virtuve", "Bez PVN", "", "Atgr. PVN 21%"}));
    EXPECT_EQ(rates, (QStringList{"21", "10", "b/n", "", "21"}));
    // The summary tax is each line's tax inside its price, rounded. At 21 %, 3.00, 4.40 and -2.00
    // give 0.52 + 0.76 - 0.35, and 2.70 at 10 % gives 0.25, which makes 1.18.
    EXPECT_EQ(taxes[2], "");  // untaxed: no tax
    // Sales 3 + 4.40 and the return -2 at 21 %, 2.70 at 10 %, each line's tax rounded as printed.
    EXPECT_EQ(bands(report, Band::Summary)[0].cells[3], "1.18");
}

// After department 2's rate went from 12 % to 21 %, each line is taxed at the rate its receipt
// printed (a row stored without one at its department's rate now), and a return is listed once,
// so the rows add up to the report's own totals (a return counted in its sales row and listed
// again beside it made the rows 2.15 short of "Kopā").
TEST_F(ReportFormsTest, EachLineIsTaxedAtTheRateItsReceiptPrinted)
{
    // Department 2 now has rate 21, while two of its lines printed 12. The report must not retax
    // them at 21.
    exec("UPDATE N_NODALAS SET GNOS='Preces', NODOKLIS=21 WHERE NODALA_NR=2");
    // 11.20 at 12 % holds 1.20 tax, and 12.10 at 21 % holds 2.10. The -1.12 return at 12 % holds
    // -0.12, and the 2.42 line with no stored rate takes 21 % for 0.42.
    add({kDay1, "10:00:00", 10, "200", 11.20, 1, 0, 2, "", "", "", "F", 1, "anna", 12});
    add({kDay2, "10:00:00", 11, "200", 12.10, 1, 0, 2, "", "", "", "F", 1, "anna", 21});
    add({kDay2, "11:00:00", 12, "200", 1.12, -1, 0, 2, "", "", "", "F", 1, "anna", 12});
    add({kDay2, "12:00:00", 13, "200", 2.42, 1, 0, 2});  // no printed rate kept: 21 % now
    // Joins the chosen cells of each detail band with '|', so a whole row compares as one string.
    const auto details = [&](MenuReport form, std::vector<int> columns) {
        QStringList cells;
        for (const Band& band : bands(BuildMenuReport(form, db(), period()), Band::Detail)) {
            QStringList row;
            for (const int column : columns) row << band.cells[column];
            cells << row.join('|');
        }
        return cells;
    };
    EXPECT_EQ(details(MenuReport::PaNodokluLikmem, {0, 1, 2, 3}),
              (QStringList{"Preces|12|11.20|1.20", "Preces|21|14.52|2.52", "Atgr. Preces|12|-1.12|-0.12"}));
    // The goods summary nets the return into its rate's row: 11.20 - 1.12 = 10.08 gross, 9.00 net
    // and 1.08 tax. The 21 % row is 12.10 + 2.42 = 14.52.
    EXPECT_EQ(details(MenuReport::KopsavNodPreces, {0, 1, 2, 3, 4}),
              (QStringList{"Zupa|9.00|12|1.08|10.08", "Zupa|12.00|21|2.52|14.52"}));
    // Columns 4, 3, 6 and 7 are receipt number, net, tax and gross, one row per receipt.
    EXPECT_EQ(details(MenuReport::RealizPaKlientiemSummari, {4, 3, 6, 7}),
              (QStringList{"10|10.00|1.20|11.20", "11|10.00|2.10|12.10", "12|-1.00|-0.12|-1.12", "13|2.00|0.42|2.42"}));
    struct Columns {
        MenuReport form;
        int sum, tax;
    };
    // The sum and tax columns differ per form, but each must show 24.60 with 3.60 tax. Its detail
    // rows must add up to that summary.
    for (const Columns& c : {Columns{MenuReport::PaNodokluLikmem, 2, 3}, Columns{MenuReport::KopsavNodPreces, 4, 3},
                             Columns{MenuReport::RealizPaKlientiemSummari, 7, 6}}) {
        const Report report = BuildMenuReport(c.form, db(), period());
        double rows = 0;
        for (const Band& band : bands(report, Band::Detail)) rows += band.cells[c.sum].toDouble();
        const Band total = bands(report, Band::Summary)[0];
        EXPECT_EQ(total.cells[c.sum], "24.60") << int(c.form);
        EXPECT_EQ(platform::report::formatMask(rows, "0.00"), "24.60") << int(c.form);
        EXPECT_EQ(total.cells[c.tax], "3.60") << int(c.form);  // 1.20 + 2.10 - 0.12 + 0.42, as printed
    }
}

// Two loaves at 2.15 (0.75 tax at 21 %) and one taken back: the receipt prints 0.37, the take-back
// taking off its share of its line's tax (0.38), not its own amount's (0.37); a return of the
// same shape alike, its rows below 0.
TEST_F(ReportFormsTest, ATakeBackTakesItsShareOfItsLinesTax)
{
    // The second pass mirrors the first on the next day: receipt 21 with quantities -2 and +1. The
    // expected tax is the negative of the first pass.
    for (const double sign : {1.0, -1.0}) {
        const QDate day = sign > 0 ? kDay1 : kDay2;
        const int receipt = sign > 0 ? 20 : 21;
        // 2 × 2.15 = 4.30 holds 0.75 tax at 21 %. Taking one back removes half of that (0.375,
        // rounded to 0.38), leaving the printed 0.37.
        add({day, "10:00:00", receipt, "100", 2.15, 2 * sign, 0, 1, "", "", "", "F", 1, "anna", 21});
        add({day, "10:00:00", receipt, "100", 2.15, -sign, 0, 1, "", "", "", "F", 1, "anna", 21});
        for (const MenuReport form : {MenuReport::PaNodokluLikmem, MenuReport::RealizPaKlientiemSummari}) {
            const Band total = bands(BuildMenuReport(form, db(), period(day, day)), Band::Summary)[0];
            const int taxColumn = form == MenuReport::PaNodokluLikmem ? 3 : 6;
            EXPECT_EQ(total.cells[taxColumn], sign > 0 ? "0.37" : "-0.37") << int(form);
        }
    }
}

// A receipt of 7.50 paid 6.00 cash and 2.00 by card (0.50 change) is 5.50 cash and 2.00 card in the
// reports by payment kind, not 7.50 of the kind the journal row names.
TEST_F(ReportFormsTest, AReceiptPaidInSeveralKindsIsSplitByItsPaymentRows)
{
    // Both lines carry the receipt's whole payment string "/kind=amount…". The stored kind 2 names
    // the card, but the split must come from the string.
    add({kDay1, "10:00:00", 20, "100", 1.00, 5, 0, 1, "", "", "", "F", 2, "anna", 21, "/0=6.00/1=2.00"});
    add({kDay1, "10:00:00", 20, "200", 2.50, 1, 0, 2, "", "", "", "F", 2, "anna", 10, "/0=6.00/1=2.00"});
    const Report goods = BuildMenuReport(MenuReport::KopsavNodPreces, db(), period());
    QStringList headings, kinds;
    for (const Band& band : bands(goods, Band::GroupHeader))
        if (band.level == 0) headings << band.cells[0];
    for (const Band& band : bands(goods, Band::GroupFooter))
        if (band.level == 0) kinds << band.cells[4];
    EXPECT_EQ(headings, (QStringList{"VEIDS :  Preču/pakalpojumu apmaksa  APMAKSAS VEIDS : 0-Skaidra nauda",
                                     "VEIDS :  Preču/pakalpojumu apmaksa  APMAKSAS VEIDS : 1-Bankas karte"}));
    // 6.00 cash less 0.50 change gives 5.50, and the card gives 2.00. Together that is the
    // receipt's 7.50.
    EXPECT_EQ(kinds, (QStringList{"5.50", "2.00"}));
    EXPECT_EQ(bands(goods, Band::Summary)[0].cells[4], "7.50");

    QStringList summary;
    for (const Band& band : bands(BuildMenuReport(MenuReport::RealizPaKlientiemSummari, db(), period()), Band::Detail))
        summary << band.cells[0] + "|" + band.cells[7];
    // Each line is split in the receipt's proportions, 5.50/7.50 cash and 2.00/7.50 card. The 5.00
    // line gives 3.67 and 1.33, and the 2.50 line gives 1.83 and 0.67.
    EXPECT_EQ(summary, (QStringList{"0-Skaidra nauda|1.83", "0-Skaidra nauda|3.67", "1-Bankas karte|0.67",
                                    "1-Bankas karte|1.33"}));
}

TEST(JournalLinesTest, AReceiptsPartsByPaymentKind)
{
    struct Case {
        QString payments;
        int apmVeids;
        double total;
        std::vector<std::pair<int, double>> parts;
    };
    // Without payment rows, or with an unreadable amount, the whole total goes to the stored kind
    // minus one. Cash takes the change and drops out once it reaches zero. Non-cash parts above
    // the total scale down, so 8.00 paid against 6.00 becomes 3.00 + 3.00. Returns keep their
    // negative parts.
    const Case cases[] = {
        {"/0=6.00/1=2.00", 2, 7.50, {{0, 5.50}, {1, 2.00}}},  // the change comes off the cash
        {"", 2, 7.50, {{1, 7.50}}},
        {"/0=1.00/1=7.00", 2, 7.00, {{1, 7.00}}},  // all the cash given back
        {"/1=5.00/4=2.50", 2, 7.50, {{1, 5.00}, {4, 2.50}}},
        {"/0=-3.00/1=-2.00", 1, -5.00, {{0, -3.00}, {1, -2.00}}},
        {"/0=abc/1=2.00", 1, 5.00, {{0, 5.00}}},              // unreadable: the stored kind
        {"/1=4.00/4=4.00", 2, 6.00, {{1, 3.00}, {4, 3.00}}},  // above the total with no cash: scaled
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, double>> parts;
        for (const PaymentPart& part : ReceiptPaymentParts(c.payments, c.apmVeids, c.total))
            parts.emplace_back(part.kind, std::round(part.amount * 100) / 100);
        EXPECT_EQ(parts, c.parts) << c.payments.toStdString();
    }
}

TEST_F(ReportFormsTest, GoodsSummaryKeepsTypedPricesAndUnknownDepartments)
{
    seedJournal();
    const Report report = BuildMenuReport(MenuReport::KopsavNodPreces, db(), period());
    QStringList headings;
    for (const Band& band : bands(report, Band::GroupHeader)) headings << band.cells[0];
    // The row with stored kind 4 heads its own group under the kind named 3.
    EXPECT_TRUE(headings.contains("VEIDS :  Apmaksa par rēķiniem  APMAKSAS VEIDS : 3-Dāvanu karte")) << headings.join('\n').toStdString();
    EXPECT_TRUE(headings.contains("VEIDS :  Preču/pakalpojumu apmaksa  APMAKSAS VEIDS : 0-Skaidra nauda"));
    QStringList goods;
    for (const Band& band : bands(report, Band::Detail)) goods << band.cells[0] + "|" + band.cells[2];
    // The typed price has no N_PRECE name, so it is listed by article, at its department's rate.
    EXPECT_TRUE(goods.contains("999|21")) << goods.join(' ').toStdString();  // typed price, by its article
    EXPECT_TRUE(goods.contains("Zupa|"));  // department 7 has no row: kept, without a rate
    EXPECT_TRUE(goods.contains("Avīze|b/n"));
}

TEST_F(ReportFormsTest, CustomerNamesFallBackToTheStoredName)
{
    seedJournal();
    const Report report = BuildMenuReport(MenuReport::RealizPaKlientiem, db(), period());
    QStringList headings;
    for (const Band& band : bands(report, Band::GroupHeader)) headings << band.cells[0];
    // Known customers show their N_KLIENTI name, and X9 shows the name stored in its row. Lines
    // without a customer form the empty heading.
    EXPECT_EQ(headings, (QStringList{"", "SIA Alfa", "O'Brien", "Vecais klients"}));
    const Report summary = BuildMenuReport(MenuReport::RealizPaKlientiemSummari, db(), period());
    QStringList kinds;
    for (const Band& band : bands(summary, Band::Detail)) kinds << band.cells[0];
    EXPECT_EQ(kinds, (QStringList{"0-Skaidra nauda", "0-Skaidra nauda", "1-Bankas karte", "3-Dāvanu karte",
                                  "0-Skaidra nauda", "1-Bankas karte"}));
}

TEST_F(ReportFormsTest, PriceDeviationsListSoldPricesOtherThanTheItems)
{
    seedJournal();
    const Report report = BuildMenuReport(MenuReport::CenuNobides, db(), period());
    const auto rows = bands(report, Band::Detail);
    // The return sells at the item's price, and the typed price has no item to compare with. Only
    // the discounted soup differs, at 2.70 against 3.00.
    ASSERT_EQ(rows.size(), 1u);  // the 10 % discount on Zupa
    EXPECT_EQ(rows[0].cells[3], "2.70");
    EXPECT_EQ(rows[0].cells[1], "SIA Alfa");
}

// ---------------------------------------------------------------- order slips

TEST_F(ReportFormsTest, KitchenSlipMarksTheOrderOnlyOncePrinted)
{
    // Order 7 has a live soup (DZESTS 'F'), a live loaf (DZESTS NULL) and a deleted loaf. Only the
    // soup is from the department the kitchen slip lists.
    exec("INSERT INTO O_PASUT (PASUT_NR, ARTIKULS, DAUDZUMS, CENA, DZESTS) VALUES (7, '200', 2, 3, 'F')");
    exec("INSERT INTO O_PASUT (PASUT_NR, ARTIKULS, DAUDZUMS, CENA, DZESTS) VALUES (7, '100', 1, 1, NULL)");
    exec("INSERT INTO O_PASUT (PASUT_NR, ARTIKULS, DAUDZUMS, CENA, DZESTS) VALUES (7, '100', 5, 1, 'T')");
    const auto marked = [&] { return value("SELECT COUNT(*) FROM O_PASUT WHERE PRN_VIRTUVE='T'").toInt(); };
    std::vector<Report> printed;
    bool printerReady = false;
    // The handler records every page it is handed and reports success only when printerReady is
    // set. This lets the test fail the first print.
    platform::report::setPrintHandler([&](const Report& report) {
        printed.push_back(report);
        return printerReady;
    });
    // A slip that did not print leaves its lines for the next one.
    EXPECT_EQ(PrintPasutijumsSaurs(db(), "Galds 3", 7), KitchenSlip::NotPrinted);
    EXPECT_EQ(marked(), 0);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].rows.size(), 1u);  // department 2 only
    EXPECT_EQ(printed[0].rows[0].values[0].toString(), "Zupa");
    printerReady = true;
    EXPECT_EQ(PrintPasutijumsSaurs(db(), "Galds 3", 7), KitchenSlip::Printed);
    // A printed slip marks all three order lines, the deleted one too. The third call then finds
    // nothing new.
    EXPECT_EQ(marked(), 3);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].rows.size(), 1u);
    // Nothing new for the kitchen: no page.
    EXPECT_EQ(PrintPasutijumsSaurs(db(), "Galds 3", 7), KitchenSlip::NothingNew);
    EXPECT_EQ(printed.size(), 2u);
    // The handler captures this test's locals, so it is cleared before they go out of scope.
    platform::report::setPrintHandler({});

    // The order printout lists the live lines, whose deleted flag is 'F' or not set at all.
    const Report order = BuildPasutijums(db(), "Galds 3", 7);
    // The two live lines are 2 × 3.00 + 1 × 1.00 = 7.00; the deleted loaf is left out.
    ASSERT_EQ(order.rows.size(), 2u);
    EXPECT_EQ(bands(order, Band::Summary)[0].cells[4], "7.00");
    const int isn = value("SELECT MIN(ISN) FROM O_PASUT").toInt();
    EXPECT_EQ(BuildVirtuveAnulets(db(), "Galds 3", isn).rows.size(), 1u);
}

// ---------------------------------------------------------------- receipt summary

TEST(ZTotalsTest, RatesAreReadFromWholeKeysOfTheirGroups)
{
    // PVN_NR_L opens a rate group, and PVN_L and BEZ_PVN_L belong to the last group opened. Groups
    // of the same rate add up: 121.00 + 12.10 = 133.10 at 21 %.
    struct Case {
        const char* name;
        QString text;
        double sales21, tax21, sales10, sales0;
    };
    // The third case puts 21.50 in a 10 % group. It must not count under 21, because keys are
    // matched whole and the group's PVN_L decides the rate.
    const std::vector<Case> cases{
        {"two 21 % groups",
         "SAK_ATL=0.00|PVN_NR_L=1|PVN_L=21|BEZ_PVN_L=121.00|PVN_SUM_L=21.00|PVN_NR_L=4|PVN_L=21|BEZ_PVN_L=12.10|"
         "PVN_SUM_L=2.10|BEZ_PVN=110.00|PVN_SUM=23.10|",
         133.10, 23.10, 0, 0},
        {"no group", "SAK_ATL=0.00|BEZ_PVN=0.00|PVN_SUM=0.00|", 0, 0, 0, 0},
        {"a 10 % group whose sum begins with 21",
         "SAK_ATL=0.00|PVN_NR_L=2|PVN_L=10|BEZ_PVN_L=21.50|PVN_SUM_L=1.95|PVN_NR_L=3|PVN_L=0|BEZ_PVN_L=5.00|"
         "PVN_SUM_L=0.00|BEZ_PVN=24.55|PVN_SUM=1.95|",
         0, 0, 21.50, 5.00},
    };
    for (const Case& c : cases) {
        const ZTotals totals = ParseZTotals(c.text);
        EXPECT_DOUBLE_EQ(totals.salesByRate.count(21) ? totals.salesByRate.at(21) : 0, c.sales21) << c.name;
        EXPECT_DOUBLE_EQ(totals.taxByRate.count(21) ? totals.taxByRate.at(21) : 0, c.tax21) << c.name;
        EXPECT_DOUBLE_EQ(totals.salesByRate.count(10) ? totals.salesByRate.at(10) : 0, c.sales10) << c.name;
        EXPECT_DOUBLE_EQ(totals.salesByRate.count(0) ? totals.salesByRate.at(0) : 0, c.sales0) << c.name;
    }
    // value() reads any key of the text by its whole name.
    EXPECT_DOUBLE_EQ(ParseZTotals("BEZ_PVN=1.00|APM_BANKA=2.50|ATGR_BANKA=9.00|").value("APM_BANKA"), 2.50);
}

TEST_F(ReportFormsTest, SummaryAddsADaysZReportsAndCountsItsReceipts)
{
    // Day 1: two receipts then a Z; day 2: receipts 3 (typed price), 4 (return), 5, then two Z
    // reports; day 3: only an annulled receipt and a Z.
    const QString z1 = "SAK_ATL=0.00|PVN_NR_L=1|PVN_L=21|BEZ_PVN_L=3.00|PVN_SUM_L=0.52|PVN_NR_L=2|PVN_L=10|"
                       "BEZ_PVN_L=2.70|PVN_SUM_L=0.25|PVN_NR_L=3|PVN_L=-1|BEZ_PVN_L=2.00|PVN_SUM_L=0.00|BEZ_PVN=6.93|"
                       "PVN_SUM=0.77|INKAS=1.00|INKAS_TARA=0.00|KOREKC_SK=1|APM_BANKA=2.00|APM_1=0.00|APM_KASE=5.70|";
    const QString z2 = "SAK_ATL=0.00|PVN_NR_L=1|PVN_L=21|BEZ_PVN_L=5.40|PVN_SUM_L=0.94|BEZ_PVN=4.46|PVN_SUM=0.94|"
                       "INKAS=0.00|INKAS_TARA=0.50|KOREKC_SK=0|APM_BANKA=3.00|APM_1=4.40|APM_KASE=-2.00|";
    const QString z3 = "SAK_ATL=0.00|PVN_NR_L=2|PVN_L=10|BEZ_PVN_L=3.00|PVN_SUM_L=0.27|BEZ_PVN=2.73|PVN_SUM=0.27|"
                       "APM_KASE=3.00|";
    const QString empty = "SAK_ATL=0.00|BEZ_PVN=0.00|PVN_SUM=0.00|";
    // These rows use the defaults, so all are cash, with no customer and no printed rate.
    add({kDay1, "07:59:10", 1, "100", 1.00, 3, 0, 1});
    add({kDay1, "07:59:10", 1, "200", 3.00, 1, 10, 2});
    add({kDay1, "22:10:00", 2, "300", 2.00, 1, 0, 3});
    addZ(kDay1, 1, z1);
    add({kDay2, "12:00:40", 3, "999", 4.40, 1, 0, 1});
    add({kDay2, "23:50:00", 4, "100", 1.00, -2, 0, 1});
    addZ(kDay2, 2, z2);
    add({kDay2, "23:59:30", 5, "200", 3.00, 1, 0, 2});
    addZ(kDay2, 3, z3);
    add({kDay3, "09:00:00", 6, "100", 1.00, 50, 0, 1, "", "", "", "T"});
    addZ(kDay3, 4, empty);

    // The address parts are joined with single blanks, so the empty parts leave trailing blanks.
    // The grand figures are in cents, so 123456 prints 1234.56 and 21000 prints 210.00.
    SummaryHead head{{" Veikals ", "Rīga", "", ""}, "POS1", "VID9", 123456, 21000};
    const Report report = BuildCekuKopsav(db(), kDay1, kDay3, "ČEKU KOPSAVILKUMA ATSKAITE ", head);
    EXPECT_EQ(report.headLines, (QStringList{"POS klienta dati : Veikals Rīga  ", "Kases S/N : POS1/VID9",
                                             "Grand Total : 1234.56", "Grand PVN : 210.00"}));
    const QStringList csv = CekuKopsavCsvLines(report);
    ASSERT_EQ(csv.size(), 3);
    // The first day has its rate groups at 21 %, 10 % and untaxed, totalling 3.00 + 2.70 + 2.00 =
    // 7.70. Then come the Z's bank, cash, APM_1, INKAS and INKAS_TARA figures. After those are two
    // receipts, their mean 3.85 and one correction.
    EXPECT_EQ(csv[0], "02.03.2026;3.00;0.52;2.70;0.25;0.00;7.70;2.00;5.70;0.00;1.00;0.00;2;3.85;1");
    // Receipts 3 and 5: the return does not count; the two Z reports make one line.
    EXPECT_EQ(csv[1], "03.03.2026;5.40;0.94;3.00;0.27;0.00;8.40;3.00;1.00;4.40;0.00;0.50;2;4.20;0");
    // The third day holds only an annulled receipt, so its receipt count and mean are zero.
    EXPECT_EQ(csv[2], "04.03.2026;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;0.00;0");
    const auto summary = bands(report, Band::Summary);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].cells[6], "16.10");
    EXPECT_EQ(summary[0].cells[13], "4.03");  // 16.10 / 4

    QTemporaryDir folder;
    // The file is kSummaryCsvFile in the given folder, one line per day ended by CRLF.
    ASSERT_TRUE(WriteCekuKopsavCsv(csv, folder.path().toStdString()));
    QFile file(folder.filePath(kSummaryCsvFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("02.03.2026;3.00;0.52;2.70;0.25;0.00;7.70;2.00;5.70;0.00;1.00;0.00;2;3.85;1\r\n"
                                         "03.03.2026;5.40;0.94;3.00;0.27;0.00;8.40;3.00;1.00;4.40;0.00;0.50;2;4.20;0\r\n"
                                         "04.03.2026;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;0.00;0\r\n"));
}

// ---------------------------------------------------------------- pages

// A narrow column keeps room for its title's words ("Likme" beside "Summa bez PVN"), the others
// share the rest of the page by their relative widths.
TEST_F(ReportFormsTest, EveryColumnHoldsItsTitlesWords)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The page is 1120 pixels wide. The total must fall within it, yet at most one pixel per
    // column short of it.
    constexpr int kPage = 1120;
    for (MenuReport form : {MenuReport::RealizPaKlientiem, MenuReport::RealizPaKasieriem, MenuReport::RealizPaStundam,
                            MenuReport::RealizPaKlientiemSummari, MenuReport::KopsavNodPreces,
                            MenuReport::PaNodokluLikmem, MenuReport::CenuNobides, MenuReport::AtlidesPaKlientiem}) {
        // No journal is seeded, so the widths depend only on the column definitions and titles.
        const Report report = BuildMenuReport(form, db(), period());
        const std::vector<int> widths = platform::report::columnWidths(report.columns, kPage, metrics);
        ASSERT_EQ(widths.size(), report.columns.size());
        int total = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            for (const QString& word : report.columns[c].title.split(' ', Qt::SkipEmptyParts))
                EXPECT_GE(widths[c], metrics.horizontalAdvance(word) + 2 * platform::report::cellMargin(metrics))
                    << report.title.toStdString() << ": " << word.toStdString();
            total += widths[c];
        }
        EXPECT_LE(total, kPage) << report.title.toStdString();
        EXPECT_GE(total, kPage - int(widths.size())) << report.title.toStdString();
    }
}

// Every menu form is rendered, together with the receipt summary under an empty head and an order
// slip for an order with no lines. Each file must start with the PDF signature and exceed 1000
// bytes.
TEST_F(ReportFormsTest, EveryReportRendersToPdf)
{
    seedJournal();
    QTemporaryDir folder;
    std::vector<Report> reports;
    for (MenuReport form : {MenuReport::RealizPaKlientiem, MenuReport::RealizPaKasieriem, MenuReport::RealizPaStundam,
                            MenuReport::RealizPaKlientiemSummari, MenuReport::KopsavNodPreces,
                            MenuReport::PaNodokluLikmem, MenuReport::CenuNobides, MenuReport::AtlidesPaKlientiem})
        reports.push_back(BuildMenuReport(form, db(), period()));
    reports.push_back(BuildCekuKopsav(db(), kDay1, kDay3, "ČEKU KOPSAVILKUMA ATSKAITE ", {}));
    reports.push_back(BuildPasutijums(db(), "Galds", 1));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const QString file = folder.filePath(QString("report%1.pdf").arg(i));
        ASSERT_TRUE(platform::report::writePdf(reports[i], file));
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-") << i;
        EXPECT_GT(pdf.size(), 1000) << i;
    }
}

}  // namespace
