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

#include "pending_record.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <set>
#include <span>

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

// Written whole beside the old file, synced and renamed over it, so that a kill leaves either the
// old file or the new one; the vouchers the old one keeps stay (pending_vouchers.h). False when it
// cannot be written, or would not read back as written (PendingFileReadable): the old file stays.
bool SavePendingReceipt(const std::filesystem::path& file, const PendingReceipt& receipt);
std::optional<PendingReceipt> LoadPendingReceipt(const std::filesystem::path& file);
// The open receipt's approved card rows and its card request in flight, kept before the request
// is sent and before anything else happens after its answer; none of either removes a file that
// holds nothing else (a numbered receipt's file stays). False when the file that had to be written
// could not be.
bool KeepApprovedCards(const std::filesystem::path& file, const PendingReceipt& open);
// The keys of the order lines on a receipt not yet stored: the open receipt's (`open`) and those
// of a closed receipt the pending file still holds. Such a line is on that receipt only, until
// the receipt is stored (then it is paid) or annulled (then it is free again).
std::set<int> OrderLinesOnUnstoredReceipts(std::span<const OrderLineOnReceipt> open,
                                           const std::filesystem::path& pendingFile);
