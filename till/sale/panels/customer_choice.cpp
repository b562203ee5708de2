/*
 * Helpers behind choosing a receipt's customer. Day-fraction stamps tell scanned codes from typed
 * ones. Two lookup codes come from the field's text, rows are searched by KODS without regard to
 * case, and a found row yields the shown fields. The credit check sums the customer's non-annulled
 * REALIZ rows since ATLIK_DAT against ATLIK_SUM with one grouped query; everything else is text
 * and record work.
 */
#include "customer_choice.h"

#include "read_committed_query.h"

#include <QVariant>

namespace {

constexpr double kHandTypedDays = 0.000005;
constexpr int kMaxLeadingZeros = 5;
constexpr int kDepositDepartment = 20;

}  // namespace

double DayFraction(int hour, int minute, int second, int millisecond) {
    // Example: 12:00:00.000 gives 43200 / 86400 = 0.5.
    return ((hour * 60.0 + minute) * 60.0 + second + millisecond / 1000.0) / 86400.0;
}

bool TypedByHand(double stamp, double now) { return now - stamp > kHandTypedDays; }

CustomerCodes CustomerCodeTexts(const QString& fieldText) {
    QString code = fieldText;
    // Example: "00123=5" is cut to "00123", so full is "00123" and shortened is "123".
    if (code.contains(u'=') && !code.startsWith(QStringLiteral(";="))) code = code.left(code.indexOf(u'='));
    CustomerCodes codes{code, code};
    // At most kMaxLeadingZeros zeros go: "0000000042" becomes "00042".
    for (int i = 0; i < kMaxLeadingZeros && codes.shortened.startsWith(u'0'); ++i) codes.shortened.remove(0, 1);
    return codes;
}

std::optional<int> FindCustomerRow(const platform::RecordListModel& customers, const QString& code) {
    // A list without a KODS column finds nothing instead of reading column -1.
    const int column = customers.record().indexOf(QStringLiteral("KODS"));
    if (column < 0) return std::nullopt;
    for (int row = 0; row < customers.rowCount(); ++row)
        if (customers.record(row).value(column).toString().compare(code, Qt::CaseInsensitive) == 0) return row;
    return std::nullopt;
}

ShownCustomer ShowCustomer(const QSqlRecord& customer) {
    const auto text = [&](const char* column) { return customer.value(column).toString().trimmed(); };
    // 'g' with 15 digits prints 5 as "5" and 2.5 as "2.5", without trailing zeros.
    return {customer.value("KODS").toString(), text("GNOS"), text("ADRESE"), text("PVN_KODS"),
            QString::number(customer.value("ATLAIDE").toDouble(), 'g', 15)};
}

QString CustomerPin(const QSqlRecord& customer) { return customer.value("PINKODS").toString(); }

double CreditUsed(const QSqlDatabase& posDb, const QString& kods, const QDateTime& since) {
    // Each row's sum is price times quantity less its percent discount. Grouping by NODOKLIS lets
    // department 20 be told apart, and only the date part of since is bound.
    platform::ReadCommittedQuery query(posDb, QStringLiteral("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) SUMMA, NODOKLIS FROM REALIZ "
                                                             "WHERE DATUMS >= ? AND ANULETS!='T' AND ANULETS IS NOT NULL "
                                                             "AND KL_KODS=? GROUP BY NODOKLIS"));
    double used = 0;
    for (const QSqlRecord& group : query.run({since.date(), kods})) {
        const double sum = group.value(0).toDouble();
        // Deposits reduce the usage: a group of 150 plus a department-20 group of 40 gives 110.
        used += group.value(1).toInt() == kDepositDepartment ? -sum : sum;
    }
    return used;
}

bool CreditLimitExceeded(const QSqlDatabase& posDb, const QSqlRecord& customer) {
    const double limit = customer.value("ATLIK_SUM").toDouble();
    // A limit of exactly 0 means no limit and skips the query.
    if (limit == 0) return false;
    // Exceeded only when the usage is strictly above the limit.
    return limit < CreditUsed(posDb, customer.value("KODS").toString(), customer.value("ATLIK_DAT").toDateTime());
}
