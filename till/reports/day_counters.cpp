/*
 * Reads the day's counters from the fiscal memory into a DayCounters, one record after another in
 * a fixed order, and stops at the first read that fails. Helpers cut fixed-width fields out of
 * each record's text. One shared rule marks counter 10 as holding the second currency's cash while
 * no kind of its own is in use on it. DrawerCashKind, PaymentKindLabel and
 * SecondCurrencyTakenCents all use that rule. The TFMProc overload of ReadApmVeids wraps the
 * device in a ReportFiscalMemory and reads through it.
 */
#include "day_counters.h"

#include "counter_fields.h"
#include "fmproc.h"
#include "payment_kinds.h"
#include "report_fiscal_memory.h"

namespace {

// Count in characters 1-4 (trimmed), sum in characters 5-12 (as stored).
void countAndSum(const QString& text, long long& count, long long& sum)
{
    // A 12-character record gives the count from characters 0 to 3 and the sum from characters 4
    // to 11; shorter text gives shorter or empty pieces.
    count = TrimmedCounterValue(text.mid(0, 4));
    sum = CounterValue(text.mid(4, 8));
}

bool readRecord(ReportFiscalMemory& fm, const char* name, QString& text)
{
    return fm.read(QString::fromLatin1(name), text);
}

// True only for counter 10, and only while PaymentKindInUse says its name is not in use.
bool secondCurrencyCounter(int n, const QString& name) { return n == kSecondCurrencyCounter && !PaymentKindInUse(name); }

}  // namespace

bool DrawerCashKind(int n, const QString& name, const QString& flag)
{
    // A counter other than 10 counts as drawer cash only when its flag begins with 'T'.
    return flag.startsWith(u'T') || secondCurrencyCounter(n, name);
}

QString PaymentKindLabel(int n, const QString& name) { return secondCurrencyCounter(n, name) ? kSecondCurrencyLabel : name; }

long long SecondCurrencyTakenCents(const DayCounters& c)
{
    // On a device with a record of its own, that value is used and the tenth kind is not looked
    // at.
    if (c.secondCurrencyRecord)
        return c.secondCurrency;
    // Kind numbers start at 1, so kind 10 sits at index 9.
    const DayCounters::PaymentKind& tenth = c.paymentKinds[std::size_t(kSecondCurrencyCounter - 1)];
    return secondCurrencyCounter(kSecondCurrencyCounter, tenth.name) ? tenth.sum : 0;
}

int ReadApmVeids(ReportFiscalMemory& fm, const QString& sumRecord, const QString& nameRecord, const QString& flagRecord,
                 long long& sum, QString& name, QString& flag)
{
    // The sum is zeroed first, so a failed first read leaves 0 and not a stale value.
    sum = 0;
    QString text;
    if (!fm.read(sumRecord, text))
        return 0;
    sum = TrimmedCounterValue(text);
    QString nameText, flagText;
    // Name and flag are assigned only after both reads succeed, so a failed flag read leaves the
    // old name in place.
    if (!fm.read(nameRecord, nameText) || !fm.read(flagRecord, flagText))
        return 0;
    name = nameText.trimmed();
    flag = flagText;
    return 1;
}

int ReadApmVeids(TFMProc& fm, const QString& sumRecord, const QString& nameRecord, const QString& flagRecord,
                 long long& sum, QString& name, QString& flag)
{
    ReportFiscalMemory access(fm);
    return ReadApmVeids(access, sumRecord, nameRecord, flagRecord, sum, name, flag);
}

bool ReadDayCounters(ReportFiscalMemory& fm, bool withXNumber, DayCounters& c)
{
    // On any failure below, the fields already filled keep their new values and the rest keep
    // their old ones.
    if (!fm.readLastDayClose(c.last))
        return false;
    QString text;
    if (withXNumber) {
        if (!readRecord(fm, "X_REPORTNR", text))
            return false;
        // A number that cannot be read falls back to 1.
        c.xNumber = int(CounterNumber(text.trimmed()).value_or(1));
    }
    if (!readRecord(fm, "ATLNOIEPR", text))
        return false;
    c.opening = TrimmedCounterValue(text);
    if (!readRecord(fm, "NOD_D_SUM", text))
        return false;
    // The record holds 24 slots of 10 characters each: a 2-character rate, then an 8-character
    // sum; slot 3, for example, spans characters 30 to 39.
    for (int i = 0; i < kTaxSlots; ++i) {
        const QString slot = text.mid(i * kTaxSlotWidth, kTaxSlotWidth);
        c.taxSlots[std::size_t(i)] = {int(CounterValue(slot.left(2))), CounterValue(slot.mid(2, 8))};
    }
    if (!readRecord(fm, "IELIKTS", text))
        return false;
    countAndSum(text, c.cashInCount, c.cashIn);
    if (!readRecord(fm, "IZNEMTS", text))
        return false;
    countAndSum(text, c.cashOutCount, c.cashOut);
    if (!readRecord(fm, "STORNO_SUM", text))
        return false;
    c.returns = TrimmedCounterValue(text);
    if (!readRecord(fm, "BANKA_ATGR", text))
        return false;
    c.cardReturns = TrimmedCounterValue(text);
    if (!readRecord(fm, "ATGRTARA", text))
        return false;
    countAndSum(text, c.packagingCount, c.packaging);
    if (!readRecord(fm, "KOREKCIJA", text))
        return false;
    // Cut like countAndSum, but the count is not trimmed.
    c.correctionCount = CounterValue(text.mid(0, 4));
    c.corrections = CounterValue(text.mid(4, 8));
    if (!readRecord(fm, "DIENAS_ATL", text))
        return false;
    c.discounts = CounterValue(text);
    if (!readRecord(fm, "BANKA_SUM", text))
        return false;
    c.card = TrimmedCounterValue(text);
    // Kind n reads APM_SUMn, APMVEIDn and APMFLAGn into paymentKinds[n-1].
    for (int n = 1; n <= kPaymentKinds; ++n) {
        DayCounters::PaymentKind& kind = c.paymentKinds[std::size_t(n - 1)];
        const QString number = QString::number(n);
        if (ReadApmVeids(fm, "APM_SUM" + number, "APMVEID" + number, "APMFLAG" + number, kind.sum, kind.name, kind.flag) != 1)
            return false;
    }
    // Only the USB kind has the extra record; on other kinds secondCurrency is left as it was.
    c.secondCurrencyRecord = fm.fmProc().FMTips == TFMProc::UsbDevice;
    if (c.secondCurrencyRecord) {
        if (!fm.read(kSecondCurrencyRecord, text))
            return false;
        c.secondCurrency = TrimmedCounterValue(text);
    }
    if (!readRecord(fm, "VALUT_D_S", text))
        return false;
    // The record holds 30 slots of 11 characters each: a 3-character code, then an 8-character
    // sum; slot 2 spans characters 22 to 32.
    for (int i = 0; i < kCurrencySlots; ++i) {
        const QString slot = text.mid(i * kCurrencySlotWidth, kCurrencySlotWidth);
        c.currencies[std::size_t(i)] = {slot.left(3), CounterValue(slot.mid(3, 8))};
    }
    return true;
}
