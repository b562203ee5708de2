/*
 * Keeps one cash booking on disk as JSON while the counter IELIKTS or IZNEMTS is written, and
 * later tells from the counter itself whether the write was done. SaveCashBooking and
 * LoadCashBooking move the record through the pending-file helpers, with CashBookingReadable as
 * the check on what is read. ReadBackCashCounter compares the counter's count and total with the
 * record's before and after texts. At a start, RecoverCashBooking settles an unprinted record,
 * prints a booked one and marks it printed, and leaves the file for ForgetAnsweredCashBooking to
 * drop once the reply is written.
 */
#include "cash_booking.h"

#include "closing_steps.h"
#include "counter_fields.h"
#include "fmproc.h"
#include "head_lines.h"
#include "pending_file.h"
#include "printclass.h"
#include "report_fiscal_memory.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <system_error>
#include <utility>

namespace {

// IELIKTS and IZNEMTS: the count of operations in characters 1-4, the total in cents in 5-12.
constexpr int kCountWidth = 4;
constexpr int kTotalWidth = 8;
// The largest values the fields hold: 9999 operations in four digits, 99999999 cents in eight.
constexpr long long kCountLimit = 9999;
constexpr long long kTotalLimit = 99999999;

// Compared as numbers: the stored text carries the record's padding, which the device kinds differ in.
std::pair<long long, long long> counterFields(const QString& text)
{
    // Characters 0-3 give the count and 4-11 the total.
    return {TrimmedCounterValue(text.mid(0, kCountWidth)), CounterValue(text.mid(kCountWidth, kTotalWidth))};
}

// The booking's name and amount, e.g. "Inkasācija 20.00".
QString bookingText(const CashBooking& booking)
{
    // Any counter other than IELIKTS is named as a collection.
    const QString kind = booking.counter == QLatin1String("IELIKTS") ? QStringLiteral("Naudas ielikšana")
                                                                     : QStringLiteral("Inkasācija");
    return kind + QString::asprintf(" %.2f", Units(double(booking.cents)));
}

}  // namespace

std::optional<QString> CashCounterWithOneMore(const QString& text, long long cents)
{
    // Refused when either field would pass its limit. For example, count 3 and total 1500 with 500
    // cents gives "   4    2000", each number right-aligned in its width; a count of 9999 gives
    // none.
    const auto [count, total] = counterFields(text);
    if (count + 1 > kCountLimit || total + cents > kTotalLimit)
        return std::nullopt;
    return QString::asprintf("%4lld%8lld", count + 1, total + cents);
}

// After CashCounterWithOneMore, the count field is the number of the booking's own operation.
long long CashOperationNumber(const QString& text) { return counterFields(text).first; }

bool SaveCashBooking(const std::filesystem::path& file, const CashBooking& booking)
{
    QJsonObject all;
    all["counter"] = booking.counter;
    // Stored as a JSON number (a double), which is exact for every amount up to kTotalLimit.
    all["cents"] = double(booking.cents);
    all["before"] = booking.before;
    all["after"] = booking.after;
    all["printout"] = QJsonArray::fromStringList(booking.printout);
    all["printing"] = booking.printing;
    all["printed"] = booking.printed;
    all["answerOwed"] = booking.answerOwed;
    return WritePendingJson(file, all);
}

bool CashBookingReadable(const QJsonObject& all)
{
    // The counter is read back and may be written: one that is not a cash counter would have
    // another record's text put back into it.
    const QString counter = all["counter"].toString();
    const double cents = all["cents"].toDouble();
    // A fractional, zero, negative or too large amount makes the whole record unreadable, so
    // LoadCashBooking never sees one.
    return (counter == QLatin1String("IELIKTS") || counter == QLatin1String("IZNEMTS")) && cents == std::floor(cents) &&
           cents > 0 && cents <= double(kTotalLimit);
}

std::optional<CashBooking> LoadCashBooking(const std::filesystem::path& file)
{
    const std::optional<QJsonObject> all = ReadPendingJson(file, CashBookingReadable);
    if (!all)
        return std::nullopt;
    CashBooking booking;
    booking.counter = (*all)["counter"].toString();
    // The cast is exact: CashBookingReadable let through only whole amounts within the total
    // field's limit.
    booking.cents = (long long)(*all)["cents"].toDouble();
    booking.before = (*all)["before"].toString();
    booking.after = (*all)["after"].toString();
    // Lines keep their stored order; an entry that is not a string reads as an empty line.
    for (const QJsonValue& line : (*all)["printout"].toArray())
        booking.printout << line.toString();
    // A flag missing from the file reads as false.
    booking.printing = (*all)["printing"].toBool();
    booking.printed = (*all)["printed"].toBool();
    booking.answerOwed = (*all)["answerOwed"].toBool();
    return booking;
}

void DropCashBooking(const std::filesystem::path& file)
{
    std::error_code ignored;
    // A failed removal is not reported: a file left behind is loaded again by the next
    // LoadCashBooking.
    std::filesystem::remove(file, ignored);
}

CashCounterState ReadBackCashCounter(ReportFiscalMemory& fm, const CashBooking& booking)
{
    // Another program holding the store is waited for, at a start too.
    TFMProc& store = fm.fmProc();
    QString text;
    // A read that fails even after waiting gives Unknown, and the record stays as it is.
    if (!store.FMWhileStoreBusy([&] { return fm.read(booking.counter, text); }))
        return CashCounterState::Unknown;
    const auto now = counterFields(text);
    // The after text is checked first. Its count is one higher than the before text's, so the two
    // never match the same counter.
    if (now == counterFields(booking.after))
        return CashCounterState::Booked;
    if (now == counterFields(booking.before))
        return CashCounterState::NotBooked;
    // Neither: the write was cut short part way and left the fields garbled.
    const bool putBack = store.FMWhileStoreBusy([&] { return fm.write(booking.counter, booking.before); });
    return putBack ? CashCounterState::NotBooked : CashCounterState::Unknown;
}

void PrintCashPrintout(TPrintClass& print, CashBooking& booking, const std::filesystem::path& file)
{
    // The printing flag set by an earlier run means part of this printout may already be on paper.
    const bool again = booking.printing;
    if (!again) {
        booking.printing = true;
        // Not on record when the file cannot be written: only a run that ends in this printout
        // then has it printed again unmarked.
        SaveCashBooking(file, booking);
    }
    // A repeat starts with kReprintLine so that both prints read as one operation.
    for (const QString& line : again ? QStringList{kReprintLine} + booking.printout : booking.printout)
        print.DrukaUzAbam(line, 1);
    ReachClosingStep("cash-last-line");
    // Line feeds, drawer and next header come only after every line, so the drawer opens only once
    // the whole printout is out.
    print.DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 2);
    print.AtverNaudasLadi();
    print.DrukaCekaGalvu();
}

QString CashBookedAfterInterruption(const CashBooking& booking)
{
    return bookingText(booking) + QStringLiteral(" pabeigta pēc pārtraukuma !!!");
}

QString CashNotBooked(const CashBooking& booking)
{
    return bookingText(booking) + QStringLiteral(" netika veikta, atkārtojiet to !!!");
}

CashRecovery RecoverCashBooking(ReportFiscalMemory& fm, TPrintClass& print, const std::filesystem::path& file)
{
    // An unreadable file is moved aside first, so that no later load meets it.
    if (SetAsideUnreadableRecord(file, CashBookingReadable))
        return {CashRecovery::Unreadable, kUnreadableCashBookingMessage};
    std::optional<CashBooking> booking = LoadCashBooking(file);
    // No booking on record gives Nothing with an empty message.
    if (!booking)
        return {};
    // A printed booking is already in the counter and on paper; only its answer is still owed.
    if (!booking->printed) {
        switch (ReadBackCashCounter(fm, *booking)) {
        case CashCounterState::Unknown: return {CashRecovery::Failed, kCashRecoveryFailedMessage, booking->answerOwed};
        case CashCounterState::NotBooked: return {CashRecovery::NotBooked, CashNotBooked(*booking), booking->answerOwed};
        case CashCounterState::Booked: break;
        }
        PrintCashPrintout(print, *booking, file);
        // If this save fails, the next start reads the counter back again. It then finds Booked
        // and prints again under kReprintLine, since printing is already on record.
        booking->printed = true;
        SaveCashBooking(file, *booking);
    }
    return {CashRecovery::Booked, CashBookedAfterInterruption(*booking), booking->answerOwed};
}

void ForgetAnsweredCashBooking(const std::filesystem::path& file)
{
    const std::optional<CashBooking> booking = LoadCashBooking(file);
    // An unprinted booking is kept for RecoverCashBooking to settle at the next start.
    if (!booking || !booking->printed)
        return;
    ReachClosingStep("cash-answered");
    DropCashBooking(file);
}

bool CashBookingUnsettled(const std::filesystem::path& file)
{
    const std::optional<CashBooking> booking = LoadCashBooking(file);
    return booking && !booking->printed;
}
