/*
 * Prints two things through TPrintClass: a copy of the last Z report, read line by line from its
 * saved file, and a list of annulled receipts for a date range, read from REALIZ. The Z copy is
 * refused while RinduSkaits is not 0. The annulled list groups REALIZ rows by receipt number, sums
 * each receipt's discounted amount, and throws AnnulledListError when its query cannot run.
 */
#include "z_copy.h"

#include "printclass.h"
#include "text_format.h"
#include "xz_report.h"
#include "z_row.h"

#include <QSqlError>
#include <QSqlQuery>


void PrintLastZCopy(int RinduSkaits, TPrintClass& print, ReportWindow& window)
{
    if (RinduSkaits != 0) {
        window.ShowPazinojums(kZCopyOpenReceiptMessage);
        return;
    }
    const auto lines = LoadReportFile(QString::fromLatin1(kLastZReportFile));
    if (!lines) {
        window.ShowPazinojums(kZCopyMissingMessage);
        return;
    }
    // The feed and the first header come before the copied lines, and a second header follows
    // them, so the copy stands between two headers.
    print.DrukaTuksasRindasUzAbam(5);
    print.AtverNaudasLadi();
    PrintNextHeader(print, window);
    for (const QString& line : *lines)
        print.DrukaUzAbam(line, 1);
    PrintNextHeader(print, window);
}

namespace {

// SystemDateText takes a full LocalTime; the time fields are zero because only the date part is
// formatted.
QString dateText(const QDate& date) { return SystemDateText({date.year(), date.month(), date.day(), 0, 0, 0, 0, 0}); }

}  // namespace

void PrintAnnulledReceipts(const QSqlDatabase& posDb, const QDate& from, const QDate& to, TPrintClass& print)
{
    QSqlQuery query(posDb);
    query.setForwardOnly(true);
    // exec runs only when prepare succeeded, because of the && short circuit. A failure of either
    // step throws with the driver's error text.
    const bool opened =
        query.prepare(QStringLiteral("SELECT CEKA_NR, SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) AS SUMMA FROM REALIZ "
                                     "WHERE DATUMS BETWEEN :DAT_NO AND :DAT_LIDZ AND ANULETS='T' GROUP BY CEKA_NR")) &&
        [&] {
            query.bindValue(QStringLiteral(":DAT_NO"), from);
            query.bindValue(QStringLiteral(":DAT_LIDZ"), to);
            return query.exec();
        }();
    if (!opened)
        throw AnnulledListError(query.lastError().text().toStdString());

    const QString dashes(31, u'-');
    print.DrukaUzCeka(dashes, false, 1);
    print.DrukaUzCeka(QStringLiteral("       ANULĒTIE ČEKI "), true, 1);
    print.DrukaUzCeka("par " + dateText(from) + "-" + dateText(to), true, 1);
    print.DrukaUzCeka(dashes, false, 1);
    while (query.next())
        print.DrukaUzCeka(FormatC("Čeks Nr %7.0f summa %7.2f ", {query.value(0).toDouble(), query.value(1).toDouble()}), true, 1);
    print.DrukaUzCeka(dashes, false, 1);
    print.DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 2);
    print.DrukaCekaGalvu();
}
