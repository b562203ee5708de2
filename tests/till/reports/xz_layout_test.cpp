// The report's lines and totals text computed from counters: the worked example of the totals
// text, VAT rounding per slot, payment-kind labels and flags, currencies, the zeroed texts.
#include "counter_fields.h"
#include "terminal_day_end.h"
#include "xz_layout.h"
#include "z_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

XZLayoutSettings Settings()
{
    XZLayoutSettings settings;
    settings.CekaValutaKods = QStringLiteral("EUR");
    settings.KasierisFullName = QStringLiteral("Anna");
    settings.dateText = QStringLiteral("02.03.2026");
    settings.timeText = QStringLiteral("10:15:00");
    settings.valutasKurss = [](const QString&) { return 1.0; };
    return settings;
}

// Matches a whole line exactly, so the widths and padding in the expected texts matter as much as
// the numbers.
bool HasLine(const XZReport& report, const QString& text) { return report.texts().contains(text); }

// Traced: opening 5000 gives SAK_ATL=50.00; slot 0 holds 121.00 gross at 21 %, so VAT is 12100 *
// 21 / 121 = 2100 and net 100.00; the card's 21.00 leaves APM_KASE = 121.00 - 21.00 = 100.00,
// because a kind flagged "T" stays in the drawer; ATL_KASE = 50 + 100 = 150.00; grand totals add
// the day to the last record: 1000 + 121 = 1121.00 and 173 + 21 = 194.00.
TEST(ZReportTotals, WorkedExample)
{
    DayCounters c;
    c.last.nr = 9;
    c.last.grandTotal = 100000;
    c.last.grandVat = 17300;
    c.opening = 5000;
    c.taxSlots[0] = {21, 12100};
    c.card = 2100;
    c.paymentKinds[0] = {1000, QStringLiteral("Kupons"), QStringLiteral("T")};
    const XZReport report = BuildXZReport(kZReport, c, Settings());
    EXPECT_EQ(report.totals,
              QStringLiteral("SAK_ATL=50.00|PVN_NR_L=1|PVN_L=21|BEZ_PVN_L=121.00|PVN_SUM_L=21.00|BEZ_PVN=100.00|PVN_SUM=21.00|"
                             "MAINA=0.00|INKAS=0.00|ATGR_SK=0.00|INKAS_TARA=0.00|ATGR_BANKA=0.00|KOREKC_SUM=0.00|KOREKC_SK=0|"
                             "ATLAIDES=0.00|APM_BANKA=21.00|APM_1=10.00|APM_KASE=100.00|ATL_KASE=150.00|GR_TOTAL=1121.00|"
                             "GR_PVN=194.00|"));
    // The report keeps the last record's number, 9, while the day-close record it would append is
    // numbered one past it.
    EXPECT_EQ(report.number, 9);
    EXPECT_EQ(report.dayClose.nr, 10);
    EXPECT_EQ(report.dayClose.grandTotal, 112100);
    EXPECT_EQ(report.dayClose.grandVat, 19400);
    EXPECT_EQ(report.dayClose.daySum, 12100);
    EXPECT_EQ(report.dayClose.dayVat, 2100);
    // The X report of the same counters prints the old grand totals but gives the same text.
    const XZReport x = BuildXZReport(kXReport, c, Settings());
    // Both kinds build the totals text from the same counters; only the printed GR line differs.
    EXPECT_EQ(x.totals, report.totals);
    EXPECT_TRUE(HasLine(x, QStringLiteral("GR.TOTAL   1000.00 GR.PVN    173.00")));
    EXPECT_TRUE(HasLine(report, QStringLiteral("GR.TOTAL   1121.00 GR.PVN    194.00")));
}

// 12.345 cents of VAT print as 0.12 and count 12; 12.5 cents count 13.
TEST(XZLayout, EachSlotsVatIsRoundedToCents)
{
    DayCounters c;
    c.taxSlots[0] = {21, 71}; // 71 * 21 / 121 = 12.32 cents
    c.taxSlots[1] = {25, 62}; // 62 * 25 / 125 = 12.4
    c.taxSlots[3] = {5, 262};  // 262 * 5 / 105 = 12.476...
    c.taxSlots[4] = {25, 63};  // 12.6
    XZReport report = BuildXZReport(kXReport, c, Settings());
    // Each slot is rounded on its own before summing: 12.32, 12.4 and 12.476 round to 12, and 12.6
    // rounds to 13, giving 49.
    EXPECT_EQ(report.vat, 12 + 12 + 12 + 13);
    // Slot index 0 prints as " 1"; the gross 0.71 and the rounded VAT 0.12 share one line.
    EXPECT_TRUE(HasLine(report, QStringLiteral(" 1 - 21%=       0.71 PVN=      0.12")));
    EXPECT_TRUE(HasLine(report, QStringLiteral(" 5 - 25%=       0.63 PVN=      0.13")));

    DayCounters half;
    half.taxSlots[0] = {25, 625};  // 125 cents exactly: not a fraction
    half.taxSlots[1] = {100, 25};  // 12.5 cents
    report = BuildXZReport(kXReport, half, Settings());
    // A half cent rounds up, so 12.5 counts 13, while an exact 125 stays 125.
    EXPECT_EQ(report.vat, 125 + 13);
}

TEST(XZLayout, SlotThreeAndUntaxedSlots)
{
    DayCounters c;
    // A rate of -1 on slot index 2 prints as "Alkohols -1%" with a narrower layout than the other
    // slots.
    c.taxSlots[2] = {-1, 1000};
    // On any other slot a rate of -1 prints as "b/n" and adds no VAT.
    c.taxSlots[6] = {-1, 500};
    c.taxSlots[7] = {12, 0};
    const XZReport report = BuildXZReport(kXReport, c, Settings());
    EXPECT_TRUE(HasLine(report, QStringLiteral(" 3 Alkohols -1%=   10.00 PVN=  0.00")));
    EXPECT_TRUE(HasLine(report, QStringLiteral(" 7 - b/n=       5.00 PVN=      0.00")));
    EXPECT_EQ(report.vat, 0);
    // A slot with a rate but a zero sum adds no entry to the totals text.
    EXPECT_FALSE(report.totals.contains(QStringLiteral("PVN_NR_L=8|")));
}

TEST(XZLayout, PaymentKindLabelsAndFlags)
{
    DayCounters c;
    // The name is cut to 14 characters on the printed line; an empty flag is labelled
    // "Bezs.nauda", the same as "F".
    c.paymentKinds[0] = {100, QStringLiteral("Ļoti garš maksājuma"), QString()};
    c.paymentKinds[1] = {200, QStringLiteral("Kupons"), QStringLiteral("T")};
    c.paymentKinds[2] = {300, QStringLiteral("Čeks"), QStringLiteral("F")};
    c.paymentKinds[4] = {0, QStringLiteral("Nelietots"), QStringLiteral("F")};
    const XZReport report = BuildXZReport(kXReport, c, Settings());
    EXPECT_TRUE(HasLine(report, QStringLiteral("Ļoti garš maks=      1.00 Bezs.nauda")));
    EXPECT_TRUE(HasLine(report, QStringLiteral("Kupons        =      2.00 Nauda kasē")));
    EXPECT_TRUE(HasLine(report, QStringLiteral("Čeks          =      3.00 Bezs.nauda")));
    // Only "T" kinds stay in the drawer, so the cash is reduced by 1.00 + 3.00 and APM_KASE is
    // -4.00; with no opening balance, ATL_KASE is also -4.00.
    EXPECT_TRUE(report.totals.contains(QStringLiteral("|APM_1=1.00|APM_2=2.00|APM_3=3.00|APM_KASE=-4.00|")));
    EXPECT_TRUE(report.totals.contains(QStringLiteral("|ATL_KASE=-4.00|")));
}

// The module counts cash taken in lats (kind 12, in euros at EUR_Kurss) in the tenth kind's sum:
// with no kind of its own in use there it is cash, named as the lats, and stays in the drawer;
// a kind named there counts by its flag.
TEST(XZLayout, LatsCashInTheTenthKindIsCash)
{
    // Each case gives the tenth kind's name and flag, then the line and the drawer balance it must
    // produce.
    const struct {
        const char* name;
        const char* flag;
        const char* line;
        const char* balance;
    } cases[] = {
        {"10. Apmaksas v", "F", "Skaidra n. LVL=     14.23 Nauda kasē", "Atlikums kasē =     58.70"},
        {"", "", "Skaidra n. LVL=     14.23 Nauda kasē", "Atlikums kasē =     58.70"},
        {"Pārskaitījums", "F", "Pārskaitījums =     14.23 Bezs.nauda", "Atlikums kasē =     44.47"},
        {"Lati", "T", "Lati          =     14.23 Nauda kasē", "Atlikums kasē =     58.70"},
    };
    for (const auto& k : cases) {
        DayCounters c;
        c.opening = 5000;
        // The balance 58.70 is 50.00 + 8.70 while the lats count as cash; a non-cash kind takes
        // the 14.23 out: 58.70 - 14.23 = 44.47.
        c.taxSlots[0] = {21, 870};  // 10 lats taken for 8.70, the change given in euros
        c.paymentKinds[kSecondCurrencyCounter - 1] = {1423, QString::fromUtf8(k.name), QString::fromLatin1(k.flag)};
        // Another kind not in use carries nothing: only the tenth is the lats.
        c.paymentKinds[0] = {0, QStringLiteral("1. Apmaksas veids"), QStringLiteral("F")};
        const XZReport report = BuildXZReport(kXReport, c, Settings());
        EXPECT_TRUE(HasLine(report, QString::fromUtf8(k.line))) << k.name << "\n" << report.texts().join('\n').toStdString();
        EXPECT_TRUE(HasLine(report, QString::fromUtf8(k.balance))) << k.name;
    }
    // The default name and "F" make the tenth kind lats cash; on another kind they leave it
    // outside the drawer.
    EXPECT_FALSE(DrawerCashKind(9, QStringLiteral("9. Apmaksas veids"), QStringLiteral("F")));
}

// The USB kind's own counter of the lats reads as the module's tenth kind does, and its Z zeroes it.
TEST(XZLayout, TheUsbLatsCounterIsShownAsOnTheModuleAndZeroed)
{
    // The same amount comes either from the module's tenth kind or from the separate lats counter,
    // and both must print and balance alike.
    for (const bool usb : {false, true}) {
        DayCounters c;
        c.opening = 5000;
        c.taxSlots[0] = {21, 870};
        c.secondCurrencyRecord = usb;
        if (usb)
            c.secondCurrency = 1423;
        else
            c.paymentKinds[kSecondCurrencyCounter - 1] = {1423, QString(), QString()};
        const XZReport report = BuildXZReport(kZReport, c, Settings());
        EXPECT_TRUE(HasLine(report, QStringLiteral("Skaidra n. LVL=     14.23 Nauda kasē"))) << report.texts().join('\n').toStdString();
        EXPECT_TRUE(HasLine(report, QStringLiteral("Atlikums kasē =     58.70"))) << usb;
        // Only with the separate counter does the Z list zero APM_SUM11 as thirteen zeros; on the
        // module the tenth kind is zeroed with the others.
        const std::vector<CounterText> zeroed = ZeroedCounters(c, report.nextOpening, QString());
        const auto lats = std::find_if(zeroed.begin(), zeroed.end(), [](const CounterText& t) { return t.name == "APM_SUM11"; });
        EXPECT_EQ(lats != zeroed.end(), usb);
        if (lats != zeroed.end()) { EXPECT_EQ(lats->text, QString(13, u'0')); }
    }
}

// "Atgriezts sk." is the cash the returns paid out: what STORNO_SUM took of them (cash and card)
// less the card's part.
TEST(XZLayout, CashReturnedIsTheReturnsLessTheCard)
{
    DayCounters c;
    // 9.41 is taken out in all and 4.47 of it by card, so the cash returned is 9.41 - 4.47 = 4.94.
    c.returns = -941;      // 2.47 + 2.47 cash, 2.47 + 2.00 card
    c.cardReturns = -447;
    const XZReport report = BuildXZReport(kXReport, c, Settings());
    EXPECT_TRUE(HasLine(report, QStringLiteral("Atgriezts sk. =      4.94")));
    EXPECT_TRUE(HasLine(report, QStringLiteral("Bankas k.atgr.=      4.47")));
}

TEST(XZLayout, ForeignCashAndTheZeroedTexts)
{
    DayCounters c;
    c.opening = 1000;
    c.currencies[0] = {QStringLiteral("USD"), 1000};
    // A negative or zero currency sum prints no line, as the GBP check shows.
    c.currencies[1] = {QStringLiteral("GBP"), -200};
    c.currencies[2] = {QStringLiteral("SEK"), 0};
    c.taxSlots[0] = {21, 0};
    c.taxSlots[1] = {12, 0};
    XZLayoutSettings settings = Settings();
    settings.valutasKurss = [](const QString& code) { return code == QStringLiteral("USD") ? 0.92345 : 1.0; };
    const XZReport report = BuildXZReport(kZReport, c, settings);
    // 10.00 at 0.92345 is 9.2345 and prints as 9.23, with the rate cut to three decimals.
    EXPECT_TRUE(HasLine(report, QStringLiteral("USD=     10.00 x 0.923=     9.23 EUR")));
    EXPECT_TRUE(HasLine(report, QStringLiteral("Kopā val.summa EUR =      9.23")));
    EXPECT_FALSE(report.texts().join('\n').contains(QStringLiteral("GBP=")));
    // A = (1000 - 923.45) cents, carried in whole cents.
    EXPECT_TRUE(HasLine(report, QStringLiteral("Atlikums kasē =      0.77")));
    // 1000 - 923.45 = 76.55 cents; the carried opening is rounded to 77.
    ASSERT_EQ(report.nextOpening, 77);
    const std::vector<CounterText> zeroed = ZeroedCounters(c, report.nextOpening, QString());
    // The texts come in a fixed order, so the indices checked here name particular counters.
    ASSERT_EQ(zeroed.size(), 21u);
    EXPECT_EQ(zeroed[0].name, QStringLiteral("NOD_D_SUM"));
    // The rates 21 and 12 are kept with their sums zeroed, and the other 22 slots are blank rates
    // with zero, giving 24 slots of 10 characters.
    EXPECT_EQ(zeroed[0].text, QStringLiteral("21       012       0") + QStringLiteral(" 0       0").repeated(22));
    EXPECT_EQ(zeroed[7].name, QStringLiteral("VALUT_D_S"));
    EXPECT_EQ(zeroed[7].text,
              QStringLiteral("USD       0GBP       0SEK       0") + QStringLiteral("          0").repeated(27));
    EXPECT_EQ(zeroed[8].name, QStringLiteral("ATLNOIEPR"));
    // The next opening is written unpadded, in cents.
    EXPECT_EQ(zeroed[8].text, QStringLiteral("77"));
}

TEST(CounterFields, StoredNumbers)
{
    // Leading spaces and a minus sign are accepted; trailing spaces, blanks, letters or an empty
    // string give no number.
    EXPECT_EQ(CounterNumber(QStringLiteral("   120")), 120);
    EXPECT_EQ(CounterNumber(QStringLiteral("-250")), -250);
    EXPECT_EQ(CounterNumber(QStringLiteral("0000000000000")), 0);
    EXPECT_FALSE(CounterNumber(QStringLiteral("120   ")));
    EXPECT_FALSE(CounterNumber(QStringLiteral("   ")));
    EXPECT_FALSE(CounterNumber(QStringLiteral("abc")));
    EXPECT_FALSE(CounterNumber(QString()));
    // The trimmed variant accepts spaces on both sides.
    EXPECT_EQ(TrimmedCounterValue(QStringLiteral(" 42  ")), 42);
    // A negative amount that rounds to zero prints without a sign, and 1.005 rounds up to 1.01.
    EXPECT_EQ(AmountText(-0.001), QStringLiteral("0.00"));
    EXPECT_EQ(AmountText(-12.5), QStringLiteral("-12.50"));
    EXPECT_EQ(AmountText(1.005), QStringLiteral("1.01"));
}

TEST(ZRow, TimeGetsItsLeadingZero)
{
    // An hour with a single digit gets its leading zero, so the row's time is always eight
    // characters long.
    EXPECT_EQ(ZRowLaiks(QStringLiteral("9:05:07")), QStringLiteral("09:05:07"));
    EXPECT_EQ(ZRowLaiks(QStringLiteral("19:05:07")), QStringLiteral("19:05:07"));
    // The row's note is "Z=" and the number; its date and time come from the first six fields of
    // the date and time given.
    const ZReportRow row = MakeZReportRow(12, QStringLiteral("T|"), {2026, 3, 2, 9, 5, 7, 0, 1});
    EXPECT_EQ(row.LAIKS, QStringLiteral("09:05:07"));
    EXPECT_EQ(row.PIEZIMES, QStringLiteral("Z=12"));
    EXPECT_EQ(row.DATUMS, QDate(2026, 3, 2));
}

}  // namespace

namespace {

class RecordedTerminal : public OutsideTerminal {
public:
    int loaded = 0;
    std::vector<TerminalRequest> requests;  // as each call received it
    std::vector<int> slips;                 // copy numbers, in order
    int LoadArccomDll() override { return loaded; }
    int ProcessOw(TerminalRequest& request) override
    {
        // The request is copied before the answer is written into it, so each record holds what
        // the till handed in.
        requests.push_back(request);
        // The library answers into the block: the till must hand the second call what it left.
        request[600] = std::byte{0x5A};
        return 0;
    }
    void PrintIngenicoCeks(int copy) override { slips.push_back(copy); }
};

TEST(TerminalDayEnd, TwoRequestsTheSecondInTheBlockTheFirstLeftEachPrintedAsCopyOne)
{
    RecordedTerminal terminal;
    // The day end sends a request for 7 and then one for 9, both in the same block.
    TerminalDayEnd(terminal, 7, 9);
    ASSERT_EQ(terminal.requests.size(), 2u);
    EXPECT_EQ(terminal.requests[0], MakeTerminalRequest(7));
    TerminalRequest second = MakeTerminalRequest(9);
    second[600] = std::byte{0x5A};
    // The second request is the one for 9 with byte 600 still as the first call left it, so the
    // till reuses the block instead of building a fresh one.
    EXPECT_EQ(terminal.requests[1], second);
    // Each of the two slips prints as copy 1.
    EXPECT_EQ(terminal.slips, (std::vector<int>{1, 1}));

    RecordedTerminal missing;
    // With a load result of -1 the day end sends nothing and prints no slip.
    missing.loaded = -1;
    TerminalDayEnd(missing, 7, 9);
    EXPECT_TRUE(missing.requests.empty());
    EXPECT_TRUE(missing.slips.empty());
}

}  // namespace
