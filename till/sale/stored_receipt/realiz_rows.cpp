/*
 * Derives the REALIZ journal's column values from receipt lines and writes an annulled receipt's
 * rows. RealizPrices turns each line's rounded amount and counted discount into a unit price and
 * discount percent. StoreAnnulledRows binds those values, one line at a time, into a single
 * prepared insert inside one transaction. It keeps the first error and passes it to
 * CommitReceiptRows, which commits, or rolls back and throws. The smaller helpers each format one
 * column.
 */
#include "realiz_rows.h"

#include "take_back.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

std::vector<RealizPrice> RealizPrices(std::span<const TCekaRinda> lines) {
    const std::vector<long long> discounts = CountedDiscounts(lines);
    std::vector<RealizPrice> prices;
    prices.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TCekaRinda& line = lines[i];
        const double q = line.Daudzums * line.Iepakojums;
        // Amount before discount: for example, a rounded amount of 900 cents plus a counted
        // discount of 100 gives 1000.
        const long long gross = Cents(RindasSumma(line)) + discounts[i];
        if (line.TakenBackCents && q != 0 && gross != 0) {
            // With q=2 this gives CENA 1000/100/2 = 5.00 and ATLAIDE 100*100/1000 = 10.
            prices.push_back({double(gross) / 100 / q, 100.0 * double(discounts[i]) / double(gross)});
            continue;
        }
        const double f = 1 - 0.01 * line.Atlaide;
        // For example, an amount of 9.00 with Atlaide 10 and q=2 gives 9/(0.9*2) = 5.00. A zero
        // divisor yields 0 instead of a division by zero.
        prices.push_back({f * q == 0 ? 0 : RindasSumma(line) / (f * q), line.Atlaide});
    }
    return prices;
}

QVariant RealizAtgrIsn(bool returnByNumber, std::span<const TCekaRinda> lines, std::size_t index, std::span<const QVariant> isns) {
    if (returnByNumber && lines[index].AtgrIsn > 0) return lines[index].AtgrIsn;
    if (const std::optional<std::size_t> from = TakenBackLine(lines, index)) return isns[*from];
    // A NULL typed as int.
    return QVariant(QMetaType(QMetaType::Int));
}

QString RealizLaiks(int hour, int minute, int second) {
    QString text = QString::asprintf("%d:%02d:%02d", hour, minute, second);
    // Only an hour below 10 gives 7 characters, so "9:05:03" becomes "09:05:03".
    if (text.size() < 8) text.prepend(u'0');
    return text;
}

QString RealizKlKods(const QString& customerKey) { return customerKey == QStringLiteral("0") ? QString() : customerKey; }

QString RealizPiezimes(const TCekaRinda& line) {
    return line.Nosaukums == QStringLiteral("---") ? QStringLiteral("BR.CENA") : QString();
}

void StoreAnnulledRows(const QSqlDatabase& posDb, const AnnulledReceipt& receipt, std::span<const TCekaRinda> lines) {
    // The copy shares the connection; transaction() needs a non-const handle.
    QSqlDatabase db = posDb;
    if (!db.transaction()) throw ReceiptStoreError(db.lastError().text().toStdString());
    std::optional<QSqlError> failure;
    {
        QSqlQuery query(db);
        // A failed prepare keeps the loop from running.
        if (!query.prepare(QString::fromLatin1(kAnuletsInsert))) failure = query.lastError();
        const std::vector<RealizPrice> prices = RealizPrices(lines);
        // Stops at the first failed exec, and that error decides the rollback.
        for (std::size_t i = 0; !failure && i < lines.size(); ++i) {
            const TCekaRinda& line = lines[i];
            const double q = line.Daudzums * line.Iepakojums;
            query.bindValue(QStringLiteral(":CEKA_NR"), receipt.CekaNr);
            query.bindValue(QStringLiteral(":DATUMS"), receipt.Datums);
            query.bindValue(QStringLiteral(":LAIKS"), receipt.Laiks);
            query.bindValue(QStringLiteral(":KL_KODS"), receipt.KlKods.isNull() ? QString("") : receipt.KlKods);
            query.bindValue(QStringLiteral(":ARTIKULS"), line.Artikuls.left(30));
            query.bindValue(QStringLiteral(":CENA"), prices[i].cena);
            query.bindValue(QStringLiteral(":NODOKLIS"), line.Nodala);
            query.bindValue(QStringLiteral(":DAUDZUMS"), receipt.Atgriesana ? -q : q);
            query.bindValue(QStringLiteral(":ATLAIDE"), prices[i].atlaide);
            query.bindValue(QStringLiteral(":NODALA"), line.ApmVeids);
            query.bindValue(QStringLiteral(":KASIERIS"), receipt.Kasieris);
            const QString notes = RealizPiezimes(line);
            query.bindValue(QStringLiteral(":PIEZIMES"), notes.isNull() ? QString("") : notes);
            if (!query.exec()) failure = query.lastError();
        }
    }
    // The query has gone out of scope before the transaction ends.
    CommitReceiptRows(db, failure);
}

void CommitReceiptRows(QSqlDatabase& db, std::optional<QSqlError> failure) {
    if (!failure && db.commit()) return;
    // Only a failed commit reaches here without an earlier error.
    if (!failure) failure = db.lastError();
    db.rollback();
    throw ReceiptStoreError(failure->text().toStdString());
}
