// The day reports' way to the fiscal memory: TFMProc's working records, day-close records and
// store transactions, and the day close made safe against failures and crashes with a marker
// record, finished by RecoverDayClose right away or in whichever process runs next.
#pragma once

#include "day_close_record.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

class TFMProc;

// A working record and the text to write into it.
struct CounterText {
    QString name;
    QString text;
};

// Every operation reports its own failure (TFMProc::FMError: the error log and a message). The
// transaction calls do nothing (and succeed) on kinds whose store has no transactions; the tag
// names the caller in the error log.
class ReportFiscalMemory {
public:
    explicit ReportFiscalMemory(TFMProc& fm) : fm_(fm) {}
    virtual ~ReportFiscalMemory() = default;
    ReportFiscalMemory(const ReportFiscalMemory&) = delete;
    ReportFiscalMemory& operator=(const ReportFiscalMemory&) = delete;

    TFMProc& fmProc() { return fm_; }

    // The record's text; a record never written reads as empty.
    virtual bool read(const QString& name, QString& text);
    virtual bool write(const QString& name, const QString& text);
    // The newest day-close record; defaults (number 1, zero amounts) when there is none.
    virtual bool readLastDayClose(DayCloseRecord& record);
    // Appends the day-close record with its own date and time.
    virtual bool appendDayClose(const DayCloseRecord& record);
    // Whether an append was cut short in the write-once store (see TFMProc::FMAppendPending).
    virtual bool appendPending(bool& pending);
    // A record outside the size table, made to hold `size` bytes; a write of it follows at once.
    virtual bool createRecord(const QString& name, int size);
    virtual bool beginTransaction(const QString& tag);
    virtual bool commitTransaction(const QString& tag);
    virtual bool rollbackTransaction(const QString& tag);
    virtual bool transactionOpen(bool& open, const QString& tag);

private:
    TFMProc& fm_;
};

// The marker of a day close under way. Characters 1-11: the number of the day-close record being
// appended; characters 12-24: the cash balance in whole cents that becomes the next opening
// balance (ATLNOIEPR). Blank when no day close is under way.
inline const QString kDayCloseMarker = QStringLiteral("ZSLEGSANA");
inline constexpr int kDayCloseMarkerSize = 24;
// The day-close record being appended, written with the marker: characters 1-3 the length of the
// record's text, then the text in the module's layout, date and time included. An append cut
// short is finished with exactly these bytes.
inline const QString kDayCloseCopy = QStringLiteral("ZIERAKSTS");
inline constexpr int kDayCloseCopySize = 128;

// What finishing a day close keeps outside the fiscal memory: the Z row in REALIZ, its totals text
// built again from the closed day's counters (not yet zeroed then) with the rates of its foreign
// cash, and a way to tell the cashier that the database refused the row.
struct DayCloseBooks {
    QSqlDatabase posDb;
    std::function<double(const QString&)> valutasKurss;
    std::function<void(const QString&)> tell;
};

// The Z report's day close, with the store already this program's: the caller began a transaction
// before it read and printed the report, so no other program comes between the printed report and
// its record. The marker (the record's number and nextOpening, the cash balance in cents) and the
// copy of the record, dated now, are written and committed in that transaction; then the record is
// appended. False when the commit failed: nothing is recorded (the transaction is rolled back) and
// the day stays open. After the append, done or failed, RecoverDayClose finishes the close or,
// when nothing of the record reached the write-once memory, undoes it. An append cut short part way
// can only be finished there (the write-once memory takes nothing back).
bool CloseDay(ReportFiscalMemory& fm, const DayCloseRecord& record, long long nextOpening);

enum class DayCloseRecovery {
    Failed,    // a fiscal-memory step failed (already reported); the marker stays
    NoneOpen,  // no day close was under way
    Finished,  // the closed day's Z row stored, its counters zeroed with the marker cleared
    Undone,    // the record never reached the write-once memory: the marker cleared, the day open
};

// Finishes a day close under way, in this process or an earlier one, cut short by a failure, a
// killed program or a power loss (the module's store returns to its last committed state when a
// transaction was cut short). A transaction this process left open is rolled back first. Then,
// with the marker set: when the newest day-close record carries the marker's number, the closed
// day's Z row is stored (unless it is there already) and the counters zeroed from what they hold
// now (the same texts the Z report writes, the opening balance from the marker) together with
// clearing the marker; when the record's append was cut short part way it is finished from the
// copy first, and the rest done likewise; when the record is not there at all the marker is
// cleared and the counters stay. The Z report runs it right after its append, and before every
// report; the start-up before any sale. A store another program holds is waited out with the one
// wait of the till (TFMProc::FMWhileStoreBusy); each step is safe to run again.
DayCloseRecovery RecoverDayClose(ReportFiscalMemory& fm, const DayCloseBooks& books);
DayCloseRecovery RecoverDayClose(TFMProc& fm, const DayCloseBooks& books);

// What the till's start-up says before it ends when RecoverDayClose fails.
inline const QString kStartupDayCloseMessage =
    QStringLiteral("Nevarēju pabeigt iepriekšējo Z atskaiti fiskālajā blokā, darbs tiek pārtraukts !!!");
