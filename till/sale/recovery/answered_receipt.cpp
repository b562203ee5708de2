/*
 * Reads and sets three flags in the pending receipt's JSON file, each by reading and rewriting the
 * whole file: an answer owed for a stored receipt, an answer already given for a pending one, and
 * a driving program waiting.
 */
#include "answered_receipt.h"

#include "pending_file.h"
#include "pending_record.h"
#include "ui_services.h"

namespace {

// The key the file carries once its receipt is stored and only the answer is owed.
const QString kAnswerOwedKey = QStringLiteral("answerOwed");
const QString kAnsweredKey = QStringLiteral("answered");
const QString kHostWaitingKey = QStringLiteral("hostWaiting");

}  // namespace

std::optional<int> OwedAnswer(const std::filesystem::path& file) {
    const std::optional<QJsonObject> all = ReadPendingJson(file, PendingFileReadable);
    // The flag alone is not enough: the file must also name a receipt numbered 1 or more.
    if (!all || !(*all)[kAnswerOwedKey].toBool() || (*all)["number"].toInt() < 1) return std::nullopt;
    return (*all)["number"].toInt();
}

bool markAnswerOwed(const std::filesystem::path& file) {
    std::optional<QJsonObject> all = ReadPendingJson(file, PendingFileReadable);
    if (!all) return false;
    (*all)[kAnswerOwedKey] = true;
    return WritePendingJson(file, *all);
}

void MarkPendingReceiptAnswered(const std::filesystem::path& pendingFile) {
    std::optional<QJsonObject> all = ReadPendingJson(pendingFile, PendingFileReadable);
    // Left as it is when unreadable, unnumbered, owed its answer or already marked; skipping an
    // already set flag spares a rewrite of the file.
    if (!all || (*all)["number"].toInt() < 1 || OwedAnswer(pendingFile) || (*all)[kAnsweredKey].toBool()) return;
    (*all)[kAnsweredKey] = true;
    // A failed write is not reported, and the receipt then reads as not answered.
    WritePendingJson(pendingFile, *all);
}

bool PendingReceiptAnswered(const std::filesystem::path& pendingFile) {
    const std::optional<QJsonObject> all = ReadPendingJson(pendingFile, PendingFileReadable);
    return all && (*all)[kAnsweredKey].toBool();
}

void CarryHostWaiting(const QJsonObject& old, QJsonObject& all) {
    // The same receipt written again, or numbered after its card money was kept with number 0.
    const int oldNumber = old["number"].toInt();
    // An old file of another numbered receipt does not pass its flag on; only an unnumbered one or
    // the same number does.
    const bool carried = old[kHostWaitingKey].toBool() && (oldNumber < 1 || oldNumber == all["number"].toInt());
    // When unattended, every write sets the flag whatever the old file said.
    if (platform::ui::unattended() || carried) all[kHostWaitingKey] = true;
}

bool PendingReceiptHostWaiting(const std::filesystem::path& pendingFile) {
    const std::optional<QJsonObject> all = ReadPendingJson(pendingFile, PendingFileReadable);
    return all && (*all)[kHostWaitingKey].toBool();
}
