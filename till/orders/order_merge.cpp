/*
 * Changes which order lines belong to. MergeOrders renumbers every row of one order into another
 * after checking the typed numbers and the unfinished receipts. MoveLinesToNewOrder gives chosen
 * lines a fresh order number. Both write through RunOrderSql and change only the order number,
 * plus the table in a merge.
 */
#include "order_merge.h"

#include "order_sql.h"

#include <algorithm>
#include <optional>

namespace {

// Surrounding spaces are ignored; anything else that is not an integer, or is empty after
// trimming, gives no number: " 12 " is 12, "12a" is none.
std::optional<int> orderNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QString NotAnIntegerMessage(const QString& text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

QString MergeOrders(const QSqlDatabase& db, const QString& from, const QString& to, QString& galds,
                    const std::set<int>& onReceipts)
{
    if (from.isEmpty()) return kNoMergeSource;
    if (to.isEmpty()) return kNoMergeTarget;
    // The target's number is read first, so its table may already show when only the source
    // number is wrong.
    const std::optional<int> target = orderNumber(to);
    if (!target) return NotAnIntegerMessage(to);
    QSqlQuery table = RunOrderSql(db, QStringLiteral("SELECT GALDS FROM O_PASUT WHERE PASUT_NR=:NEW_NR ORDER BY ISN"),
                                  {{QStringLiteral(":NEW_NR"), *target}});
    // The first row by key decides: when its table is empty, `galds` keeps the form's value even
    // if later rows have one, and an unknown target order leaves it as well.
    if (table.next() && !table.value(0).toString().isEmpty()) galds = table.value(0).toString();
    const std::optional<int> source = orderNumber(from);
    if (!source) return NotAnIntegerMessage(from);
    QSqlQuery lines = RunOrderSql(db, QStringLiteral("SELECT ISN FROM O_PASUT WHERE PASUT_NR=:OLD_NR"),
                                  {{QStringLiteral(":OLD_NR"), *source}});
    // One source line on an unstored receipt refuses the whole merge before anything is written.
    while (lines.next())
        if (onReceipts.contains(lines.value(0).toInt())) return kMergeLinesOnReceipt;
    // An empty box is an empty table, not an unknown one.
    RunOrderSql(db, QStringLiteral("UPDATE O_PASUT SET PASUT_NR=:NEW_NR, GALDS=:NEW_GALDS WHERE PASUT_NR=:OLD_NR"),
                {{QStringLiteral(":NEW_NR"), *target},
                 {QStringLiteral(":NEW_GALDS"), galds.isNull() ? QStringLiteral("") : galds},
                 {QStringLiteral(":OLD_NR"), *source}});
    // A source order with no rows writes nothing and still counts as done.
    return {};
}

int MoveLinesToNewOrder(const QSqlDatabase& db, const std::vector<int>& isns, const std::set<int>& onReceipts)
{
    if (isns.empty() || std::ranges::any_of(isns, [&](int isn) { return onReceipts.contains(isn); })) return 0;
    // The number is taken once before the updates, so every given line joins the same new order.
    const int pasutNr = NextOrderNumber(db);
    for (const int isn : isns)
        RunOrderSql(db, QStringLiteral("UPDATE O_PASUT SET PASUT_NR=:NEW_NR WHERE ISN=:ISN"),
                    {{QStringLiteral(":NEW_NR"), pasutNr}, {QStringLiteral(":ISN"), isn}});
    return pasutNr;
}
