// The steps of printing a paid receipt, in the order PrintAllCeks takes them: check the day
// counters, take the number, print the head and the lines, print the closing lines, end the
// paper. Each gives the value it found, or the result the printing stops with (what the cashier
// is told of it already told).
#pragma once

#include "closing_receipt.h"
#include "head_lines.h"
#include "receipt_print_job.h"

#include <QString>

#include <optional>
#include <variant>

class TFMProc;
class TPrintClass;

// The result PrintAllCeks stops with.
struct PrintStop {
    int result = 0;
    bool operator==(const PrintStop&) const = default;
};

// A step's result: the value it found, or where the printing stops.
template <class T>
using PrintStep = std::variant<T, PrintStop>;

// Reads NOD_D_SUM and has the job work out the day counters the receipt will leave, waiting a
// while for a store another program holds; the drawer opens unless the counters refuse the
// receipt. The tax rates read; or kPrintAllCeksFiscalBusy (the store still held), or
// kPrintAllCeksCounterFull (kCounterFullMessage told, the drawer shut), or
// kPrintAllCeksFiscalFailure (unreadable: the receipt annulled).
PrintStep<QString> CheckCounters(const ReceiptPrintJob& job, TPrintClass& print, TFMProc& fm, ClosingHost& host);

// Takes the receipt's number, with the job's record of it in the counter's transaction. The
// number; or kPrintAllCeksFiscalBusy. A number that cannot be taken otherwise annuls the receipt
// and ends the program.
PrintStep<int> TakeNumber(const ReceiptPrintJob& job, TFMProc& fm, ClosingHost& host);

// Prints the head of receipt `number` (kept in `last`) and its lines. Stops with
// kPrintAllCeksLineFailed, the status line saying why.
std::optional<PrintStop> PrintHeadAndLines(const ReceiptPrintJob& job, const ClosingReceipt& receipt, int number,
                                           TPrintClass& print, ClosingHost& host, LastReceipt& last);

// Prints every line after the item lines, keeping them and the feed after them in `last`. Stops
// with kPrintAllCeksLineFailed, the status line saying why.
std::optional<PrintStop> PrintClosingLines(const ReceiptPrintJob& job, const ClosingReceipt& receipt,
                                           const ClosingSettings& settings, const QString& taxRates, int number,
                                           TPrintClass& print, ClosingHost& host, LastReceipt& last);

// Ends the paper: the card slip follows on it, or the feed and the next receipt's header. Gives
// kPrintAllCeksPrinted; kPrintAllCeksHeaderFailed when the header failed under a receipt no card
// paid (one a card paid is printed all the same, kPaidReceiptReprintMessage told).
int EndPaper(const ReceiptPrintJob& job, const ClosingReceipt& receipt, TPrintClass& print, ClosingHost& host);
