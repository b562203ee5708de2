/*
 * Builds the payment-kind list the sale screen shows and answers lookups on it, picks the kind a
 * receipt is stored under from its payment rows, and reads exchange rates and the add-on article
 * offer from the POS database. LoadApmaksasVeidi fills a PaymentKindList from fixed entries and
 * the fiscal memory's APMVEIDn records, keeping only names PaymentKindInUse accepts. The two
 * database readers share the local helper run, which turns any prepare or exec failure into
 * std::runtime_error.
 */
#include "payment_kinds.h"

#include "fmproc.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

QStringList PaymentKindList::texts() const {
    QStringList result;
    for (const PaymentKind& kind : kinds_) result << kind.text;
    return result;
}

// Linear scan in list order, so if a number were added twice the first entry would win.
std::optional<PaymentKind> PaymentKindList::find(int number) const {
    for (const PaymentKind& kind : kinds_)
        if (kind.number == number) return kind;
    return std::nullopt;
}

// The index counts entries in the same order texts() returns them, so it matches the combo row of
// that kind.
int PaymentKindList::positionOf(int number) const {
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i].number == number) return int(i);
    return -1;
}

// Compares the whole text exactly; the number is taken from the matching entry, not parsed from
// the text.
int PaymentKindList::numberOfText(const QString& text) const {
    for (const PaymentKind& kind : kinds_)
        if (kind.text == text) return kind.number;
    return -1;
}

bool PaymentKindInUse(const QString& name) {
    // Trimming makes a name of only spaces count as blank.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !trimmed.contains(QStringLiteral("Apmaksas v"));
}

int StoredPaymentKind(const TApmaksas& payments, double cekaSumma, int selected) {
    // Whole cents each kind paid, in the order of its first row; a return's rows count as paid out.
    std::vector<std::pair<int, long long>> paid;
    long long received = 0;
    for (const TApmaksasRinda& row : payments) {
        // A row of kind -1 ends the used rows; anything after it is ignored.
        if (row.Veids == -1) break;
        // Rounded to cents before the sign is dropped, so a return row of -12.34 adds 1234.
        const long long cents = std::llabs(std::llround(row.Summa * 100.0));
        received += cents;
        const auto kind = std::find_if(paid.begin(), paid.end(), [&](const auto& p) { return p.first == row.Veids; });
        if (kind == paid.end()) paid.emplace_back(row.Veids, cents);
        else kind->second += cents;
    }
    if (paid.empty()) return selected;
    // The change goes back out of the cash: the receipt's own currency first, then lats.
    long long change = std::max(0LL, received - std::llabs(std::llround(cekaSumma * 100.0)));
    for (const int cash : {kCashKind, kSecondCurrencyKind})
        for (auto& [kind, cents] : paid)
            if (kind == cash) {
                const long long back = std::min(change, cents);
                cents -= back;
                change -= back;
            }
    // The earliest of the kinds that paid the most.
    return std::max_element(paid.begin(), paid.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

PaymentKindList LoadApmaksasVeidi(TFMProc& fm, int cekaValuta) {
    PaymentKindList list;
    // The cash entry's text follows the receipt currency: LVL for 0, EUR otherwise.
    list.add(kCashKind, cekaValuta == 0 ? QStringLiteral("0-Skaidra nauda LVL") : QStringLiteral("0-Skaidra nauda EUR"));
    list.add(kCardKind, QStringLiteral("1-Bankas karte"));
    // Record n becomes kind n+1, so kinds 2 to 11 appear only when named and list places stop
    // matching numbers after a skipped one.
    for (int n = 1; n <= 10; ++n) {
        QString name;
        // A failed read clears the name, so the kind is left out.
        if (!fm.FMRead(QStringLiteral("APMVEID%1").arg(n), name)) name.clear();
        if (PaymentKindInUse(name))
            list.add(n + 1, QString::number(n + 1) + "-" + name.left(15));
    }
    // Added last, after any further kinds.
    if (cekaValuta == 1) list.add(kSecondCurrencyKind, kSecondCurrencyText);
    return list;
}

namespace {

// Binds one named value only when a name is given; the query is forward-only because callers read
// each row once.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QString& name = {}, const QVariant& value = {}) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) throw std::runtime_error(query.lastError().text().toStdString());
    if (!name.isEmpty()) query.bindValue(name, value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
    return query;
}

}  // namespace

std::optional<double> GetValutasKurss(const QSqlDatabase& posDb, const QString& code) {
    QSqlQuery query = run(posDb, QStringLiteral("SELECT ISN, KURSS FROM N_VALUTAS WHERE VAL_KODS=:VALUTA"),
                          QStringLiteral(":VALUTA"), code);
    // Only a row with a positive ISN counts; no row or an ISN of 0 gives no rate.
    if (query.next() && query.value(0).toLongLong() > 0) return query.value(1).toDouble();
    return std::nullopt;
}

std::optional<AddOnArticle> CheckPievArtikuli(const QSqlDatabase& posDb, double cekaSumma, bool isReturn,
                                              std::span<const TCekaRinda> lines) {
    if (isReturn) return std::nullopt;
    QSqlQuery settings = run(posDb, QStringLiteral("SELECT PIEVARTIK1, PIEVSUMMA1, PIEVARTIK2, PIEVSUMMA2, "
                                                   "PIEVARTIK3, PIEVSUMMA3 FROM N_ISI"));
    if (!settings.next()) return std::nullopt;
    double best = 0;
    QString article;
    for (int n = 0; n < 3; ++n) {
        const double threshold = settings.value(2 * n + 1).toDouble();
        // Example: thresholds 10, 50 and 0 with total 60: pair 1 fits, then pair 2 replaces it,
        // and pair 3 is skipped for its 0, so pair 2's article is offered.
        if (threshold > 0 && threshold < cekaSumma && cekaSumma > best) {
            best = threshold;
            article = settings.value(2 * n).toString();
        }
    }
    if (article.isEmpty()) return std::nullopt;
    // An exact article match on any line means the offer was already taken.
    for (const TCekaRinda& line : lines)
        if (line.Artikuls == article) return std::nullopt;
    QSqlQuery item = run(posDb, QStringLiteral("SELECT GNOS FROM N_PRECE WHERE ARTIKULS=:ARTIKULS"),
                         QStringLiteral(":ARTIKULS"), article);
    // The article is offered even without an N_PRECE row, with an empty name.
    return AddOnArticle{article, item.next() ? item.value(0).toString() : QString()};
}

QString AddOnQuestion(const AddOnArticle& article) { return "Vai pievienot " + article.nosaukums + " ?"; }
