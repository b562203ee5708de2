/*
 * Reads and writes the JSON record files whole, through QSaveFile so a commit replaces the old
 * file at once, and moves aside or removes a file that no longer reads.
 */
#include "pending_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <system_error>

void DropPendingFile(const std::filesystem::path& file) {
    // Errors are ignored, so a file already gone counts as dropped.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

std::optional<QJsonObject> ReadPendingJson(const std::filesystem::path& file, RecordCheck holds) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    // A file that parses but fails `holds` reads the same as a missing one.
    if (!doc.isObject() || !holds(doc.object())) return std::nullopt;
    return doc.object();
}

bool WritePendingJson(const std::filesystem::path& file, const QJsonObject& all) {
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
    // The old file is replaced only if commit succeeds; a failed open or commit leaves it as it
    // was.
    return out.commit();
}

bool SetAsideUnreadableRecord(const std::filesystem::path& file, RecordCheck holds) {
    std::error_code error;
    // A missing file, or one that still reads, stays in place and gives false.
    if (!std::filesystem::exists(file, error) || ReadPendingJson(file, holds)) return false;
    SetAsideRecord(file);
    return true;
}

void SetAsideRecord(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path aside = file;
    aside += kUnreadableRecordSuffix;
    std::filesystem::rename(file, aside, error);
    // One that cannot be moved is dropped all the same: it would be taken for a new one at every start.
    if (error) DropPendingFile(file);
}
