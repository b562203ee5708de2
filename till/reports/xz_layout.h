// The X and Z reports' paper lines, their totals text ZReportTotals (the Z row's key=value pairs),
// and for the Z report the next day-close record, and the counters' zeroed texts, all computed
// from the counters read.
#pragma once

#include "day_counters.h"
#include "report_fiscal_memory.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

inline constexpr int kXReport = 1;
inline constexpr int kZReport = 2;

// How a line goes to the printer.
enum class LineRoute {
    BothStations,  // both stations and the electronic journal
    EmptyLine,     // one empty line fed on both stations
    FinalFeed,     // the receipt station only, closing the day's journal file
};

struct ReportLine {
    QString text;
    LineRoute route = LineRoute::BothStations;
};

struct XZLayoutSettings {
    QString CekaValutaKods;    // the receipt currency's code
    QString KasierisFullName;
    QString dateText, timeText;  // now, as the report prints them
    // The rate of a foreign currency in the receipt currency; 1.0 for an unknown code.
    std::function<double(const QString&)> valutasKurss;
};

struct XZReport {
    std::vector<ReportLine> lines;  // in print order; the kept file holds every text
    QString totals;                 // ZReportTotals
    int number = 0;                 // the number in the title
    long long sales = 0;            // T: the day's sales, cents
    long long vat = 0;              // V: the day's VAT, each slot rounded to cents
    double cashBalance = 0;         // A: the cash in the drawer, currency units
    // Z report: the day-close record to append and the next day's opening balance (A in whole
    // cents); the counters are written back zeroed by RecoverDayClose (ZeroedCounters).
    DayCloseRecord dayClose;
    long long nextOpening = 0;
    QStringList texts() const;
};

XZReport BuildXZReport(int kind, const DayCounters& counters, const XZLayoutSettings& settings);

// The cash the drawer holds by the day's counters, in cents of the receipt currency (foreign cash
// counted at its rate, so not rounded): the opening balance and the sales, with cash put in, less
// cash taken out, non-cash payments, packaging paid out and foreign cash taken. Cash in lats, the
// second currency, is cash: it stays in. The reports print it as "Atlikums kasē" and the Z report
// carries it into the next day; the command file's CASHSUM says it, and a take-out is bounded by its
// parts (drawer_by_currency.h).
double DrawerCashCents(const DayCounters& counters, const std::function<double(const QString&)>& valutasKurss);
// The same in whole cents, the counters read now as the X report reads them; empty when one cannot
// be read (TFMProc has told why).
std::optional<long long> DrawerHeldCents(ReportFiscalMemory& fm, const std::function<double(const QString&)>& valutasKurss);

// The counters as the Z report writes them back, in order: the tax rates and currency codes kept
// with zero sums, every other day sum zero, and nextOpening (cents) as the opening balance. The
// rates are those of waitingRates (the department table a set-up save left for the next day) when
// it is not blank.
std::vector<CounterText> ZeroedCounters(const DayCounters& counters, long long nextOpening, const QString& waitingRates);
