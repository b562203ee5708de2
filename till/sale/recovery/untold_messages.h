// What the till leaves to a person (card money whose outcome it cannot settle alone), kept on
// record from the moment that money leaves the pending receipt's record until a person has been
// told: the cashier's box closed, or a driving program's reply that holds it written. A till that
// ends in between brings the message back at its next start, so no such outcome is told to nobody.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

// Beside the pending receipt's file in the till's working folder.
inline constexpr const char* kUntoldMessagesFile = "NepazinotiPazinojumi.json";

// Puts `message` on record for the card request named by `transactionId`, before the record that
// stood for its money drops it: once per request (a step done again after a kill adds nothing), and
// never merged with another request's message of the same text. A request with no ID (a record
// written before they were kept, a refund) keeps its text once. False when it could not be written.
bool KeepUntold(const std::filesystem::path& folder, const QString& transactionId, const QString& message);
// The messages on record, oldest first (none when there is no readable record).
QStringList UntoldMessages(const std::filesystem::path& folder);
// The same, each with the TransactionID of its request (empty for none).
struct UntoldMessage {
    QString request;
    QString text;
    bool operator==(const UntoldMessage&) const = default;
};
std::vector<UntoldMessage> UntoldRequests(const std::filesystem::path& folder);
// A person has been told `told`: each message on record it holds leaves the record, and the file
// goes with the last one.
void MarkTold(const std::filesystem::path& folder, const QString& told);
