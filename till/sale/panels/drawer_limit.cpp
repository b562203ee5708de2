/*
 * Answers whether the day's drawer money passes the limit. Three single-value queries share one
 * forward-only QSqlQuery in turn, each prepared, bound, run and finished before the next. Any
 * prepare or exec failure becomes a std::runtime_error naming the sum that failed.
 */
#include "drawer_limit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace {

// `what` names the sum in the message of a failure.
double firstValue(QSqlQuery& query, const char* what, const char* sql, const QDate* day) {
    const auto failed = [&] {
        const QString text = kDrawerLimitFailed + QString::fromUtf8(what) + ": " + query.lastError().text();
        return std::runtime_error(text.toStdString());
    };
    if (!query.prepare(QString::fromLatin1(sql))) throw failed();
    // Only the two day sums bind :DATUMS; the N_ISI query passes null and binds nothing.
    if (day) query.bindValue(":DATUMS", *day);
    if (!query.exec()) throw failed();
    const double value = query.next() ? query.value(0).toDouble() : 0.0;  // an empty sum reads as 0
    // Finishing releases the result so the same query object can be prepared again for the next
    // sum.
    query.finish();
    return value;
}

}  // namespace

bool DrawerLimitExceeded(const QSqlDatabase& posDb, const QDate& today) {
    QSqlQuery query(posDb);
    query.setForwardOnly(true);
    const double sold = firstValue(query, "pārdots (REALIZ)",
                                   "SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) SUMMA              FROM REALIZ"
                                   "              WHERE DATUMS=:DATUMS                 AND ANULETS!='T' AND ANULETS IS NOT NULL",
                                   &today);
    const double paidIn = firstValue(query, "iemaksas (REALIZ)",
                                     "SELECT SUM(SANEMTS-IZDOTS) SUMMA              FROM REALIZ"
                                     "              WHERE DATUMS=:DATUMS AND DAUDZUMS IS NULL"
                                     "                  AND ANULETS!='T' AND ANULETS IS NOT NULL ",
                                     &today);
    const double limit = firstValue(query, "limits (N_ISI)", "SELECT ISINAUDALADELIMITS FROM N_ISI", nullptr);
    const double day = sold + paidIn;
    // Example: sold 900 plus paid in 150 gives 1050, which exceeds a limit of 1000. A limit of 0
    // or 0.01 is never exceeded.
    return limit < day && limit > 0.01;
}
