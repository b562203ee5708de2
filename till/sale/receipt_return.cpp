#include "receipt_return.h"

#include "closing_receipt.h"
#include "receipt.h"
#include "text_format.h"

#include "read_committed_query.h"

#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const char* const kNotAnnulled = " AND ANULETS!='T' AND ANULETS IS NOT NULL";
// Departments below this are counted in their own slot of the fiscal memory.
constexpr int kOwnDepartments = 24;

// Units left after taking some off: quantities carry at most a few decimals, so a difference of
// doubles is kept to six and what is left of 1.0005 - 1.0005 is 0, not a hair.
double UnitsLeft(double units) { return std::round(units * 1e6) / 1e6; }

// The department a returned row is counted in (see ReturnLines); none when no department of the
// fiscal memory has the rate the receipt printed it at now.
std::optional<int> DepartmentAtRate(const ReturnRow& row, const DepartmentRates& rates) {
    if (!row.pvnLikme || rates.taxRates.isEmpty() ||
        SlotTaxRate(rates.taxRates, DepartmentSlot(row.nodoklis, rates.prepaidNodala)) == *row.pvnLikme)
        return row.nodoklis;
    for (int slot = 1; slot < kOwnDepartments; ++slot)
        if (SlotTaxRate(rates.taxRates, slot) == *row.pvnLikme) return slot;
    return std::nullopt;
}

}  // namespace

QString AlreadyReturnedMessage(int cekaNr) {
    return QStringLiteral("Čeka Nr %1 preces jau atgrieztas, atkārtoti atgriezt nedrīkst !!!").arg(cekaNr);
}

QString RateGoneMessage(int cekaNr, int rate) {
    return QStringLiteral("Čeka Nr %1 prece pārdota ar PVN likmi %2 %, kādas fiskālajā atmiņā vairs nav, pēc čeka numura to "
                          "atgriezt nevar !!!")
        .arg(cekaNr)
        .arg(rate);
}

QString NegativePriceRowMessage(int cekaNr) {
    return QStringLiteral("Čekā Nr %1 ir rinda ar negatīvu cenu, pēc čeka numura to atgriezt nevar !!!").arg(cekaNr);
}

double ReturnDivisor(const QDate& datums) { return datums.isValid() && datums < QDate(2014, 1, 1) ? kLatiParEiro : 1.0; }

StoredReceipt ReadStoredReceipt(const QSqlDatabase& posDb, int cekaNr) {
    StoredReceipt receipt;
    platform::ReadCommittedQuery query(posDb, QStringLiteral("SELECT DATUMS, CENA*(1-ATLAIDE/100)*DAUDZUMS SUMMA, ARTIKULS, CENA, "
                                                             "DAUDZUMS, ATLAIDE, NODOKLIS, PVN_LIKME, KL_KODS, KL_NOSAUKUMS, KL_REG_NR, "
                                                             "APM_RINDA, CITASZINAS, APM_VEIDS FROM REALIZ WHERE CEKA_NR=?") +
                                                  QString::fromLatin1(kNotAnnulled));
    for (const QSqlRecord& r : query.run({cekaNr})) {
        if (receipt.rows.empty()) receipt.datums = r.value("DATUMS").toDate();
        receipt.total += double(RoundSumma(r.value("SUMMA").toDouble(), 2));
        const auto text = [&](const char* column) { return r.value(column).toString(); };
        receipt.rows.push_back({text("ARTIKULS"), r.value("CENA").toDouble(), r.value("DAUDZUMS").toDouble(),
                                r.value("ATLAIDE").toDouble(), r.value("NODOKLIS").toInt(),
                                r.value("PVN_LIKME").isNull() ? std::nullopt : std::optional<int>(r.value("PVN_LIKME").toInt()),
                                text("KL_KODS"), text("KL_NOSAUKUMS"), text("KL_REG_NR"), text("APM_RINDA"),
                                text("CITASZINAS"), r.value("APM_VEIDS").toInt()});
    }
    // A return's rows hold the goods it took back at a negative quantity.
    platform::ReadCommittedQuery returned(
        posDb, QStringLiteral("SELECT ARTIKULS, SUM(-DAUDZUMS) DAUDZUMS FROM REALIZ WHERE ATGR_CEKA_NR=?") +
                   QString::fromLatin1(kNotAnnulled) + QStringLiteral(" GROUP BY ARTIKULS"));
    for (const QSqlRecord& r : returned.run({cekaNr}))
        receipt.returned[r.value("ARTIKULS").toString()] = r.value("DAUDZUMS").toDouble();
    return receipt;
}

ReturnLines LinesToReturn(const StoredReceipt& receipt, int cekaNr, double divisor, const DepartmentRates& rates) {
    ReturnLines result;
    for (const ReturnRow& row : receipt.rows) {
        if (row.cena < 0) return {{}, false, NegativePriceRowMessage(cekaNr)};
        const std::optional<int> nodala = DepartmentAtRate(row, rates);
        if (!nodala) return {{}, false, RateGoneMessage(cekaNr, *row.pvnLikme)};
        TCekaRinda line;
        line.Artikuls = row.artikuls;
        line.Cena = row.cena / divisor;
        line.Daudzums = row.daudzums;
        line.Iepakojums = 1.0;
        line.Atlaide = row.atlaide;
        line.Nodala = *nodala;
        result.lines.push_back(line);
    }
    // What an earlier return took back of an article comes off the rows that sold it, first rows
    // first; an article whose sold units it took wholly is not returned again.
    bool earlier = false;
    for (const auto& [artikuls, taken] : receipt.returned) {
        if (UnitsLeft(taken) <= 0) continue;
        earlier = true;
        const auto ofArticle = [&](const TCekaRinda& line) { return line.Artikuls == artikuls; };
        double sold = 0;
        for (const TCekaRinda& line : result.lines)
            if (ofArticle(line)) sold += line.Daudzums;
        if (UnitsLeft(sold - taken) <= 0) {
            std::erase_if(result.lines, ofArticle);
            continue;
        }
        double left = taken;
        for (TCekaRinda& line : result.lines) {
            if (!ofArticle(line) || line.Daudzums <= 0 || left <= 0) continue;
            const double off = std::min(left, line.Daudzums);
            line.Daudzums = UnitsLeft(line.Daudzums - off);
            left = UnitsLeft(left - off);
        }
        std::erase_if(result.lines, [](const TCekaRinda& line) { return line.Daudzums == 0; });
    }
    result.whole = !earlier;
    if (earlier && (result.lines.empty() || Cents(ReceiptTotal(result.lines)) <= 0))
        return {{}, false, AlreadyReturnedMessage(cekaNr)};
    return result;
}

int ReturnNumber(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

QString ReturnQuestion(double total, double divisor) {
    return FormatC(QStringLiteral("Čeka summa %7.2f \n Vai veikt čeka atgriešanu ?"), {double(RoundSumma(total / divisor, 2))});
}

int ReturnPaymentKind(const PaymentKindList& kinds, int apmVeids) {
    const std::optional<PaymentKind> kind = kinds.find(apmVeids - 1);
    if (!kind || kind->text == kSecondCurrencyText) return kCashKind;
    return kind->number;
}
