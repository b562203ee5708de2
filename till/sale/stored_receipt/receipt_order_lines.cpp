/*
 * Turns the order lines a receipt carries into shares paid and then into O_PASUT updates.
 * PaidShares asks UnitsLeftOf how many units of each charging receipt line survive voids and
 * take-backs, and MarkOrderLinesPaid applies those shares in one transaction, splitting part-paid
 * lines through splitPaidPart. ReceiptLineDeleted keeps the stored positions in step with the open
 * receipt as its lines are removed, and OrderLinesJson and OrderLinesFrom carry the list through
 * the pending file. A position that no longer falls inside the receipt is read as a line of
 * nothing (-1).
 */
#include "receipt_order_lines.h"

#include "realiz_rows.h"
#include "take_back.h"

#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// Shares this close to a whole or to nothing are that: quantities are read to a few decimals.
constexpr double kWholeShare = 1e-9;

// Turns a failed prepare into ReceiptStoreError with the driver's text, so no caller goes on to
// run an unprepared statement.
QSqlQuery prepared(const QSqlDatabase& db, const char* sql) {
    QSqlQuery query(db);
    if (!query.prepare(QString::fromLatin1(sql))) throw ReceiptStoreError(query.lastError().text().toStdString());
    return query;
}

// Same for execution: every statement in this file either succeeds or throws ReceiptStoreError.
void exec(QSqlQuery& query) {
    if (!query.exec()) throw ReceiptStoreError(query.lastError().text().toStdString());
}

// The part `share` of an unpaid line is paid: the line keeps that quantity and is marked paid, the
// rest goes on as a new unpaid line of its order with all else the same. A line already marked
// (a close marked again at a start) is left alone.
void splitPaidPart(const QSqlDatabase& db, int isn, double share) {
    // A NULL APMAKSATS counts as unpaid. A line already 'T' gives no row and the function returns,
    // so a repeated mark never splits a paid line a second time.
    QSqlQuery row = prepared(db, "SELECT DAUDZUMS FROM O_PASUT WHERE ISN=:ISN AND (APMAKSATS<>'T' OR APMAKSATS IS NULL)");
    row.bindValue(QStringLiteral(":ISN"), isn);
    exec(row);
    if (!row.next()) return;
    const double daudzums = row.value(0).toDouble();
    // Releases the select's result before the insert and update run on the same connection.
    row.finish();
    // Rounded well below any quantity typed, so neither part carries a float's dust.
    const auto clean = [](double value) { return std::round(value * 1e9) / 1e9; };
    // Example: quantity 3 at share 1/3 gives 0.9999999999 before rounding, so the paid part is 1
    // and the rest 2.
    const double paid = clean(daudzums * share);
    // The new row copies every listed column of the original except the quantity and the paid
    // flag; ISN is not among the columns copied.
    QSqlQuery rest = prepared(db,
                              "INSERT INTO O_PASUT (DATUMS, BARMENIS, PASUT_NR, GALDS, VIETA, ARTIKULS, CENA, ATLAIDE, "
                              "DAUDZUMS, APMAKSATS, DZESTS, PRN_BARS, PRN_VIRTUVE, PRN_REKINS, KL_KODS) "
                              "SELECT DATUMS, BARMENIS, PASUT_NR, GALDS, VIETA, ARTIKULS, CENA, ATLAIDE, "
                              "CAST(:REST AS DOUBLE PRECISION), 'F', DZESTS, PRN_BARS, PRN_VIRTUVE, PRN_REKINS, KL_KODS "
                              "FROM O_PASUT WHERE ISN=:ISN");
    rest.bindValue(QStringLiteral(":REST"), clean(daudzums - paid));
    rest.bindValue(QStringLiteral(":ISN"), isn);
    exec(rest);
    QSqlQuery mark = prepared(db, "UPDATE O_PASUT SET DAUDZUMS=:PAID, APMAKSATS='T' WHERE ISN=:ISN");
    mark.bindValue(QStringLiteral(":PAID"), paid);
    mark.bindValue(QStringLiteral(":ISN"), isn);
    exec(mark);
}

}  // namespace

// Lines whose position lies outside `receipt` are handed to UnitsLeftOf as -1, the same as lines
// of nothing.
std::vector<double> PaidShares(std::span<const OrderLineOnReceipt> lines, std::span<const TCekaRinda> receipt) {
    std::vector<int> charging;
    for (const OrderLineOnReceipt& line : lines)
        charging.push_back(line.line >= 0 && std::size_t(line.line) < receipt.size() ? line.line : -1);
    const std::vector<double> left = UnitsLeftOf(receipt, charging);
    std::vector<double> shares(lines.size(), 0.0);
    std::set<int> ordersCharged, ordersPaid;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (charging[k] < 0) continue;
        ordersCharged.insert(lines[k].pasutNr);
        const TCekaRinda& line = receipt[std::size_t(charging[k])];
        // Example: a charging line of 2 packs of 2 is 4 units; 1 unit left gives 0.25, and 5 left
        // clamps to 1. A line of 0 units counts as paid whole.
        const double units = line.Daudzums * line.Iepakojums;
        shares[k] = units == 0 ? 1.0 : std::clamp(left[k] / units, 0.0, 1.0);
        if (std::fabs(shares[k] - 1.0) < kWholeShare) shares[k] = 1.0;
        if (shares[k] < kWholeShare) shares[k] = 0.0;
        // An order counts as paid once any of its charged lines keeps a share above 0.
        if (shares[k] > 0) ordersPaid.insert(lines[k].pasutNr);
    }
    // Second pass over lines of nothing: each is paid whole when its order has a paid charged line
    // or no charged line at all. It stays 0 only when every charged line of its order came to 0.
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (charging[k] < 0 && (ordersPaid.contains(lines[k].pasutNr) || !ordersCharged.contains(lines[k].pasutNr)))
            shares[k] = 1.0;
    return shares;
}

void MarkOrderLinesPaid(const QSqlDatabase& db, std::span<const OrderLineOnReceipt> lines,
                        std::span<const TCekaRinda> receipt) {
    const std::vector<double> shares = PaidShares(lines, receipt);
    // A copy of the handle, needed because transaction() is not const. The queries run on `db`,
    // the same connection, so they fall inside this transaction.
    QSqlDatabase connection = db;
    if (!connection.transaction()) throw ReceiptStoreError(connection.lastError().text().toStdString());
    try {
        std::set<int> orders;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const OrderLineOnReceipt& line = lines[k];
            if (shares[k] == 0) continue;
            orders.insert(line.pasutNr);
            if (shares[k] < 1) {
                splitPaidPart(db, line.isn, shares[k]);
            } else {
                QSqlQuery query = prepared(db, "UPDATE O_PASUT SET APMAKSATS='T' WHERE ISN=:ISN");
                query.bindValue(QStringLiteral(":ISN"), line.isn);
                exec(query);
            }
        }
        // Only orders with at least one paid line get their deleted lines marked.
        for (const int pasutNr : orders) {
            QSqlQuery query = prepared(db, "UPDATE O_PASUT SET APMAKSATS='T' WHERE PASUT_NR=:NR AND DZESTS='T'");
            query.bindValue(QStringLiteral(":NR"), pasutNr);
            exec(query);
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
    if (!connection.commit()) throw ReceiptStoreError(connection.lastError().text().toStdString());
}

// Only the first entry at `index` is removed. Example: entries at 1, 3 and 4 with 3 deleted leave
// 1 and 3, the old 4 moving up. When no entry sits at `index`, only the shift happens. Once its
// order has no entry left at a position of 0 or more, all of that order's remaining entries go
// too.
void ReceiptLineDeleted(std::vector<OrderLineOnReceipt>& lines, int index) {
    const auto deleted = std::ranges::find(lines, index, &OrderLineOnReceipt::line);
    const std::optional<int> pasutNr = deleted == lines.end() ? std::nullopt : std::optional(deleted->pasutNr);
    if (pasutNr) lines.erase(deleted);
    for (OrderLineOnReceipt& line : lines)
        if (line.line > index) --line.line;
    if (!pasutNr) return;
    const bool restCharged = std::ranges::any_of(
        lines, [&](const OrderLineOnReceipt& line) { return line.pasutNr == *pasutNr && line.line >= 0; });
    if (!restCharged) std::erase_if(lines, [&](const OrderLineOnReceipt& line) { return line.pasutNr == *pasutNr; });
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
        // A missing Line reads as -1, a line of nothing; a missing PasutNr or ISN reads as 0.
        lines.push_back({line["PasutNr"].toInt(), line["ISN"].toInt(), line["Line"].toInt(-1)});
    }
    return lines;
}
