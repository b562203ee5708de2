/*
 * Keeps a receipt's order lines in step with the sale. It marks them paid in O_PASUT in one
 * transaction, shifts their receipt-line indices when a receipt line is deleted, gathers the ISNs
 * held by the open receipt and the pending file, and converts them to and from JSON.
 */
#include "receipt_order_lines.h"

#include "pending_receipt.h"
#include "realiz_rows.h"

#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <set>

namespace {

// Binds the one integer parameter and turns a failed exec into ReceiptStoreError carrying the
// database's text, which MarkOrderLinesPaid's catch turns into a rollback.
void run(const QSqlDatabase& db, const char* sql, const char* name, int value) {
    QSqlQuery query(db);
    query.prepare(QString::fromLatin1(sql));
    query.bindValue(QString::fromLatin1(name), value);
    if (!query.exec()) throw ReceiptStoreError(query.lastError().text().toStdString());
}

}  // namespace

void MarkOrderLinesPaid(const QSqlDatabase& db, std::span<const OrderLineOnReceipt> lines) {
    QSqlDatabase connection = db;
    if (!connection.transaction()) throw ReceiptStoreError(connection.lastError().text().toStdString());
    try {
        std::set<int> orders;
        for (const OrderLineOnReceipt& line : lines) {
            run(db, "UPDATE O_PASUT SET APMAKSATS='T' WHERE ISN=:ISN", ":ISN", line.isn);
            orders.insert(line.pasutNr);
        }
        // Each order touched is visited once, since the set drops duplicates, and its rows with
        // DZESTS='T' are marked paid along with the charged lines.
        for (const int pasutNr : orders)
            run(db, "UPDATE O_PASUT SET APMAKSATS='T' WHERE PASUT_NR=:NR AND DZESTS='T'", ":NR", pasutNr);
    } catch (...) {
        // Rolling back before rethrowing means a failure on any update leaves no line of the batch
        // marked paid.
        connection.rollback();
        throw;
    }
    if (!connection.commit()) throw ReceiptStoreError(connection.lastError().text().toStdString());
}

void ReceiptLineDeleted(std::vector<OrderLineOnReceipt>& lines, int index) {
    const auto deleted = std::ranges::find(lines, index, &OrderLineOnReceipt::line);
    const std::optional<int> pasutNr = deleted == lines.end() ? std::nullopt : std::optional(deleted->pasutNr);
    if (pasutNr) lines.erase(deleted);
    for (OrderLineOnReceipt& line : lines)
        if (line.line > index) --line.line;
    if (!pasutNr) return;
    const bool restCharged = std::ranges::any_of(
        lines, [&](const OrderLineOnReceipt& line) { return line.pasutNr == *pasutNr && line.line >= 0; });
    // When no line of that order is still charged (line >= 0), every entry of the order goes,
    // including those at -1.
    if (!restCharged) std::erase_if(lines, [&](const OrderLineOnReceipt& line) { return line.pasutNr == *pasutNr; });
}

std::set<int> OrderLinesOnUnstoredReceipts(std::span<const OrderLineOnReceipt> open,
                                           const std::filesystem::path& pendingFile) {
    std::set<int> isns;
    for (const OrderLineOnReceipt& line : open) isns.insert(line.isn);
    if (const std::optional<PendingReceipt> pending = LoadPendingReceipt(pendingFile))
        for (const OrderLineOnReceipt& line : pending->orderLines) isns.insert(line.isn);
    return isns;
}

QJsonArray OrderLinesJson(std::span<const OrderLineOnReceipt> lines) {
    QJsonArray json;
    for (const OrderLineOnReceipt& line : lines) json.append(QJsonObject{{"PasutNr", line.pasutNr}, {"ISN", line.isn}, {"Line", line.line}});
    return json;
}

std::vector<OrderLineOnReceipt> OrderLinesFrom(const QJsonArray& json) {
    std::vector<OrderLineOnReceipt> lines;
    for (const QJsonValue& value : json) {
        const QJsonObject line = value.toObject();
        // A missing "Line" reads as -1, which ReceiptLineDeleted treats as not charged.
        lines.push_back({line["PasutNr"].toInt(), line["ISN"].toInt(), line["Line"].toInt(-1)});
    }
    return lines;
}
