#include "pending_record.h"

#include "entry_number.h"
#include "payment_kinds.h"
#include "payment_text.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString kTakenBackKey = QStringLiteral("TakenBackCents");

QJsonObject lineJson(const TCekaRinda& l) {
    QJsonObject json{{"Cena", l.Cena},           {"Daudzums", l.Daudzums},     {"Atlaide", l.Atlaide},
                     {"Iepakojums", l.Iepakojums}, {"Artikuls", l.Artikuls},   {"Nosaukums", l.Nosaukums},
                     {"Mervieniba", l.Mervieniba}, {"Bonuss", l.Bonuss},       {"ApmVeids", l.ApmVeids},
                     {"Nodala", l.Nodala},       {"Tara", l.Tara}};
    if (l.TakenBackCents) json[kTakenBackKey] = double(*l.TakenBackCents);
    // Only a return by receipt number's lines name the row they take back.
    if (l.AtgrIsn > 0) json["AtgrIsn"] = l.AtgrIsn;
    // A voucher line's reference: a sale's reservation, a return's voucher to cancel.
    if (!l.PrepaidAtbilde.isEmpty()) json["PrepaidAtbilde"] = l.PrepaidAtbilde;
    if (l.VoucherCancelAsked) json["VoucherCancelAsked"] = true;
    return json;
}

TCekaRinda lineFrom(const QJsonObject& o) {
    TCekaRinda l;
    l.Cena = o["Cena"].toDouble();
    l.Daudzums = o["Daudzums"].toDouble();
    l.Atlaide = o["Atlaide"].toDouble();
    l.Iepakojums = o["Iepakojums"].toDouble();
    l.Artikuls = o["Artikuls"].toString();
    l.Nosaukums = o["Nosaukums"].toString();
    l.Mervieniba = o["Mervieniba"].toString();
    l.Bonuss = o["Bonuss"].toInt();
    l.ApmVeids = o["ApmVeids"].toInt();
    l.Nodala = o["Nodala"].toInt();
    l.Tara = o["Tara"].toBool();
    if (o.contains(kTakenBackKey)) l.TakenBackCents = std::llround(o[kTakenBackKey].toDouble());
    l.AtgrIsn = std::max(0, o["AtgrIsn"].toInt());
    l.PrepaidAtbilde = o["PrepaidAtbilde"].toString();
    l.VoucherCancelAsked = o["VoucherCancelAsked"].toBool();
    return l;
}

const QString kSlipKey = QStringLiteral("slip");
const QString kTransactionIdKey = QStringLiteral("transactionId");
const QString kChargeHoldsKey = QStringLiteral("chargeHolds");

QJsonObject cardJson(const ApprovedCard& card) {
    QJsonObject json{{"Summa", card.Summa}, {"Veids", card.Veids}, {"reference", card.reference}};
    if (!card.slip.isEmpty()) json[kSlipKey] = card.slip;
    if (!card.transactionId.isEmpty()) json[kTransactionIdKey] = card.transactionId;
    return json;
}

// A request is money asked of the terminal, not yet approved: no slip of its own, though a
// cancellation's request is made from the approval it cancels, slip and all.
QJsonObject requestJson(const ApprovedCard& request) {
    QJsonObject json = cardJson(request);
    json.remove(kSlipKey);
    if (request.chargeHolds >= 0) json[kChargeHoldsKey] = request.chargeHolds;
    return json;
}

ApprovedCard cardFrom(const QJsonObject& card) {
    return {card["Summa"].toDouble(), card["Veids"].toInt(1), card["reference"].toString(), card[kSlipKey].toObject(),
            card[kTransactionIdKey].toString(), card[kChargeHoldsKey].toInteger(-1)};
}

QJsonArray approvedCardsJson(const std::vector<ApprovedCard>& cards) {
    QJsonArray all;
    for (const ApprovedCard& card : cards) all.append(cardJson(card));
    return all;
}

std::vector<ApprovedCard> approvedCardsFrom(const QJsonArray& all) {
    std::vector<ApprovedCard> cards;
    for (const QJsonValue& value : all) cards.push_back(cardFrom(value.toObject()));
    return cards;
}

}  // namespace

ClosingReceipt PendingReceipt::closing() const {
    return {lines, payments, CekaSumma, Sanemts, isReturn, ApmValuta, valutasKurss};
}

QJsonObject PendingReceiptJson(const PendingReceipt& r) {
    QJsonArray lines, payments, counters;
    for (const TCekaRinda& line : r.lines) lines.append(lineJson(line));
    for (const TApmaksasRinda& row : r.payments)
        payments.append(QJsonObject{{"Summa", row.Summa}, {"Teksts", row.Teksts}, {"Veids", row.Veids}});
    for (const CounterRecord& counter : r.counters) counters.append(QJsonObject{{"name", counter.name}, {"text", counter.text}});
    QJsonArray taxRates;
    for (const int rate : r.rows.TaxRates) taxRates.append(rate);
    const QJsonObject rows{{"Datums", r.rows.Datums.toString(Qt::ISODate)}, {"Laiks", r.rows.Laiks},
                           {"KlKods", r.rows.KlKods},   {"ApmVeids", r.rows.ApmVeids},
                           {"Kasieris", r.rows.Kasieris}, {"KasierisFullName", r.rows.KasierisFullName},
                           {"PaymentText", r.rows.PaymentText},
                           {"CitasZinas", r.rows.CitasZinas}, {"KlNosaukums", r.rows.KlNosaukums},
                           {"KlRegNr", r.rows.KlRegNr}, {"TaxRates", taxRates}, {"AtgrCekaNr", r.rows.AtgrCekaNr}};
    QJsonObject all{{"number", r.number},     {"isReturn", r.isReturn}, {"lines", lines},
                          {"payments", payments},   {"CekaSumma", r.CekaSumma}, {"Sanemts", r.Sanemts},
                          {"ApmValuta", r.ApmValuta}, {"valutasKurss", r.valutasKurss}, {"rows", rows},
                          {"counters", counters}, {"stockLines", qint64(r.stockLines)},
                          {"approvedCards", approvedCardsJson(r.approvedCards)}, {"orderLines", OrderLinesJson(r.orderLines)},
                          {"annulled", r.annulled}};
    if (r.stockPosting) {
        QJsonObject posting{{"line", qint64(r.stockLines)}, {"posted", r.stockPosting->posted}};
        if (r.stockPosting->read) posting["read"] = *r.stockPosting->read;
        all["stockPosting"] = posting;
    }
    if (r.cardRequest) all["cardRequest"] = requestJson(*r.cardRequest);
    if (r.cancelRequest) all["cancelRequest"] = requestJson(*r.cancelRequest);
    if (r.annulmentPrinted) all["annulmentPrinted"] = true;
    if (r.unprinted) all["unprinted"] = true;
    return all;
}

namespace {

// The most an amount, a price, a quantity or a discount of the file may be either way. Far above
// what the till lets a cashier enter (a line or a payment of 10000, on 500 lines) or count (a day
// counter's field of 999999.99), and low enough that a whole receipt's amounts, summed in whole
// cents, stay far from overflowing a long long and exact in a double.
constexpr double kMostAmount = kMostEntryNumber;
constexpr long long kMostCents = (long long)(kMostAmount * 100);

bool withinBounds(long double amount) { return std::fabs(amount) <= kMostAmount; }

// The money the terminal approved for the receipt, each amount and all of it together within the
// bounds, and its refunds no more than the receipt's total (which is within them).
bool approvedCardsHold(const PendingReceipt& r) {
    long long cents = 0, refundedCents = 0;
    for (const ApprovedCard& card : r.approvedCards) {
        if (!withinBounds(card.Summa)) return false;
        const long long amount = Cents(card.Summa);
        cents += std::llabs(amount);
        if (amount < 0) refundedCents -= amount;
        if (cents > kMostCents) return false;
    }
    return refundedCents == 0 || refundedCents <= Cents(r.CekaSumma);
}

// A card's slip as cardJson writes it: none (a request has none, nor an approval of a file written
// before slips were kept), or a slip of texts whose amount is the approval's own.
bool slipHolds(const QJsonValue& card, bool approval) {
    const QJsonValue slip = card.toObject().value(kSlipKey);
    if (slip.isUndefined()) return true;
    const QJsonObject values = slip.toObject();
    return approval && !values.isEmpty() &&
           std::all_of(values.begin(), values.end(), [](const QJsonValue& value) { return value.isString(); }) &&
           values.value(kApprovedSlipAmount).toString() ==
               QString::number(std::llabs(Cents(card.toObject().value("Summa").toDouble())));
}

// Every amount and quantity within the bounds, the total that of the lines to the cent, the
// refunds no more than it: the file as SavePendingReceipt's callers make it, as a whole.
bool amountsHold(const PendingReceipt& r) {
    const auto requestWithin = [](const std::optional<ApprovedCard>& request) {
        return !request || (withinBounds(request->Summa) && request->chargeHolds >= -1 &&
                            withinBounds(double(request->chargeHolds) / 100));
    };
    return std::all_of(r.lines.begin(), r.lines.end(), LineWithinRecordBounds) &&
           std::all_of(r.payments.begin(), r.payments.end(), [](const TApmaksasRinda& row) { return withinBounds(row.Summa); }) &&
           withinBounds(r.CekaSumma) && withinBounds(r.Sanemts) && withinBounds(r.Sanemts / r.valutasKurss) &&
           Cents(r.CekaSumma) == Cents(ReceiptTotal(r.lines)) && approvedCardsHold(r) && requestWithin(r.cardRequest) &&
           requestWithin(r.cancelRequest);
}

// What the payment refuses, the file does not hold either: a row against the receipt's mode, a
// return's rows paying out more than its total, a receipt numbered for a total below a cent (its
// annulment aside, which any open receipt may come to).
bool paymentHolds(const PendingReceipt& r) {
    return std::none_of(r.payments.begin(), r.payments.end(),
                        [&](const TApmaksasRinda& row) { return AgainstTheMode(row.Summa, r.isReturn); }) &&
           !(r.isReturn && PaysOutAboveLeft(PaidOutCents(r.payments), r.CekaSumma)) &&
           (r.annulled || r.number < 1 || !BelowMinimumTotal(r.CekaSumma));
}

// The posting kept for the next line's stock, when the file keeps one (`holds` false when it is
// not as SavePendingReceipt writes it): for line stockLines, which the receipt has, its values
// numbers, and the posted one the read one (nothing for a row appended) moved by that line.
std::optional<BalancePosting> stockPostingIn(const QJsonObject& all, const PendingReceipt& r, qint64 stockLines,
                                             bool& holds) {
    holds = true;
    if (!all.contains("stockPosting")) return std::nullopt;
    const QJsonObject posting = all["stockPosting"].toObject();
    const bool hasRead = posting.contains("read");
    holds = all["stockPosting"].isObject() && posting["line"].isDouble() && posting["line"].toInteger(-1) == stockLines &&
            stockLines < qint64(r.lines.size()) && posting["posted"].isDouble() && (!hasRead || posting["read"].isDouble());
    if (!holds) return std::nullopt;
    BalancePosting kept;
    if (hasRead) kept.read = posting["read"].toDouble();
    kept.posted = posting["posted"].toDouble();
    holds = std::isfinite(kept.read.value_or(0.0)) && std::isfinite(kept.posted) &&
            kept.posted == kept.read.value_or(0.0) + LineStockChange(r.lines[std::size_t(stockLines)], r.isReturn);
    if (!holds) return std::nullopt;
    return kept;
}

// The journal rows' values as the file keeps them, for receipt `number`.
ReceiptRows rowsIn(const QJsonObject& rows, int number) {
    ReceiptRows read;
    read.CekaNr = number;
    read.Datums = QDate::fromString(rows["Datums"].toString(), Qt::ISODate);
    read.Laiks = rows["Laiks"].toString();
    read.KlKods = rows["KlKods"].toString();
    read.ApmVeids = rows["ApmVeids"].toInt();
    read.Kasieris = rows["Kasieris"].toString();
    // A file of an earlier version kept only the user name.
    read.KasierisFullName = rows["KasierisFullName"].toString(read.Kasieris);
    read.PaymentText = rows["PaymentText"].toString();
    read.CitasZinas = rows["CitasZinas"].toString();
    read.KlNosaukums = rows["KlNosaukums"].toString();
    read.KlRegNr = rows["KlRegNr"].toString();
    read.AtgrCekaNr = rows["AtgrCekaNr"].toInt();
    for (const QJsonValue& rate : rows["TaxRates"].toArray()) read.TaxRates.push_back(rate.toInt());
    return read;
}

// Every field of the receipt as the file holds it, not yet checked.
PendingReceipt fieldsIn(const QJsonObject& all) {
    PendingReceipt r;
    r.number = all["number"].toInt();
    r.isReturn = all["isReturn"].toBool();
    for (const QJsonValue& line : all["lines"].toArray()) r.lines.push_back(lineFrom(line.toObject()));
    const QJsonArray payments = all["payments"].toArray();
    for (qsizetype i = 0; i < payments.size() && i < qsizetype(r.payments.size()); ++i) {
        const QJsonObject row = payments[i].toObject();
        r.payments[std::size_t(i)] = {row["Summa"].toDouble(), row["Teksts"].toString(), row["Veids"].toInt(-1)};
    }
    r.CekaSumma = all["CekaSumma"].toDouble();
    r.Sanemts = all["Sanemts"].toDouble();
    r.ApmValuta = all["ApmValuta"].toString();
    r.valutasKurss = all["valutasKurss"].toDouble(1.0);
    r.rows = rowsIn(all["rows"].toObject(), r.number);
    for (const QJsonValue& counter : all["counters"].toArray())
        r.counters.push_back({counter.toObject()["name"].toString(), counter.toObject()["text"].toString()});
    r.approvedCards = approvedCardsFrom(all["approvedCards"].toArray());
    r.orderLines = OrderLinesFrom(all["orderLines"].toArray());
    r.annulled = all["annulled"].toBool();
    r.annulmentPrinted = all["annulmentPrinted"].toBool();
    r.unprinted = all["unprinted"].toBool();
    if (all["cardRequest"].isObject()) r.cardRequest = cardFrom(all["cardRequest"].toObject());
    if (all["cancelRequest"].isObject()) r.cancelRequest = cardFrom(all["cancelRequest"].toObject());
    return r;
}

// A rate for each line, each one the fiscal memory's slot can hold; none in a file of an earlier
// version.
bool ratesHold(const QJsonArray& taxRates, std::size_t lines) {
    return taxRates.isEmpty() ||
           (std::size_t(taxRates.size()) == lines && std::all_of(taxRates.begin(), taxRates.end(), [](const QJsonValue& rate) {
                return rate.isDouble() && rate.toDouble() == double(rate.toInt()) && rate.toInt() >= -9 && rate.toInt() <= 99;
            }));
}

// Each card row's slip as cardJson writes it: an approval's its own, a request's none.
bool slipsHold(const QJsonObject& all) {
    const QJsonArray approvals = all["approvedCards"].toArray();
    return std::all_of(approvals.begin(), approvals.end(), [](const QJsonValue& card) { return slipHolds(card, true); }) &&
           slipHolds(all["cardRequest"], false) && slipHolds(all["cancelRequest"], false);
}

// A payment row's kind none (-1) or a payment kind, every card row's a payment kind.
bool kindsHold(const PendingReceipt& r) {
    const auto paymentKind = [](int kind) { return kind >= kCashKind && kind <= kSecondCurrencyKind; };
    const auto cardKind = [&](const ApprovedCard& card) { return paymentKind(card.Veids); };
    return std::all_of(r.payments.begin(), r.payments.end(),
                       [&](const TApmaksasRinda& row) { return row.Veids == -1 || paymentKind(row.Veids); }) &&
           std::all_of(r.approvedCards.begin(), r.approvedCards.end(), cardKind) &&
           (!r.cardRequest || cardKind(*r.cardRequest)) && (!r.cancelRequest || cardKind(*r.cancelRequest));
}

// The receipt's counts and references as SavePendingReceipt writes them: a number not negative,
// no more lines than a receipt has, stock moved for lines it has, a rate that divides, the receipt
// a return names only on a return.
bool countsHold(const PendingReceipt& r, qint64 stockLines) {
    return r.number >= 0 && r.lines.size() <= std::size_t(MaxCekaRindas) && stockLines >= 0 &&
           stockLines <= qint64(r.lines.size()) && r.valutasKurss > 0 && r.rows.AtgrCekaNr >= 0 &&
           (r.rows.AtgrCekaNr == 0 || r.isReturn);
}

}  // namespace

std::optional<PendingReceipt> PendingReceiptIn(const QJsonObject& all) {
    PendingReceipt r = fieldsIn(all);
    const qint64 stockLines = all["stockLines"].toInteger();
    if (!countsHold(r, stockLines) || !kindsHold(r) || !slipsHold(all) ||
        !ratesHold(all["rows"].toObject()["TaxRates"].toArray(), r.lines.size()) || !amountsHold(r) || !paymentHolds(r))
        return std::nullopt;
    bool postingHolds = true;
    r.stockPosting = stockPostingIn(all, r, stockLines, postingHolds);
    if (!postingHolds) return std::nullopt;
    r.stockLines = std::size_t(stockLines);
    return r;
}

bool LineWithinRecordBounds(const TCekaRinda& line) {
    // Each number of the line, and what the line comes to before its discount and in its discount
    // (so its amount too), in the order of operations RindasSumma follows.
    // A take-back's own amount goes the way its quantity does.
    const long double gross = (long double)line.Cena * line.Daudzums * line.Iepakojums;
    const bool takenBackHolds =
        !line.TakenBackCents || (withinBounds(*line.TakenBackCents / 100.0L) && *line.TakenBackCents * gross >= 0);
    return withinBounds(line.Cena) && withinBounds(line.Daudzums) && withinBounds(line.Iepakojums) &&
           withinBounds(line.Atlaide) && withinBounds(gross) && withinBounds(0.01L * line.Atlaide * gross) && takenBackHolds;
}

bool PendingFileReadable(const QJsonObject& all) { return PendingReceiptIn(all).has_value(); }

