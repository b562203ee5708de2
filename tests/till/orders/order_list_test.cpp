// The orders list on a real till database: which lines each filter lists, names with quotes bound
// as parameters, the item names by 13 characters, the rounded total, the tabs' names, the next
// order number and the quick items.
#include "order_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testsupport::StoredLine;

// Fixture over the till database that OrderList tests share; store() adds one O_PASUT row and
// day() gives a filter for the stored rows' date.
class OrderList : public testsupport::OrderDatabaseTest {
protected:
    // Gathers only the article of each listed line into a set, so order and duplicates drop out;
    // the tests that check order read ReadOrderList directly.
    std::set<QString> listed(const OrderFilter& filter) {
        std::set<QString> articles;
        for (const OrderLine& l : ReadOrderList(db(), filter)) articles.insert(l.artikuls);
        return articles;
    }
};

// Each tag spells deleted-paid, with N for a null flag; a row marked deleted 'T' is never listed,
// whatever the payment filter.
TEST_F(OrderList, DeletedAndPaidFlagsUnderEachFilterItem) {
    const struct {
        const char* tag;
        QVariant dzests, apmaksats;
    } rows[] = {
        {"N-N", {}, {}},     {"N-F", {}, "F"},     {"N-T", {}, "T"},
        {"T-N", "T", {}},    {"T-F", "T", "F"},    {"T-T", "T", "T"},
        {"X-F", "X", "F"},  // anything but 'T' is live
    };
    // The article is the tag, so a listed set reads as the flag pairs that passed the filter.
    for (const auto& r : rows) store({.artikuls = r.tag, .apmaksats = r.apmaksats, .dzests = r.dzests});

    const struct {
        PaymentFilter filter;
        std::set<QString> expected;
    } cases[] = {
        {PaymentFilter::Unpaid, {"N-F", "X-F"}},
        {PaymentFilter::Paid, {"N-T"}},
        {PaymentFilter::All, {"N-N", "N-F", "N-T", "X-F"}},
    };
    // Unpaid takes 'F' only, so a null paid flag (N-N) shows under All alone; the filter's number
    // in the message names the failing case.
    for (const auto& c : cases) EXPECT_EQ(listed(day(c.filter)), c.expected) << int(c.filter);
}

// The quotes in O'Brien and Terase'2 would break a query that spliced the text in, so these rows
// pass only if the filters bind them as parameters.
TEST_F(OrderList, WaiterTableAndPeriodFiltersBindTheirTexts) {
    store({.artikuls = "a", .barmenis = "O'Brien", .galds = "Terase'2"});
    store({.artikuls = "b", .barmenis = "O'Brien", .galds = "1"});
    store({.artikuls = "c", .barmenis = "Anna", .galds = "Terase'2"});
    store({.artikuls = "d", .barmenis = "Visi Bārmeņi", .galds = "Visi"});
    store({.artikuls = "e", .barmenis = "Anna", .galds = "1", .datums = QDate(2026, 5, 5)});

    // The filters narrow together: waiter gives a and b, waiter and table give a, and with the
    // waiter reset the table alone gives a and c.
    OrderFilter f = day();
    f.barmenis = "O'Brien";
    EXPECT_EQ(listed(f), (std::set<QString>{"a", "b"}));
    f.galds = "Terase'2";
    EXPECT_EQ(listed(f), (std::set<QString>{"a"}));
    f.barmenis.reset();
    EXPECT_EQ(listed(f), (std::set<QString>{"a", "c"}));
    // "Visi Bārmeņi" and "Visi" match as plain values and list row d alone, not every waiter or
    // table.
    f.barmenis = "Visi Bārmeņi";
    f.galds = "Visi";
    EXPECT_EQ(listed(f), (std::set<QString>{"d"}));

    // Widening the end to 2026-05-05 lists all five rows; a start after that end lists none.
    OrderFilter period = day();
    period.to = QDate(2026, 5, 5);
    EXPECT_EQ(listed(period).size(), 5u);
    period.from = QDate(2026, 5, 6);
    EXPECT_TRUE(listed(period).empty());

    // Waiters are distinct and sorted across every date; tables are distinct for the waiter over
    // the period, and std::nullopt takes any waiter, so 2026-05-05 gives only row e's "1".
    EXPECT_EQ(ReadWaiters(db()), (QStringList{"Anna", "O'Brien", "Visi Bārmeņi"}));
    EXPECT_EQ(ReadTables(db(), QString("O'Brien"), QDate(2026, 5, 4), QDate(2026, 5, 4)), (QStringList{"1", "Terase'2"}));
    EXPECT_EQ(ReadTables(db(), std::nullopt, QDate(2026, 5, 5), QDate(2026, 5, 5)), QStringList{"1"});
}

// Lines come by order number, then by key: order 1's y and z in the order they were stored, then
// order 2's x.
TEST_F(OrderList, OrderAndTabsOfTheList) {
    const int second = store({.pasutNr = 2, .artikuls = "x"});
    const int first = store({.pasutNr = 1, .artikuls = "y"});
    const int third = store({.pasutNr = 1, .artikuls = "z"});
    std::vector<int> keys;
    for (const OrderLine& l : ReadOrderList(db(), day())) keys.push_back(l.isn);
    EXPECT_EQ(keys, (std::vector<int>{first, third, second}));
}

TEST_F(OrderList, EmptyTable) {
    EXPECT_TRUE(ReadOrderList(db(), day(PaymentFilter::All)).empty());
    EXPECT_TRUE(ReadWaiters(db()).isEmpty());
    EXPECT_TRUE(ReadTables(db(), std::nullopt, QDate(2026, 5, 4), QDate(2026, 5, 4)).isEmpty());
    // An empty list totals zero, printed two decimals wide to ten characters.
    EXPECT_EQ(OrderTotalText(OrderListTotal({})), "      0.00");
    EXPECT_EQ(OrderTotalText(-0.001), "      0.00");  // never "-0.00"
    EXPECT_EQ(NextOrderNumber(db()), 1);
}

// The next number is one more than the highest number on any row, paid, deleted or of another
// date: 9 + 1 = 10.
TEST_F(OrderList, NextNumberCountsEveryLineOfEveryDate) {
    store({.pasutNr = 4});
    store({.pasutNr = 9, .apmaksats = "T", .dzests = "T", .datums = QDate(2020, 1, 1)});
    EXPECT_EQ(NextOrderNumber(db()), 10);
}

// Each 0.005 line rounds to 0.01 before adding, giving 0.02.
TEST_F(OrderList, TotalRoundsEachLineBeforeAdding) {
    store({.cena = 0.005});
    store({.cena = 0.005});
    EXPECT_EQ(OrderTotalText(OrderListTotal(ReadOrderList(db(), day()))), "      0.02");

    // A discount lowers the line: 3 x 2.15 less 10 % is 5.805, 5.81 in the total.
    exec("DELETE FROM O_PASUT");
    // A discount is stored negative: -10 is 10 % off.
    store({.cena = 2.15, .daudzums = 3, .atlaide = -10});
    const auto lines = ReadOrderList(db(), day());
    EXPECT_EQ(OrderTotalText(OrderListTotal(lines)), "      5.81");
    // summa() is price times quantity before the discount: 3 x 2.15 = 6.45.
    EXPECT_DOUBLE_EQ(lines.front().summa(), 6.45);
}

// Only the first 13 characters find the item, so the trailing XYZ is ignored; article 999 has no
// item and gets an empty name.
TEST_F(OrderList, ItemNamesByTheFirstThirteenCharacters) {
    store({.artikuls = "4750001000017XYZ"});
    store({.artikuls = "100"});
    store({.artikuls = "999"});
    std::vector<QString> names;
    for (const OrderLine& l : ReadOrderList(db(), day())) names.push_back(l.nosaukums);
    EXPECT_EQ(names, (std::vector<QString>{"Rupjmaize", "Kafija", ""}));
}

// Twelve items have shortcuts and names zero-padded to two digits, so the text order of the names
// follows i.
TEST_F(OrderList, QuickItemsByNameAndTheirArticles) {
    for (int i = 0; i < 12; ++i)
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, CENA, SHORTKEY) VALUES (:A, :G, 1, :K)",
             {{"A", QString("Q%1").arg(i)}, {"G", QString("Ātrais %1").arg(i, 2, 10, QChar('0'))},
              {"K", QString("Ctrl+%1").arg(i)}});
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, CENA, SHORTKEY) VALUES ('E', 'Bez', 1, '')");
    // With a limit of 11, "Ātrais 11" falls outside; the list runs from "Ātrais 00" to "Ātrais
    // 10".
    const auto items = ReadQuickItems(db(), 11);
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items.front().gnos, "Ātrais 00");
    EXPECT_EQ(items.back().gnos, "Ātrais 10");
    // A key no item has gives an empty article.
    EXPECT_EQ(QuickItemArticle(db(), "Ctrl+3"), "Q3");
    EXPECT_EQ(QuickItemArticle(db(), "F12"), "");
}

}  // namespace
