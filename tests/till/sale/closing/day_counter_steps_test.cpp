// The day counter steps one by one: what a receipt's lines and rows add, and each record's new
// text from the one it holds, or none when a field would not hold it.
#include "closing_fixture.h"
#include "day_counter_steps.h"

namespace {

// Each pair sets departmentCents at its slot and leaves every other slot default; a slot listed
// twice keeps its last cents. For example, Departments({{5, 597}}) gives 597 in slot 5 only.
LineAmounts Departments(std::initializer_list<std::pair<int, long long>> bySlot) {
    LineAmounts amounts;
    for (const auto& [slot, cents] : bySlot) amounts.departmentCents[std::size_t(slot)] = cents;
    return amounts;
}

// Each case's lines go through CountedLineAmounts, and all of the LineAmounts must come out equal.
// For example, Line("A", 1.25, 2, 2, 10) is 2 x 1.25 = 250 cents less 10%, so 225 goes to slot 2
// with 25 of discount, and that discount is negated on a return. The bottle is 5 x 0.10 = 50
// cents: it counts as packaging only on a return and is plain department-3 goods on a sale.
TEST(DayCounterSteps, WhatTheLinesAdd) {
    TCekaRinda bottle = Line("TARA", 0.10, 5, 3);
    bottle.Tara = true;
    struct Case {
        const char* name;
        std::vector<TCekaRinda> lines;
        bool isReturn;
        LineAmounts amounts;
    };
    // The lambda copies the starting amounts, lets the case set its extra fields, and returns the
    // copy, so each case stays one expression.
    const auto with = [](LineAmounts amounts, auto change) {
        change(amounts);
        return amounts;
    };
    const Case cases[] = {
        {"a sale to its department", {Line("A", 1.99, 3, 5)}, false, Departments({{5, 597}})},
        {"a sale's discount", {Line("A", 1.25, 2, 2, 10)}, false,
         with(Departments({{2, 225}}), [](LineAmounts& a) { a.discountCents = 25; })},
        {"a return takes its discount off", {Line("A", 1.25, 2, 2, 10)}, true,
         with(Departments({{2, 225}}), [](LineAmounts& a) { a.discountCents = -25; a.returnsGoods = true; })},
        {"returned packaging alone", {bottle}, true, with(LineAmounts{}, [](LineAmounts& a) { a.packagingCents = 50; })},
        {"goods beside returned packaging", {Line("A", 2.00, 1, 3), bottle}, true,
         with(Departments({{3, 200}}), [](LineAmounts& a) { a.packagingCents = 50; a.returnsGoods = true; })},
        {"packaging sold is goods", {bottle}, false, Departments({{3, 50}})},
        {"a voided line is a correction", {Line("A", 1.99, 2, 1), Line("A", 1.99, -1, 1)}, false,
         with(Departments({{1, 199}}), [](LineAmounts& a) { a.correctionCount = 1; a.correctionCents = -199; })},
        {"department 45 in slot 1, 75 in the voucher slot", {Line("A", 1.00, 1, 45), Line("B", 2.00, 1, 75)}, false,
         Departments({{1, 100}, {7, 200}})},
        {"department 0 in no slot, its discount still counted", {Line("C", 4.00, 1, 0, 50)}, false,
         with(LineAmounts{}, [](LineAmounts& a) { a.discountCents = 200; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument, 7, is the slot where the voucher case expects department 75's 200
        // cents.
        EXPECT_EQ(CountedLineAmounts(c.lines, c.isReturn, 7), c.amounts);
    }
}

// DaySums lays out 24 entries of 10 characters each, a 2-character rate and then 8 characters of
// cents, so a full text is 240 characters.
TEST(DayCounterSteps, DepartmentSums) {
    const QString sums = DaySums({21, 12, 5});
    // The lambda cuts out entry d, or gives "none" when DaySumsText returns no text because a
    // field would overflow.
    const auto entry = [](const CounterText& text, int d) { return text ? text->mid((d - 1) * 10, 10) : "none"; };
    struct Case {
        const char* name;
        QString old;
        LineAmounts amounts;
        bool isReturn;
        int slot;
        const char* entry;  // of the slot, in the new text
    };
    LineAmounts packagingOnly;
    packagingOnly.departmentCents[3] = 500;  // not counted: no goods returned
    LineAmounts returned = Departments({{3, 500}});
    returned.returnsGoods = true;
    // The overflow cases replace characters 22..29, the cents of entry 3. For example, 99999499 +
    // 500 = 99999999 still fits 8 characters, but 99999500 + 500 needs 9, and so does -9999501 -
    // 500 = -10000001. The 15-character text holds no entry 3, so its rate comes out blank.
    const Case cases[] = {
        {"a sale adds", sums, Departments({{3, 500}}), false, 3, " 5     500"},
        {"its rate kept, the others as they were", sums, Departments({{3, 500}}), false, 2, "12       0"},
        {"a return of goods takes off", sums, returned, true, 3, " 5    -500"},
        {"a return of packaging alone changes nothing", sums, packagingOnly, true, 3, " 5       0"},
        {"a short text read as blank entries", sums.left(15), Departments({{3, 500}}), false, 3, "       500"},
        {"the last cent that fits", QString(sums).replace(22, 8, "99999499"), Departments({{3, 500}}), false, 3,
         " 599999999"},
        {"one cent more does not", QString(sums).replace(22, 8, "99999500"), Departments({{3, 500}}), false, 3, "none"},
        {"nor below zero", QString(sums).replace(22, 8, "-9999501"), returned, true, 3, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CounterText text = DaySumsText(c.old, c.amounts, c.isReturn);
        EXPECT_EQ(entry(text, c.slot), c.entry);
        // The size is checked only when a text was produced, since an overflow yields none.
        if (text) {
            EXPECT_EQ(text->size(), 240);
        }
    }
}

// Slots 1 and 2 hold 447 cents together. Rows of kind 0, 1 and 12 count as paid out, for example
// -4.47 gives -447, while kind 2 adds nothing. A mixed return therefore counts only its -2.47 cash
// row.
TEST(DayCounterSteps, WhatAReturnPaidOut) {
    LineAmounts amounts = Departments({{1, 300}, {2, 147}});
    struct Case {
        std::vector<std::pair<int, double>> rows;
        long long paidOut;
    } cases[] = {
        {{{0, -4.47}}, -447},
        {{{1, -4.47}}, -447},
        {{{12, -4.47}}, -447},
        {{{2, -4.47}}, 0},
        {{{2, -2.00}, {0, -2.47}}, -247},
        {{{0, -2.47}, {5, -2.00}}, -247},
    };
    for (const Case& c : cases) {
        // The trace names each case by the kind of its first row, because these cases have no
        // names.
        SCOPED_TRACE(c.rows[0].first);
        EXPECT_EQ(ReturnPaidOutCents(amounts, Payments(c.rows)), c.paidOut);
    }
    // A row after the first unused one is no row of the receipt.
    TApmaksas rows = Payments({{0, -4.47}});
    rows[2] = {-2.00, QString(), 2};
    EXPECT_EQ(ReturnPaidOutCents(amounts, rows), -447);
}

// Cash adds no counter. Kind 1 goes to BANKA_SUM on a sale and to BANKA_ATGR on a return, and
// kinds 2 and 3 go to APM_SUM1 and APM_SUM2. Kind 12 lands in APM_SUM10 or APM_SUM11 depending on
// the fiscal kind. The additions keep the order of the rows.
TEST(DayCounterSteps, PaymentCountersOfTheRows) {
    using Additions = std::vector<PaymentCounterAddition>;
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> rows;
        bool isReturn;
        int fmKind;
        Additions additions;
    };
    const Case cases[] = {
        {"cash counts nowhere", {{0, 5.00}}, false, TFMProc::MemorixModule, {}},
        {"the card after cash", {{0, 5.00}, {1, 6.00}}, false, TFMProc::MemorixModule, {{"BANKA_SUM", 600}}},
        {"the card on a return", {{1, -3.00}}, true, TFMProc::MemorixModule, {{"BANKA_ATGR", -300}}},
        {"kind k to APM_SUM<k-1>", {{3, 4.00}, {2, 1.00}}, false, TFMProc::UsbDevice,
         {{"APM_SUM2", 400}, {"APM_SUM1", 100}}},
        {"the second currency on the module", {{12, 3.00}}, false, TFMProc::MemorixModule, {{"APM_SUM10", 300}}},
        {"the second currency elsewhere", {{12, 3.00}}, false, TFMProc::UsbDevice, {{"APM_SUM11", 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaymentCounterAdditions(Payments(c.rows), c.isReturn, c.fmKind), c.additions);
    }
    TApmaksas rows = Payments({{1, 5.00}});
    rows[2] = {2.00, QString(), 2};
    // Only the first row's 500 reaches BANKA_SUM, because the row placed after the unused index 1
    // is ignored.
    EXPECT_EQ(PaymentCounterAdditions(rows, false, TFMProc::MemorixModule), (Additions{{"BANKA_SUM", 500}}));
}

// Each record's text from what it holds, up to the last value its fields hold.
TEST(DayCounterSteps, RecordTexts) {
    struct Case {
        const char* name;
        std::function<CounterText()> text;
        CounterText expected;
    };
    // Currency entries are a 3-character code and 8 characters of cents, padded out to 330
    // characters. Adding 2000 turns USD's 150 into 2150, and an unknown code leaves the entries as
    // they were, only padded.
    const QString currencies = "EUR       0USD     150";
    const Case cases[] = {
        {"returns at the left", [] { return ReturnsText("-100     ", -247); }, "-347     "},
        {"returns from nothing", [] { return ReturnsText("", -247); }, "-247     "},
        {"returns' last that fits", [] { return ReturnsText("-99999899", -100); }, "-99999999"},
        {"returns overflow", [] { return ReturnsText("-99999900", -100); }, std::nullopt},
        {"a payment sum", [] { return PaymentSumText("     100", 600); }, "     700"},
        {"a payment sum below zero", [] { return PaymentSumText("    1000", -300); }, "     700"},
        {"a payment sum overflows", [] { return PaymentSumText("99999900", 100); }, std::nullopt},
        {"count and sum", [] { return CountAndSumText("   2     -50", 1, -199); }, "   3    -249"},
        {"count and sum from nothing", [] { return CountAndSumText("", 1, 50); }, "   1      50"},
        {"the count overflows", [] { return CountAndSumText("9999       0", 1, 50); }, std::nullopt},
        {"the sum overflows", [] { return CountAndSumText("   199999999", 1, 1); }, std::nullopt},
        {"the day's discount", [] { return DiscountText("           25", -25); }, "            0"},
        {"the day's discount overflows", [] { return DiscountText("9999999999999", 1); }, std::nullopt},
        {"a currency's entry", [&] { return CurrencySumsText(currencies, "USD", 2000); },
         ("EUR       0USD    2150" + QString(308, ' '))},
        {"a currency no entry holds", [&] { return CurrencySumsText(currencies, "GBP", 2000); },
         currencies.leftJustified(330)},
        {"a currency's entry overflows", [] { return CurrencySumsText("USD99999999", "USD", 1); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text is built only here, inside the loop, while the currencies string that two
        // lambdas capture by reference is still in scope.
        EXPECT_EQ(c.text(), c.expected);
    }
}

}  // namespace
