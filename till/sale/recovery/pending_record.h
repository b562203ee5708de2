// The pending receipt's record as its file holds it: what it keeps (PendingReceipt), its JSON as
// written, and the one reader that reads it back and checks it as a whole. Every unit that keeps a
// part of the file (pending_receipt.h, pending_vouchers.h, answered_receipt.h) stands on this one,
// which stands on none of them.
#pragma once

#include "closing_receipt.h"
#include "fiscal_registration.h"
#include "receipt_order_lines.h"
#include "receipt_store.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// Everything needed to finish a receipt without the sale window.
struct PendingReceipt {
    int number = 0;
    bool isReturn = false;
    std::vector<TCekaRinda> lines;
    TApmaksas payments{};
    double CekaSumma = 0;
    double Sanemts = 0;
    QString ApmValuta;
    double valutasKurss = 1.0;
    ReceiptRows rows;                     // rows.CekaNr is the number
    std::vector<CounterRecord> counters;  // the counter texts once this receipt is counted
    // Lines whose stock change is made, once the rows are stored: the stock database is outside
    // the fiscal memory's and REALIZ's transactions, so a finished receipt goes on from here and
    // no line moves the stock twice.
    std::size_t stockLines = 0;
    // What the next line (line stockLines) posts to its goods' balance, kept before the post: a
    // start tells by the balance it finds whether that post was made before the till ended.
    std::optional<BalancePosting> stockPosting;
    std::vector<ApprovedCard> approvedCards;  // money the card terminal took for this receipt
    // A card request sent (or about to be sent) to the terminal whose answer is not read yet:
    // money in flight, negative for a refund.
    std::optional<ApprovedCard> cardRequest;
    // The cancellation of an approval or of a request whose answer was lost, sent (or about to be
    // sent) to the terminal by a start, its answer not read yet.
    std::optional<ApprovedCard> cancelRequest;
    // The order lines the receipt pays: marked paid once the rows are stored, by the close or by
    // the start that finishes the receipt.
    std::vector<OrderLineOnReceipt> orderLines;
    // The receipt is being annulled under its number (by the cashier, a driving program or a close
    // that cannot go on): whatever paid it, it is finished annulled, its card money given back.
    bool annulled = false;
    // The annulment is on paper. Kept here as well as by the marker's "printed" step, which the
    // fiscal memory may not take (another program holding its store, a refused write): a start
    // that finishes the annulment never prints it a second time.
    bool annulmentPrinted = false;
    // Numbered, nothing of it on paper yet: its first printing, by the close or a start, is not
    // marked as printed again. Cleared before that printing begins, so a start after a kill in it
    // marks its reprint.
    bool unprinted = false;

    ClosingReceipt closing() const;
    // Card money of the open receipt is on record: approved, asked for, or being cancelled.
    bool holdsCardMoney() const { return !approvedCards.empty() || cardRequest || cancelRequest; }
};

// The receipt's own JSON, as SavePendingReceipt writes it (without what the file keeps beside it).
QJsonObject PendingReceiptJson(const PendingReceipt& receipt);
// The receipt as the file's JSON holds it (number 0 and no lines when the file keeps only its
// vouchers or an answer); none when a number in it is out of what PendingReceiptJson writes: a
// negative number, more lines than a receipt has, stock moved for lines it does not have (or a
// posting kept for another line than the next), a rate that would divide by nothing, a kind that
// is no payment kind, amounts that do not hold together, a payment the payment would refuse.
std::optional<PendingReceipt> PendingReceiptIn(const QJsonObject& all);
// Whether the file's JSON holds only what its writers make (pending_file.h's RecordCheck): each
// reader of the file reads it through this, and a start sets aside one that does not.
bool PendingFileReadable(const QJsonObject& all);
// Whether the file holds the line: each of its numbers, and its amount before and in its
// discount, within the bounds every amount of the file keeps to.
bool LineWithinRecordBounds(const TCekaRinda& line);
