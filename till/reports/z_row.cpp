/*
 * Builds, stores and looks up the Z row in REALIZ, the journal row that marks a closed day by "Z="
 * and the report number. MakeZReportRow fills the row from the clock, StoreZReportRow inserts it,
 * and ZReportRowStored counts matching rows. Both database calls throw std::runtime_error with the
 * driver's text on failure.
 */
#include "z_row.h"

#include "text_format.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

QString SystemDateText(const platform::LocalTime& now)
{
    return ShortDateText(QDate(now.year, now.month, now.day));
}

QString SystemTimeText(const platform::LocalTime& now)
{
    return TimeText(QTime(now.hour, now.minute, now.second));
}

// Adds a single zero: "9:05:07" (7 characters) becomes "09:05:07". A text of 8 or more characters
// is kept as it is.
QString ZRowLaiks(const QString& timeText) { return timeText.size() < 8 ? u'0' + timeText : timeText; }

ZReportRow MakeZReportRow(int number, const QString& totals, const platform::LocalTime& now)
{
    return {QDate(now.year, now.month, now.day), ZRowLaiks(SystemTimeText(now)), "Z=" + QString::number(number), totals};
}

void StoreZReportRow(const QSqlDatabase& posDb, const ZReportRow& row)
{
    QSqlQuery insert(posDb);
    const bool done =
        insert.prepare(QStringLiteral("insert into REALIZ (DATUMS, LAIKS, PIEZIMES, FREEKOMENT) "
                                      "values (:DATUMS, :LAIKS, :PIEZIMES, :FREEKOMENT)")) &&
        [&] {
            insert.bindValue(QStringLiteral(":DATUMS"), row.DATUMS);
            insert.bindValue(QStringLiteral(":LAIKS"), row.LAIKS);
            insert.bindValue(QStringLiteral(":PIEZIMES"), row.PIEZIMES);
            insert.bindValue(QStringLiteral(":FREEKOMENT"), row.FREEKOMENT);
            return insert.exec();
        }();
    if (!done)
        throw std::runtime_error(insert.lastError().text().toStdString());
}

bool ZReportRowStored(const QSqlDatabase& posDb, int number, const QDate& closedOn)
{
    QSqlQuery query(posDb);
    const bool done =
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM REALIZ WHERE PIEZIMES = :PIEZIMES AND DATUMS >= :DATUMS")) &&
        [&] {
            query.bindValue(QStringLiteral(":PIEZIMES"), "Z=" + QString::number(number));
            query.bindValue(QStringLiteral(":DATUMS"), closedOn);
            // next() must succeed before value(0) can read the count. COUNT(*) gives one row even
            // when nothing matches.
            return query.exec() && query.next();
        }();
    if (!done)
        throw std::runtime_error(query.lastError().text().toStdString());
    return query.value(0).toInt() > 0;
}
