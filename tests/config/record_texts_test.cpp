// The record texts of the set-up program without a device: numbers, counters, the department and
// currency tables and the viewer's lines.
#include "record_texts.h"

#include <gtest/gtest.h>

namespace setuprecords {
namespace {

// Each value is cents times 0.01, so it carries binary error (11499 × 0.01 is not exactly 114.99);
// generalNumber must still print the shortest decimal, drop trailing zeros (250 cents give "2.5",
// not "2.50"), print zero as "0", keep the sign and keep all twelve digits of 1234567890.12.
TEST(RecordTexts, AmountsInTheGeneralFormat)
{
    const std::pair<double, const char*> cases[] = {
        {11499 * 0.01, "114.99"}, {250 * 0.01, "2.5"}, {0, "0"}, {1250 * 0.01, "12.5"}, {-33 * 0.01, "-0.33"},
        {123456789012 * 0.01, "1234567890.12"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(generalNumber(value), QString::fromLatin1(text)) << text;
}

// A name fits when it has at most 15 characters, a blank included, or when it is a kind's default,
// which marks the kind not in use even when cut to 15; "1. KarApmaksas veids" loses the mark when
// cut, so it fails.
TEST(RecordTexts, AKindsNameFitsItsRecordOrMarksTheKindNotInUse)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"Dāvanu karte un", true},          // 15
        {"Dāvanu karte un ", false},        // 16, a blank counts
        {"1. Apmaksas veids", true},        // the default: not in use
        {"10. Apmaksas veids", true},       // cut to "10. Apmaksas ve", still not in use
        {"1. KarApmaksas veids", false},    // cut, the mark lost: a kind in use named as not typed
        {"Dāvanu karte un kupons", false}};
    for (const auto& [name, fits] : cases)
        EXPECT_EQ(kindNameFits(QString::fromUtf8(name)), fits) << name;
}

TEST(RecordTexts, TypedAmountsBecomeWholeCents)
{
    // Blanks round the text are allowed, and the sign and a missing fraction are kept, so " 0.07 "
    // gives 7 cents and "-2.5" gives -250.
    const std::pair<const char*, double> cases[] = {{"1.15", 115}, {"12.5", 1250}, {" 0.07 ", 7}, {"-2.5", -250}, {"0", 0}};
    for (const auto& [text, cents] : cases) {
        const auto units = decimalNumber(QString::fromLatin1(text));
        ASSERT_TRUE(units) << text;
        EXPECT_EQ(wholeCents(*units), cents) << text;
    }
    // Only "." separates the fraction: a comma, an empty text, letters, "inf" and a second point
    // give no number.
    for (const char* bad : {"1,15", "", "x", "inf", "1.1.1"})
        EXPECT_FALSE(decimalNumber(QString::fromLatin1(bad))) << bad;
}

TEST(RecordTexts, Counters)
{
    // The number is trimmed of blanks and zero-filled to eleven digits; text that is no number
    // gives counter 1.
    EXPECT_EQ(receiptCounterText(QStringLiteral(" 42 ")), QStringLiteral("00000000042"));
    EXPECT_EQ(receiptCounterText(QStringLiteral("x")), QStringLiteral("00000000001"));
    // A number of eleven digits or more is not cut here; the record's size cuts it.
    EXPECT_EQ(receiptCounterText(QStringLiteral("2000000000")), QStringLiteral("02000000000"));
    // The X report number is left as typed and followed by eleven blanks.
    EXPECT_EQ(xReportText(QStringLiteral("7")), QStringLiteral("7") + QString(11, QLatin1Char(' ')));
}

TEST(RecordTexts, DepartmentTable)
{
    // Department 1 gets rate 12 and department 2 gets -1, which the viewer shows as "b/n"; every
    // other department gets no rate.
    const auto rates = [](int d) -> std::optional<int> {
        if (d == 1) return 12;
        if (d == 2) return -1;
        return std::nullopt;
    };
    // Each slot is ten characters, a two-character rate and an eight-character sum, so 24
    // departments make 240.
    const QString table = departmentTable(QStringLiteral("21     150 5   99999"), rates);
    ASSERT_EQ(table.size(), 240);
    // The new rates replace the slots' first two characters and the sums 150 and 99999 stay;
    // department 3, beyond the given text and without a rate, comes out as rate 0 and sum 0.
    EXPECT_EQ(table.left(30), QStringLiteral("12     150-1   99999 0       0"));
    // A rate is oversized when it does not fit the slot's two characters: 12 and -1 fit, 100 and
    // -10 do not, and the oversized department's number is returned.
    EXPECT_FALSE(departmentWithOversizedRate(rates));
    EXPECT_EQ(departmentWithOversizedRate([](int d) -> std::optional<int> { return d == 24 ? 100 : 21; }), 24);
    EXPECT_EQ(departmentWithOversizedRate([](int d) -> std::optional<int> { return d == 3 ? -10 : -9; }), 3);
}

TEST(RecordTexts, CurrencyCodesKeepTheSlotWidth)
{
    // A code of another length is cut or blank-filled to three characters; an empty one is left out.
    const QString table = currencyTable(QString(), {QStringLiteral("EURO"), QStringLiteral("LV"), QString(), QStringLiteral("EUR")});
    // Thirty slots of eleven characters each: a three-character code and an eight-digit sum.
    EXPECT_EQ(table.size(), 330);
    // "EURO" is cut to "EUR", "LV" is filled to "LV ", and the empty code leaves three blanks,
    // each followed by a zero sum.
    EXPECT_EQ(table.left(33), QStringLiteral("EUR00000000LV 00000000   00000000"));
}

TEST(RecordTexts, ViewerLines)
{
    // Two ten-character slots are given; the sums are cents, so 12345 prints as 123.45, and rate
    // -1 prints as "b/n".
    const QStringList departments = departmentLines(QStringLiteral(" 5   12345-1    1000"));
    ASSERT_EQ(departments.size(), 25);
    EXPECT_EQ(departments[0], QStringLiteral(" 1 PVN= 5  S=  123.45"));
    EXPECT_EQ(departments[1], QStringLiteral(" 2 PVN=b/n S=   10.00"));
    // The first slot's sum is not digits, so its line holds only its number; the sum 00000001 is
    // one cent, shown as 0.01.
    const QStringList currencies = currencyLines(QStringLiteral("eurxxxxxxxxEUR00001000L1 00000001"));
    ASSERT_EQ(currencies.size(), 30);
    EXPECT_EQ(currencies[0], QStringLiteral(" 1"));
    EXPECT_EQ(currencies[1], QStringLiteral(" 2 EUR S=   10.00"));
    EXPECT_EQ(currencies[2], QStringLiteral(" 3 L1  S=    0.01"));
    // Slots past the given text print a blank code and a zero sum.
    EXPECT_EQ(currencies[29], QStringLiteral("30     S=    0.00"));
    // counterAmount reads the cents that stand at the given start and length; a text that ends
    // before them gives an empty result.
    EXPECT_EQ(counterAmount(QStringLiteral("000001250"), 0, 9), QStringLiteral("12.5"));
    EXPECT_EQ(counterAmount(QStringLiteral("   3    4500"), 4, 8), QStringLiteral("45"));
    EXPECT_EQ(counterAmount(QStringLiteral("   3"), 4, 8), QString());
}

TEST(RecordTexts, DayCloseLines)
{
    DayCloseRecord r;
    r.nr = 12;
    r.grandTotal = 1234567;
    r.grandVat = 214286;
    r.date = QDate(2026, 3, 2);
    r.time = QStringLiteral("21:05");
    r.daySum = 4550;
    r.dayVat = 789;
    // Cents become amounts with two decimals (1234567 gives 12345.67), the date is printed
    // day.month.year, and a row of dashes ends each record.
    EXPECT_EQ(dayCloseLines(r), (QStringList{QStringLiteral("Nr=  11 GT=  12345.67"), QStringLiteral(" Grand PVN=   2142.86"),
                                              QStringLiteral(" Dat.=02.03.2026 21:05"),
                                              QStringLiteral("Dienas S=    45.50 PVN S=   7.89"), QStringLiteral("------")}));
}

}  // namespace
}  // namespace setuprecords
