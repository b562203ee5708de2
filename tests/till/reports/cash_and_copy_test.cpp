// Cash in and collection, the copy of the last Z report and the annulled-receipt list, against
// the module and printer simulators and a real till database.
#include "cash_booking.h"
#include "cash_in_out.h"
#include "pending_file.h"
#include "report_fixture.h"
#include "store_holder.h"
#include "z_copy.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class CashInOutTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        startPrinter();
    }
    CashOutcome cash(const CashEntry& entry, ReportFiscalMemory& access)
    {
        return CashInOut(entry, {QStringLiteral("EUR"), 1.422871, rates}, QStringLiteral("Anna Bērziņa"), access, *print,
                         {pendingFile()});
    }
    CashOutcome cash(const CashEntry& entry)
    {
        ReportFiscalMemory access(*fm);
        return cash(entry, access);
    }
    std::filesystem::path pendingFile() const { return dir() / kPendingCashFile; }
    // These days take no foreign cash.
    std::function<double(const QString&)> rates = [](const QString&) { return 1.0; };
    // 20.00 taken out, on record before the counter IZNEMTS went from 20.00 to 40.00.
    static CashBooking TwentyTakenOut()
    {
        CashBooking booking;
        booking.counter = QStringLiteral("IZNEMTS");
        booking.cents = 2000;
        booking.before = QStringLiteral("   1    2000");
        booking.after = QStringLiteral("   2    4000");
        booking.printout = QStringList{QStringLiteral("Izņemts         20.00")};
        return booking;
    }
    // The lines printed since the paper held `before` lines.
    Lines printedSince(std::size_t before)
    {
        const Lines all = paper();
        return Lines(all.begin() + std::ptrdiff_t(before), all.end());
    }
};

TEST(CashCents, RoundedToTheNearestCent)
{
    EXPECT_EQ(CashCents(QStringLiteral("1.15")), 115);
    EXPECT_EQ(CashCents(QStringLiteral("12.34")), 1234);
    EXPECT_EQ(CashCents(QStringLiteral("20.50")), 2050);
    EXPECT_EQ(CashCents(QStringLiteral("0.29")), 29);
    EXPECT_EQ(CashCents(QStringLiteral("10"), 1.422871), 1423);
    EXPECT_EQ(CashCents(QStringLiteral("-5")), -500);
    EXPECT_EQ(CashCents(QStringLiteral("abc")), 0);
    EXPECT_EQ(CashCents(QString()), 0);
}

// The printout within every paper's width: the cashier's name whole on a line of its own when it
// does not fit beside the time ("Kasieris:Administrato" was all a 40-column paper kept), the
// amounts with their cents ("Izņemts LVL 5" was the lats as typed).
TEST(CashPrintout, WholeWithinEveryPaper)
{
    const QString when = QStringLiteral("02.03.2026  10:15");
    const QString rule(40, u'-');
    struct Case {
        CashAmounts amounts;
        QString cashier;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        {{0, 0, 0, 5}, "Administrators", 42, {rule, "Izņemts LVL      5.00", rule, when + "  Kasieris:Administrators"}},
        {{0, 0, 0, 5}, "Administrators", 40, {rule, "Izņemts LVL      5.00", rule, when, "Kasieris:Administrators"}},
        {{12.5, 0, 0, 0}, "Anna", 36, {rule, "Ielikts         12.50", rule, when + "  Kasieris:Anna"}},
        {{0, 7.25, 0, 0}, QString(40, u'Ā'), 36,
         {rule, "Ielikts LVL      7.25", rule, when, "Kasieris:" + QString(27, u'Ā'), QString(13, u'Ā')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CashPrintoutLines(c.amounts, when, c.cashier, c.width), c.lines) << c.width << " " << c.cashier.toStdString();
}

TEST_F(CashInOutTest, CashInOfFiftyAndCollectionOfTwentyFifty)
{
    seed({{"IELIKTS", "   2    3000"}});
    const std::size_t before = paper().size();
    EXPECT_EQ(cash({QStringLiteral("50"), {}, {}, {}}).Statuss, 1);
    EXPECT_EQ(record("IELIKTS"), QStringLiteral("   3    8000 "));
    const Lines in = printedSince(before);
    ASSERT_GE(in.size(), 4u);
    EXPECT_EQ(Lines(in.begin(), in.begin() + 4),
              (Lines{"----------------------------------------", "Ielikts         50.00", "----------------------------------------",
                     "02.03.2026  10:15  Kasieris:Anna Bērziņa"}));
    EXPECT_NE(std::find(in.begin(), in.end(), "SIA Veikals"), in.end());
    EXPECT_EQ(printer->drawerPulses(), 1);

    // A record that a Z report zeroed counts from nothing.
    seed({{"IZNEMTS", QString(13, u'0')}});
    const std::size_t before2 = paper().size();
    EXPECT_EQ(cash({{}, {}, QStringLiteral("20.50"), {}}).Statuss, 1);
    EXPECT_EQ(record("IZNEMTS"), QStringLiteral("   1    2050 "));
    EXPECT_EQ(printedSince(before2).at(1), "Izņemts         20.50");
    EXPECT_EQ(printer->drawerPulses(), 2);

    // Lats are converted and rounded; the printout shows them as typed, with their cents.
    const std::size_t before3 = paper().size();
    EXPECT_EQ(cash({{}, QStringLiteral("10"), {}, {}}).Statuss, 1);
    EXPECT_EQ(record("IELIKTS"), QStringLiteral("   4    9423 "));
    EXPECT_EQ(printedSince(before3).at(1), "Ielikts LVL     10.00");
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('\n').toStdString();
}

TEST_F(CashInOutTest, RefusalsWriteNothing)
{
    seed({{"IELIKTS", "   2    3000"}, {"IZNEMTS", "   1     500"}});
    struct Case {
        CashEntry entry;
        QString message;
        CashField focus;
    } cases[] = {
        {{QStringLiteral("10"), {}, QStringLiteral("5"), {}}, kCashBothDirectionsMessage, CashField::None},
        {{{}, {}, QStringLiteral("-5"), {}}, kIznemtsNegativeMessage, CashField::None},
        {{{}, QStringLiteral("-1"), {}, {}}, kIeliktsNegativeMessage, CashField::IeliktsLVL},
        {{{}, {}, {}, QStringLiteral("-2")}, kIznemtsNegativeMessage, CashField::IznemtsLVL},
        {{QStringLiteral("abc"), {}, {}, {}}, kNoCashAmountMessage, CashField::None},
        {{}, kNoCashAmountMessage, CashField::None},
    };
    for (const Case& c : cases) {
        messages().clear();
        const CashOutcome outcome = cash(c.entry);
        EXPECT_EQ(outcome.Statuss, 0);
        EXPECT_EQ(outcome.focus, c.focus);
        EXPECT_EQ(messages().texts(), QStringList{c.message});
    }
    EXPECT_EQ(record("IELIKTS"), QStringLiteral("   2    3000 "));
    EXPECT_EQ(record("IZNEMTS"), QStringLiteral("   1     500 "));
    EXPECT_EQ(printer->drawerPulses(), 0);
}

// A counter that cannot be read or written: nothing printed, the drawer stays shut, Statuss -2.
TEST_F(CashInOutTest, CounterFailureIsFatal)
{
    seed({{"IELIKTS", "   2    3000"}});
    for (const char* step : {"read IELIKTS", "write IELIKTS"}) {
        const std::size_t before = paper().size();
        FailingFiscalMemory failing(*fm, *module, step);
        EXPECT_EQ(cash({QStringLiteral("50"), {}, {}, {}}, failing).Statuss, -2) << step;
        EXPECT_EQ(paper().size(), before) << step;
        EXPECT_EQ(printer->drawerPulses(), 0) << step;
    }
    EXPECT_EQ(record("IELIKTS"), QStringLiteral("   2    3000 "));
    EXPECT_FALSE(std::filesystem::exists(pendingFile()));
}

// The module carries out the counter's write and its answer is lost on the line (a wrong check
// word): the counter read back shows the booking done, so it is printed and done once, not taken
// for a failure that a driving program would send again.
TEST_F(CashInOutTest, AWriteWhoseAnswerIsLostIsReadBack)
{
    seed({{"IELIKTS", "   1    5000"}, {"IZNEMTS", "   1    2000"}});
    const std::size_t before = paper().size();
    module->faults().arm(sim::FiscalMemorySim::recordWriteBadCheck("IZNEMTS"));
    EXPECT_EQ(cash({{}, {}, QStringLiteral("20.00"), {}}).Statuss, 1);
    EXPECT_FALSE(module->faults().armed(sim::FiscalMemorySim::recordWriteBadCheck("IZNEMTS")));
    EXPECT_EQ(record("IZNEMTS"), QStringLiteral("   2    4000 "));
    const Lines out = printedSince(before);
    EXPECT_EQ(std::count(out.begin(), out.end(), "Izņemts         20.00"), 1);
    EXPECT_EQ(printer->drawerPulses(), 1);
    EXPECT_FALSE(std::filesystem::exists(pendingFile()));
}

// Another program takes the module's store right before the counter is read, before it is written,
// or before a start reads back a booking an earlier run left: the cash booking waits for it as a
// receipt's close does, instead of taking the held store for a failed fiscal memory, and books
// and prints the amount once.
TEST_F(CashInOutTest, AStoreAnotherProgramHoldsIsWaitedFor)
{
    // The first read of IZNEMTS is the drawer's balance, the second the booking's own.
    for (const char* step : {"read IZNEMTS", "read IZNEMTS#2", "write IZNEMTS", "recovery read IZNEMTS"}) {
        SCOPED_TRACE(step);
        const bool recovery = std::string(step).starts_with("recovery ");
        seed({{"IELIKTS", "   1    5000"}, {"IZNEMTS", "   1    2000"}});
        const std::size_t before = paper().size();
        if (recovery) {
            const CashBooking booking = TwentyTakenOut();
            ASSERT_TRUE(SaveCashBooking(pendingFile(), booking));
            seed({{"IZNEMTS", booking.after}});
            HeldBeforeStep holding(*fm, "read IZNEMTS");
            EXPECT_EQ(RecoverCashBooking(holding, *print, pendingFile()).outcome, CashRecovery::Booked);
            EXPECT_TRUE(holding.refusedWhileHeld());
            DropCashBooking(pendingFile());
        } else {
            HeldBeforeStep holding(*fm, step);
            const CashOutcome outcome = cash({{}, {}, QStringLiteral("20.00"), {}}, holding);
            EXPECT_EQ(outcome.Statuss, 1);
            EXPECT_TRUE(holding.refusedWhileHeld());
        }
        EXPECT_EQ(record("IZNEMTS"), QStringLiteral("   2    4000 "));
        const Lines out = printedSince(before);
        EXPECT_EQ(std::count(out.begin(), out.end(), "Izņemts         20.00"), 1);
        EXPECT_FALSE(std::filesystem::exists(pendingFile()));
    }
    EXPECT_EQ(printer->drawerPulses(), 4);
}

// A booking's file spoiled after it was written that still parses, with a counter or an amount no
// booking makes: it reads as one that does not parse. The start sets it aside and tells the
// cashier to check the X report; no counter is read back or put back, and nothing is printed.
TEST_F(CashInOutTest, ABookingOfNoCashCounterOrAmountIsSetAsideAsUnreadable)
{
    std::filesystem::path aside = pendingFile();
    aside += kUnreadableRecordSuffix;
    const struct {
        const char* name;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"another record's counter", "counter", QStringLiteral("NOD_D_SUM")},
        {"no counter", "counter", QString()},
        {"no money", "cents", 0},
        {"a negative amount", "cents", -2000},
        {"part of a cent", "cents", 2000.5},
        {"more than the counter's total takes", "cents", 100000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aside);
        seed({{"IZNEMTS", "   1    2000"}});
        ASSERT_TRUE(SaveCashBooking(pendingFile(), TwentyTakenOut()));
        QFile file(QString::fromStdString(pendingFile().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        ASSERT_TRUE(CashBookingReadable(all));  // as written
        all[c.key] = c.value;
        EXPECT_FALSE(CashBookingReadable(all));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(all).toJson());
        file.close();
        EXPECT_FALSE(LoadCashBooking(pendingFile()));
        const std::size_t before = paper().size();
        ReportFiscalMemory access(*fm);
        const CashRecovery recovery = RecoverCashBooking(access, *print, pendingFile());
        EXPECT_EQ(recovery.outcome, CashRecovery::Unreadable);
        EXPECT_EQ(recovery.message, kUnreadableCashBookingMessage);
        EXPECT_FALSE(std::filesystem::exists(pendingFile()));
        EXPECT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(record("IZNEMTS"), QStringLiteral("   1    2000 "));
        EXPECT_TRUE(printedSince(before).empty());
    }
}

// The day of the X report's test holds 296.71 in the drawer (its "Atlikums kasē", foreign cash at
// its rate), 5.00 lats of it taken in a receipt (7.11, the module's unnamed tenth kind): a take-out
// is bounded by what the drawer holds of its own currency, lats by the lats taken, put in and not
// yet taken out, the receipt currency by the rest. One above it is refused naming the currency and
// what the drawer holds of it, nothing counted, printed or put on record; exactly that is taken.
// After a Z the lats of the day before are no more, whatever the new day's operations number.
TEST_F(DayReport, ATakeOutIsBoundedByTheCashOfItsCurrencyInTheDrawer)
{
    seed({{"APM_SUM10", "711"}});
    const auto takeOut = [this](const CashEntry& entry) {
        ReportFiscalMemory access(*fm);
        const auto rate = [this](const QString& code) { return window.GetValutasKurss(code); };
        return CashInOut(entry, {QStringLiteral("EUR"), 1.422871, rate}, job.KasierisFullName, access, *print,
                         {dir() / kPendingCashFile});
    };
    const auto lats = [](const char* amount) { return CashEntry{{}, {}, {}, QString::fromLatin1(amount)}; };
    const auto euros = [](const char* amount) { return CashEntry{{}, {}, QString::fromLatin1(amount), {}}; };
    const QString refusedLats = QStringLiteral("Kasē ir %1 LVL, vairāk izņemt nevar !!!");
    const QString refusedEuros = QStringLiteral("Kasē ir %1 EUR, vairāk izņemt nevar !!!");
    const struct {
        const char* what;
        CashEntry entry;
        QString refusal;  // empty: done
        QString taken;    // IZNEMTS after it
    } steps[] = {
        {"lats above the lats taken", lats("5.01"), refusedLats.arg("5.00"), "   1    2050 "},
        {"euros above the euros", euros("289.61"), refusedEuros.arg("289.60"), "   1    2050 "},
        {"euros and lats, the euros above", {{}, {}, QStringLiteral("289.61"), QStringLiteral("1")}, refusedEuros.arg("289.60"),
         "   1    2050 "},
        {"the lats taken", lats("5"), {}, "   2    2761 "},
        {"a lats cent more", lats("0.01"), refusedLats.arg("0.00"), "   2    2761 "},
        {"the euros still there", euros("289.60"), {}, "   3   31721 "},
        {"a euro cent more", euros("0.01"), refusedEuros.arg("0.00"), "   3   31721 "},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        messages().clear();
        const std::size_t before = paper().size();
        const CashOutcome outcome = takeOut(step.entry);
        EXPECT_EQ(outcome.Statuss, step.refusal.isEmpty() ? 1 : 0);
        if (!step.refusal.isEmpty()) {
            EXPECT_EQ(messages().texts(), QStringList{step.refusal});
            EXPECT_EQ(outcome.focus, step.refusal.contains("LVL") ? CashField::IznemtsLVL : CashField::None);
            EXPECT_EQ(paper().size(), before);
        }
        EXPECT_EQ(record("IZNEMTS"), step.taken);
        EXPECT_FALSE(std::filesystem::exists(dir() / kPendingCashFile));
    }
    EXPECT_EQ(printer->drawerPulses(), 2);

    // Lats put in are lats in the drawer, not euros.
    EXPECT_EQ(takeOut({{}, QStringLiteral("2"), {}, {}}).Statuss, 1);  // 2.85 booked
    messages().clear();
    EXPECT_EQ(takeOut(lats("2.01")).Statuss, 0);
    EXPECT_EQ(takeOut(euros("0.01")).Statuss, 0);
    EXPECT_EQ(messages().texts(), (QStringList{refusedLats.arg("2.00"), refusedEuros.arg("0.00")}));

    // The Z carries the 2.00 lats into the next day's opening balance as cash of the receipt
    // currency; the next day's first put-in has the number the lats put in had.
    ASSERT_EQ(run(kZReport), kReportDone);
    messages().clear();
    EXPECT_EQ(takeOut({QStringLiteral("10"), {}, {}, {}}).Statuss, 1);
    EXPECT_EQ(takeOut(lats("0.01")).Statuss, 0);
    EXPECT_EQ(messages().texts(), QStringList{refusedLats.arg("0.00")});
    EXPECT_EQ(takeOut(euros("12.85")).Statuss, 1);
}

// The lats part of the day's bookings counts while the counters hold it: not one of a booking not
// done (its number past the counter's count) nor of the day before the last Z. The lats the day's
// receipts took are the USB kind's own counter, or the module's unnamed tenth kind: a kind named
// there shares it, and no lats are known apart.
TEST(DrawerCashByCurrency, LatsOfTheBookingsTheCountersHoldToday)
{
    const std::vector<SecondCurrencyOperation> operations = {
        {QStringLiteral("IELIKTS"), 6, 1, 285},  // 2.00 lats put in
        {QStringLiteral("IZNEMTS"), 6, 1, 569},  // 4.00 lats taken out
        {QStringLiteral("IZNEMTS"), 6, 3, 100},  // not done: the counter holds two
        {QStringLiteral("IZNEMTS"), 5, 2, 500},  // the day before
    };
    DayCounters usb;
    usb.last.nr = 6;
    usb.opening = 5000;
    usb.cashInCount = 1;
    usb.cashIn = 285;
    usb.cashOutCount = 2;
    usb.cashOut = 569 + 1000;
    usb.secondCurrencyRecord = true;
    usb.secondCurrency = 1423;
    DayCounters module = usb;
    module.secondCurrencyRecord = false;
    module.paymentKinds[9].sum = 1423;
    DayCounters named = module;
    named.paymentKinds[9].name = QStringLiteral("Kupons");
    const auto rate = [](const QString&) { return 1.0; };
    const struct {
        const char* what;
        const DayCounters& counters;
        long long cents, lats;
    } rows[] = {
        {"usb", usb, 3716 - 1139, 1139},
        {"module", module, 3716 - 1139, 1139},
        {"module, tenth kind named", named, 3716 - 1423, 0},  // a kind paid not in cash
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const DrawerCash held = DrawerCashByCurrency(row.counters, rate, operations);
        EXPECT_EQ(held.cents, row.cents);
        EXPECT_EQ(held.secondCurrencyCents, row.lats);
    }
}

// A lats file that does not read: set aside, the operation refused once with nothing booked, as
// the lats the drawer holds are not known; the next one is booked.
TEST_F(CashInOutTest, AnUnreadableLatsFileIsSetAsideAndTheOperationRefused)
{
    const std::filesystem::path file = dir() / kSecondCurrencyCashFile;
    {
        QFile spoiled(QString::fromStdString(file.string()));
        ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly));
        spoiled.write(R"({"operations":[{"counter":"IZNEMTS","dayClose":1,"operation":-1,"cents":5}]})");
    }
    EXPECT_EQ(cash({QStringLiteral("50"), {}, {}, {}}).Statuss, 0);
    EXPECT_EQ(messages().texts(), QStringList{kUnreadableSecondCurrencyMessage});
    EXPECT_TRUE(std::filesystem::exists(file.string() + kUnreadableRecordSuffix));
    EXPECT_EQ(record("IELIKTS").trimmed(), QString());
    EXPECT_EQ(cash({QStringLiteral("50"), QStringLiteral("1"), {}, {}}).Statuss, 1);
    EXPECT_EQ(record("IELIKTS"), QStringLiteral("   1    5142 "));
    const auto kept = LoadSecondCurrencyOperations(file);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->front().cents, 142);
    EXPECT_EQ(kept->front().operation, 1);
}

TEST_F(DayReport, ZCopyPrintsTheKeptReport)
{
    PrintLastZCopy(0, *print, window);
    EXPECT_EQ(window.pazinojumi, QStringList{kZCopyMissingMessage});
    ASSERT_EQ(run(kZReport), kReportDone);
    ASSERT_EQ(run(kXReport), kReportDone);  // an X report does not replace the kept Z report

    window.pazinojumi.clear();
    PrintLastZCopy(1, *print, window);
    EXPECT_EQ(window.pazinojumi, QStringList{kZCopyOpenReceiptMessage});

    const std::size_t before = paper().size();
    const int pulses = printer->drawerPulses();
    PrintLastZCopy(0, *print, window);
    const Lines all = paper();
    const Lines copy(all.begin() + std::ptrdiff_t(before), all.end());
    const Lines expected = reportBody("            Z atskaites Nr    5", "GR.TOTAL   1221.21 GR.PVN    201.68");
    const auto title = std::find(copy.begin(), copy.end(), expected.front());
    ASSERT_NE(title, copy.end());
    EXPECT_EQ(Lines(title, title + std::ptrdiff_t(expected.size())), onPaper(expected));
    // Between two receipt headers.
    EXPECT_EQ(std::count(copy.begin(), copy.end(), "SIA Veikals"), 2);
    EXPECT_LT(std::find(copy.begin(), copy.end(), "SIA Veikals"), title);
    EXPECT_EQ(printer->drawerPulses(), pulses + 1);
    EXPECT_EQ(window.pazinojumi.size(), 1);
}

TEST_F(ReportTest, AnnulledReceiptsOfAPeriod)
{
    startPrinter();
    const auto annulled = [&](int number, const QDate& date, double price, double quantity, double discount,
                              const char* flag) {
        exec(QStringLiteral("INSERT INTO REALIZ (CEKA_NR, DATUMS, LAIKS, ARTIKULS, CENA, DAUDZUMS, ATLAIDE, ANULETS) "
                            "VALUES (:N, :D, '10:00:00', 'A1', :C, :Q, :A, :F)"),
             {{"N", number}, {"D", date}, {"C", price}, {"Q", quantity}, {"A", discount}, {"F", QString::fromLatin1(flag)}});
    };
    annulled(42, QDate(2026, 3, 1), 10.0, 1, 0, "T");
    annulled(42, QDate(2026, 3, 1), 5.0, 1, 50, "T");  // the same receipt: summed into one line
    annulled(43, QDate(2026, 3, 2), 3.0, -2, 0, "T");
    annulled(44, QDate(2026, 3, 2), 7.0, 1, 0, "F");   // not annulled
    annulled(45, QDate(2026, 3, 3), 9.0, 1, 0, "T");   // after the period
    // Lines that cancel out: a sum a hair below zero, printed without a sign.
    annulled(46, QDate(2026, 3, 2), 0.3, 1, 0, "T");
    annulled(46, QDate(2026, 3, 2), 0.1, -1, 0, "T");
    annulled(46, QDate(2026, 3, 2), 0.2, -1, 0, "T");

    const std::size_t before = paper().size();
    PrintAnnulledReceipts(db(), QDate(2026, 3, 1), QDate(2026, 3, 2), *print);
    const Lines all = paper();
    const Lines printed(all.begin() + std::ptrdiff_t(before), all.end());
    ASSERT_GE(printed.size(), 8u);
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 8),
              (Lines{"-------------------------------", "       ANULĒTIE ČEKI", "par 01.03.2026-02.03.2026",
                     "-------------------------------", "Čeks Nr      42 summa   12.50", "Čeks Nr      43 summa   -6.00",
                     "Čeks Nr      46 summa    0.00", "-------------------------------"}));
    EXPECT_NE(std::find(printed.begin(), printed.end(), "SIA Veikals"), printed.end());

    // A period without annulled receipts: the head, the closing dashes and the next header.
    const std::size_t before2 = paper().size();
    PrintAnnulledReceipts(db(), QDate(2026, 2, 1), QDate(2026, 2, 2), *print);
    const Lines all2 = paper();
    const Lines empty(all2.begin() + std::ptrdiff_t(before2), all2.end());
    EXPECT_EQ(empty.at(4), "-------------------------------");
    EXPECT_NE(std::find(empty.begin(), empty.end(), "SIA Veikals"), empty.end());
}

}  // namespace
