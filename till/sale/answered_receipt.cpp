/*
 * Sets and reads an "answered" flag kept inside a pending receipt's JSON file.
 */
#include "answered_receipt.h"

#include "receipt_recovery.h"

namespace {

const QString kAnsweredKey = QStringLiteral("answered");

}  // namespace

void MarkPendingReceiptAnswered(const std::filesystem::path& pendingFile) {
    std::optional<QJsonObject> all = ReadPendingJson(pendingFile);
    // Leaves the file untouched when it cannot be read, holds no number of 1 or more, OwedAnswer
    // holds, or the flag is already set.
    if (!all || (*all)["number"].toInt() < 1 || OwedAnswer(pendingFile) || (*all)[kAnsweredKey].toBool()) return;
    (*all)[kAnsweredKey] = true;
    WritePendingJson(pendingFile, *all);
}

bool PendingReceiptAnswered(const std::filesystem::path& pendingFile) {
    const std::optional<QJsonObject> all = ReadPendingJson(pendingFile);
    return all && (*all)[kAnsweredKey].toBool();
}
