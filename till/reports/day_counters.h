// The day counters as the X and Z reports read them from the fiscal memory: the last day-close
// record, the opening balance, sales by tax slot, cash in and out, returns, corrections,
// discounts, card and further payment kinds, and foreign cash.
#pragma once

#include "day_close_record.h"

#include <QString>

#include <array>

class ReportFiscalMemory;
class TFMProc;

inline constexpr int kTaxSlots = 24;
inline constexpr int kTaxSlotWidth = 10;
inline constexpr int kCurrencySlots = 30;
inline constexpr int kCurrencySlotWidth = 11;
inline constexpr int kPaymentKinds = 10;  // APM_SUM1..10: payment kinds 2..11

// Amounts in whole cents (foreign currencies in cents of that currency).
struct DayCounters {
    DayCloseRecord last;  // the newest day-close record: Nr, grand totals, journal check
    int xNumber = 1;      // X_REPORTNR (read by the X report only)
    long long opening = 0;  // ATLNOIEPR
    struct TaxSlot {
        int rate = 0;  // per cent, -1 without VAT
        long long sum = 0;
    };
    std::array<TaxSlot, kTaxSlots> taxSlots{};
    long long cashInCount = 0, cashIn = 0;    // IELIKTS
    long long cashOutCount = 0, cashOut = 0;  // IZNEMTS
    long long returns = 0;                    // STORNO_SUM
    long long cardReturns = 0;                // BANKA_ATGR
    long long packagingCount = 0, packaging = 0;  // ATGRTARA
    long long correctionCount = 0, corrections = 0;  // KOREKCIJA
    long long discounts = 0;                  // DIENAS_ATL
    long long card = 0;                       // BANKA_SUM
    struct PaymentKind {
        long long sum = 0;
        QString name;
        QString flag;  // "T...": cash in the drawer
    };
    std::array<PaymentKind, kPaymentKinds> paymentKinds{};
    // The USB kind keeps the second currency's cash in a counter of its own, APM_SUM11 (the module
    // has none: it takes it into APM_SUM10).
    bool secondCurrencyRecord = false;
    long long secondCurrency = 0;
    struct CurrencySlot {
        QString code;
        long long sum = 0;
    };
    std::array<CurrencySlot, kCurrencySlots> currencies{};
};

// The further kind whose day sum the fiscal-memory module also takes the second currency's cash
// into: kind 12 has no counter of its own there.
inline constexpr int kSecondCurrencyCounter = 10;
// What the reports name that counter when no kind of its own is in use on it.
inline const QString kSecondCurrencyLabel = QStringLiteral("Skaidra n. LVL");

// Whether further kind n's day sum is money in the drawer: its flag says so ("T..."), or it is
// the counter that keeps the second currency's cash while no kind of its own is in use there
// (nothing else can be paid in a kind that is not in use).
bool DrawerCashKind(int n, const QString& name, const QString& flag);
// The name the reports give further kind n's line: its own, or the second currency's cash's.
QString PaymentKindLabel(int n, const QString& name);

// Reads one further payment kind: its day sum (trimmed, not a number gives 0), then its name
// (trimmed) and flag (as stored). The sum is set before anything can fail; name and flag only
// on success. 1 on success, 0 when a read failed. Nothing is written: the Z report zeroes the sums
// with the other counters when it closes the day.
int ReadApmVeids(ReportFiscalMemory& fm, const QString& sumRecord, const QString& nameRecord, const QString& flagRecord,
                 long long& sum, QString& name, QString& flag);
int ReadApmVeids(TFMProc& fm, const QString& sumRecord, const QString& nameRecord, const QString& flagRecord,
                 long long& sum, QString& name, QString& flag);

// The second currency's cash the day's receipts took, in cents of the receipt currency: the USB
// kind's counter of its own, the module's tenth kind's sum while no kind of its own is in use there
// (then the module cannot tell the lats apart, and none are known).
long long SecondCurrencyTakenCents(const DayCounters& counters);

// The USB kind's counter of the second currency's cash.
inline const QString kSecondCurrencyRecord = QStringLiteral("APM_SUM11");

// Reads every counter the report prints, in the report's order; X_REPORTNR only when withXNumber.
// False at the first failed read (reported by TFMProc).
bool ReadDayCounters(ReportFiscalMemory& fm, bool withXNumber, DayCounters& counters);
