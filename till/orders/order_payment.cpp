#include "order_payment.h"

#include "order_sql.h"
#include "text_format.h"

std::vector<PayLine> UnpaidOrderLines(const QSqlDatabase& db, int pasutNr) {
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

// The number right-aligned in `width` with at least `decimals` decimals, and more where fewer would
// read back as another number: the sale window charges what the order stored, not a rounding of it.
QString WholeNumberText(double value, int width, int decimals) {
    QString text = QString::asprintf("%*.*f", width, decimals, value);
    while (text.trimmed().toDouble() != value && decimals < 17) text = QString::asprintf("%*.*f", width, ++decimals, value);
    return text;
}

}  // namespace

QString OrderLineEntryText(const PayLine& line) {
    return WholeNumberText(line.daudzums, 8, 3) + u'*' + line.artikuls + u'=' + WholeNumberText(line.cena, 8, 2);
}

QString OrderLineDiscountText(double atlaide) { return FixedText(-atlaide, 6, 2); }
