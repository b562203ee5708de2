/*
 * Writes corrections of an order to its O_PASUT rows through RunOrderSql. A line can be marked
 * deleted or removed outright, one discount can be set across every line of an order, or the
 * customer code and its discount can be set on all of them. SetOrderDiscount reads every line and
 * settles each one's discount before any update, then writes them all inside one
 * RunOrderTransaction.
 */
#include "order_corrections.h"

#include "order_entry.h"
#include "order_sql.h"

void MarkLineDeleted(const QSqlDatabase& db, int isn) {
    RunOrderSql(db, QStringLiteral("UPDATE O_PASUT SET DZESTS='T' WHERE ISN=:ISN"), {{"ISN", isn}});
}

void RemoveLine(const QSqlDatabase& db, int isn) {
    RunOrderSql(db, QStringLiteral("DELETE FROM O_PASUT WHERE ISN=:ISN"), {{"ISN", isn}});
}

void SetOrderDiscount(const QSqlDatabase& db, int pasutNr, double atlaide, const ItemsOwnDiscount& itemsOwn) {
    struct Line {
        int isn;
        double atlaide;
    };
    std::vector<Line> lines;
    QSqlQuery query = RunOrderSql(db, QStringLiteral("SELECT ISN, ARTIKULS, DAUDZUMS FROM O_PASUT WHERE PASUT_NR=:PASUT_NR"),
                                  {{"PASUT_NR", pasutNr}});
    // Each line takes what itemsOwn returns for its article and quantity, or the typed discount
    // when it returns none: a typed -10 with no answer from itemsOwn gives -10.
    while (query.next())
        lines.push_back({query.value(0).toInt(), itemsOwn(query.value(1).toString(), query.value(2).toDouble()).value_or(atlaide)});
    // All of the order's lines take it, or none.
    RunOrderTransaction(db, [&] {
        for (const Line& line : lines)
            RunOrderSql(db, QStringLiteral("UPDATE O_PASUT SET ATLAIDE=:ATLAIDE WHERE ISN=:ISN"),
                        {{"ATLAIDE", line.atlaide}, {"ISN", line.isn}});
    });
}

double CustomerOrderDiscount(const QSqlDatabase& db, const QString& klKods) {
    QSqlQuery query = RunOrderSql(db, QStringLiteral("SELECT ATLAIDE FROM N_KLIENTI WHERE KODS=:KODS"), {{"KODS", klKods}});
    // N_KLIENTI keeps the discount positive and order lines keep it negated, so a stored 5 becomes
    // -5.
    return query.next() ? 0.0 - query.value(0).toDouble() : 0.0;
}

void SetOrderCustomer(const QSqlDatabase& db, int pasutNr, const QString& klKods, double atlaide) {
    RunOrderSql(db, QStringLiteral("UPDATE O_PASUT SET KL_KODS=:KL_KODS, ATLAIDE=:ATLAIDE WHERE PASUT_NR=:PASUT_NR"),
                {{"KL_KODS", klKods}, {"ATLAIDE", atlaide}, {"PASUT_NR", pasutNr}});
}

OrderDiscountField WholeOrderDiscount(const QString& field) {
    OrderDiscountField read = OrderDiscount(field);
    // The value goes through float and back, so a typed 12.3 (-12.3) becomes -12.300000190734863,
    // the value a single-precision store holds.
    read.atlaide = double(float(read.atlaide));
    return read;
}
