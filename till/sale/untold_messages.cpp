/*
 * Keeps messages the cashier has not yet been shown in a JSON record in a folder, so that a later
 * start can still show them. KeepUntold adds a message once, UntoldMessages reads the list back,
 * and MarkTold drops the messages that were shown. A list that becomes empty removes the file.
 */
#include "untold_messages.h"

#include "pending_file.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kMessages = QStringLiteral("messages");

// A record counts only when "messages" is an array of strings; an empty array passes.
bool holdsMessages(const QJsonObject& all) {
    if (!all.value(kMessages).isArray()) return false;
    const QJsonArray messages = all.value(kMessages).toArray();
    return std::all_of(messages.begin(), messages.end(), [](const QJsonValue& m) { return m.isString(); });
}

std::filesystem::path recordFile(const std::filesystem::path& folder) { return folder / kUntoldMessagesFile; }

bool writeMessages(const std::filesystem::path& folder, const QStringList& messages) {
    // The file exists only while something is untold.
    if (messages.isEmpty()) {
        DropPendingFile(recordFile(folder));
        return true;
    }
    return WritePendingJson(recordFile(folder), QJsonObject{{kMessages, QJsonArray::fromStringList(messages)}});
}

}  // namespace

QStringList UntoldMessages(const std::filesystem::path& folder) {
    QStringList messages;
    if (const std::optional<QJsonObject> all = ReadPendingJson(recordFile(folder), holdsMessages))
        for (const QJsonValue& message : all->value(kMessages).toArray()) messages << message.toString();
    return messages;
}

bool KeepUntold(const std::filesystem::path& folder, const QString& message) {
    // One spoiled on the disk may have held a message: it is set aside, not written over.
    SetAsideUnreadableRecord(recordFile(folder), holdsMessages);
    QStringList messages = UntoldMessages(folder);
    // Keeping the same text twice leaves the record as it is.
    if (messages.contains(message)) return true;
    messages << message;
    return writeMessages(folder, messages);
}

void MarkTold(const std::filesystem::path& folder, const QString& told) {
    const QStringList messages = UntoldMessages(folder);
    if (messages.isEmpty()) return;
    QStringList left;
    for (const QString& message : messages)
        if (!told.contains(message)) left << message;
    // When nothing was dropped, the file is not rewritten.
    if (left.size() != messages.size()) writeMessages(folder, left);
}
