#include "marked_closing.h"

#include "answered_receipt.h"
#include "closing_steps.h"
#include "fmproc.h"
#include "pending_file.h"

void markPendingOrderLines(const QSqlDatabase& posDb, const PendingReceipt& pending,
                           const std::function<void(const QString&)>& tell) {
    if (pending.orderLines.empty()) return;
    try {
        MarkOrderLinesPaid(posDb, pending.orderLines, pending.lines);
    } catch (const ReceiptStoreError& error) {
        tell(QString::fromStdString(error.what()));
    }
}

std::vector<TCekaRinda> movePendingStock(const StockLink& stock, PendingReceipt& pending,
                                         const std::filesystem::path& file,
                                         const std::function<void(const QString&)>& tell) {
    std::vector<TCekaRinda> unknown;
    if (pending.stockPosting) {
        const TCekaRinda& line = pending.lines[pending.stockLines];
        PostingFound found = PostingFound::Unknown;
        try {
            found = FindPosting(*pending.stockPosting, ChangeableAtlikums(stock, line.Artikuls));
        } catch (const StockLinkError& error) {
            tell(kStockUpdateFailedMessage + error.text());
        }
        if (found == PostingFound::Unknown) unknown.push_back(line);
        if (found != PostingFound::NotMade) ++pending.stockLines;
        pending.stockPosting.reset();
        SavePendingReceipt(file, pending);
    }
    UpdateReceiptStock(
        stock, pending.closing(), pending.stockLines, tell,
        [&](const BalancePosting& posting) {
            pending.stockPosting = posting;
            SavePendingReceipt(file, pending);
        },
        [&](std::size_t done) {
            ReachClosingStep("stock-written");
            pending.stockLines = done;
            pending.stockPosting.reset();
            SavePendingReceipt(file, pending);
            ReachClosingStep("stock-line");
        });
    return unknown;
}

MarkedClosing::MarkedClosing(TFMProc& fm, std::filesystem::path file, const ClosingReceipt& receipt,
                             const ClosingSettings& settings, std::function<ReceiptRows(int)> rows)
    : fm_(fm), file_(std::move(file)), receipt_(receipt), settings_(settings), rows_(std::move(rows)) {}

CounterCheck MarkedClosing::prepare(const QString& taxRates) {
    taxRates_ = taxRates;
    // NOD_D_SUM is served from the rates just read rather than read again; a failed read of any
    // other record gives nullopt, which makes the change empty and the check Unreadable.
    const std::function<std::optional<QString>(const QString&)> read = [&](const QString& name) -> std::optional<QString> {
        if (name == QStringLiteral("NOD_D_SUM")) return taxRates;
        QString text;
        if (!fm_.FMRead(name, text)) return std::nullopt;
        return text;
    };
    const auto change = DayCounterRecords(receipt_, settings_, fm_.FMTips, read);
    if (!change) return CounterCheck::Unreadable;
    // A full counter leaves pending_.counters as they were, so count has nothing new to write.
    if (!change->full.isEmpty()) return CounterCheck::Full;
    pending_.counters = change->records;
    return CounterCheck::Ready;
}

bool MarkedClosing::beforePrinting(int number) {
    pending_.number = number;
    pending_.isReturn = receipt_.isReturn;
    // The receipt's lines and sums are copied so the pending file alone can finish the receipt
    // after a restart.
    pending_.lines.assign(receipt_.lines.begin(), receipt_.lines.end());
    pending_.payments = receipt_.payments;
    pending_.CekaSumma = receipt_.CekaSumma;
    pending_.Sanemts = receipt_.Sanemts;
    pending_.ApmValuta = receipt_.ApmValuta;
    pending_.valutasKurss = receipt_.valutasKurss;
    pending_.rows = rows_(number);
    // Each line's tax rate is added only when rates were read; otherwise TaxRates stays as rows_
    // gave it.
    if (!taxRates_.isEmpty())
        for (const TCekaRinda& line : receipt_.lines)
            pending_.rows.TaxRates.push_back(LineTaxRate(line, settings_.PrepaidNodala, taxRates_));
    // The fiscal memory without transactions keeps the marker though the till stops before the
    // counter's write: the start then prints the receipt, for the first time.
    pending_.unprinted = pending_.holdsCardMoney();
    // The file is saved before the marker, and a failed save skips the marker.
    return SavePendingReceipt(file_, pending_) && WriteReceiptMarker(fm_, {number, ClosingStep::Numbered});
}

bool MarkedClosing::printingBegins() {
    // Only a receipt flagged unprinted writes here, once; later calls return true without saving.
    if (!pending_.unprinted) return true;
    pending_.unprinted = false;
    return SavePendingReceipt(file_, pending_);
}

bool MarkedClosing::printed() { return WriteReceiptMarker(fm_, {pending_.number, ClosingStep::Printed}); }

bool MarkedClosing::count() {
    // The Counted marker is written as WriteDayCounters' alongside step, inside the same
    // transaction on the module kind.
    return WriteDayCounters(fm_, pending_.counters,
                            [&] { return WriteReceiptMarker(fm_, {pending_.number, ClosingStep::Counted}); });
}

void MarkedClosing::moveStock(const StockLink& stock, const std::function<void(const QString&)>& tell) {
    movePendingStock(stock, pending_, file_, tell);
}

void MarkedClosing::markOrderLinesPaid(const QSqlDatabase& posDb, const std::function<void(const QString&)>& tell) {
    markPendingOrderLines(posDb, pending_, tell);
}

bool MarkedClosing::done(bool answerOwed) {
    // The file is kept only when an answer is owed and marking it succeeded; a failed marker clear
    // returns before the file is dropped.
    const bool kept = answerOwed && markAnswerOwed(file_);
    if (!ClearReceiptMarker(fm_)) return false;
    ReachClosingStep("marker-cleared");
    if (!kept) DropPendingFile(file_);
    return true;
}

void MarkedClosing::keepApprovedCards(const std::vector<ApprovedCard>& cards) {
    pending_.approvedCards = cards;
    // Before a number is taken (0) the approvals stay in memory only.
    if (pending_.number > 0) SavePendingReceipt(file_, pending_);
}

void KeepSlipsPrinted(const std::filesystem::path& file, PendingReceipt& pending) {
    // Clearing each slip keeps the approval but leaves nothing for a finishing start to print.
    for (ApprovedCard& card : pending.approvedCards) card.slip = {};
    if (pending.number > 0) SavePendingReceipt(file, pending);
}

void MarkedClosing::slipsPrinted() { KeepSlipsPrinted(file_, pending_); }

void MarkedClosing::abandon() {
    // Nothing is on record before a number is taken.
    if (pending_.number < 1) return;
    if (pending_.approvedCards.empty()) {
        // With no approvals, abandoning is the same as done: the marker is cleared and the file is
        // dropped.
        done();
    } else if (ClearReceiptMarker(fm_)) {
        // With approvals, the marker is cleared but the file stays with number 0, so the approved
        // cards remain on record; if clearing fails, nothing changes.
        pending_.number = 0;
        SavePendingReceipt(file_, pending_);
    }
}
