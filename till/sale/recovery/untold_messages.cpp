/*
 * Keeps messages for a person in a JSON file in the working folder, as an array "messages" of
 * objects holding a request ID and a text. KeepUntold reads the file, adds a message unless the
 * same pair is there, and writes the whole list back. MarkTold removes each message whose text has
 * been told. The readers return the list as it stands. Reading goes through ReadPendingJson,
 * checked by holdsMessages. A list that becomes empty removes the file instead of writing it.
 */
#include "untold_messages.h"

#include "pending_file.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace {

const QString kMessages = QStringLiteral("messages");
const QString kRequest = QStringLiteral("request");
const QString kText = QStringLiteral("text");

// An entry is either a bare string (the older form) or an object with exactly the two string keys.
// Any other entry makes the whole file fail holdsMessages.
bool isUntold(const QJsonValue& m) {
    if (m.isString()) return true;
    const QJsonObject o = m.toObject();
    return m.isObject() && o.size() == 2 && o.value(kRequest).isString() && o.value(kText).isString();
}

// A file written before messages were kept per request holds the texts alone.
UntoldMessage untoldFrom(const QJsonValue& m) {
    // A bare string gets an empty request, so it compares equal only to another entry with no ID.
    if (m.isString()) return {QString(), m.toString()};
    return {m.toObject().value(kRequest).toString(), m.toObject().value(kText).toString()};
}

bool holdsMessages(const QJsonObject& all) {
    if (!all.value(kMessages).isArray()) return false;
    const QJsonArray messages = all.value(kMessages).toArray();
    // std::all_of is true on an empty array, so an empty "messages" reads as a valid record with
    // nothing in it.
    return std::all_of(messages.begin(), messages.end(), isUntold);
}

std::filesystem::path recordFile(const std::filesystem::path& folder) { return folder / kUntoldMessagesFile; }

std::vector<UntoldMessage> readUntold(const std::filesystem::path& folder) {
    std::vector<UntoldMessage> untold;
    // When ReadPendingJson gives nothing, the list is empty, so callers cannot tell a missing file
    // from an empty one.
    if (const std::optional<QJsonObject> all = ReadPendingJson(recordFile(folder), holdsMessages))
        for (const QJsonValue& message : all->value(kMessages).toArray()) untold.push_back(untoldFrom(message));
    return untold;
}

bool writeUntold(const std::filesystem::path& folder, const std::vector<UntoldMessage>& untold) {
    // Returns true whatever dropping the file does. A bare-string entry is rewritten as an object
    // with an empty request the next time the list is written.
    if (untold.empty()) {
        DropPendingFile(recordFile(folder));
        return true;
    }
    QJsonArray messages;
    for (const UntoldMessage& u : untold) messages.append(QJsonObject{{kRequest, u.request}, {kText, u.text}});
    return WritePendingJson(recordFile(folder), QJsonObject{{kMessages, messages}});
}

}  // namespace

QStringList UntoldMessages(const std::filesystem::path& folder) {
    QStringList messages;
    for (const UntoldMessage& u : readUntold(folder)) messages << u.text;
    return messages;
}

std::vector<UntoldMessage> UntoldRequests(const std::filesystem::path& folder) { return readUntold(folder); }

bool KeepUntold(const std::filesystem::path& folder, const QString& transactionId, const QString& message) {
    // One spoiled on the disk may have held a message: it is set aside, not written over.
    SetAsideUnreadableRecord(recordFile(folder), holdsMessages);
    std::vector<UntoldMessage> untold = readUntold(folder);
    const UntoldMessage kept{transactionId, message};
    // The match compares request and text together. The same text under two IDs is kept twice,
    // while a step repeated after a kill finds its pair and writes nothing.
    if (std::find(untold.begin(), untold.end(), kept) != untold.end()) return true;
    untold.push_back(kept);
    return writeUntold(folder, untold);
}

void MarkTold(const std::filesystem::path& folder, const QString& told) {
    const std::vector<UntoldMessage> untold = readUntold(folder);
    if (untold.empty()) return;
    std::vector<UntoldMessage> left;
    for (const UntoldMessage& u : untold)
        if (!told.contains(u.text)) left.push_back(u);
    // Writes only when something left the record. The write's result is not checked, so a failed
    // write leaves the messages to be told again.
    if (left.size() != untold.size()) writeUntold(folder, left);
}
