#include "receipt_return.h"

#include "charge_ledger.h"
#include "closing_receipt.h"
#include "payment_text.h"
#include "receipt.h"
#include "receipt_store.h"
#include "return_steps.h"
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

// Amounts of a receipt of lats (whole cents, `divisor` lats a euro) in euros, rounded once over
// what they add up to: each the rounded running sum less the one before it, so together they come
// to the receipt's total in euros to the cent, as its rows (and the kinds that paid them) are
// split in any way.
template <typename T, typename Of>
void InReturnCurrency(std::vector<T>& amounts, Of cents, double divisor) {
    if (divisor == 1.0) return;
    long long sum = 0, given = 0;
    for (T& amount : amounts) {
        sum += cents(amount);
        const long long upTo = std::llround(double(sum) / divisor);
        cents(amount) = upTo - given;
        given = upTo;
    }
}

void AddKind(std::vector<KindCents>& kinds, int kind, long long cents) {
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&](const KindCents& k) { return k.kind == kind; });
    if (found == kinds.end()) kinds.push_back({kind, cents});
    else found->cents += cents;
}

// Whether the number names rows of an annulled receipt.
bool NumberAnnulled(const QSqlDatabase& posDb, int cekaNr) {
    platform::ReadCommittedQuery annulled(posDb, QStringLiteral("SELECT COUNT(*) N FROM REALIZ WHERE CEKA_NR=? AND ANULETS='T'"));
    const auto found = annulled.run({cekaNr}, 1);
    return !found.empty() && found.front().value("N").toInt() > 0;
}

// What the stored returns of the receipt by its number took back (see StoredReceipt): of each row
// and article, in each kind, and of each card charge.
void ReadEarlierReturns(const QSqlDatabase& posDb, int cekaNr, double eurKurss, StoredReceipt& receipt) {
    // A return's rows hold the goods it took back at a negative quantity, each naming the row it
    // took back (a return stored before they did names the receipt alone).
    platform::ReadCommittedQuery returned(
        posDb, QStringLiteral("SELECT CEKA_NR, ATGR_ISN, ARTIKULS, DAUDZUMS, CENA*(1-ATLAIDE/100)*DAUDZUMS SUMMA, APM_RINDA, "
                              "APM_VEIDS, NODALA, KARTES_DARIJUMI FROM REALIZ WHERE ATGR_CEKA_NR=?") +
                   QString::fromLatin1(kNotAnnulled) + QStringLiteral(" ORDER BY ISN"));
    struct Return {
        int number = 0;
        long long cents = 0;
        QString apmRinda;
        int apmVeids = 0;
        int nodala = 0;
        QString cardCharges;
    };
    std::vector<Return> returns;
    for (const QSqlRecord& r : returned.run({cekaNr})) {
        const double units = -r.value("DAUDZUMS").toDouble();
        const long long cents = -Cents(r.value("SUMMA").toDouble());
        if (r.value("ATGR_ISN").isNull()) {
            receipt.returned[r.value("ARTIKULS").toString()] += units;
        } else {
            StoredReceipt::Taken& taken = receipt.returnedRows[r.value("ATGR_ISN").toInt()];
            taken.units += units;
            taken.cents += cents;
        }
        const int number = r.value("CEKA_NR").toInt();
        if (returns.empty() || returns.back().number != number) returns.push_back({number, 0, {}, 0, 0, {}});
        returns.back().cents += cents;
        returns.back().apmRinda = r.value("APM_RINDA").toString();
        returns.back().apmVeids = r.value("APM_VEIDS").toInt();
        returns.back().nodala = r.value("NODALA").toInt();
        returns.back().cardCharges = r.value("KARTES_DARIJUMI").toString();
    }
    for (const Return& back : returns) {
        for (const KindCents& k : PaidInKinds(back.apmRinda, back.apmVeids, back.cents, back.nodala - 1, eurKurss))
            AddKind(receipt.paidBack, k.kind, k.cents);
        TakeOffCharges(receipt.charges, CardChargesFrom(back.cardCharges));
    }
}

}  // namespace

QString AlreadyReturnedMessage(int cekaNr) {
    return QStringLiteral("Čeka Nr %1 preces jau atgrieztas, atkārtoti atgriezt nedrīkst !!!").arg(cekaNr);
}

QString NothingToReturnMessage(int cekaNr) {
    return QStringLiteral("Čeka Nr %1 summa ir 0.00, atgriezt nav ko !!!").arg(cekaNr);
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

QString VoucherWithoutReferenceMessage(int cekaNr) {
    return QStringLiteral("Čekā Nr %1 ir ZUDEZO kupons bez tā atsauces: kuponu atcelt nevar, tāpēc pēc čeka numura čeku "
                          "atgriezt nevar !!!")
        .arg(cekaNr);
}

QString TopUpOnReceiptMessage(int cekaNr) {
    return QStringLiteral("Čekā Nr %1 ir priekšapmaksas karte: terminālis to neatceļ, tāpēc pēc čeka numura čeku atgriezt "
                          "nevar; pārējās preces atgrieziet atgriešanā (F6) pa vienai !!!")
        .arg(cekaNr);
}

QString NotReturnableMessage(const QString& typed, const StoredReceipt& receipt) {
    const int number = ReturnNumber(typed);
    if (number == 0)
        return QStringLiteral("\"%1\" nav čeka numurs: jāievada pārdošanas čeka numurs (vesels skaitlis, lielāks par 0) !!!")
            .arg(typed.trimmed());
    if (receipt.rows.empty() && receipt.annulled)
        return QStringLiteral("Čeks Nr %1 ir anulēts, atgriezt to nevar !!!").arg(number);
    if (receipt.rows.empty()) return QStringLiteral("Čeks Nr %1 nav atrasts, atgriezt to nevar !!!").arg(number);
    if (receipt.isReturn || Cents(receipt.total) < 0)
        return QStringLiteral("Čeks Nr %1 ir atgriešanas čeks, pēc tā numura atgriezt nevar !!!").arg(number);
    if (Cents(receipt.total) == 0) return NothingToReturnMessage(number);
    return {};
}

double ReturnDivisor(const QDate& datums) { return datums.isValid() && datums < QDate(2014, 1, 1) ? kLatiParEiro : 1.0; }

std::vector<KindCents> PaidInKinds(const QString& apmRinda, int apmVeids, long long totalCents, int listKind, double eurKurss) {
    std::vector<KindCents> paid;
    long long rowsCents = 0;
    int zeroRow = -1;
    if (PosN(QStringLiteral("/"), apmRinda, 2) > 0) {
        // Read by the payment entry's own rule, each kind's money as the drawer took it.
        const std::optional<std::vector<KindCents>> rows = StoredPaymentRows(apmRinda, listKind, eurKurss);
        // A text the till did not write: the receipt taken as paid in its one kind.
        if (!rows) return {{apmVeids - 1, totalCents}};
        for (const KindCents& row : *rows) {
            if (row.cents == 0 && zeroRow < 0) zeroRow = row.kind;
            AddKind(paid, row.kind, row.cents);
            rowsCents += row.cents;
        }
    }
    if (paid.empty()) return {{apmVeids - 1, totalCents}};
    // A return's row of 0 paid the rest of its total.
    if (zeroRow >= 0 && rowsCents < totalCents) AddKind(paid, zeroRow, totalCents - rowsCents);
    // The change went back out of the cash: the receipt currency's, then lats.
    long long change = std::max(0LL, rowsCents - totalCents);
    for (const int cash : {kCashKind, kSecondCurrencyKind})
        for (KindCents& k : paid)
            if (k.kind == cash) {
                const long long back = std::min(change, k.cents);
                k.cents -= back;
                change -= back;
            }
    std::erase_if(paid, [](const KindCents& k) { return k.cents <= 0; });
    return paid;
}

StoredReceipt ReadStoredReceipt(const QSqlDatabase& posDb, int cekaNr, double eurKurss) {
    StoredReceipt receipt;
    platform::ReadCommittedQuery query(
        posDb, QStringLiteral("SELECT ISN, DATUMS, CENA*(1-ATLAIDE/100)*DAUDZUMS SUMMA, ARTIKULS, CENA, DAUDZUMS, ATLAIDE, "
                              "NODOKLIS, PVN_LIKME, KL_KODS, KL_NOSAUKUMS, KL_REG_NR, APM_RINDA, CITASZINAS, APM_VEIDS, "
                              "NODALA, ATGR_CEKA_NR, ATGR_ISN, PREPAID_REF, KARTES_DARIJUMI, PARD_CENA FROM REALIZ WHERE CEKA_NR=?") +
                   QString::fromLatin1(kNotAnnulled) + QStringLiteral(" ORDER BY ISN"));
    QString cardCharges;  // the same on each row
    for (const QSqlRecord& r : query.run({cekaNr})) {
        cardCharges = r.value("KARTES_DARIJUMI").toString();
        if (receipt.rows.empty()) receipt.datums = r.value("DATUMS").toDate();
        receipt.total += double(RoundSumma(r.value("SUMMA").toDouble(), 2));
        if (!r.value("ATGR_CEKA_NR").isNull()) receipt.isReturn = true;
        const auto text = [&](const char* column) { return r.value(column).toString(); };
        const QVariant pardCena = r.value("PARD_CENA");
        receipt.rows.push_back({r.value("ISN").toInt(), text("ARTIKULS"), r.value("CENA").toDouble(),
                                pardCena.isNull() ? std::nullopt : std::optional<double>(pardCena.toDouble()),
                                r.value("DAUDZUMS").toDouble(), r.value("ATLAIDE").toDouble(), r.value("NODOKLIS").toInt(),
                                r.value("PVN_LIKME").isNull() ? std::nullopt : std::optional<int>(r.value("PVN_LIKME").toInt()),
                                text("KL_KODS"), text("KL_NOSAUKUMS"), text("KL_REG_NR"), text("APM_RINDA"),
                                text("CITASZINAS"), r.value("APM_VEIDS").toInt(), r.value("NODALA").toInt(),
                                r.value("ATGR_ISN").toInt(), text("PREPAID_REF")});
    }
    if (receipt.rows.empty()) {
        receipt.annulled = NumberAnnulled(posDb, cekaNr);
        return receipt;
    }
    const ReturnRow& last = receipt.rows.back();
    receipt.paid = PaidInKinds(last.apmRinda, last.apmVeids, Cents(receipt.total), last.nodala - 1, eurKurss);
    for (const ApprovedCard& card : CardChargesFrom(cardCharges))
        if (Cents(card.Summa) > 0) receipt.charges.push_back(card);
    receipt.sold = receipt.charges;

    ReadEarlierReturns(posDb, cekaNr, eurKurss, receipt);
    return receipt;
}

ReturnLines LinesToReturn(const StoredReceipt& receipt, int cekaNr, double divisor, const DepartmentRates& rates) {
    const std::vector<ReturnRow>& rows = receipt.rows;
    if (std::any_of(rows.begin(), rows.end(), [](const ReturnRow& row) { return row.cena < 0; }))
        return {{}, false, NegativePriceRowMessage(cekaNr)};
    std::vector<RowLeft> left = SoldLessTakeBacks(rows);
    // From here on in the return's currency.
    InReturnCurrency(left, [](RowLeft& l) -> long long& { return l.cents; }, divisor);
    const bool earlier = TakeOffEarlierReturns(receipt, divisor, left);

    ReturnLines result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ReturnRow& row = rows[i];
        const double units = UnitsLeft(left[i].units);
        const double f = 1 - row.atlaide / 100;
        // Nothing of it left, or nothing of its money (a row of a discount of 100 % gives back its goods).
        if (units <= 0 || left[i].cents < 0 || (left[i].cents == 0 && f > 0 && RowCents(row) != 0)) continue;
        if (rates.topUpsOnTerminal && IsVoucherDepartment(row.nodoklis)) return {{}, false, TopUpOnReceiptMessage(cekaNr)};
        if (rates.vouchersByService && IsVoucherDepartment(row.nodoklis) && row.prepaidRef.isEmpty())
            return {{}, false, VoucherWithoutReferenceMessage(cekaNr)};
        const std::optional<int> nodala = DepartmentAtRate(row, rates);
        if (!nodala) return {{}, false, RateGoneMessage(cekaNr, *row.pvnLikme)};
        TCekaRinda line;
        line.Artikuls = row.artikuls;
        // The price and discount it was sold and printed at: its discount goes back as it was given.
        line.Cena = row.pardCena.value_or(row.cena) / divisor;
        line.Daudzums = units;
        line.Iepakojums = 1.0;
        line.Atlaide = row.atlaide;
        line.Nodala = *nodala;
        line.AtgrIsn = row.isn;
        line.PrepaidAtbilde = row.prepaidRef;
        // What is left of its money, whatever rounding its parts taken back had: at the unit price
        // that gives it where the row's own does not.
        if (f > 0 && Cents(RindasSumma(line)) != left[i].cents) line.Cena = double(left[i].cents) / 100 / (units * f);
        result.lines.push_back(line);
    }
    result.whole = !earlier;
    if (result.lines.empty() || Cents(ReceiptTotal(result.lines)) <= 0)
        return {{}, false, earlier ? AlreadyReturnedMessage(cekaNr) : NothingToReturnMessage(cekaNr)};
    return result;
}

std::optional<int> RowTakenBack(double units, const TCekaRinda& found, std::span<const TCekaRinda> lines) {
    std::vector<std::pair<int, double>> held;  // by row, in the order the lines name them
    for (const TCekaRinda& line : lines) {
        if (line.Artikuls != found.Artikuls || line.Cena != found.Cena || line.Atlaide != found.Atlaide) continue;
        const double lineUnits = line.Daudzums * line.Iepakojums;
        const auto row = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == line.AtgrIsn; });
        if (row == held.end()) held.emplace_back(line.AtgrIsn, lineUnits);
        else row->second += lineUnits;
    }
    for (const auto& [isn, quantity] : held)
        if (UnitsLeft(quantity - units) >= 0) return isn;
    return std::nullopt;
}

int ReturnNumber(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number > 0 ? number : 0;
}

QString ReturnQuestion(double total, double divisor) {
    return FormatC(QStringLiteral("Čeka summa %7.2f \n Vai veikt čeka atgriešanu ?"), {double(RoundSumma(total / divisor, 2))});
}

int ReturnPaymentKind(const PaymentKindList& kinds, int apmVeids) {
    const std::optional<PaymentKind> kind = kinds.find(apmVeids - 1);
    if (!kind || kind->text == kSecondCurrencyText) return kCashKind;
    return kind->number;
}

std::vector<KindCents> KindsLeftToPayBack(const StoredReceipt& receipt, const PaymentKindList& kinds) {
    const double divisor = ReturnDivisor(receipt.datums);
    std::vector<KindCents> left;
    for (const KindCents& k : receipt.paid) AddKind(left, ReturnPaymentKind(kinds, k.kind + 1), k.cents);
    InReturnCurrency(left, [](KindCents& k) -> long long& { return k.cents; }, divisor);
    for (const KindCents& k : receipt.paidBack) AddKind(left, ReturnPaymentKind(kinds, k.kind + 1), -k.cents);
    for (KindCents& k : left) k.cents = std::max(0LL, k.cents);
    return left;
}

std::vector<KindCents> PayBackRows(const std::vector<KindCents>& left, long long cents) {
    std::vector<KindCents> rows = left;
    for (KindCents& k : rows) k.cents = 0;
    long long rest = cents;
    for (const bool cash : {false, true})
        for (std::size_t i = 0; i < left.size(); ++i)
            if (CashKind(left[i].kind) == cash) {
                rows[i].cents = std::min(rest, left[i].cents);
                rest -= rows[i].cents;
            }
    if (rest > 0) return {};
    std::erase_if(rows, [](const KindCents& k) { return k.cents <= 0; });
    return rows;
}

std::vector<ApprovedCard> CancellationsOfCharges(const std::vector<ApprovedCard>& held, long long cents) {
    std::vector<ApprovedCard> cancellations;
    for (const ApprovedCard& charge : held) {
        const long long off = std::min(cents, Cents(charge.Summa));
        if (off <= 0) continue;
        cancellations.push_back({-double(off) / 100, charge.Veids, QString(), {}, charge.transactionId});
        cents -= off;
    }
    return cancellations;
}

QString ChargesLeftMessage(long long leftCents) {
    return QStringLiteral("Čeka kartes maksājumos atgriezt atlicis tikai %1, vairāk uz karti atgriezt nevar !!!")
        .arg(double(leftCents) / 100, 0, 'f', 2);
}

QString PayBackText(const std::vector<KindCents>& rows) {
    QString text;
    for (const KindCents& row : rows) text += PaymentTextRow(row.kind, double(row.cents) / 100);
    return text;
}
