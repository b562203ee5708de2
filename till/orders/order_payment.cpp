/*
 * Turns an order's unpaid lines into what the sale window takes. It reads the lines from O_PASUT,
 * makes an item-field text and a discount text for each, and builds a receipt note from the first
 * line. Each number is written short in fixed format unless that would change its value.
 */
#include "order_payment.h"

#include "entry_number.h"
#include "order_sql.h"

#include <QLocale>

std::vector<PayLine> UnpaidOrderLines(const QSqlDatabase& db, int pasutNr) {
    // A NULL deleted or paid flag counts as live and unpaid here, unlike under the list's paid
    // filter.
    QSqlQuery query = RunOrderSql(db,
                                  QStringLiteral("SELECT ISN, BARMENIS, PASUT_NR, GALDS, ARTIKULS, CENA, DAUDZUMS, ATLAIDE, KL_KODS "
                                                 "FROM O_PASUT WHERE PASUT_NR=:NEW_NR AND (DZESTS<>'T' OR DZESTS IS NULL) "
                                                 "AND (APMAKSATS<>'T' OR APMAKSATS IS NULL) ORDER BY ISN"),
                                  {{"NEW_NR", pasutNr}});
    std::vector<PayLine> lines;
    while (query.next()) {
        PayLine l;
        l.isn = query.value(0).toInt();
        l.barmenis = query.value(1).toString();
        l.pasutNr = query.value(2).toInt();
        l.galds = query.value(3).toString();
        l.artikuls = query.value(4).toString();
        l.cena = query.value(5).toDouble();
        l.daudzums = query.value(6).toDouble();
        l.atlaide = query.value(7).toDouble();
        l.klKods = query.value(8).toString();
        lines.push_back(std::move(l));
    }
    return lines;
}

QString OrderReceiptNote(const PayLine& first) {
    return QStringLiteral("Viesm.") + first.barmenis + QStringLiteral(" P.Nr ") + QString::number(first.pasutNr) +
           QStringLiteral(" Galds ") + first.galds;
}

namespace {

// A number in the fixed format when that says it exactly; in full otherwise, so the sale window
// charges what the order holds (1000 at 0.004 is 4.00, not a line at 0.00 it refuses).
QString HandedNumber(double value, const char* fixed) {
    const QString text = QString::asprintf(fixed, value);
    // The fixed text is kept only if it reads back exactly. Under "%8.2f", 0.004 becomes "
    // 0.00", which reads as 0, so "0.004" goes instead.
    if (ParseEntryNumber(text) == value) return text;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString OrderLineEntryText(const PayLine& line) {
    return HandedNumber(line.daudzums, "%8.3f") + u'*' + line.artikuls + u'=' + HandedNumber(line.cena, "%8.2f");
}

// Writing 0.0 - atlaide rather than -atlaide turns a zero discount into +0.0, printed "0.00",
// where -0.0 would print "-0.00".
QString OrderLineDiscountText(double atlaide) { return HandedNumber(0.0 - atlaide, "%6.2f"); }
