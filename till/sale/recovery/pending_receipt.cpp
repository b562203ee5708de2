#include "pending_receipt.h"

#include "answered_receipt.h"
#include "fmproc.h"
#include "pending_file.h"
#include "pending_vouchers.h"

#include <QJsonObject>

QString ReceiptMarkerText(const ReceiptMarker& marker) {
    return QString::number(marker.number).rightJustified(kReceiptNumberWidth, u' ') + QChar(char(marker.step));
}

std::optional<ReceiptMarker> ParseReceiptMarker(const QString& text, bool& damaged) {
    damaged = false;
    if (text.trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const int number = text.left(kReceiptNumberWidth).trimmed().toInt(&ok);
    const QChar step = text.size() > kReceiptNumberWidth ? text[kReceiptNumberWidth] : QChar();
    if (!ok || number < 1 || (step != u'N' && step != u'P' && step != u'S')) {
        damaged = true;
        return std::nullopt;
    }
    return ReceiptMarker{number, ClosingStep(step.toLatin1())};
}

bool WriteReceiptMarker(TFMProc& fm, const ReceiptMarker& marker) {
    return fm.FMWrite(kReceiptMarker, ReceiptMarkerText(marker));
}

bool ClearReceiptMarker(TFMProc& fm) { return fm.FMWrite(kReceiptMarker, QString(kReceiptMarkerSize, u' ')); }

bool SavePendingReceipt(const std::filesystem::path& file, const PendingReceipt& r) {
    QJsonObject all = PendingReceiptJson(r);
    // Never a record its readers would set aside as spoiled: the file stays as it was, and the
    // caller has a write that failed.
    if (!PendingFileReadable(all)) return false;
    // What the file keeps beside the receipt goes on into the file that replaces it.
    const QJsonObject old = ReadPendingJson(file, PendingFileReadable).value_or(QJsonObject());
    CarryPendingVouchers(old, all);
    CarryHostWaiting(old, all);
    return WritePendingJson(file, all);
}

std::optional<PendingReceipt> LoadPendingReceipt(const std::filesystem::path& file) {
    const std::optional<QJsonObject> read = ReadPendingJson(file, PendingFileReadable);
    if (!read) return std::nullopt;
    std::optional<PendingReceipt> r = PendingReceiptIn(*read);
    // An unnumbered receipt is on record while money of it is: its card's, or a voucher its return
    // had cancelled.
    const bool money = r && (r->holdsCardMoney() || ReturnedVouchersOnRecord(LoadPendingVouchers(file)));
    if (!r || (r->number < 1 && !money) || r->lines.empty()) return std::nullopt;
    return r;
}

bool KeepApprovedCards(const std::filesystem::path& file, const PendingReceipt& open) {
    if (open.holdsCardMoney() || open.number > 0) return SavePendingReceipt(file, open);
    // A receipt being closed under its number keeps its file for the next start, and reserved
    // vouchers keep theirs.
    if (const std::optional<PendingReceipt> kept = LoadPendingReceipt(file); kept && kept->number >= 1) return true;
    if (!LoadPendingVouchers(file).empty()) return SavePendingReceipt(file, open);
    DropPendingFile(file);
    return true;
}

std::set<int> OrderLinesOnUnstoredReceipts(std::span<const OrderLineOnReceipt> open,
                                           const std::filesystem::path& pendingFile) {
    std::set<int> isns;
    for (const OrderLineOnReceipt& line : open) isns.insert(line.isn);
    if (const std::optional<PendingReceipt> pending = LoadPendingReceipt(pendingFile))
        for (const OrderLineOnReceipt& line : pending->orderLines) isns.insert(line.isn);
    return isns;
}
