// SanemRArtik, SanemRKontr, SanemBrivasCenas: a till's journal REALIZ of the period into the
// exchange files R_ARTIK.DBF, R_KONTR.DBF (DBF folder) and NOITEMS.TXT (working folder), texts in
// Windows-1257. They only read the till and open no transaction.
#include "codepage_1257.h"
#include "dbf_table.h"
#include "till_sql.h"

#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Log prefixes for the three steps. Every message of a step starts with its prefix, and a failed
// connection or query adds kNotReached before the exception text.
const QString kArtik = QStringLiteral("Saņem R_ARTIK : ");
const QString kKontr = QStringLiteral("Saņem R_KONTR : ");
const QString kBrivas = QStringLiteral("Saņem BRĪVĀ CENA : ");
const QString kNotReached = QStringLiteral("Nevarēju pieslēgties kasei ??? ");

// Upper ISN bound returned when no Z number is given. With the lower bound 1, the ISN filter then
// passes every journal row numbered up to it.
constexpr int kWholeJournal = 1410065407;
// Appended to every query here: rows whose ANULETS is 'T' or NULL are left out, so only rows with
// some other ANULETS value are collected.
const char* const kLiveRows = "AND ANULETS!='T' AND ANULETS IS NOT NULL";

// Layout of a newly made R_ARTIK.DBF. SanemRArtik fills columns by name, so a table reopened from
// an earlier call must carry these same names or column() throws.
const std::vector<DbfTable::Column> kRArtikColumns = {
    {"DATUMS", 'D', 8, 0},   {"KL_KODS", 'C', 30, 0}, {"ARTIKULS", 'C', 30, 0},
    {"DAUDZUMS", 'F', 19, 4}, {"SUMMA", 'F', 19, 4},  {"NODOKLIS", 'F', 19, 4},
    {"ATLAIDE", 'F', 19, 4},  {"KASE", 'C', 10, 0},   {"APM_VEIDS", 'C', 10, 0},
};

// One half of the R_ARTIK query: period and ISN-range rows grouped by day, client code, item, tax,
// discount, price and payment kind. Quantities are summed, and SUMMA is price times quantity less
// the discount percent, e.g. CENA 2.00, DAUDZUMS 3, ATLAIDE 10 gives 2*3*0.9 = 5.40. quantityTest
// splits sales from returns, so selling 3 and returning 1 of an item stays two rows instead of
// netting to 2. Rows with DAUDZUMS 0 or NULL fall in neither half.
QString byItem(const char* quantityTest) {
    return QStringLiteral("SELECT DATUMS, KL_KODS, ARTIKULS, SUM(DAUDZUMS) DAUDZUMS, "
                          "SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) SUMMA, NODOKLIS, ATLAIDE, CENA, APM_VEIDS "
                          "from realiz WHERE datums BETWEEN :DATUMS_NO AND :DATUMS_LIDZ "
                          "AND REALIZ.ISN BETWEEN :ISN_NO AND :ISN_LIDZ ") +
           kLiveRows + " " + quantityTest + " group by DATUMS, KL_KODS, artikuls, nodoklis, atlaide, CENA, APM_VEIDS";
}

// Binds the period; every query in this file names both date placeholders.
void bindPeriod(QSqlQuery& query, const TransferValues& values) {
    query.bindValue(QStringLiteral(":DATUMS_NO"), values.DatumsNo);
    query.bindValue(QStringLiteral(":DATUMS_LIDZ"), values.DatumsLidz);
}

// A byte-array value (a text blob) is read as UTF-8 before conversion to Windows-1257; any other
// value goes through its string form.
std::string cp1257Of(const QVariant& value) {
    return toCp1257(value.metaType() == QMetaType::fromType<QByteArray>() ? QString::fromUtf8(value.toByteArray()) : value.toString());
}

}  // namespace

// Finds the ISN span of Z report zNr from marker rows, which have PIEZIMES "Z=<n>" and no check
// number. "Z=<n>" gives the upper bound and "Z=<n-1>" the lower, e.g. "12" looks for "Z=12" and
// "Z=11". A zNr that is not a number looks for "Z=0" as its lower bound. An empty zNr returns the
// whole journal. A bound whose marker is not found keeps ZRange's initial value.
ZRange AtrodZRobezas(const QSqlDatabase& till, const QString& zNr) {
    if (zNr.isEmpty()) return {1, kWholeJournal};
    ZRange range;
    bool isNumber = false;
    const int number = zNr.toInt(&isNumber);
    const QString to = "Z=" + zNr;
    const QString from = "Z=" + QString::number(isNumber ? number - 1 : 0);
    QSqlQuery rows = PreparedQuery(till, QStringLiteral("SELECT ISN, PIEZIMES FROM REALIZ WHERE PIEZIMES STARTING WITH 'Z=' AND "
                                                        "CEKA_NR IS NULL ") +
                                             kLiveRows + " ORDER BY PIEZIMES DESCENDING");
    Execute(rows);
    // Stops as soon as both bounds are at least 1, or when the rows run out.
    while ((range.ISN_NO < 1 || range.ISN_LIDZ < 1) && rows.next()) {
        const QString piezimes = rows.value(1).toString();
        if (piezimes == to) range.ISN_LIDZ = rows.value(0).toInt();
        if (piezimes == from) range.ISN_NO = rows.value(0).toInt();
    }
    return range;
}

// With first set, or when no R_ARTIK.DBF exists, the table is made anew; otherwise rows are
// appended to the existing file, so calls for several tills fill one table and KASE tells their
// rows apart. The table is opened before the try, so a DbfError from opening or creating it
// reaches the caller instead of the log.
void SanemRArtik(const TransferContext& context, const QString& path, const QString& name, bool first) {
    context.log.LogProcess(kArtik + "Sāku procesu");
    const auto file = FindFileAnyCase(context.values.dbfFolder, "R_ARTIK.DBF");
    DbfTable out = first || !std::filesystem::exists(file) ? DbfTable::create(file, kRArtikColumns, DbfTable::CodePage::Windows1257)
                                                           : DbfTable::open(file);
    try {
        QSqlDatabase db = ConnectTill(path);
        const ZRange range = AtrodZRobezas(db, context.values.Z_Nr);
        // A Z number the journal lacks would collect nothing and look like a day without sales.
        if (range.ISN_LIDZ < 1) {
            context.log.LogFailure(kArtik + ZNumberMissing(context.values.Z_Nr));
            return;
        }
        // The ORDER BY positions refer to the select list: DATUMS, KL_KODS, ATLAIDE, ARTIKULS.
        // CENA (position 8) is grouped by but never written to the table.
        QSqlQuery rows = PreparedQuery(db, byItem("AND DAUDZUMS > 0") + " union " + byItem("AND DAUDZUMS < 0") + " order by 1, 2, 7, 3");
        bindPeriod(rows, context.values);
        rows.bindValue(QStringLiteral(":ISN_NO"), range.ISN_NO);
        rows.bindValue(QStringLiteral(":ISN_LIDZ"), range.ISN_LIDZ);
        Execute(rows);
        double total = 0;
        // The till's name is converted once and written into every row's KASE.
        const std::string till = toCp1257(name);
        while (rows.next()) {
            const int record = out.append();
            out.setDate(record, out.column("DATUMS"), rows.value(0).toDate());
            out.setText(record, out.column("KL_KODS"), toCp1257(rows.value(1).toString()));
            out.setText(record, out.column("ARTIKULS"), toCp1257(rows.value(2).toString()));
            out.setNumber(record, out.column("DAUDZUMS"), rows.value(3).toDouble());
            out.setNumber(record, out.column("SUMMA"), rows.value(4).toDouble());
            out.setNumber(record, out.column("NODOKLIS"), rows.value(5).toDouble());
            out.setNumber(record, out.column("ATLAIDE"), rows.value(6).toDouble());
            out.setText(record, out.column("KASE"), till);
            out.setText(record, out.column("APM_VEIDS"), toCp1257(rows.value(8).toString()));
            // The logged total is the sum of the SUMMA values written, shown with two decimals.
            total += rows.value(4).toDouble();
        }
        context.log.LogProcess(kArtik + "OK. Summa=" + QString::number(total, 'f', 2));
    } catch (const std::exception& e) {
        context.log.LogFailure(kArtik + kNotReached + QString::fromStdString(e.what()));
    }
}

void SanemRKontr(const TransferContext& context, const QString& path) {
    context.log.LogProcess(kKontr + "Sāku procesu");
    try {
        QSqlDatabase db = ConnectTill(path);
        QSqlQuery rows = PreparedQuery(
            db, QStringLiteral("SELECT * FROM REALIZ WHERE DATUMS BETWEEN :DATUMS_NO AND :DATUMS_LIDZ ") + kLiveRows);
        bindPeriod(rows, context.values);
        Execute(rows);
        std::vector<QVariantList> values;
        while (rows.next()) {
            QVariantList row;
            // A NULL becomes an invalid QVariant; the writer below skips it, so that field stays
            // blank.
            for (int i = 0; i < rows.record().count(); ++i) row << (rows.isNull(i) ? QVariant() : rows.value(i));
            values.push_back(row);
        }
        // One column per journal column: dBase names hold 10 characters and texts 254; a text
        // column is as wide as its longest value (the driver gives no width for text blobs).
        const QSqlRecord record = rows.record();
        std::vector<DbfTable::Column> columns;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            // Columns start as text 1 wide; a text column with no non-null value keeps width 1.
            // Names are cut to their first 10 characters.
            DbfTable::Column column{field.name().left(10).toStdString(), 'C', 1, 0};
            const int type = field.metaType().id();
            // Integers become N 11.0, floating values F 19.4, and dates and date-times D. Other
            // columns are sized in Windows-1257 bytes, which is the length setText cuts to; e.g. a
            // longest value "ABC" gives width 3, and the width never exceeds 254.
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short) column = {column.name, 'N', 11, 0};
            else if (type == QMetaType::Double || type == QMetaType::Float) column = {column.name, 'F', 19, 4};
            else if (type == QMetaType::QDate || type == QMetaType::QDateTime) column = {column.name, 'D', 8, 0};
            else
                for (const QVariantList& row : values)
                    if (!row[i].isNull()) column.width = std::min(254, std::max(column.width, int(cp1257Of(row[i]).size())));
            columns.push_back(column);
        }
        DbfTable out =
            DbfTable::create(FindFileAnyCase(context.values.dbfFolder, "R_KONTR.DBF"), columns, DbfTable::CodePage::Windows1257);
        for (const QVariantList& row : values) {
            const int at = out.append();
            for (int i = 0; i < record.count(); ++i) {
                const QVariant& value = row[i];
                if (value.isNull()) continue;
                // The setter follows the type chosen above. Integer 'N' columns are written
                // through setNumber with 0 decimals, and a date-time keeps only its date.
                switch (columns[std::size_t(i)].type) {
                case 'N':
                case 'F': out.setNumber(at, i, value.toDouble()); break;
                case 'D': out.setDate(at, i, value.toDate()); break;
                default: out.setText(at, i, cp1257Of(value));
                }
            }
        }
        context.log.LogProcess(kKontr + "OK");
    } catch (const std::exception& e) {
        context.log.LogFailure(kKontr + kNotReached + QString::fromStdString(e.what()));
    }
}

// Appends one line per free-price sale (PIEZIMES 'BR.CENA') of the period to NOITEMS.TXT and never
// truncates it, with CRLF line ends. An empty folder makes FindFileAnyCase look in the working
// folder. If the file cannot be opened, the rows are still read but nothing is written, and the
// step logs OK.
void SanemBrivasCenas(const TransferContext& context, const QString& path) {
    context.log.LogProcess(kBrivas + "Sāku procesu");
    std::ofstream out(FindFileAnyCase(std::filesystem::path(), "NOITEMS.TXT"), std::ios::binary | std::ios::app);
    try {
        QSqlDatabase db = ConnectTill(path);
        QSqlQuery rows = PreparedQuery(db, QStringLiteral("SELECT ARTIKULS, CENA, DAUDZUMS from realiz WHERE DATUMS BETWEEN :DATUMS_NO "
                                                          "AND :DATUMS_LIDZ AND DAUDZUMS IS NOT NULL AND PIEZIMES='BR.CENA' ") +
                                               kLiveRows);
        bindPeriod(rows, context.values);
        Execute(rows);
        while (rows.next())
            if (out)
                out << toCp1257(QString::asprintf("Artikuls=%s Cena=%10.3f Daudzums=%10.3f ", qUtf8Printable(rows.value(0).toString()),
                                                  rows.value(1).toDouble(), rows.value(2).toDouble()))
                    << "\r\n";
        context.log.LogProcess(kBrivas + "OK");
    } catch (const std::exception& e) {
        context.log.LogFailure(kBrivas + kNotReached + QString::fromStdString(e.what()));
    }
}
