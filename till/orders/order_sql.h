// Statements on the order table: prepared, bound by name and run, or OrderError with the
// database's text.
#pragma once

#include "order_list.h"

#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

using OrderParams = std::vector<std::pair<QString, QVariant>>;

QSqlQuery RunOrderSql(const QSqlDatabase& db, const QString& sql, const OrderParams& params = {});
// The first column of the first row as a number; 0 when there is no row or it is NULL (a SUM
// over no lines).
double OrderSqlNumber(const QSqlDatabase& db, const QString& sql, const OrderParams& params = {});
// Runs `work`'s statements in one transaction: all of them are written, or none (the first
// OrderError, or the commit's, rolls them back and is thrown on).
void RunOrderTransaction(const QSqlDatabase& db, const std::function<void()>& work);
