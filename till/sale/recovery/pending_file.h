// The record files a start reads back (the pending receipt's, a cash booking's) as JSON on disk,
// each read and written whole. Written beside the old file, synced and renamed over it, a record
// is either the old one or the new one after a kill; one that no longer reads is set aside, not
// dropped, as it may have stood for money. The units that keep parts of the pending receipt's file
// (pending_receipt.h, pending_vouchers.h, answered_receipt.h) all go through these.
#pragma once

#include <QJsonObject>

#include <filesystem>
#include <optional>

// Removes the file once the marker is cleared.
void DropPendingFile(const std::filesystem::path& file);
// Whether a record's JSON holds only what its writers make: every number within what they write
// (a line or row that is there, a count not negative, a known kind). One that parses but holds
// more was spoiled (a disk fault, a hand edit) and reads as one that does not parse: a reader
// that took it would read past its lists or divide by nothing.
using RecordCheck = bool (*)(const QJsonObject& all);
// A record file (a receipt's, a cash booking's, the command journal) that is there but does not
// read as one is renamed with this suffix, kept for whoever checks what it stood for.
inline constexpr const char* kUnreadableRecordSuffix = ".bojats";
// True when the file was there and unreadable as the record `holds` checks, and is now set aside.
bool SetAsideUnreadableRecord(const std::filesystem::path& file, RecordCheck holds);
// The same for a record its own reader found unreadable.
void SetAsideRecord(const std::filesystem::path& file);
// The file's JSON object as it stands (none when there is no readable one, by `holds`), and the
// whole object written beside it, synced and renamed over it (false when it cannot be written):
// every part of the file, the receipt's and the vouchers', is read and written through these.
std::optional<QJsonObject> ReadPendingJson(const std::filesystem::path& file, RecordCheck holds);
bool WritePendingJson(const std::filesystem::path& file, const QJsonObject& all);
