// TFMProc: construction from the settings, the dispatch by kind, and the error log.
#include "fmproc.h"

#include "codepage_1257.h"
#include "memorix.h"
#include "settings_store.h"
#include "clock.h"
#include "ui_services.h"

#include <QLabel>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Both the kind and the port are read under this key; when the key is absent, readSettings keeps
// the defaults (module kind, port 2).
constexpr const char* kSetupKey = "Software\\TOVEL\\Tillora\\Setup";
constexpr int kBaudRate = 115200;

// A settings value stored as text becomes a trimmed int, or none when it is absent or not a
// number. For example, " 3 " gives 3 and "x" gives none, so the caller falls back to the other
// stored type.
std::optional<int> toInt(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = QString::fromStdString(*text).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Zero-padded to two places: 7 gives "07" and 12 stays "12". It is used for the day-close time and
// the log's date and time.
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

// The settings are read before open() because open switches on FMTips and FMPort.
TFMProc::TFMProc(QLabel* statusLabel)
    : StatusLabel(statusLabel)
{
    showProgress(QStringLiteral("Initial FM Rgistry..."));
    readSettings();
    showProgress(QStringLiteral("Initial FM Rgistry OK"));
    showProgress(QStringLiteral("Initial FM Open FM..."));
    open();
    showProgress(QStringLiteral("Initial FM Open FM OK"));
}

TFMProc::~TFMProc()
{
    if (FTHandle)
        platform::FT_Close(FTHandle);
}

void TFMProc::readSettings()
{
    const platform::SettingsStore& settings = platform::SettingsStore::current();
    // The defaults are set first, so a missing key still leaves a known kind and port.
    FMTips = MemorixModule;
    FMPort = 2;
    if (!settings.keyExists(kSetupKey))
        return;
    // Either type is accepted for both values; the set-up program and older tools differ.
    FMTips = toInt(settings.readText(kSetupKey, "FMTips")).value_or(settings.readInteger(kSetupKey, "FMTips").value_or(MemorixModule));
    FMPort = settings.readInteger(kSetupKey, "FMPort").value_or(toInt(settings.readText(kSetupKey, "FMPort")).value_or(1));
}

void TFMProc::open()
{
    Status = -1;
    switch (FMTips) {
    case MemorixModule:
        // The module kind is ready only when the port opens and InitMRX_FMRam creates the records
        // and the opening day-close record. A failed init leaves Status at -1 with the port open.
        if (MEMORIX_OpenComPort(FMPort, kBaudRate) == 0 && InitMRX_FMRam())
            Status = 0;
        break;
    case UsbDevice:
        // Device index 0 is opened. Status becomes 0 once it opens, and unlike the module kind no
        // record is created here.
        if (platform::FT_Open(0, &FTHandle) == platform::FT_OK) {
            showProgress(QStringLiteral("Initial FM Initial FM Ram ..."));
            platform::FT_SetBaudRate(FTHandle, kBaudRate);
            Status = 0;
        }
        break;
    default:  // none, the ID card and unknown kinds open nothing
        break;
    }
}

void TFMProc::showProgress(const QString& text)
{
    // Without a label, progress goes nowhere.
    if (!StatusLabel)
        return;
    StatusLabel->setText(text);
    // repaint draws at once rather than on a later event-loop pass, so each step shows while
    // construction blocks.
    StatusLabel->repaint();
}

void TFMProc::noFiscalMemory()
{
    platform::ui::showMessage(QStringLiteral("Nav pieslēgta Fiskālā atmiņa !!!"));
    Status = -1;
}

// Kind 0 tells the user and answers as the callers expect of a till without fiscal memory; the
// ID card and unknown kinds have nothing that could carry out the operation, so they fail.
template <class MemorixVariant, class UsbVariant>
bool TFMProc::dispatch(bool resultWithoutMemory, MemorixVariant memorix, UsbVariant usb)
{
    // The flag is cleared on every call, so FMStoreBusy reflects only this call; FMError sets it
    // again on a busy failure.
    storeBusy_ = false;
    switch (FMTips) {
    case NoFiscalMemory:
        noFiscalMemory();
        // Each caller picks the answer for a till without fiscal memory: FMWrite answers true,
        // FMRead and FMSerialNr false.
        return resultWithoutMemory;
    case MemorixModule:
        return memorix();
    case UsbDevice:
        return usb();
    default:
        return false;
    }
}

bool TFMProc::FMRead(const QString& name, QString& value)
{
    return dispatch(false, [&] { return FMReadMRX(name, value); }, [&] { return FMReadTVL(name, value); });
}

bool TFMProc::FMWrite(const QString& name, const QString& value)
{
    return dispatch(true, [&] { return FMWriteMRX(name, value); }, [&] { return FMWriteTVL(name, value); });
}

bool TFMProc::FMReadGrand(int index, int& nr, double& grandTotal, double& grandVat, QDate& date, QString& time,
                          double& daySum, double& dayVat, QString& check)
{
    DayCloseRecord record;
    // The caller's check text enters the record before the read, where a variant may overwrite it.
    record.check = check;
    const auto copyOut = [&] {
        nr = record.nr;
        grandTotal = record.grandTotal;
        grandVat = record.grandVat;
        date = record.date;
        time = record.time;
        daySum = record.daySum;
        dayVat = record.dayVat;
        check = record.check;
    };
    // The outputs change only when the variant read a record or gave its defaults.
    bool filled = false;
    const bool ok = dispatch(
        true,
        [&] { return filled = FMReadGrandMRX(index, record); },
        [&] { return filled = FMReadGrandTVL(index, record); });
    if (filled)
        copyOut();
    return ok;
}

DayCloseRecord TFMProc::DatedNow(DayCloseRecord record)
{
    const platform::LocalTime now = platform::localNow();
    record.date = QDate(now.year, now.month, now.day);
    // The time is "HH:MM", for example 9:05 gives "09:05".
    record.time = twoDigits(now.hour) + QLatin1Char(':') + twoDigits(now.minute);
    return record;
}

DayCloseRecord TFMProc::OpeningRecord() { return DatedNow(DayCloseRecord{}); }

bool TFMProc::FMWriteGrand(int nr, const QString& check, double grandTotal, double grandVat, double daySum, double dayVat)
{
    DayCloseRecord record;
    record.nr = nr;
    record.check = check;
    record.grandTotal = grandTotal;
    record.grandVat = grandVat;
    record.daySum = daySum;
    record.dayVat = dayVat;
    // Stamped at call time: a retry of a cut-short append must call FMAppendDayClose with the same
    // record instead, or the date and time would differ.
    return FMAppendDayClose(DatedNow(record));
}

bool TFMProc::FMAppendDayClose(const DayCloseRecord& record)
{
    return dispatch(true, [&] { return FMWriteGrandMRX(record); }, [&] { return FMWriteGrandTVL(record); });
}

bool TFMProc::FMAppendPending(bool& pending)
{
    pending = false;
    // The USB kind has nothing pending, so pending stays false and the call succeeds.
    return dispatch(true, [&] { return FMAppendPendingMRX(pending); }, [] { return true; });
}

bool TFMProc::FMCreateRecord(const QString& name, int size)
{
    return dispatch(true, [&] { return FMCreateRecordMRX(name, size); }, [&] { return FMCreateRecordTVL(name, size); });
}

bool TFMProc::FMGetRecordCount(int& count)
{
    return dispatch(true, [&] { return FMGetRecordCountMRX(count); }, [&] { return FMGetRecordCountTVL(count); });
}

bool TFMProc::FMSerialNr(QString& serialNr)
{
    return dispatch(false, [&] { return FMSerialNrMRX(serialNr); }, [&] { return FMSerialNrTVL(serialNr); });
}

QString TFMProc::errorText(int status) const
{
    switch (FMTips) {
    // The module's text comes in code page 1257 and is converted for display.
    case MemorixModule: return fromCp1257(FM_GetErrorText(status));
    case IdCard: return QStringLiteral("ID CARD");
    // Before calling FMError, the USB paths set LastReply to the device's status text or their own
    // reason.
    case UsbDevice: return LastReply;
    default: return {};
    }
}

void TFMProc::FMError(int status, const QString& name, const QString& command, const QString& buffer)
{
    writeErrorLog(status, name, command, buffer);
    // This is recomputed on every FMError, so a later error of another kind clears the busy flag.
    storeBusy_ = FMTips == MemorixModule && status == MEMORIX_TRANSACTION_OPEN;
    // While FMWhileStoreBusy retries unattended, a busy store is only logged.
    if (storeBusy_ && quietBusy_)
        return;
    const QString text =
        storeBusy_ ? kFMStoreBusyMessage : QStringLiteral("Problēmas ar fiskālo bloku !!!\n\n") + errorText(status);
    // While a transaction is open, the text waits in heldMessages_ until releaseMessages.
    if (holdMessages_)
        heldMessages_ << text;
    else
        platform::ui::showMessage(text);
}

bool TFMProc::FMWhileStoreBusy(const std::function<bool()>& call)
{
    const bool quiet = platform::ui::unattended();
    // With kStoreBusyTries at 10, unattended tries run with left 10 down to 2 quiet, and only the
    // try with left 1 shows its message. The loop ends on success, on a failure that is not busy,
    // or on the last try.
    for (int left = kStoreBusyTries;; --left) {
        quietBusy_ = quiet && left > 1;
        const bool done = call();
        quietBusy_ = false;
        if (done || !storeBusy_ || left == 1)
            return done;
    }
}

void TFMProc::releaseMessages()
{
    holdMessages_ = false;
    // The list is emptied before showing, so each held message shows once.
    const QStringList texts = std::exchange(heldMessages_, {});
    for (const QString& text : texts)
        platform::ui::showMessage(text);
}

void TFMProc::writeErrorLog(int status, const QString& name, const QString& command, const QString& buffer)
{
    const QString message = errorText(status);
    const platform::LocalTime now = platform::localNow();
    // The date is "DD.MM.YYYY", the time "HH:MM:SS".
    const QString date = twoDigits(now.day) + QLatin1Char('.') + twoDigits(now.month) + QLatin1Char('.') + QString::number(now.year);
    const QString time = twoDigits(now.hour) + QLatin1Char(':') + twoDigits(now.minute) + QLatin1Char(':') + twoDigits(now.second);
    QString statusText = QString::number(status);
    // On the USB kind, statuses 0 to 7 are logged by the driver's status name; other numbers are
    // logged as digits.
    if (FMTips == UsbDevice && status >= 0 && status <= 7)
        statusText = QString::fromStdString(platform::ftStatusName(platform::FT_STATUS(status)));

    const QString block = QStringLiteral("-------------------------------------\n")
        + QStringLiteral("Datums %1 Laiks %2\n").arg(date, time)
        + LogNote + QLatin1Char('\n')
        + QStringLiteral("FMStatus            - ") + statusText + QLatin1Char('\n')
        + QStringLiteral("Pazinojums          - ") + message + QLatin1Char('\n')
        + QStringLiteral("Atminas faila vards - ") + name + QLatin1Char('\n')
        + QStringLiteral("Komanda             - ") + command + QLatin1Char('\n')
        + QStringLiteral("Buffers             - ") + buffer + QLatin1Char('\n');
    // The relative path puts the log in the working folder, and "a+" appends. If the file cannot
    // be opened, the block is dropped without a message.
    FILE* log = std::fopen("error.log", "a+");
    if (!log)
        return;
    // The block is encoded to code page 1257, so the Latvian letters are written as single bytes.
    const std::string bytes = toCp1257(block);
    std::fwrite(bytes.data(), 1, bytes.size(), log);
    std::fclose(log);
}
