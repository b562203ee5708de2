#include "order_join.h"

#include "order_entry.h"
#include "order_sql.h"
#include "report_forms.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

struct JoinGroup {
    std::vector<int> isns;  // by key; the first survives
    double firstDaudzums = 0;
    double sum = 0;
};

}  // namespace

void JoinOrderLines(const QSqlDatabase& db, int pasutNr, const std::set<int>& onReceipts) {
    // SENT: the line went where its item is made, the bar (department 1) or the kitchen
    // (department 2); the other flags are set on every row of the order and say nothing of it.
    QSqlQuery rows = RunOrderSql(db,
                                 QStringLiteral("SELECT O.ISN, O.ARTIKULS, O.CENA, O.ATLAIDE, O.APMAKSATS, O.DAUDZUMS, "
                                                "CASE P.NODALA WHEN 1 THEN O.PRN_BARS WHEN 2 THEN O.PRN_VIRTUVE END SENT "
                                                "FROM O_PASUT O LEFT OUTER JOIN ") +
                                     kOrderLineItem +
                                     QStringLiteral(" WHERE O.PASUT_NR=:PASUT_NR AND (O.DZESTS<>'T' OR O.DZESTS IS NULL) "
                                                    "ORDER BY O.ISN"),
                                 {{"PASUT_NR", pasutNr}});
    const auto flag = [&rows](int column) { return rows.value(column).toString() == QStringLiteral("T"); };
    // An addition not yet sent to the bar or kitchen joined into a line already sent would be
    // charged and never made: the sent state belongs to the key.
    using Key = std::tuple<QString, double, double, bool, bool>;
    std::map<Key, JoinGroup> groups;
    // The lines the order's payment would hand over, by key, as they are and as the joins so far
    // leave them.
    std::vector<PayLine> handed;
    while (rows.next()) {
        // Its receipt charges the quantity it was handed with: a unit joined into it would never
        // be charged.
        if (onReceipts.contains(rows.value(0).toInt())) continue;
        if (!flag(4)) {
            PayLine line;
            line.isn = rows.value(0).toInt();
            line.artikuls = rows.value(1).toString();
            line.cena = rows.value(2).toDouble();
            line.atlaide = rows.value(3).toDouble();
            line.daudzums = rows.value(5).toDouble();
            handed.push_back(line);
        }
        const Key key{rows.value(1).toString(), rows.value(2).toDouble(), rows.value(3).toDouble(), flag(4), flag(6)};
        JoinGroup& g = groups[key];
        const double daudzums = rows.value(5).toDouble();
        if (g.isns.empty()) g.firstDaudzums = daudzums;
        g.isns.push_back(rows.value(0).toInt());
        g.sum += daudzums;
    }
    rows.finish();

    RunOrderTransaction(db, [&] {
        for (const auto& [key, g] : groups) {
            if (g.isns.size() < 2 || g.sum == g.firstDaudzums) continue;
            // A take-back the lines before it held stays apart when the join would move it ahead
            // of what it comes off (lines joined from another order): the payment would refuse it.
            std::vector<PayLine> joined;
            for (PayLine line : handed) {
                if (line.isn == g.isns.front()) line.daudzums = g.sum;
                else if (std::ranges::find(g.isns, line.isn) != g.isns.end()) continue;
                joined.push_back(line);
            }
            if (LeavesTakeBackBare({handed}, {joined})) continue;
            handed = std::move(joined);
            RunOrderSql(db, QStringLiteral("UPDATE O_PASUT SET DAUDZUMS=:DAUDZUMS WHERE ISN=:ISN"),
                        {{"DAUDZUMS", g.sum}, {"ISN", g.isns.front()}});
            for (std::size_t i = 1; i < g.isns.size(); ++i)
                RunOrderSql(db, QStringLiteral("DELETE FROM O_PASUT WHERE ISN=:ISN"), {{"ISN", g.isns[i]}});
        }
    });
}
