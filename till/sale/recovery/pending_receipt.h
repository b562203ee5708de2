// The pending receipt's record: the file beside the journal and the marker in the fiscal memory
// that let a till which dies part way through a close finish the receipt at its next start
// (marked_closing.h writes them as the close goes, receipt_recovery.h reads them back). Before the
// first byte of a receipt goes to the printer, the file keeps what finishing it needs (its lines,
// payments, journal-row values and the counter texts it leaves) and the marker record CSLEGSANA
// names the receipt and how far its closing came.
//
// The file also keeps the card rows the terminal approved for the open receipt, from the moment
// of the approval (the receipt's number is 0 until it is taken), and the card request on its way
// to the terminal, from before it is sent until its answer is read; a return's refund is such a
// request, made before the return is numbered. A start's cancellation of either is kept as asked
// for before it is sent. Beside the receipt the file keeps its vouchers (pending_vouchers.h) and
// what a driving program was answered (answered_receipt.h).
#pragma once

#include "closing_receipt.h"
#include "fiscal_registration.h"
#include "receipt_order_lines.h"
#include "receipt_store.h"

#include <QJsonObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

class TFMProc;

inline const QString kReceiptMarker = QStringLiteral("CSLEGSANA");
// The receipt number's width in the marker, as in the receipt counter CEKANRCOUN.
inline constexpr int kReceiptNumberWidth = 11;
inline constexpr int kReceiptMarkerSize = 12;  // receipt number in 11 characters, then the step
// The pending receipt's file in the till's working folder, beside the journal's folder.
inline constexpr const char* kPendingReceiptFile = "NepabeigtsCeks.json";

// How far the closing of the marked receipt came.
enum class ClosingStep : char {
    Numbered = 'N',  // number taken; the receipt may be partly printed
    Printed = 'P',   // wholly printed, not counted
    Counted = 'S',   // counted in the fiscal memory, not yet stored in REALIZ
};

struct ReceiptMarker {
    int number = 0;
    ClosingStep step = ClosingStep::Numbered;
};

// The marker's text; blank when no receipt is being closed.
QString ReceiptMarkerText(const ReceiptMarker& marker);
// The marker read back from its text: none when it is blank, none with `damaged` set when it
// names no receipt and step.
std::optional<ReceiptMarker> ParseReceiptMarker(const QString& text, bool& damaged);
// Writes the marker (the record is made on its first write); ClearReceiptMarker blanks it.
bool WriteReceiptMarker(TFMProc& fm, const ReceiptMarker& marker);
bool ClearReceiptMarker(TFMProc& fm);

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

// Written whole beside the old file, synced and renamed over it, so that a kill leaves either the
// old file or the new one; the vouchers the old one keeps stay (pending_vouchers.h). False when it
// cannot be written, or would not read back as written (PendingFileReadable): the old file stays.
bool SavePendingReceipt(const std::filesystem::path& file, const PendingReceipt& receipt);
// Whether the file's JSON holds only what its writers make (pending_file.h's RecordCheck): each
// reader of the file reads it through this, and a start sets aside one that does not.
bool PendingFileReadable(const QJsonObject& all);
// Whether the file holds the line: each of its numbers, and its amount before and in its
// discount, within the bounds every amount of the file keeps to.
bool LineWithinRecordBounds(const TCekaRinda& line);
std::optional<PendingReceipt> LoadPendingReceipt(const std::filesystem::path& file);
// The open receipt's approved card rows and its card request in flight, kept before the request
// is sent and before anything else happens after its answer; none of either removes a file that
// holds nothing else (a numbered receipt's file stays). False when the file that had to be written
// could not be.
bool KeepApprovedCards(const std::filesystem::path& file, const PendingReceipt& open);
