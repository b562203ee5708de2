/*
 * Two helpers on RunOrderSql: a single-number read and an all-or-nothing transaction wrapper.
 */
#include "order_sql.h"

double OrderSqlNumber(const QSqlDatabase& db, const QString& sql, const OrderParams& params)
{
    QSqlQuery query = RunOrderSql(db, sql, params);
    return query.next() ? query.value(0).toDouble() : 0.0;
}

void RunOrderTransaction(const QSqlDatabase& db, const std::function<void()>& work)
{
    // transaction() is non-const; the copy shares the same connection.
    QSqlDatabase connection = db;
    if (!connection.transaction()) throw OrderError("a transaction could not be started");
    try {
        work();
    } catch (...) {
        connection.rollback();
        throw;
    }
    if (!connection.commit()) throw OrderError("the order's lines could not be committed");
}
