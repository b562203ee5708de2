// What the command-file interpreter needs of the till: the sale window implements it with its
// ordinary item entry, drawer, display, fiscal-memory and report functions, so a command file
// reaches the receipt exactly as a cashier's keys do.
#pragma once

#include "cashier_rights.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace command_file {

// The customer fields of the sale screen that HEAD fills.
enum class CustomerField { OtherInfo, Name, RegistrationNr, Address };

// One payment kind's day counter as the reports read it.
struct PaymentKindTotal {
    bool cash = false;  // money kept in the drawer, as the X report counts it
    QString name;       // as the X report names it
    std::int64_t cents = 0;
};

class CommandFileTill {
public:
    virtual ~CommandFileTill() = default;

    // The reply list: made on the first served file and kept; emptied here for every file. The
    // till's message routine appends to the same list while it exists.
    virtual QStringList& StartReply() = 0;
    // The till's message routine, not forced: into the reply list, no message box.
    virtual void ShowPazinojums(const QString& text) = 0;
    // A receipt (or a Z report's day close) is being closed: should the program end now, its next
    // start finishes or annuls the receipt, or finishes the day, and answers the command file.
    virtual bool ReceiptClosingPending() const = 0;
    // The reply file is written: a stored receipt's answer is no longer owed.
    virtual void ReplyWritten() {}
    // The Z report of this command closed its day (record appended, Z row stored, counters
    // zeroed), whatever happens after it.
    virtual bool ZReportClosedDay() const = 0;

    // The cashier at work holds the right: empty; otherwise the refusal, the command's answer. A
    // driving program reaches nothing the cashier at the till may not.
    virtual QString RightRefused(CashierRight right) const = 0;

    // The open receipt: its number of lines (0: none open) and its sale (0) or return (1) mode.
    virtual int RinduSkaits() const = 0;
    virtual int SaleMode() const = 0;
    // The open receipt's lines, one text each (article code, quantity, price and discount): what
    // tells one open receipt from another between two command files.
    virtual QStringList OpenReceiptRows() const = 0;
    // With no receipt open: remember the current mode, switch the screen to `mode` and put the
    // focus into the item field, as the cashier's mode switch does.
    virtual void StartReceiptMode(int mode) = 0;
    // Money the terminal moved stands on the open receipt, so its lines stay as they are until it
    // is paid: the till's words for it, empty when a line may go on.
    virtual QString LinesFixed() const = 0;
    // Puts the text into the item field and presses Enter there: true when it put a line on the
    // open receipt (an annulment held back from an earlier file, finished first, empties it).
    virtual bool EnterItemText(const QString& text) = 0;
    virtual void SetDiscountText(const QString& text) = 0;
    // Sets a customer field as typing would (its change handling runs).
    virtual void SetCustomerField(CustomerField field, const QString& text) = 0;
    // Selects the payment kind of this number (0 cash, 1 bank card, 2-11, 12 lats) in the list.
    virtual void SelectPaymentKind(int number) = 0;
    // A card row of the payment text last entered moved no money (declined, its dialog closed,
    // over the total, a return's refund not made): its receipt stays open, nothing stored.
    virtual bool CardPaymentRefused() const = 0;
    // The number the last receipt closed by a payment text was stored under (counted in the
    // fiscal memory, its rows in REALIZ or kept to be stored there); 0 before any.
    virtual int LastStoredReceipt() const = 0;
    // The open receipt is a return the terminal refunded part of: the till's words for what it
    // refunded and what is left to pay (empty for any other receipt, or none).
    virtual QString ReturnLeftToPay() const = 0;

    // The till database, for the item table.
    virtual QSqlDatabase PosDb() = 0;

    // Customer display and drawer.
    virtual void ShowOnDisplay(const QString& line1, const QString& line2) = 0;
    virtual void ClearDisplay() = 0;
    virtual void ShowDisplayIdle() = 0;
    virtual void OpenDrawer() = 0;

    // Fiscal memory: one named working record as text (false when unreadable; empty when never
    // written, whatever `text` held before), and payment kind n (1..10) of the day counters, or 11
    // for the USB kind's counter of the lats (0 on the module), read
    // without zeroing (nullopt when unreadable).
    virtual bool ReadFiscalRecord(const QString& name, QString& text) = 0;
    // Before the counters are read for a report: a receipt whose closing was cut short is
    // finished first. False when it cannot be yet (said; nothing done, the till goes on).
    virtual bool FinishPendingReceipt() = 0;
    // The last fiscal-memory call was refused because another program held its store past every
    // wait (said): nothing was read or written.
    virtual bool FiscalStoreHeld() const = 0;
    virtual std::optional<PaymentKindTotal> ReadPaymentKind(int n) = 0;
    // The cash the drawer holds, in cents, by the day counters as the X report's "Atlikums kasē"
    // and the take-out's bound reckon it (nullopt when a counter is unreadable).
    virtual std::optional<std::int64_t> DrawerCash() = 0;

    // The cash in/out form's print operation with one of the two amounts filled (the other
    // empty), then the drawer-limit check. Returns the form's result code, cleared before the
    // operation: 1 done, 0 refused by the form's own checks (its message given), -2 when the
    // fiscal memory could not be read or written. A booking whose write is not known to be done
    // ends the program: its next start settles it and answers the command file.
    virtual int CashInOut(const QString& putIn, const QString& takenOut) = 0;

    // The copy of the last stored receipt, as from the menu.
    virtual void PrintLastReceiptCopy() = 0;
    // The X report menu command; false when it refused (its message already given).
    virtual bool XReport() = 0;
    // The Z report's printing, fiscal record and zeroing with no question asked: 1, or -2 on a
    // device or fiscal-memory failure that recorded nothing (also when a receipt cut short cannot
    // be finished first). A day closed that cannot be finished ends the program.
    virtual int ZReport() = 0;
};

}  // namespace command_file
