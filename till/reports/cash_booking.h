// Cash put in or taken out booked exactly once. Before the day counter IELIKTS or IZNEMTS is
// written, a file in the till's working folder keeps the booking: the counter, its text before
// and the text the booking writes, and the printout. Whether the write was done is then told by
// reading the counter back, not by the module's answer, which may be lost on the line after the
// module did the write: a booking done is printed once and, asked for by a command file, answered
// "OK" once (by the next start when the till ended first); one not done is said so and never
// answered "OK", so a driving program that sends it again books it once.
#pragma once

#include "recovery_messages.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

class ReportFiscalMemory;
class TPrintClass;

inline constexpr const char* kPendingCashFile = "NepabeigtaNaudasOperacija.json";

struct CashBooking {
    QString counter;          // "IELIKTS" (cash put in) or "IZNEMTS" (cash taken out)
    long long cents = 0;      // the amount booked
    QString before;           // the counter's text before the booking
    QString after;            // the text the booking writes
    QStringList printout;     // the printout's lines, dated when the booking was made
    bool printing = false;    // its printing was begun: some or all of it may be on paper and in the journal
    bool printed = false;     // the printout is on paper and in the journal
    bool answerOwed = false;  // a command file asked for it: kept until its reply is written
};

// The counter's text with one more operation of `cents`; none when it would no longer fit its
// fields: a longer text would shift every field after it.
std::optional<QString> CashCounterWithOneMore(const QString& text, long long cents);

// The number of the operation the counter's text holds last (its count).
long long CashOperationNumber(const QString& text);

// Written whole beside the file and renamed over it (a kill leaves the old file or the new one).
bool SaveCashBooking(const std::filesystem::path& file, const CashBooking& booking);
// Whether the file's JSON holds a booking as SaveCashBooking writes it (pending_file.h's
// RecordCheck): a cash counter, and an amount its total field takes.
bool CashBookingReadable(const QJsonObject& all);
std::optional<CashBooking> LoadCashBooking(const std::filesystem::path& file);
void DropCashBooking(const std::filesystem::path& file);

enum class CashCounterState {
    Booked,     // the counter holds the booked text
    NotBooked,  // it does not (a write cut short part way is put back to the text before)
    Unknown,    // the counter cannot be read (or put back): the file stays for the next start
};
// Reads the counter back and tells whether the booking is in it.
CashCounterState ReadBackCashCounter(ReportFiscalMemory& fm, const CashBooking& booking);

// The printout's lines on both stations and into the journal, five line feeds on the receipt
// station, the drawer opened and the next receipt's header printed. Its printing is put on record
// as begun first: a printout begun before, by a run that ended as it printed, is printed again
// under kReprintLine, so the paper and the journal show the counter's one operation as one.
void PrintCashPrintout(TPrintClass& print, CashBooking& booking, const std::filesystem::path& file);

// The cashier's messages, naming the booking and its amount ("Inkasācija 20.00 ...").
QString CashBookedAfterInterruption(const CashBooking& booking);
QString CashNotBooked(const CashBooking& booking);
inline const QString kCashRecoveryFailedMessage =
    QStringLiteral("Nevarēju pabeigt pārtraukto naudas operāciju fiskālajā blokā, darbs tiek pārtraukts !!!");
inline const QString kCashNotRecordedMessage =
    QStringLiteral("Nevarēju pierakstīt naudas operāciju, tā netika veikta !!!");

// A booking's file that does not read: set aside (kUnreadableRecordSuffix), the cashier told.
inline const QString kUnreadableCashBookingMessage =
    kUnknownOutcome + QStringLiteral("Naudas operācijas fails NepabeigtaNaudasOperacija.json nav nolasāms: pārbaudiet X atskaitē, vai "
                   "pēdējā naudas ielikšana vai inkasācija ir veikta !!!");

// What a start found of a booking an earlier run left unfinished.
struct CashRecovery {
    // Unreadable: the file could not be read and is set aside; nothing is known of the booking.
    enum Outcome { Nothing, Booked, NotBooked, Failed, Unreadable } outcome = Nothing;
    QString message;          // for the cashier and the command file's answer; empty when Nothing
    bool answerOwed = false;  // the booking's command file has no answer yet
};

// Settles the file's booking: a booking the counter holds is printed (unless it was) and kept
// printed; one it does not hold is left undone. The file stays: the caller answers a command file
// that owes its answer, then drops it. Failed when the counter cannot be read (reported).
CashRecovery RecoverCashBooking(ReportFiscalMemory& fm, TPrintClass& print, const std::filesystem::path& file);

// Once the reply file is written: a printed booking's answer is given, its file goes.
void ForgetAnsweredCashBooking(const std::filesystem::path& file);
// A booking on record whose counter write is not known to be done: should the program end now,
// its next start settles it and answers the command file.
bool CashBookingUnsettled(const std::filesystem::path& file);
