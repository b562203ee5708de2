/*
 * Builds the till's menu reports and kitchen order slips from the sales journal (REALIZ) and the
 * order table (O_PASUT). Every menu report runs one statement through runReport, which adds the
 * optional customer and goods filters and binds the period. The tax and payment reports instead
 * read each journal line through journalLines, which attaches the tax its receipt printed and
 * splits the line among the receipt's payment kinds. They then group the lines in ordered maps
 * keyed by tuples and emit one Row per group. BuildMenuReport picks the form by enum, and any
 * failed prepare or exec throws ReportError.
 */
#include "report_forms.h"

#include "clock.h"
#include "journal_lines.h"
#include "receipt.h"
#include "receipt_taxes.h"
#include "regional.h"
#include "take_back.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

using platform::report::Column;
using platform::report::GroupLevel;
using platform::report::Report;
using platform::report::Row;

namespace {

// A line's amount, and the rows every sales report reads: sale and return rows of the period
// (Z rows have no quantity) that do not belong to an annulled receipt.
constexpr const char* kAmount = "R.CENA*R.DAUDZUMS*(1-R.ATLAIDE/100)";
// Uses the named parameters :DAT_NO and :DAT_LIDZ, which runReport binds only when they appear in
// the text; the filters are appended after this condition with " AND ".
constexpr const char* kSaleRows =
    "R.DATUMS BETWEEN :DAT_NO AND :DAT_LIDZ AND R.DAUDZUMS IS NOT NULL "
    "AND R.ANULETS!='T' AND R.ANULETS IS NOT NULL";

// Swaps the %AMOUNT% placeholder for kAmount, so every report computes a line's amount with the
// same expression; a statement without the placeholder comes back unchanged.
QString sql(const char* text) { return QString::fromUtf8(text).replace(QStringLiteral("%AMOUNT%"), kAmount); }

// Runs the statement: the base text, " AND " and each filter's condition, then the tail; the
// period and the filter values bound as parameters.
QSqlQuery runReport(const QSqlDatabase& db, const QString& base, const QString& tail, const ReportRequest& request,
                    bool customerFilter = false, bool goodsFilter = false)
{
    // Filters are appended to the base, so the base must already end in a WHERE condition
    // (kSaleRows), and GROUP BY or ORDER BY must go in the tail, never in the base.
    QString text = base;
    if (customerFilter && !request.customers.empty())
        text += " AND " + request.customers.condition(QStringLiteral("R.KL_KODS"), QStringLiteral("KL"));
    if (goodsFilter && !request.goods.empty())
        text += " AND " + request.goods.condition(QStringLiteral("R.ARTIKULS"), QStringLiteral("ART"));
    text += " " + tail;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(text)) throw ReportError(query.lastError().text().toStdString());
    // Statements that never name the period skip its binding.
    if (text.contains(QStringLiteral(":DAT_NO"))) {
        query.bindValue(QStringLiteral(":DAT_NO"), request.from);
        query.bindValue(QStringLiteral(":DAT_LIDZ"), request.to);
    }
    // The same prefixes, KL and ART, are given to condition and bind so the placeholder names they
    // produce match.
    if (customerFilter) request.customers.bind(query, QStringLiteral("KL"));
    if (goodsFilter) request.goods.bind(query, QStringLiteral("ART"));
    if (!query.exec()) throw ReportError(query.lastError().text().toStdString());
    return query;
}

// A name looked up by key with a bound parameter, once per key.
class NameLookup {
public:
    // The statement must hold exactly one positional placeholder, which operator() binds to the
    // key.
    NameLookup(const QSqlDatabase& db, const char* statement) : db_(db), statement_(QString::fromLatin1(statement)) {}
    QSqlRecord operator()(const QVariant& key)
    {
        // The cache is keyed by the key's text form, so a numeric 5 and the string "5" share one
        // entry.
        const QString cacheKey = key.toString();
        if (const auto found = cache_.constFind(cacheKey); found != cache_.constEnd()) return *found;
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        if (!query.prepare(statement_)) throw ReportError(query.lastError().text().toStdString());
        query.bindValue(0, key);
        if (!query.exec()) throw ReportError(query.lastError().text().toStdString());
        // Only the first row is used; a key with no row caches an empty record, so a missing name
        // is queried once and then reads as an empty string.
        const QSqlRecord record = query.next() ? query.record() : QSqlRecord();
        cache_.insert(cacheKey, record);
        return record;
    }
    // Returns the first column as text, which is empty for a key that was not found.
    QString name(const QVariant& key) { return (*this)(key).value(0).toString(); }

private:
    QSqlDatabase db_;
    QString statement_;
    QHash<QString, QSqlRecord> cache_;
};

// Each call makes a fresh lookup, so its cache lives only as long as one report's build.
NameLookup customers(const QSqlDatabase& db) { return {db, "SELECT GNOS FROM N_KLIENTI WHERE KODS=?"}; }
NameLookup items(const QSqlDatabase& db) { return {db, "SELECT GNOS FROM N_PRECE WHERE ARTIKULS=?"}; }

// The fourth field is the summed flag (cenuNobides clears it); text columns have no mask and are
// not summed, while money columns are summed.
Column text(const QString& title, int width = 10) { return {title, {}, width, false, {}}; }
Column money(const QString& title, const QString& mask = QStringLiteral("#0.00"), int width = 8)
{
    return {title, mask, width, true, {}};
}
// A number column that is not summed.
Column number(const QString& title, const QString& mask, int width = 8) { return {title, mask, width, false, {}}; }

// For example, APM_VEIDS 3 looks up kind 2; a kind that is not in the request gives an empty name.
QString kindName(const ReportRequest& request, const QVariant& apmVeids)
{
    // The journal stores the kind's own number plus one.
    const auto kind = request.kinds.find(apmVeids.toInt() - 1);
    return kind ? kind->text : QString();
}

// A rate as the reports print it, nothing when the line's department has none.
QVariant rateCell(std::optional<int> rate) { return rate ? QVariant(RateText(*rate)) : QVariant(); }

// An untaxed rate (-1) returns an invalid QVariant, so the tax cell stays blank, while rateCell
// prints the same rate as "b/n".
QVariant taxCell(double tax, std::optional<int> rate)
{
    // An untaxed row (or one whose department is unknown) prints no tax.
    if (!rate || *rate == -1) return {};
    return tax;
}

// A stored sale or return line as the tax and payment reports count it.
struct JournalLine {
    // Together with datums, cekaNr identifies a receipt: the same number on another day is another
    // receipt.
    int cekaNr = 0;
    QDate datums;
    int apmVeids = 0;
    QString klNosaukums, klKods, piezimes;
    // The department number, read from R.NODOKLIS.
    int nodala = 0;
    QString nodalasNosaukums;
    std::optional<int> rate;  // the rate the receipt printed the line at
    QString prece;
    double daudzums = 0;
    double amount = 0;  // rounded to cents, as the receipt printed it
    double tax = 0;     // the tax the receipt printed for it
    // Each payment kind's share of the line: the receipt's payment rows, the change off the cash.
    std::vector<std::pair<int, double>> shares;  // APM_VEIDS (the kind's number plus one), fraction
};

// The period's sale and return lines, customer and goods filters applied. A line's rate is the one
// its receipt printed (PVN_LIKME); a line stored before the till kept it takes the rate of its
// department's tax slot as N_NODALAS gives it now (1 to 23 and the vouchers' 70 to 99 their own,
// every other department 1's). A receipt paid with several rows (APM_RINDA) is shared among them
// by its own total.
std::vector<JournalLine> journalLines(const QSqlDatabase& db, const ReportRequest& request, bool goodsFilter)
{
    // Column order matters: 0-12 fill the line, 13 is the receipt total, set only when APM_RINDA
    // names payment rows, and 14-18 feed StoredRow. The N_PRECE join takes the lowest ISN per
    // article, so an article listed twice does not duplicate the line.
    QSqlQuery query = runReport(
        db,
        sql("SELECT R.CEKA_NR, R.DATUMS, R.APM_VEIDS, R.APM_RINDA, R.KL_NOSAUKUMS, R.KL_KODS, R.PIEZIMES, R.NODOKLIS, "
            "D.GNOS, COALESCE(R.PVN_LIKME, S.NODOKLIS) LIKME, COALESCE(P.GNOS, R.ARTIKULS) PRECE, R.DAUDZUMS, "
            "%AMOUNT% SUMMA, CASE WHEN R.APM_RINDA IS NULL OR R.APM_RINDA='' THEN NULL ELSE "
            "(SELECT SUM(T.CENA*T.DAUDZUMS*(1-T.ATLAIDE/100)) FROM REALIZ T WHERE T.CEKA_NR=R.CEKA_NR "
            "AND T.DATUMS=R.DATUMS AND T.DAUDZUMS IS NOT NULL AND T.ANULETS!='T' AND T.ANULETS IS NOT NULL) END CEKA_SUMMA, "
            "R.ARTIKULS, R.CENA, R.ATLAIDE, R.ISN, COALESCE(R.ATGR_ISN, 0) "
            "FROM REALIZ R LEFT OUTER JOIN N_NODALAS D ON D.NODALA_NR=R.NODOKLIS "
            "LEFT OUTER JOIN N_NODALAS S ON S.NODALA_NR=CASE WHEN R.NODOKLIS<24 OR R.NODOKLIS BETWEEN 70 AND 99 "
            "THEN R.NODOKLIS ELSE 1 END "
            "LEFT OUTER JOIN N_PRECE P ON P.ISN=(SELECT MIN(I.ISN) FROM N_PRECE I WHERE I.ARTIKULS=R.ARTIKULS) WHERE ") +
            kSaleRows,
        QStringLiteral("ORDER BY R.DATUMS, R.CEKA_NR, R.ISN"), request, true, goodsFilter);
    // The ORDER BY keeps each receipt's rows together; taxReceipt depends on this because it
    // assigns taxes to the most recently pushed lines.
    std::vector<JournalLine> lines;
    // Each receipt's rows, for the tax they held.
    std::vector<StoredRow> receipt;
    std::vector<int> rates;
    // StoredLineTaxes gives one tax in cents per row of the current receipt, and these go to that
    // many of the last lines, which are exactly this receipt's because receipt is cleared after
    // each one. For example, 123 cents becomes 1.23.
    const auto taxReceipt = [&] {
        const std::vector<long long> taxes = StoredLineTaxes(receipt, rates);
        for (std::size_t i = 0; i < taxes.size(); ++i) lines[lines.size() - taxes.size() + i].tax = double(taxes[i]) / 100;
        receipt.clear();
        rates.clear();
    };
    while (query.next()) {
        JournalLine line;
        line.cekaNr = query.value(0).toInt();
        line.datums = query.value(1).toDate();
        line.apmVeids = query.value(2).toInt();
        line.klNosaukums = query.value(4).toString();
        line.klKods = query.value(5).toString();
        line.piezimes = query.value(6).toString();
        line.nodala = query.value(7).toInt();
        line.nodalasNosaukums = query.value(8).toString();
        if (!query.value(9).isNull()) line.rate = int(std::lround(query.value(9).toDouble()));
        line.prece = query.value(10).toString();
        line.daudzums = query.value(11).toDouble();
        line.amount = double(RoundSumma(query.value(12).toDouble(), 2));
        // Runs before the new line is pushed, so the previous receipt is taxed from its own rows
        // only.
        if (!lines.empty() && (lines.back().cekaNr != line.cekaNr || lines.back().datums != line.datums)) taxReceipt();
        receipt.push_back({line.nodala, query.value(14).toString(), query.value(15).toDouble(), line.daudzums,
                           query.value(16).toDouble(), query.value(17).toInt(), query.value(18).toInt()});
        // A missing rate is passed as -1, the same value as an untaxed rate.
        rates.push_back(line.rate.value_or(-1));
        // Rounding happens before the zero test, so a total under half a cent counts as zero.
        const double total = double(RoundSumma(query.value(13).toDouble(), 2));
        // With no payment rows, or a zero total that would divide by zero, the whole line goes to
        // its own APM_VEIDS. Otherwise each part's share is its amount over the total: a 20.00
        // receipt paid 15.00 and 5.00 gives every line shares 0.75 and 0.25, and kind + 1 matches
        // the APM_VEIDS numbering.
        if (query.value(13).isNull() || std::abs(total) < 0.005) {
            line.shares = {{line.apmVeids, 1.0}};
        } else {
            for (const PaymentPart& part : ReceiptPaymentParts(query.value(3).toString(), line.apmVeids, total))
                line.shares.emplace_back(part.kind + 1, part.amount / total);
        }
        lines.push_back(std::move(line));
    }
    // The last receipt has no following row to trigger its tax, so it is taxed here.
    taxReceipt();
    return lines;
}

// A rate as a sort key: lines without one first.
int rateKey(std::optional<int> rate) { return rate.value_or(std::numeric_limits<int>::min()); }

// Sums of a group of lines: with tax, the tax, the quantity.
struct LineSums {
    // Every add is weighted by the share, so a line split over two payment kinds puts a part in
    // each group, and the parts add back up to the line.
    double withTax = 0, tax = 0, quantity = 0;
    void add(const JournalLine& line, double share)
    {
        withTax += line.amount * share;
        tax += line.tax * share;
        quantity += line.daudzums * share;
    }
};

// Groups each customer by stored name plus code, with one row per article. The \x1f separator
// keeps apart two customers who share a name but not a code. The title prefers the current name
// from N_KLIENTI and falls back to the stored one.
Report realizPaKlientiem(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Artikuls"), text("Preces nosaukums", 24), money("Summa"), money("Atlaides summa")};
    report.groups = {GroupLevel{}};
    QSqlQuery query = runReport(
        db,
        sql("SELECT R.KL_NOSAUKUMS, R.KL_KODS, SUM(%AMOUNT%) SUMMA, SUM(R.CENA*R.DAUDZUMS*R.ATLAIDE/100) ATL_SUMMA, "
            "R.ARTIKULS FROM REALIZ R WHERE ") + kSaleRows,
        QStringLiteral("GROUP BY R.KL_NOSAUKUMS, R.KL_KODS, R.ARTIKULS ORDER BY R.KL_NOSAUKUMS, R.KL_KODS, R.ARTIKULS"),
        request, true);
    NameLookup customerName = customers(db);
    NameLookup itemName = items(db);
    while (query.next()) {
        const QString code = query.value(1).toString();
        QString name = code.isEmpty() ? QString() : customerName.name(code);
        if (name.isEmpty()) name = query.value(0).toString();
        Row row;
        row.values = {query.value(4), itemName.name(query.value(4)), query.value(2), query.value(3)};
        row.groupKeys = {query.value(0).toString() + u'\x1f' + code};
        row.groupTitles = {name};
        report.rows.push_back(std::move(row));
    }
    return report;
}

// One row per cashier; the statement has no ORDER BY, so rows come in whatever order the database
// returns them.
Report realizPaKasieriem(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Kasieris", 16), money("Realizētā summa ar atlaidi"), money("Atlaides summa")};
    QSqlQuery query = runReport(
        db,
        sql("SELECT R.KASIERIS, SUM(%AMOUNT%) SUMMA, SUM(R.CENA*R.DAUDZUMS*R.ATLAIDE/100) ATL_SUMMA "
            "FROM REALIZ R WHERE ") + kSaleRows,
        QStringLiteral("GROUP BY R.KASIERIS"), request, true);
    while (query.next()) report.rows.push_back({{query.value(0), query.value(1), query.value(2)}, {}, {}});
    return report;
}

// Column 0 is left blank for the date group, column 1 is the row total, and columns 2-17 are the
// 16 hour slots. Each row puts its sum in one slot and zeros in the others, so the summed columns
// split the day by hour. Only group totals print (detail is off). For example, LAIKS "09:15" gives
// slot 2, which lands in values[4], the column titled "9".
Report realizPaStundam(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Datums"), money("Summa")};
    report.columns.push_back(money(QStringLiteral("0-7.59"), QStringLiteral("#0.00"), 6));
    for (int hour = 8; hour <= 21; ++hour) report.columns.push_back(money(QString::number(hour), QStringLiteral("#0.00"), 6));
    report.columns.push_back(money(QStringLiteral("22-24"), QStringLiteral("#0.00"), 6));
    report.groups = {GroupLevel{false, true, QStringLiteral("%1")}};
    report.detail = false;
    QSqlQuery query = runReport(db, sql("SELECT R.DATUMS, R.LAIKS, SUM(%AMOUNT%) SUMMA FROM REALIZ R WHERE ") + kSaleRows,
                                QStringLiteral("GROUP BY R.DATUMS, R.LAIKS ORDER BY R.DATUMS, R.LAIKS"), request, true);
    while (query.next()) {
        Row row;
        const double sum = query.value(2).toDouble();
        row.values = {QVariant(), sum};
        for (int slot = 0; slot < 16; ++slot) row.values.push_back(0.0);
        row.values[2 + std::size_t(HourSlot(query.value(1).toString()))] = sum;
        row.groupKeys = {ReportDateText(query.value(0).toDate())};
        report.rows.push_back(std::move(row));
    }
    return report;
}

// Groups lines by receipt, date, payment kind, customer, notes and rate. The first line of each
// group supplies the display fields; keeping a pointer to it is valid because lines is never
// changed after it is filled. The sum without VAT is withTax minus tax.
Report realizPaKlientiemSummari(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Apmaksas veids", 14), text("Piezīmes"), text("Klients", 20), money("Summa bez PVN"),
                      text("Čeka Nr.", 7), text("Datums"), money("PVN summa"), money("Summa ar PVN")};
    // One row per receipt, payment kind, notes and rate, in receipt order.
    using Key = std::tuple<int, QDate, int, QString, QString, QString, int>;
    std::map<Key, std::pair<const JournalLine*, LineSums>> groups;
    const std::vector<JournalLine> lines = journalLines(db, request, false);
    for (const JournalLine& line : lines)
        for (const auto& [kind, share] : line.shares) {
            auto& group = groups[{line.cekaNr, line.datums, kind, line.klNosaukums, line.klKods, line.piezimes,
                                  rateKey(line.rate)}];
            if (!group.first) group.first = &line;
            group.second.add(line, share);
        }
    NameLookup customerName = customers(db);
    for (const auto& [key, group] : groups) {
        const JournalLine& line = *group.first;
        const LineSums& sums = group.second;
        QString name = line.klKods.isEmpty() ? QString() : customerName.name(line.klKods);
        if (name.isEmpty()) name = line.klNosaukums;
        report.rows.push_back({{kindName(request, std::get<2>(key)), line.piezimes, name, sums.withTax - sums.tax,
                                line.cekaNr, ReportDateText(line.datums), taxCell(sums.tax, line.rate), sums.withTax},
                               {},
                               {}});
    }
    return report;
}

// Only this report passes the goods filter to journalLines. Lines with equal rate keys carry the
// same optional rate, so overwriting group.first keeps it correct. The two group keys, "flag/kind"
// and "flag/kind/rate", nest the rate totals inside each payment-kind total.
Report kopsavNodPreces(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Prece", 24), money("Summa bez PVN"), text("Likme", 5), money("PVN summa"),
                      money("Summa ar PVN"), money("Daudzums", QStringLiteral("#0.000"))};
    report.groups = {GroupLevel{true, true, QStringLiteral("Kopā apmaksas veidam")},
                     GroupLevel{false, true, QStringLiteral("Kopā PVN likmei %1")}};
    // Lines with notes in PIEZIMES pay invoices (FLAG 2), the others goods and services (FLAG 1);
    // typed-price lines and removed items keep their sums, named by their article.
    using Key = std::tuple<int, int, int, QString>;  // FLAG, APM_VEIDS, rate, goods
    std::map<Key, std::pair<std::optional<int>, LineSums>> groups;
    for (const JournalLine& line : journalLines(db, request, true))
        for (const auto& [kind, share] : line.shares) {
            auto& group = groups[{line.piezimes.isEmpty() ? 1 : 2, kind, rateKey(line.rate), line.prece}];
            group.first = line.rate;
            group.second.add(line, share);
        }
    for (const auto& [key, group] : groups) {
        const auto& [flag, kind, rateSort, prece] = key;
        const std::optional<int> rate = group.first;
        const LineSums& sums = group.second;
        const QString kindKey = QStringLiteral("%1/%2").arg(flag).arg(kind);
        const QString rateText = rate ? RateText(*rate) : QString();
        Row row;
        row.values = {prece, sums.withTax - sums.tax, rateCell(rate), taxCell(sums.tax, rate), sums.withTax, sums.quantity};
        row.groupKeys = {kindKey, kindKey + "/" + rateText};
        row.groupTitles = {QStringLiteral("VEIDS : ") +
                               (flag == 1 ? QStringLiteral(" Preču/pakalpojumu apmaksa ") : QStringLiteral(" Apmaksa par rēķiniem ")) +
                               QStringLiteral(" APMAKSAS VEIDS : ") + kindName(request, kind),
                           rateText};
        report.rows.push_back(std::move(row));
    }
    return report;
}

// Uses share 1.0, so the payment split plays no part here. A negative quantity marks a return, so
// returns sort after sales and their sums stay negative.
Report paNodokluLikmem(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Nosaukums", 20), text("Likme", 6), money("Summa"), money("PVN summa")};
    // Sales, then returns (named "Atgr. "), by department and the rate each line was printed at: a
    // department whose rate changed in the period shows a row per rate, and the rows add up to the
    // period's net sales.
    using Key = std::tuple<int, int, int>;  // sale 1 or return 2, department, rate
    std::map<Key, std::pair<const JournalLine*, LineSums>> groups;
    const std::vector<JournalLine> lines = journalLines(db, request, false);
    for (const JournalLine& line : lines) {
        auto& group = groups[{line.daudzums < 0 ? 2 : 1, line.nodala, rateKey(line.rate)}];
        if (!group.first) group.first = &line;
        group.second.add(line, 1.0);
    }
    for (const auto& [key, group] : groups) {
        const JournalLine& line = *group.first;
        report.rows.push_back({{(std::get<0>(key) == 2 ? QStringLiteral("Atgr. ") : QString()) + line.nodalasNosaukums,
                                rateCell(line.rate), group.second.withTax, taxCell(group.second.tax, line.rate)},
                               {},
                               {}});
    }
    return report;
}

// Lists lines whose sold unit price after discount differs from the article's current N_PRECE
// price by more than 0.000001. It is built without sql() or kSaleRows, so the ANULETS condition
// and the customer filter do not apply. An article with several N_PRECE rows gives one result row
// per match. The customer name prefers the stored one and only then looks it up.
Report cenuNobides(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Klienta kods"), text("Klients", 18), money("Cena", "#0.00", 7),
                      money("Pārdotā cena", "#0.00", 7), text("Čeka Nr.", 7), text("Artikuls"),
                      text("Prece", 18), money("Atlaide", "#0.00", 6), text("Datums")};
    for (Column& column : report.columns) column.summed = false;
    report.summary = false;
    QSqlQuery query = runReport(
        db,
        QStringLiteral("SELECT R.CEKA_NR, R.DATUMS, P.ARTIKULS, P.GNOS PRECE, R.ATLAIDE, P.CENA, "
                       "R.CENA*(1-R.ATLAIDE/100) REALIZ_CENA, R.KL_KODS, R.KL_NOSAUKUMS "
                       "FROM N_PRECE P JOIN REALIZ R ON R.ARTIKULS=P.ARTIKULS "
                       "WHERE ABS(P.CENA-R.CENA*(1-R.ATLAIDE/100))>0.000001 "
                       "AND R.DATUMS BETWEEN :DAT_NO AND :DAT_LIDZ AND R.DAUDZUMS IS NOT NULL"),
        QStringLiteral("ORDER BY R.DATUMS, R.CEKA_NR"), request);
    NameLookup customerName = customers(db);
    while (query.next()) {
        QString name = query.value(8).toString();
        if (name.isEmpty() && !query.value(7).toString().isEmpty()) name = customerName.name(query.value(7));
        report.rows.push_back({{query.value(7), name, query.value(5), query.value(6), query.value(0), query.value(2),
                                query.value(3), query.value(4), ReportDateText(query.value(1).toDate())},
                               {},
                               {}});
    }
    return report;
}

// One row per customer code and discount rate, with no filters; the discount percent prints as
// text in a #0.00 mask.
Report atlidesPaKlientiem(const QSqlDatabase& db, const ReportRequest& request)
{
    Report report;
    report.columns = {text("Kods"), text("Klients", 20), money("Summa"), money("Atlaides summa", "#0.000"),
                      text("Atlaide %", 6)};
    QSqlQuery query = runReport(
        db,
        sql("SELECT R.KL_KODS, SUM(%AMOUNT%) SUMMA, SUM(R.CENA*R.DAUDZUMS*(R.ATLAIDE/100)) ATL_SUMMA, R.ATLAIDE "
            "FROM REALIZ R WHERE ") + kSaleRows,
        QStringLiteral("GROUP BY R.KL_KODS, R.ATLAIDE ORDER BY R.KL_KODS, R.ATLAIDE"), request);
    NameLookup customerName = customers(db);
    while (query.next())
        report.rows.push_back({{query.value(0), customerName.name(query.value(0)), query.value(1), query.value(2),
                                platform::report::formatMask(query.value(3).toDouble(), QStringLiteral("#0.00"))},
                               {},
                               {}});
    return report;
}

// Prepares the statement and binds its single named parameter as an integer.
QSqlQuery runOrder(const QSqlDatabase& db, const QString& statement, const char* name, int value)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement)) throw ReportError(query.lastError().text().toStdString());
    query.bindValue(QString::fromLatin1(name), value);
    if (!query.exec()) throw ReportError(query.lastError().text().toStdString());
    return query;
}

}  // namespace

QString ReportDateText(const QDate& date)
{
    return QString::fromStdString(platform::shortDateText(date.year(), date.month(), date.day()));
}

// For example, 21 prints "21" and 21.4 also prints "21" (no decimals); -1 prints "b/n".
QString RateText(double rate) { return rate == -1 ? QStringLiteral("b/n") : QString::number(rate, 'f', 0); }

// Takes the hour before the first colon: hours 0-7 go to slot 0, 8-21 to slots 1-14, and 22 or
// later to slot 15. For example, "13:40" gives 6, and text that does not parse reads as hour 0,
// which is slot 0.
int HourSlot(const QString& laiks)
{
    const int hour = laiks.section(u':', 0, 0).trimmed().toInt();
    if (hour < 8) return 0;
    if (hour >= 22) return 15;
    return hour - 7;
}

// A form not listed in the switch leaves an empty default report, which still gets the title and
// customer description.
Report BuildMenuReport(MenuReport form, const QSqlDatabase& posDb, const ReportRequest& request)
{
    Report report;
    switch (form) {
    case MenuReport::RealizPaKlientiem: report = realizPaKlientiem(posDb, request); break;
    case MenuReport::RealizPaKasieriem: report = realizPaKasieriem(posDb, request); break;
    case MenuReport::RealizPaStundam: report = realizPaStundam(posDb, request); break;
    case MenuReport::RealizPaKlientiemSummari: report = realizPaKlientiemSummari(posDb, request); break;
    case MenuReport::KopsavNodPreces: report = kopsavNodPreces(posDb, request); break;
    case MenuReport::PaNodokluLikmem: report = paNodokluLikmem(posDb, request); break;
    case MenuReport::CenuNobides: report = cenuNobides(posDb, request); break;
    case MenuReport::AtlidesPaKlientiem: report = atlidesPaKlientiem(posDb, request); break;
    }
    report.title = request.title;
    if (!request.customers.description.isEmpty()) report.headLines << request.customers.description;
    return report;
}

// Selects one order line by ISN for the cancelled-order slip; quantities are not summed because
// the summary is off.
Report BuildVirtuveAnulets(const QSqlDatabase& db, const QString& header, int isn)
{
    Report report;
    // The page head carries the print date and time of every report.
    report.title = QStringLiteral("PASŪTĪJUMA IZDRUKA");
    report.headLines = {QStringLiteral("Anulēts pasūtījums"), header};
    report.columns = {text("Preces nosaukums", 24), number("Daudz", "#0.00")};
    report.summary = false;
    QSqlQuery query = runOrder(db,
                               "SELECT O.DAUDZUMS, O.CENA, P.GNOS PRECE, P.NODALA FROM O_PASUT O JOIN " +
                                   kOrderLineItem + " WHERE O.ISN=:ISN",
                               ":ISN", isn);
    while (query.next()) report.rows.push_back({{query.value(2), query.value(0)}, {}, {}});
    return report;
}

// Takes only department 2 lines of the order that are neither deleted nor already printed to the
// kitchen, so repeat calls show only new lines.
Report BuildPasutijumsSaurs(const QSqlDatabase& db, const QString& header, int pasutNr)
{
    Report report;
    report.title = QStringLiteral("PASŪTĪJUMA IZDRUKA");
    report.headLines = {header};
    report.columns = {text("Preces nosaukums", 24), number("Daudz", "#0.00")};
    report.summary = false;
    QSqlQuery query = runOrder(db,
                               "SELECT O.ARTIKULS, O.DAUDZUMS, O.CENA, O.DAUDZUMS*O.CENA SUMMA, P.GNOS PRECE, P.NODALA "
                               "FROM O_PASUT O JOIN " + kOrderLineItem +
                                   " WHERE O.PASUT_NR=:PASUT_NR AND P.NODALA=2 "
                               "AND (O.DZESTS IS NULL OR O.DZESTS<>'T') "
                               "AND (O.PRN_VIRTUVE IS NULL OR O.PRN_VIRTUVE<>'T') ORDER BY O.ISN",
                               ":PASUT_NR", pasutNr);
    while (query.next()) report.rows.push_back({{query.value(4), query.value(1)}, {}, {}});
    return report;
}

// Builds, prints and only then marks the order as printed; a failed print marks nothing, so the
// next call prints the same lines again. The UPDATE marks every line of the order, not only the
// department 2 lines the slip showed.
KitchenSlip PrintPasutijumsSaurs(const QSqlDatabase& db, const QString& header, int pasutNr)
{
    const Report slip = BuildPasutijumsSaurs(db, header, pasutNr);
    if (slip.rows.empty()) return KitchenSlip::NothingNew;
    if (!platform::report::print(slip)) return KitchenSlip::NotPrinted;
    QSqlQuery mark(db);
    if (!mark.prepare(QStringLiteral("UPDATE O_PASUT SET PRN_VIRTUVE='T' WHERE PASUT_NR=:PASUT_NR")))
        throw ReportError(mark.lastError().text().toStdString());
    mark.bindValue(QStringLiteral(":PASUT_NR"), pasutNr);
    if (!mark.exec()) throw ReportError(mark.lastError().text().toStdString());
    return KitchenSlip::Printed;
}

// The left join keeps lines whose article has no item row, printed with a blank name. Deleted
// lines are left out, rows are sorted by article, and only Summa is summed.
Report BuildPasutijums(const QSqlDatabase& db, const QString& header, int pasutNr)
{
    Report report;
    report.title = QStringLiteral("PASŪTĪJUMA IZDRUKA");
    report.headLines = {header};
    report.columns = {text("Artikuls"), text("Preces nosaukums", 24), number("Daudzums", "#0.00"), number("Cena", "#0.00"),
                      money("Summa")};
    QSqlQuery query = runOrder(db,
                               "SELECT O.ARTIKULS, O.DAUDZUMS, O.CENA, O.DAUDZUMS*O.CENA SUMMA, P.GNOS PRECE "
                               "FROM O_PASUT O LEFT OUTER JOIN " + kOrderLineItem +
                                   " WHERE O.PASUT_NR=:PASUT_NR AND (O.DZESTS IS NULL OR O.DZESTS<>'T') ORDER BY O.ARTIKULS",
                               ":PASUT_NR", pasutNr);
    while (query.next())
        report.rows.push_back({{query.value(0), query.value(4), query.value(1), query.value(2), query.value(3)}, {}, {}});
    return report;
}
