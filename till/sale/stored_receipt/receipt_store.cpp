/*
 * Stores a closed receipt's lines as REALIZ rows in one transaction. SameOnEveryRow computes the
 * receipt-wide values once, each line binds its own columns on top, and the key each insert
 * returns is kept so that a later take-back line can name the row it came off. CommitReceiptRows
 * then settles the transaction from the first failure. Card charges travel as compact JSON in
 * KARTES_DARIJUMI and are parsed back by CardChargesFrom. Once the rows are stored,
 * UpdateReceiptStock moves stock line by line; the file also names and writes the text copy, reads
 * the printed number from the counter record, and builds the line copy kept for the last receipt.
 */
#include "receipt_store.h"

#include "codepage_1257.h"
#include "fmproc.h"
#include "payment_kinds.h"
#include "payment_text.h"
#include "take_back.h"
#include "text_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <fstream>

namespace {

// RETURNING ISN gives each insert one result row holding the new row's key; ANULETS goes in as 'F'
// on every row.
constexpr const char* kSaleInsert =
    "INSERT INTO REALIZ (CEKA_NR, DATUMS, LAIKS, KL_KODS, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, ATLAIDE, SANEMTS, "
    "IZDOTS, BONUSS, APM_VEIDS, NODALA, KASIERIS, PIEZIMES, KARTES_NR, KARTES_SUMMA, ANULETS, APM_RINDA, CITASZINAS, "
    "KL_NOSAUKUMS, KL_REG_NR, PVN_LIKME, ATGR_CEKA_NR, ATGR_ISN, PREPAID_REF, KARTES_DARIJUMI, PARD_CENA) "
    "VALUES (:CEKA_NR, :DATUMS, :LAIKS, :KL_KODS, :ARTIKULS, :CENA, :NODOKLIS, :DAUDZUMS, :ATLAIDE, :SANEMTS, "
    ":IZDOTS, :BONUSS, :APM_VEIDS, :NODALA, :KASIERIS, :PIEZIMES, :KARTES_NR, :KARTES_SUMMA, 'F', :APM_RINDA, "
    ":CITASZINAS, :KL_NOSAUKUMS, :KL_REG_NR, :PVN_LIKME, :ATGR_CEKA_NR, :ATGR_ISN, :PREPAID_REF, :KARTES_DARIJUMI, :PARD_CENA) RETURNING ISN";

// The columns' widths: a longer payer typed by hand is cut, never a failed insert.
constexpr int kKlNosaukumsWidth = 60;
constexpr int kKlRegNrWidth = 20;

// Empty texts go in as empty texts, not NULL.
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

// What every row of a receipt holds alike.
struct ReceiptColumns {
    QString paymentText;  // kept for two rows or more
    int apmVeids = 0;
    QString payerName;
    QString payerRegNr;
    QVariant charges;
};

// Computed once per receipt, so every row of it gets identical payment, payer and card values.
ReceiptColumns SameOnEveryRow(const ClosingReceipt& receipt, const ReceiptRows& rows, const std::vector<ApprovedCard>& cards) {
    ReceiptColumns same;
    // The item field's text is kept only when PosN reports a position above 0 for "/" at count 2;
    // otherwise APM_RINDA gets an empty text.
    same.paymentText = PosN(QStringLiteral("/"), rows.PaymentText, 2) > 0 ? rows.PaymentText : QString();
    same.apmVeids = StoredPaymentKind(receipt.payments, receipt.CekaSumma, rows.ApmVeids) + 1;
    // The payer is taken as typed only when RealizKlKods yields no customer code; a coded customer
    // leaves both payer columns empty.
    const bool typedPayer = RealizKlKods(rows.KlKods).isEmpty();
    same.payerName = typedPayer ? rows.KlNosaukums.left(kKlNosaukumsWidth) : QString();
    same.payerRegNr = typedPayer ? rows.KlRegNr.left(kKlRegNrWidth) : QString();
    // A null string variant binds NULL, so a receipt without card charges has no KARTES_DARIJUMI
    // text.
    same.charges = cards.empty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(CardChargesText(cards));
    return same;
}

// The one prepared query is reused for every line, so these values are bound again before each
// execution.
void BindReceiptColumns(QSqlQuery& query, const ClosingReceipt& receipt, const ReceiptRows& rows, const ReceiptColumns& same) {
    query.bindValue(QStringLiteral(":CEKA_NR"), rows.CekaNr);
    query.bindValue(QStringLiteral(":DATUMS"), rows.Datums);
    query.bindValue(QStringLiteral(":LAIKS"), rows.Laiks);
    query.bindValue(QStringLiteral(":KL_KODS"), text(RealizKlKods(rows.KlKods)));
    // Whole cents, as the paper prints them and the day's cash sums them.
    query.bindValue(QStringLiteral(":SANEMTS"), WholeCents(receipt.Sanemts));
    query.bindValue(QStringLiteral(":IZDOTS"), ChangeGiven(receipt.Sanemts, receipt.CekaSumma));
    // The kind's own number plus one: 1 cash, 2 bank card, whatever kinds are in use.
    query.bindValue(QStringLiteral(":APM_VEIDS"), same.apmVeids);
    query.bindValue(QStringLiteral(":KASIERIS"), text(rows.Kasieris));
    // The card columns always get an empty number and a sum of 0; the charges themselves go in
    // KARTES_DARIJUMI.
    query.bindValue(QStringLiteral(":KARTES_NR"), QStringLiteral(""));
    query.bindValue(QStringLiteral(":KARTES_SUMMA"), 0.0);
    query.bindValue(QStringLiteral(":APM_RINDA"), text(same.paymentText));
    query.bindValue(QStringLiteral(":CITASZINAS"), text(rows.CitasZinas));
    query.bindValue(QStringLiteral(":KL_NOSAUKUMS"), text(same.payerName));
    query.bindValue(QStringLiteral(":KL_REG_NR"), text(same.payerRegNr));
    // Any receipt other than a return by number binds a typed NULL int.
    query.bindValue(QStringLiteral(":ATGR_CEKA_NR"), rows.AtgrCekaNr > 0 ? QVariant(rows.AtgrCekaNr) : QVariant(QMetaType(QMetaType::Int)));
    query.bindValue(QStringLiteral(":KARTES_DARIJUMI"), same.charges);
}

// The line's own columns but ATGR_ISN, which names the row of another line (RealizAtgrIsn).
void BindLineColumns(QSqlQuery& query, const ClosingReceipt& receipt, const ReceiptRows& rows, std::size_t i,
                     const RealizPrice& price) {
    const TCekaRinda& line = receipt.lines[i];
    const double units = line.Daudzums * line.Iepakojums;
    // The article is cut to 30 characters.
    query.bindValue(QStringLiteral(":ARTIKULS"), text(line.Artikuls.left(30)));
    query.bindValue(QStringLiteral(":CENA"), price.cena);
    query.bindValue(QStringLiteral(":NODOKLIS"), line.Nodala);
    // Example: 2 packs of 6 store 12, and on a return receipt -12.
    query.bindValue(QStringLiteral(":DAUDZUMS"), receipt.isReturn ? -units : units);
    query.bindValue(QStringLiteral(":ATLAIDE"), price.atlaide);
    query.bindValue(QStringLiteral(":BONUSS"), double(line.Bonuss));
    query.bindValue(QStringLiteral(":NODALA"), line.ApmVeids);
    query.bindValue(QStringLiteral(":PIEZIMES"), text(RealizPiezimes(line)));
    // A line past the end of TaxRates, as in a receipt whose rates are not known, gets NULL.
    query.bindValue(QStringLiteral(":PVN_LIKME"),
                    i < rows.TaxRates.size() ? QVariant(rows.TaxRates[i]) : QVariant(QMetaType(QMetaType::Int)));
    // The voucher the line sold, by the service's reference, for its return by number.
    query.bindValue(QStringLiteral(":PREPAID_REF"), KeepsVoucherReference(line, receipt.isReturn)
                                                        ? QVariant(line.PrepaidAtbilde.left(kPrepaidRefWidth))
                                                        : QVariant(QMetaType(QMetaType::QString)));
    // The price the line was sold (or given back) at, before its discount: a return by number
    // gives it back, and with the row's amount it gives the discount the line took off, which
    // CENA alone cannot where both round on a half cent.
    query.bindValue(QStringLiteral(":PARD_CENA"), line.Cena);
}

}  // namespace

// Only the first 11 characters count, trimmed; they must all be digits, so a sign or space inside
// is refused.
std::optional<int> StoredReceiptNumber(TFMProc& fm) {
    QString counter;
    if (!fm.FMRead(QStringLiteral("CEKANRCOUN"), counter)) return std::nullopt;
    const QString digits = counter.left(11).trimmed();
    bool ok = !digits.isEmpty();
    for (const QChar ch : digits) ok = ok && ch.isDigit();
    const long long number = ok ? digits.toLongLong(&ok) : 0;
    // Eleven digits can exceed an int: "99999999999" parses but is refused here, as is 0.
    if (!ok || number < 1 || number > std::numeric_limits<int>::max()) return std::nullopt;
    return int(number);
}

namespace {
const QString kChargeCents = QStringLiteral("cents");
const QString kChargeId = QStringLiteral("transactionId");
const QString kChargeReference = QStringLiteral("reference");
const QString kChargeKind = QStringLiteral("kind");
}  // namespace

// The amount goes in as whole cents, written as a JSON number.
QString CardChargesText(const std::vector<ApprovedCard>& cards) {
    QJsonArray all;
    for (const ApprovedCard& card : cards)
        all.append(QJsonObject{{kChargeCents, double(Cents(card.Summa))},
                               {kChargeKind, card.Veids},
                               {kChargeId, card.transactionId},
                               {kChargeReference, card.reference}});
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array yields no elements. One element lacking numeric cents or a string
// id or reference discards the whole list, not just that element.
std::vector<ApprovedCard> CardChargesFrom(const QString& text) {
    std::vector<ApprovedCard> cards;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        if (!o.value(kChargeCents).isDouble() || !o.value(kChargeId).isString() || !o.value(kChargeReference).isString())
            return {};
        ApprovedCard card;
        // Example: 1250 cents reads back as 12.5. A missing kind defaults to kCardKind.
        card.Summa = double(std::llround(o.value(kChargeCents).toDouble())) / 100;
        card.Veids = o.value(kChargeKind).toInt(kCardKind);
        card.transactionId = o.value(kChargeId).toString();
        card.reference = o.value(kChargeReference).toString();
        cards.push_back(card);
    }
    return cards;
}

void StoreReceiptRows(const QSqlDatabase& posDb, const ClosingReceipt& receipt, const ReceiptRows& rows,
                      const std::vector<ApprovedCard>& cards) {
    QSqlDatabase db = posDb;
    if (!db.transaction()) throw ReceiptStoreError(db.lastError().text().toStdString());
    // The failure is kept rather than thrown, so the query goes out of scope at the closing brace
    // before CommitReceiptRows decides the transaction.
    std::optional<QSqlError> failure;
    {
        QSqlQuery query(db);
        if (!query.prepare(QString::fromLatin1(kSaleInsert))) failure = query.lastError();
        const ReceiptColumns same = SameOnEveryRow(receipt, rows, cards);
        const std::vector<RealizPrice> prices = RealizPrices(receipt.lines);
        std::vector<QVariant> isns;  // each line's row, as the insert gave it its key
        // A failed prepare skips every line, and the first failing insert stops the rest.
        for (std::size_t i = 0; !failure && i < receipt.lines.size(); ++i) {
            BindReceiptColumns(query, receipt, rows, same);
            BindLineColumns(query, receipt, rows, i, prices[i]);
            // `isns` holds only the keys of lines before i, in line order, so RealizAtgrIsn can
            // name only an earlier row.
            query.bindValue(QStringLiteral(":ATGR_ISN"), RealizAtgrIsn(rows.AtgrCekaNr > 0, receipt.lines, i, isns));
            // next() is needed to reach the RETURNING row; an insert that returns none also counts
            // as a failure.
            if (!query.exec() || !query.next()) failure = query.lastError();
            else isns.push_back(query.value(0));
        }
    }
    CommitReceiptRows(db, failure);
}

// Example: 3 units of a sale give -3, and of a return +3.
double LineStockChange(const TCekaRinda& line, bool isReturn) {
    const double units = line.Daudzums * line.Iepakojums;
    return isReturn ? units : -units;
}

// `from` lets a caller resume after the lines already moved.
void UpdateReceiptStock(const StockLink& stock, const ClosingReceipt& receipt, std::size_t from,
                        const std::function<void(const QString&)>& tell,
                        const std::function<void(const BalancePosting&)>& posting,
                        const std::function<void(std::size_t done)>& moved) {
    for (std::size_t i = from; i < receipt.lines.size(); ++i) {
        const TCekaRinda& line = receipt.lines[i];
        try {
            UpdateAtlikumi(stock, line.Artikuls, LineStockChange(line, receipt.isReturn), posting);
        } catch (const StockLinkError& error) {
            tell(kStockUpdateFailedMessage + error.text());
        }
        // Called for refused lines too, so the done count always reaches the receipt's line count.
        moved(i + 1);
    }
}

std::filesystem::path ReceiptCopyFile(const QString& cekaKopijaPath, int cekaNr, const QString& kasesNr) {
    // Nothing is inserted between path and number. Example: path "kop/", receipt 125 and till " 3"
    // give "kop/125.3".
    const QString path = (cekaKopijaPath + QString::number(cekaNr) + "." + kasesNr.trimmed()).trimmed();
    return std::filesystem::path(path.toStdString());
}

bool WriteReceiptCopy(const std::filesystem::path& file, const ClosingReceipt& receipt, const QString& cekaValutaKods) {
    // An existing copy of the same name is overwritten.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    QString copy;
    const std::vector<RealizPrice> prices = RealizPrices(receipt.lines);
    for (std::size_t i = 0; i < receipt.lines.size(); ++i) {
        const TCekaRinda& line = receipt.lines[i];
        // Each line prints its article, its price to three decimals and its units.
        copy += QString::asprintf("%s %10.3f x %10.3f \n", line.Artikuls.toUtf8().constData(), prices[i].cena,
                                  line.Daudzums * line.Iepakojums);
    }
    copy += FormatC(QStringLiteral("\n Kopa %3s= %10.2f \n"), {cekaValutaKods, receipt.CekaSumma});
    out << toCp1257(copy);
    // A write that fails when flushed also returns false.
    return bool(out.flush());
}

// Only the listed fields are copied; every other field keeps its default.
std::vector<TCekaRinda> IeprCekaRindas(std::span<const TCekaRinda> lines) {
    std::vector<TCekaRinda> kept;
    kept.reserve(lines.size());
    for (const TCekaRinda& line : lines) {
        TCekaRinda copy;
        copy.Cena = line.Cena;
        copy.Daudzums = line.Daudzums;
        copy.Atlaide = line.Atlaide;
        copy.Iepakojums = line.Iepakojums;
        copy.Artikuls = line.Artikuls;
        copy.Nosaukums = line.Nosaukums;
        copy.Mervieniba = line.Mervieniba;
        copy.Bonuss = line.Bonuss;
        copy.ApmVeids = line.ApmVeids;
        copy.Nodala = line.Nodala;
        copy.TakenBackCents = line.TakenBackCents;
        kept.push_back(copy);
    }
    return kept;
}

QString StoredLaterMessage(int number) {
    return QStringLiteral("Čeks Nr %1 ir apmaksāts; datu bāzē to saglabās ar nākošo čeku vai nākošajā startā !!!").arg(number);
}

QString NotYetStoredMessage(int number) {
    return QStringLiteral("Čeks Nr %1 vēl nav saglabāts datu bāzē, nākošo čeku nevar apmaksāt !!!").arg(number);
}
