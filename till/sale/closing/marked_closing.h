// Closing a receipt so that a till that dies part way finishes it at its next start: the pending
// receipt's file and marker (pending_receipt.h) written at each of the close's steps. The file is
// written and the marker set before the first byte goes to the printer; the marker moves with the
// closing's steps and is cleared last. The stored receipt's stock and order lines are settled from
// the file, by the close and by the start that finishes the receipt (receipt_recovery.h) alike.
#pragma once

#include "closing_receipt.h"
#include "fiscal_registration.h"
#include "pending_receipt.h"
#include "receipt_order_lines.h"
#include "receipt_store.h"

#include <QSqlDatabase>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

class TFMProc;

// The marker's share of closing one receipt, in the order the close runs it. Each step returns
// false on a fiscal-memory (or file) failure, already reported by TFMProc.
class MarkedClosing {
public:
    // `rows` gives the journal rows' values for the number the receipt gets.
    MarkedClosing(TFMProc& fm, std::filesystem::path file, const ClosingReceipt& receipt, const ClosingSettings& settings,
                  std::function<ReceiptRows(int number)> rows);

    // ReceiptPrintJob::prepare: the counter texts the receipt will leave (taxRates is NOD_D_SUM
    // as just read).
    CounterCheck prepare(const QString& taxRates);
    // Before printing: the order lines the receipt pays.
    void paysOrderLines(std::vector<OrderLineOnReceipt> lines) { pending_.orderLines = std::move(lines); }
    // ReceiptPrintJob::beforePrinting, after prepare: the pending file, then the marker "numbered".
    bool beforePrinting(int number);
    // ReceiptPrintJob::printingBegins: a receipt a start would print again in full (card money on
    // it) is on record as on paper, perhaps, from here on. False when the file could not say so.
    bool printingBegins();
    // After the whole receipt is printed: the marker "printed".
    bool printed();
    // The counters and the marker "counted" as one.
    bool count();
    // Once the rows are stored, with the stock link on: the lines' stock changes, each kept in the
    // pending file as it is made (see UpdateReceiptStock for `tell`).
    void moveStock(const StockLink& stock, const std::function<void(const QString&)>& tell);
    // Once the rows are stored, before done: the order lines marked paid; a refusal is told.
    void markOrderLinesPaid(const QSqlDatabase& posDb, const std::function<void(const QString&)>& tell);
    // Once the rows are stored (and the stock moved): the marker cleared and the file removed, or
    // kept marked when the receipt's answer is owed (see OwedAnswer).
    bool done(bool answerOwed = false);
    // A receipt that could not be printed in full stays open: its marker goes, and its file too
    // unless it keeps approved card rows (then it goes back to number 0).
    void abandon();
    // The card rows approved for the receipt, kept in the file from the number on (at once when
    // the number is taken).
    void keepApprovedCards(const std::vector<ApprovedCard>& cards);
    // The receipt's card slips are on paper, the merchant's copies printed after the customer's:
    // see KeepSlipsPrinted.
    void slipsPrinted();

    const PendingReceipt& pending() const { return pending_; }

private:
    TFMProc& fm_;
    std::filesystem::path file_;
    const ClosingReceipt& receipt_;
    ClosingSettings settings_;
    std::function<ReceiptRows(int)> rows_;
    QString taxRates_;  // NOD_D_SUM as read for the receipt's printing
    PendingReceipt pending_;
};

// The approvals' card slips are on paper: the approvals are kept without them, so that a start
// that finishes the receipt prints none again (a numbered receipt's file only).
void KeepSlipsPrinted(const std::filesystem::path& file, PendingReceipt& pending);
// A finished receipt's order lines marked paid (again, after a kill: marking is idempotent).
void markPendingOrderLines(const QSqlDatabase& posDb, const PendingReceipt& pending,
                           const std::function<void(const QString&)>& tell);
// The stock changes of a stored receipt from its first line not yet moved on, each line's posting
// kept in the pending file before its post and the line counted there once posted. A posting an
// earlier run kept is settled first by the balance it finds: made, the line counts as moved; not
// made, the line is moved now; not to be told (another till moved that balance meanwhile), the
// line is not moved again and is returned, for the cashier to check. A file that cannot be
// written keeps what it held before: only a restart right after that line could move its stock
// again.
std::vector<TCekaRinda> movePendingStock(const StockLink& stock, PendingReceipt& pending,
                                         const std::filesystem::path& file,
                                         const std::function<void(const QString&)>& tell);
