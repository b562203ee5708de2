/*
 * Decodes the orders window's entry line and discount field with the sale window's number reader
 * and checks a discount against the cashier's rights. It also sums an order's live lines, inserts
 * new lines, and tests take-backs by turning an order's lines into sale receipt lines. Orders
 * store a discount negated (a 10 % discount is -10), while receipt lines hold it positive.
 * AsReceipt and TakeBackFromOrder flip the sign in each direction.
 */
#include "order_entry.h"

#include "entry_number.h"
#include "item_entry.h"
#include "order_sql.h"
#include "sale_engine.h"
#include "take_back.h"

#include <algorithm>
#include <set>

OrderEntry ParseOrderEntry(const QString& text) {
    OrderEntry e;
    // Any text that begins with "/", "t" or "s" counts as a payment, and nothing after that first
    // character is read here.
    if (text.startsWith(u'/') || text.startsWith(u't') || text.startsWith(u's')) {
        e.kind = OrderEntry::Pay;
        return e;
    }
    if (text.startsWith(u'>')) {
        e.kind = OrderEntry::Customer;
        e.klKods = text.mid(1);
        return e;
    }
    QString rest = text;
    // For "2*COLA=1.50" the quantity comes from "2", the article is "COLA" and the price is 1.50.
    // An unreadable quantity still falls back to 1 but keeps its refusal.
    if (const qsizetype star = rest.indexOf(u'*'); star >= 0) {
        const EntryNumber q = ReadEntryNumber(rest.left(star), NumberField::Quantity);
        e.refusal = q.refusal;
        e.daudzums = q.value.value_or(1.0);
        rest = rest.mid(star + 1);
    }
    const qsizetype eq = rest.indexOf(u'=');
    e.artikuls = eq >= 0 ? rest.left(eq) : rest;
    if (eq >= 0) {
        e.typedPrice = true;
        const QString price = rest.mid(eq + 1).trimmed();
        e.serviceCharge = price == QStringLiteral("AP");
        if (!e.serviceCharge) {
            const EntryNumber read = ReadEntryNumber(price, NumberField::Price);
            e.cena = read.value;
            // The quantity's refusal wins. The price's refusal is kept only when the quantity read
            // cleanly.
            if (e.refusal.isEmpty()) e.refusal = read.refusal;
        }
    }
    return e;
}

QString NotAnItemLine(const QString& text, const WeighedLabelFormat& labels) {
    const ItemEntry read = ParseItemEntry(text, labels);
    if (read.StarMinus) return sale_messages::kZvaigzneMinuss;
    if (read.Semicolon) return sale_messages::kSemikols;
    if (read.Kind != EntryKind::Item) return sale_messages::kNesapratu;
    return {};
}

OrderDiscountField OrderDiscount(const QString& field) {
    // A blank or whitespace-only field is no discount and no refusal, and the number reader is not
    // called.
    if (field.trimmed().isEmpty()) return {};
    const EntryNumber typed = ReadEntryNumber(field, NumberField::Discount);
    // A typed 10 is stored as -10. When the reader gives no value, the result is 0 together with
    // its refusal.
    return {typed.value ? 0.0 - *typed.value : 0.0, typed.refusal};
}

QString OrderDiscountRefusal(double atlaide, const HeldRights& rights, double maxAtlaide) {
    const double percent = 0.0 - atlaide;
    // The bounds of every discount first, then the right to give one, then the cashier's maximum:
    // as the sale window's field, by its rule.
    if (const QString outside = DiscountBoundsRefusal(percent); !outside.isEmpty()) return outside;
    // A zero discount needs no right and no maximum. The bounds check runs first, so an
    // out-of-range value is still refused before this point.
    if (percent == 0) return {};
    if (const QString refused = RightRefusal(rights, CashierRight::Discount); !refused.isEmpty()) return refused;
    return DiscountRefusal(percent, maxAtlaide);
}

double OrderLinesSum(const QSqlDatabase& db, int pasutNr, const QString& serviceArticle) {
    // Each live line adds quantity × price × (1 + stored discount / 100): 2 × 5.00 at -10 adds
    // 9.00. IS DISTINCT FROM keeps lines whose article is null, and a null DZESTS counts as live.
    QSqlQuery query = RunOrderSql(db,
                                  QStringLiteral("SELECT SUM(DAUDZUMS*CENA*(1+ATLAIDE/100)) FROM O_PASUT "
                                                 "WHERE PASUT_NR=:PASUT_NR AND (DZESTS<>'T' OR DZESTS IS NULL) "
                                                 "AND ARTIKULS IS DISTINCT FROM :ARTIKULS"),
                                  {{"PASUT_NR", pasutNr}, {"ARTIKULS", serviceArticle}});
    // SUM over no rows is NULL, which reads as 0 here.
    return query.next() ? query.value(0).toDouble() : 0.0;
}

namespace {

// The order's lines as the sale window's receipt will hold them.
std::vector<TCekaRinda> AsReceipt(const std::vector<PayLine>& lines) {
    std::vector<TCekaRinda> receipt(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        receipt[i].Artikuls = lines[i].artikuls;
        receipt[i].Cena = lines[i].cena;
        receipt[i].Daudzums = lines[i].daudzums;
        receipt[i].Iepakojums = 1.0;
        // The sign flips here: a stored -10 becomes a receipt discount of 10.
        receipt[i].Atlaide = 0.0 - lines[i].atlaide;
    }
    return receipt;
}

// The keys of the take-backs among the orders' lines that the lines before them do not hold.
std::set<int> BareTakeBacks(const std::vector<std::vector<PayLine>>& orders) {
    std::set<int> bare;
    for (const std::vector<PayLine>& lines : orders) {
        // TakeBacksHeld gives one flag per receipt line. The indexes match lines because AsReceipt
        // keeps their order and count.
        const std::vector<bool> held = TakeBacksHeld(AsReceipt(lines));
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!held[i]) bare.insert(lines[i].isn);
    }
    return bare;
}

}  // namespace

bool LeavesTakeBackBare(const std::vector<std::vector<PayLine>>& before, const std::vector<std::vector<PayLine>>& after) {
    // A line that was no bare take-back before and is one after: the goods it came off went, or
    // it went ahead of them (a join's sum is a take-back where its first line was goods).
    const std::set<int> bareBefore = BareTakeBacks(before);
    // Only take-backs that become bare block the reshape; one already bare before is not counted
    // against it.
    return std::ranges::any_of(BareTakeBacks(after), [&](int isn) { return !bareBefore.contains(isn); });
}

OrderTakeBack TakeBackFromOrder(double units, const QString& artikuls, std::optional<double> typedPrice,
                                double typedDiscount, const std::vector<PayLine>& lines) {
    const TakeBack back = FindTakeBack(units, artikuls, typedPrice, typedDiscount, AsReceipt(lines));
    switch (back.refusal) {
    case TakeBackRefusal::Quantity:
        return {sale_messages::kAtgrieztNedrikst};
    case TakeBackRefusal::PriceOrDiscount:
        return {sale_messages::kAtgrieztCitaCena};
    case TakeBackRefusal::None:
        break;
    }
    // The found line's discount goes back to the order's sign: a receipt discount of 10 returns as
    // -10.
    return {QString(), back.line.Cena, 0.0 - back.line.Atlaide};
}

int InsertOrderLine(const QSqlDatabase& db, const NewOrderLine& line) {
    // The key comes back with the insert itself: another till's line cannot slip in between.
    QSqlQuery query = RunOrderSql(db,
                                  QStringLiteral("INSERT INTO O_PASUT (DATUMS, BARMENIS, PASUT_NR, GALDS, VIETA, ARTIKULS, "
                                                 "CENA, ATLAIDE, DAUDZUMS, APMAKSATS) VALUES (:DATUMS, :BARMENIS, :PASUT_NR, "
                                                 ":GALDS, :VIETA, :ARTIKULS, :CENA, :ATLAIDE, :DAUDZUMS, 'F') RETURNING ISN"),
                                  {{"DATUMS", line.datums},
                                   {"BARMENIS", line.barmenis},
                                   {"PASUT_NR", line.pasutNr},
                                   {"GALDS", line.galds},
                                   {"VIETA", line.vieta},
                                   {"ARTIKULS", line.artikuls},
                                   {"CENA", line.cena},
                                   {"ATLAIDE", line.atlaide},
                                   {"DAUDZUMS", line.daudzums}});
    // With no returned row the insert gives no key, so the function throws instead of returning
    // one.
    if (!query.next()) throw OrderError("the new order line's key was not returned");
    return query.value(0).toInt();
}
