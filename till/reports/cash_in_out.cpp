#include "cash_in_out.h"

#include "cash_booking.h"
#include "closing_steps.h"
#include "clock.h"
#include "counter_fields.h"
#include "day_counters.h"
#include "fmproc.h"
#include "entry_number.h"
#include "payment_text.h"
#include "printclass.h"
#include "receipt.h"
#include "report_fiscal_memory.h"
#include "ui_services.h"
#include "z_row.h"

#include <algorithm>
#include <optional>

long long CashCents(const QString& text, double rate)
{
    const std::optional<double> amount = ParseEntryNumber(text);
    return amount ? (long long)RoundSumma(*amount * rate * 100.0, 0) : 0;
}

namespace {

// A lats amount as the cashier typed it (not converted); a text that is not a number is 0.
double LatsAsTyped(const QString& text) { return ParseEntryNumber(text).value_or(0.0); }

}  // namespace

QStringList CashPrintoutLines(const CashAmounts& amounts, const QString& when, const QString& Kasieris, int width)
{
    const QString dashes(40, u'-');
    QStringList out{dashes};
    const std::pair<const char*, double> rows[] = {{"Ielikts    %10.2f", amounts.in},
                                                   {"Ielikts LVL%10.2f", amounts.inLats},
                                                   {"Izņemts    %10.2f", amounts.out},
                                                   {"Izņemts LVL%10.2f", amounts.outLats}};
    for (const auto& [format, amount] : rows)
        if (amount != 0) out << QString::asprintf(format, amount);
    out << dashes;
    // The cashier's whole name: on a line of its own when it does not fit beside the time, and in
    // pieces of the paper's width when it is longer than that.
    const QString cashier = QStringLiteral("Kasieris:") + Kasieris;
    const QString oneLine = when + QStringLiteral("  ") + cashier;
    if (oneLine.size() <= width) return out << oneLine;
    out << when;
    for (qsizetype at = 0; at < cashier.size(); at += width) out << cashier.mid(at, width);
    return out;
}

QString DrawerShortMessage(double held, const QString& currency)
{
    return QStringLiteral("Kasē ir %1 %2, vairāk izņemt nevar !!!").arg(AmountText(held), currency);
}

namespace {

// The most lats, in lats cents, whose booking at `rate` the cents cover: what the cashier can type.
long long SecondCurrencyCoveredBy(long long cents, double rate)
{
    if (rate <= 0 || cents <= 0)
        return 0;
    auto booked = [rate](long long lats) { return (long long)RoundSumma(double(lats) * rate, 0); };
    long long lats = (long long)(double(cents) / rate) + 1;
    while (lats > 0 && booked(lats) > cents)
        --lats;
    return lats;
}

}  // namespace

std::optional<TakeOutRefusal> RefuseTakeOut(const DrawerCash& held, long long cents, long long secondCurrencyCents,
                                            const CashCurrencies& currencies)
{
    // Each currency's own bound, for the amount taken out of it: a drawer short of euros (change
    // given for lats) still gives its lats.
    if (cents > 0 && cents > held.cents)
        return TakeOutRefusal{DrawerShortMessage(Units(double(std::max(0LL, held.cents))), currencies.code)};
    if (secondCurrencyCents > 0 && secondCurrencyCents > held.secondCurrencyCents) {
        const long long lats = SecondCurrencyCoveredBy(held.secondCurrencyCents, currencies.EUR_Kurss);
        return TakeOutRefusal{DrawerShortMessage(Units(double(lats)), QStringLiteral("LVL")), CashField::IznemtsLVL};
    }
    return std::nullopt;
}

CashOutcome CashInOut(const CashEntry& entry, const CashCurrencies& currencies, const QString& Kasieris,
                      ReportFiscalMemory& fm, TPrintClass& print, const CashRecordPlace& place)
{
    struct Field {
        const QString& text;
        double rate;
        CashField focus;
        const QString& negative;
        long long cents = 0;
    };
    Field fields[] = {
        {entry.Ielikts, 1.0, CashField::None, kIeliktsNegativeMessage},
        {entry.IeliktsLVL, currencies.EUR_Kurss, CashField::IeliktsLVL, kIeliktsNegativeMessage},
        {entry.Iznemts, 1.0, CashField::None, kIznemtsNegativeMessage},
        {entry.IznemtsLVL, currencies.EUR_Kurss, CashField::IznemtsLVL, kIznemtsNegativeMessage},
    };
    for (Field& field : fields) {
        field.cents = CashCents(field.text, field.rate);
        if (field.cents < 0) {
            platform::ui::showMessage(field.negative);
            return {0, field.focus};
        }
    }
    const long long in = fields[0].cents + fields[1].cents;
    const long long out = fields[2].cents + fields[3].cents;
    if (in != 0 && out != 0) {
        platform::ui::showMessage(kCashBothDirectionsMessage);
        return {};
    }
    if (in == 0 && out == 0) {
        platform::ui::showMessage(kNoCashAmountMessage);
        return {};
    }
    TFMProc& store = fm.fmProc();
    // The lats part of the day's bookings and the day's counters: the bound of a take-out in each
    // currency, and the day and operation number this booking's lats part is kept under.
    const std::filesystem::path secondCurrencyFile = place.file.parent_path() / kSecondCurrencyCashFile;
    const std::optional<std::vector<SecondCurrencyOperation>> operations = LoadSecondCurrencyOperations(secondCurrencyFile);
    if (!operations) {
        platform::ui::showMessage(kUnreadableSecondCurrencyMessage);
        return {};
    }
    DayCounters counters;
    if (!store.FMWhileStoreBusy([&] { return ReadDayCounters(fm, false, counters); }))
        return {store.FMStoreBusy() ? 0 : -2, CashField::None};
    // Nothing is taken out of a drawer that does not hold it, in either currency.
    if (out > 0) {
        const DrawerCash held = DrawerCashByCurrency(counters, currencies.valutasKurss, *operations);
        const std::optional<TakeOutRefusal> refusal = RefuseTakeOut(held, fields[2].cents, fields[3].cents, currencies);
        if (refusal) {
            platform::ui::showMessage(refusal->message);
            return {0, refusal->focus};
        }
    }
    CashBooking booking;
    booking.counter = in > 0 ? QStringLiteral("IELIKTS") : QStringLiteral("IZNEMTS");
    booking.cents = in > 0 ? in : out;
    booking.answerOwed = place.answerOwed;
    // A counter that cannot be read is a fiscal-memory failure: nothing booked, no printout.
    if (!store.FMWhileStoreBusy([&] { return fm.read(booking.counter, booking.before); }))
        return {store.FMStoreBusy() ? 0 : -2, CashField::None};
    const std::optional<QString> after = CashCounterWithOneMore(booking.before, booking.cents);
    if (!after) {
        platform::ui::showMessage(kCounterFullMessage);
        return {};
    }
    booking.after = *after;

    const platform::LocalTime now = platform::localNow();
    const auto lats = [](const Field& field) { return field.cents != 0 ? LatsAsTyped(field.text) : 0.0; };
    booking.printout = CashPrintoutLines({Units(double(fields[0].cents)), lats(fields[1]),
                                          Units(double(fields[2].cents)), lats(fields[3])},
                                         SystemDateText(now) + "  " + QString::asprintf("%d:%02d", now.hour, now.minute),
                                         Kasieris, print.RindasGarums);

    // On record before the counter is written, so that whether it was written is never guessed:
    // the lats part too, which counts once the counter holds its operation.
    const SecondCurrencyOperation secondCurrency{booking.counter, counters.last.nr, CashOperationNumber(booking.after),
                                                 in > 0 ? fields[1].cents : fields[3].cents};
    if (!RecordSecondCurrencyOperation(secondCurrencyFile, secondCurrency) || !SaveCashBooking(place.file, booking)) {
        platform::ui::showMessage(kCashNotRecordedMessage);
        return {-2, CashField::None};
    }
    ReachClosingStep("cash-recorded");
    // A failed write may still have been carried out (its answer lost on the line): the counter
    // read back tells. One the module did not take is no booking; one that cannot be read back
    // stays on record for the next start. A store held past every wait took nothing.
    if (!store.FMWhileStoreBusy([&] { return fm.write(booking.counter, booking.after); })) {
        if (store.FMStoreBusy()) {
            DropCashBooking(place.file);
            return {};
        }
        switch (ReadBackCashCounter(fm, booking)) {
        case CashCounterState::Booked: break;
        case CashCounterState::NotBooked: DropCashBooking(place.file); [[fallthrough]];
        case CashCounterState::Unknown: return {-2, CashField::None};
        }
    }
    ReachClosingStep("cash-written");

    PrintCashPrintout(print, booking, place.file);
    booking.printed = true;
    if (booking.answerOwed)
        SaveCashBooking(place.file, booking);
    else
        DropCashBooking(place.file);
    ReachClosingStep("cash-printed");
    return {1, CashField::None};
}
