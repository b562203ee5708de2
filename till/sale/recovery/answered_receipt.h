// What the pending receipt's file keeps of a driving program's answer: owed for a stored receipt,
// already given for one still pending, or waited for while a command file is served.
//
// A receipt whose closing a driving program already had its answer for, though the receipt is still
// pending: printed and counted, its rows refused by the database, it waits in the pending file for
// the next receipt or the next start to store it. That start must not answer its command again: the
// driving program may by then be waiting for the answer to another command.
#pragma once

#include <QJsonObject>

#include <filesystem>
#include <optional>

// Driven by a command file, a stored receipt's answer is owed until the reply file is written: the
// file, so marked, stays after the marker is cleared, as a cleared marker alone looks like one
// never written. The receipt's number while the file says its answer is owed.
std::optional<int> OwedAnswer(const std::filesystem::path& file);
// Written before the marker is cleared: a kill in between still finds the whole receipt.
bool markAnswerOwed(const std::filesystem::path& file);

// Once a reply is written: a numbered receipt the pending file still holds (not one whose answer is
// owed, see OwedAnswer) is marked answered.
void MarkPendingReceiptAnswered(const std::filesystem::path& pendingFile);
bool PendingReceiptAnswered(const std::filesystem::path& pendingFile);

// A receipt's file written while a driving program waits for its answer (a command file being
// served) says so, and every later write of the same receipt keeps it: a start that settles the
// receipt answers the program from this even when the command journal recalls nothing of it.
// `old` is the file as it stands, `all` what replaces it.
void CarryHostWaiting(const QJsonObject& old, QJsonObject& all);
bool PendingReceiptHostWaiting(const std::filesystem::path& pendingFile);
