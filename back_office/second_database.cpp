// SanemAtdKase: a till's receipts of the period into table KASE of the second database (alias
// "AD"), all of one till in one transaction there. A receipt is one row, or two when it was paid
// partly in cash and partly otherwise: its cash part (Parskait 0) and its transfer part (Parskait
// 1), the parts' sums adding up to the receipt's. KASE's unique key on till, number, date and
// Parskait refuses a part it holds already, so a pass run again over the same period or Z report,
// or run beside another pass, doubles nothing. A receipt's tax is the tax its paper printed: each
// line at the rate the till stored with it, rounded as the till rounds it, a take-back its share
// of what its line held. Z rows are no receipts and send nothing.
#include "closing_receipt.h"
#include "database.h"
#include "payment_kinds.h"
#include "entry_number.h"
#include "payment_text.h"
#include "receipt_taxes.h"
#include "regional.h"
#include "settings_store.h"
#include "till_sql.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace {

const QString kStep = QStringLiteral("Saņem ATD KASE : ");
constexpr const char* kAutoDirekcijaKey = "Software\\TOVEL\\Tillora\\AutoDirekcija";

// A free text starting so marks a receipt of a restaurant order; its number follows.
const QString kOrderMarker = QStringLiteral("Pasūtījums Nr.");
// What the till itself writes on the receipt that pays a restaurant order:
// "Viesm." + waiter + " P.Nr " + order number + " Galds " + table.
const QRegularExpression kTillOrderText(QStringLiteral("^Viesm\\..* P\\.Nr (\\d+) Galds "));

// One journal row of a receipt's line.
struct JournalRow {
    QString KL_KODS;
    int CEKA_NR = 0;
    double SUMMA = 0;
    QDate DATUMS;
    int APM_VEIDS = 0;
    QString CITASZINAS;
    QString APM_RINDA;  // the payment rows, when the receipt was paid with several
    std::optional<int> PVN_LIKME;  // the rate the receipt printed the line at, when the till kept it
    StoredRow line;  // its department, goods, price, quantity and discount, and the row it takes back
};

// The till's departments and their rates in whole per cent ("-1": no tax): what a row stored
// before the till kept its printed rate is taxed at.
std::map<int, int> departmentRates(const QSqlDatabase& till) {
    QSqlQuery rows = PreparedQuery(till, QStringLiteral("SELECT NODALA_NR, NODOKLIS FROM N_NODALAS"));
    Execute(rows);
    std::map<int, int> rates;
    while (rows.next()) rates.try_emplace(rows.value(0).toInt(), int(std::lround(rows.value(1).toDouble())));
    return rates;
}

// The rate the receipt printed a line at: the one the till stored with the line, which no later
// change of the departments (in the till database, or the fiscal memory's at a day close) alters.
// A row stored without one takes the rate of its slot in the departments as they are now;
// vouchers (departments 70 to 99) go to a slot the till's own settings choose, which the office
// does not see: the department's own rate stands for it.
int lineRate(const JournalRow& row, const std::map<int, int>& rates) {
    const auto rate = rates.find(DepartmentSlot(row.line.nodoklis, row.line.nodoklis));
    return row.PVN_LIKME.value_or(rate == rates.end() ? 0 : rate->second);
}

// The tax a receipt's rows held as its paper printed it, in cents (StoredLineTaxes).
long long receiptTaxCents(std::span<const JournalRow> rows, const std::map<int, int>& rates) {
    std::vector<StoredRow> lines;
    std::vector<int> lineRates;
    for (const JournalRow& row : rows) {
        lines.push_back(row.line);
        lineRates.push_back(lineRate(row, rates));
    }
    long long cents = 0;
    for (const long long tax : StoredLineTaxes(lines, lineRates)) cents += tax;
    return cents;
}

// The kinds a till counts as money in the drawer, as REALIZ stores a kind (its number plus one):
// cash of the receipt currency or in lats, and a further kind whose "Kases apmaksa" box its set-up
// ticked (table APM_VEIDI). Such money is no transfer, and grouped as cash, as the till's X report
// counts it.
struct DrawerCash {
    std::set<int> flagged;  // kind numbers
    bool operator()(int apmVeids) const { return CashKind(apmVeids - 1) || flagged.contains(apmVeids - 1); }
};

// The till's flagged kinds; none in a till database whose set-up has not saved them.
DrawerCash drawerCashOf(const QSqlDatabase& till) {
    DrawerCash cash;
    if (!till.tables().contains(QStringLiteral("APM_VEIDI"), Qt::CaseInsensitive)) return cash;
    QSqlQuery kinds = PreparedQuery(till, QStringLiteral("SELECT ISN FROM APM_VEIDI WHERE KASES_APMAKSA = 'T'"));
    Execute(kinds);
    while (kinds.next()) cash.flagged.insert(kinds.value(0).toInt());
    return cash;
}

// The receipt's group letter by payment kind (drawer cash as kind 0, plus one), tax group and
// whether it pays an order; "?" for the rest. Orders take A-F, other receipts G-L.
QString grupa(int apmVeids, int nodoklis, bool order) {
    struct Letter {
        int apmVeids, nodoklis;
        bool order;
        char letter;
    };
    static constexpr Letter kLetters[] = {
        {1, 1, true, 'A'},  {1, 2, true, 'B'},  {2, 1, true, 'C'},  {2, 2, true, 'D'},  {1, 4, true, 'E'},  {2, 4, true, 'F'},
        {1, 1, false, 'G'}, {1, 2, false, 'H'}, {2, 1, false, 'I'}, {2, 2, false, 'J'}, {1, 4, false, 'K'}, {2, 4, false, 'L'},
    };
    for (const Letter& l : kLetters)
        if (l.apmVeids == apmVeids && l.nodoklis == nodoklis && l.order == order) return QString(QChar(l.letter));
    return QStringLiteral("?");
}

// A receipt that paid a restaurant order: its order number, and the order's department letter.
struct OrderReceipt {
    int Pasut_ID = 0;
    QString Nodala;
};

// The order a receipt's free text names: one typed as the marker and the number (the number in
// characters 15 to 29, "L" when the 15th character is 5), or the till's own text of an order it
// was paid for ("L" for an order number starting with 5); "S" for the rest. Throws when the
// marker stands before no number.
std::optional<OrderReceipt> orderReceipt(const QString& citasZinas, int cekaNr) {
    QString number, letterFrom;
    if (citasZinas.startsWith(kOrderMarker)) {
        number = TrimmedText(citasZinas.mid(14, 15));
        letterFrom = citasZinas.mid(14, 1);
    } else if (const QRegularExpressionMatch till = kTillOrderText.match(citasZinas); till.hasMatch()) {
        number = letterFrom = till.captured(1);
    } else {
        return std::nullopt;
    }
    bool isNumber = false;
    const int pasutId = number.toInt(&isNumber);
    if (!isNumber)
        throw StepError(QString("receipt %1: the order number \"%2\" is not a number").arg(cekaNr).arg(number).toStdString());
    return OrderReceipt{pasutId, letterFrom.startsWith(u'5') ? QStringLiteral("L") : QStringLiteral("S")};
}

// One row of KASE for a receipt: what one kind of its money paid, in cents.
struct PaymentPart {
    int apmVeids = 0;  // as REALIZ stores a kind: its number plus one
    long long cents = 0;
};

// The receipt's parts, cash first (drawer cash of any kind as kind 0, plus one). A receipt paid
// with one row is one part of its stored kind. One paid with several (APM_RINDA,
// "/0=6.00/1=2.00"): the rows other than cash, as typed, are the transfer part (of their kind when
// they are all of one, else of none (0), which no group letter takes), and the cash part
// is what remains of the receipt: the change comes off the cash, and lats are counted at the rate
// the till took them. Rows the till would not have written leave the receipt whole.
std::vector<PaymentPart> paymentParts(const QString& apmRinda, int apmVeids, long long totalCents, const DrawerCash& cash) {
    const std::vector<PaymentPart> whole = {{cash(apmVeids) ? kCashKind + 1 : apmVeids, totalCents}};
    const QStringList rows = apmRinda.split(u'/', Qt::SkipEmptyParts);
    const long long sign = totalCents < 0 ? -1 : 1;
    long long transferCents = 0;
    std::optional<int> transferKind;
    bool mixedKinds = false;
    for (const QString& row : rows) {
        const qsizetype eq = row.indexOf(u'=');
        bool isNumber = false;
        const int kind = row.left(eq).trimmed().toInt(&isNumber);
        const std::optional<double> amount = eq > 0 ? ParseEntryNumber(row.mid(eq + 1)) : std::nullopt;
        if (!isNumber || !amount) return whole;
        if (cash(kind + 1)) continue;
        transferCents += sign * std::llabs(std::llround(*amount * 100));
        mixedKinds = mixedKinds || (transferKind && *transferKind != kind + 1);
        transferKind = kind + 1;
    }
    if (rows.isEmpty()) return whole;
    if (!transferKind) return {{kCashKind + 1, totalCents}};
    const long long cashCents = totalCents - transferCents;
    if (cashCents != 0 && (cashCents < 0) != (totalCents < 0)) return whole;
    const PaymentPart transfer{mixedKinds ? 0 : *transferKind, cashCents == 0 ? totalCents : transferCents};
    if (cashCents == 0) return {transfer};
    return {{kCashKind + 1, cashCents}, transfer};
}

// The columns of KASE's key: a receipt's part is the till (the first two letters of its name), its
// number, its date and whether it is a transfer.
const std::set<QString> kReceiptKeyColumns = {QStringLiteral("FILIALE_ID"), QStringLiteral("KVITSNR"), QStringLiteral("DATUMSAPM"),
                                              QStringLiteral("PARSKAIT")};
// What the database answers (its SQLCODE) for a row a unique key refuses.
const QString kDuplicateValue = QStringLiteral("-803");

// KASE's key before a receipt could be two rows: it refuses a receipt's second part.
const std::set<QString> kReceiptOnlyKeyColumns = {QStringLiteral("FILIALE_ID"), QStringLiteral("KVITSNR"), QStringLiteral("DATUMSAPM")};

// KASE's active unique indices and their columns.
std::map<QString, std::set<QString>> uniqueIndices(const QSqlDatabase& ad) {
    QSqlQuery segments = PreparedQuery(ad, QStringLiteral("SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDICES I "
                                                          "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                                                          "WHERE I.RDB$RELATION_NAME = 'KASE' AND I.RDB$UNIQUE_FLAG = 1 "
                                                          "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"));
    Execute(segments);
    std::map<QString, std::set<QString>> indices;
    while (segments.next()) indices[segments.value(0).toString().trimmed()].insert(segments.value(1).toString().trimmed());
    return indices;
}

// What KASE's keys need: the statements that drop a key refusing a receipt's second part and make
// the key on its parts; none when the keys are as they should be.
std::string receiptKeyScript(const std::map<QString, std::set<QString>>& indices) {
    std::string script;
    bool hasKey = false;
    for (const auto& [name, columns] : indices) {
        if (columns == kReceiptOnlyKeyColumns) script += "DROP INDEX " + name.toStdString() + ";\n";
        hasKey = hasKey || columns == kReceiptKeyColumns;
    }
    if (!hasKey) script += "CREATE UNIQUE INDEX KASE_RECEIPT_PART ON KASE (FILIALE_ID, KVITSNR, DATUMSAPM, PARSKAIT);\n";
    return script;
}

// The second database with the log-in of the AutoDirekcija key (empty when not there), with KASE's
// key in place. A database made before KASE had its key, or by another program, gets it here.
// Rows it holds twice already keep it from being made: then nothing is sent, as without the key a
// pass beside another one could double receipts, and the line names the doubled receipt.
QSqlDatabase connectAutoDirekcija() {
    const platform::SettingsStore& store = platform::SettingsStore::current();
    platform::DatabaseLogin login;
    login.user = store.readText(kAutoDirekcijaKey, "UserName").value_or("");
    login.password = store.readText(kAutoDirekcijaKey, "Pasword").value_or("");
    const platform::DatabaseLocation location = platform::resolveAlias(platform::kAutoDirekcijaAlias);
    QSqlDatabase ad = platform::openDatabaseAt(location, kAutoDirekcijaDB, login);
    const std::string script = receiptKeyScript(uniqueIndices(ad));
    if (script.empty()) return ad;
    // The index is built when its transaction commits, where a doubled row refuses it; made on an
    // attachment of its own, whose failed commit is rolled back (Qt's driver forgets a transaction
    // whose commit failed, and its locks would stay).
    QString error;
    try {
        platform::runScript(location, script, login);
    } catch (const platform::DatabaseError& e) {
        error = QString::fromStdString(e.what());
    }
    // Opened again to work with the table as it now is; another back office may have made the key
    // meanwhile.
    ad = platform::openDatabaseAt(location, kAutoDirekcijaDB, login);
    if (receiptKeyScript(uniqueIndices(ad)).empty()) return ad;
    throw StepError(("nothing sent: KASE has no key on till, receipt number, date and Parskait, and it cannot be made: " + error)
                        .toStdString());
}

std::vector<JournalRow> readRows(const QSqlDatabase& till, const TransferValues& values, const ZRange& range) {
    // The Z rows that bound the period have no receipt number and are no receipt: they are left
    // out. Line by line, as the till rounds each line's tax.
    // A till database made before the rows kept their rate has no such column until the till's
    // next start: its rows read as kept without one.
    const QString printedRate = till.record(QStringLiteral("REALIZ")).contains(QStringLiteral("PVN_LIKME"))
                                    ? QStringLiteral("PVN_LIKME")
                                    : QStringLiteral("CAST(NULL AS INTEGER)");
    const QString namedRow = till.record(QStringLiteral("REALIZ")).contains(QStringLiteral("ATGR_ISN"))
                                 ? QStringLiteral("COALESCE(ATGR_ISN, 0)")
                                 : QStringLiteral("0");
    QSqlQuery rows = PreparedQuery(till, "SELECT KL_KODS, CEKA_NR, NODOKLIS, CENA*DAUDZUMS*(1-ATLAIDE/100) SUMMA, "
                                         "DATUMS, APM_VEIDS, CITASZINAS, APM_RINDA, " + printedRate + ", ARTIKULS, CENA, DAUDZUMS, ATLAIDE, ISN, " + namedRow + " from realiz "
                                         "WHERE datums BETWEEN :DATUMS_NO AND :DATUMS_LIDZ "
                                         "AND REALIZ.ISN BETWEEN :ISN_NO AND :ISN_LIDZ "
                                         "AND ANULETS!='T' AND ANULETS IS NOT NULL AND CEKA_NR IS NOT NULL "
                                         "order by CEKA_NR, DATUMS DESC, ISN");
    rows.bindValue(QStringLiteral(":DATUMS_NO"), values.DatumsNo);
    rows.bindValue(QStringLiteral(":DATUMS_LIDZ"), values.DatumsLidz);
    rows.bindValue(QStringLiteral(":ISN_NO"), range.ISN_NO);
    rows.bindValue(QStringLiteral(":ISN_LIDZ"), range.ISN_LIDZ);
    Execute(rows);
    std::vector<JournalRow> journal;
    while (rows.next())
        journal.push_back({rows.value(0).toString(), rows.value(1).toInt(), rows.value(3).toDouble(), rows.value(4).toDate(),
                           rows.value(5).toInt(), rows.value(6).toString(), rows.value(7).toString(),
                           rows.value(8).isNull() ? std::nullopt : std::optional<int>(rows.value(8).toInt()),
                           {rows.value(2).toInt(), rows.value(9).toString(), rows.value(10).toDouble(), rows.value(11).toDouble(),
                            rows.value(12).toDouble(), rows.value(13).toInt(), rows.value(14).toInt()}});
    return journal;
}

}  // namespace

void SanemAtdKase(const TransferContext& context, const QString& name, const QString& path) {
    context.log.LogProcess(kStep + "Sāku procesu");
    QSqlDatabase ad;
    try {
        QSqlDatabase till = ConnectTill(path);
        const ZRange range = AtrodZRobezas(till, context.values.Z_Nr);
        if (range.ISN_LIDZ < 1) {
            context.log.LogFailure(kStep + ZNumberMissing(context.values.Z_Nr));
            return;
        }
        const std::vector<JournalRow> journal = readRows(till, context.values, range);
        const std::map<int, int> rates = departmentRates(till);
        const DrawerCash cash = drawerCashOf(till);
        ad = connectAutoDirekcija();
        BeginTransaction(ad);
        const QString filialeId = name.left(2);
        QSqlQuery insert = PreparedQuery(ad, QStringLiteral("INSERT INTO KASE (Klienta_id, Pasut_ID, KvitsNr, Cena, PVN, Summa, SummaApm, "
                                                            "DatumsApm, Parskait, nodala, filiale_ID, Grupa) VALUES (:Klienta_ID, :Pasut_ID, "
                                                            ":KvitsNr, :Cena, :PVN, :Summa, :SummaApm, :DatumsApm, :Parskait, :Nodala, "
                                                            ":Filiale_ID, :grupa)"));
        for (auto row = journal.begin(); row != journal.end();) {
            // The receipt's first row decides everything but the sums.
            const JournalRow& first = *row;
            bool isNumber = false;
            const int klientaId = first.KL_KODS.trimmed().toInt(&isNumber);
            const std::optional<OrderReceipt> order = orderReceipt(first.CITASZINAS, first.CEKA_NR);
            const auto receiptStart = row;
            double summa = 0;
            for (; row != journal.end() && row->CEKA_NR == first.CEKA_NR; ++row) summa += row->SUMMA;
            const long long summaCents = std::llround(summa * 100);
            const long long pvnCents = receiptTaxCents(std::span(receiptStart, row), rates);
            const std::vector<PaymentPart> parts = paymentParts(first.APM_RINDA, first.APM_VEIDS, summaCents, cash);
            long long pvnLeft = pvnCents;
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const PaymentPart& part = parts[p];
                // Each part carries its share of the tax; the last one what is left, so the parts
                // add up to the receipt's tax.
                const long long partPvn = p + 1 < parts.size() && summaCents != 0
                                              ? std::llround(double(pvnCents) * double(part.cents) / double(summaCents))
                                              : pvnLeft;
                pvnLeft -= partPvn;
                insert.bindValue(QStringLiteral(":Klienta_ID"), klientaId);
                insert.bindValue(QStringLiteral(":Pasut_ID"), order ? order->Pasut_ID : 0);
                insert.bindValue(QStringLiteral(":KvitsNr"), first.CEKA_NR);
                insert.bindValue(QStringLiteral(":Cena"), double(part.cents - partPvn) / 100);
                insert.bindValue(QStringLiteral(":PVN"), double(partPvn) / 100);
                insert.bindValue(QStringLiteral(":Summa"), double(part.cents) / 100);
                insert.bindValue(QStringLiteral(":SummaApm"), double(part.cents) / 100);
                insert.bindValue(QStringLiteral(":DatumsApm"), first.DATUMS.startOfDay());
                insert.bindValue(QStringLiteral(":Parskait"), part.apmVeids == kCashKind + 1 ? 0 : 1);
                insert.bindValue(QStringLiteral(":Nodala"), order ? order->Nodala : QStringLiteral(" "));
                insert.bindValue(QStringLiteral(":Filiale_ID"), filialeId);
                insert.bindValue(QStringLiteral(":grupa"), grupa(part.apmVeids, first.line.nodoklis, order.has_value()));
                // A part the key refuses is there already, from an earlier pass or one running
                // beside this one; the database undid only that insert. The whole till goes back with
                // a part refused otherwise: the log names the receipt, and the next pass sends the
                // till's receipts again.
                if (!insert.exec() && insert.lastError().nativeErrorCode() != kDuplicateValue)
                    throw StepError(QString("receipt %1 of %2 not taken, the till's receipts wait for the next pass: %3")
                                        .arg(first.CEKA_NR)
                                        .arg(QString::fromStdString(platform::shortDateText(first.DATUMS.year(), first.DATUMS.month(), first.DATUMS.day())),
                                             insert.lastError().text())
                                        .toStdString());
            }
        }
        if (const auto error = Commit(ad)) throw StepError(error->toStdString());
        context.log.LogProcess(kStep + "OK");
    } catch (const std::exception& e) {
        if (ad.isOpen()) ad.rollback();
        context.log.LogFailure(kStep + "Nevarēju pieslēgties kasei ??? " + QString::fromStdString(e.what()));
    }
}

bool KaseTellsTillApart(const TransferContext& context, const TillRow& till, const std::vector<TillRow>& sentBefore) {
    // Two rows of one database are one till.
    for (const TillRow& other : sentBefore) {
        if (other.GNOS.left(2) != till.GNOS.left(2) || other.PATH == till.PATH) continue;
        context.log.LogFailure(kStep + QString("not sent: KASE cannot tell till %1 from till %2 (filiale_ID \"%3\")")
                                           .arg(till.GNOS, other.GNOS, till.GNOS.left(2)));
        return false;
    }
    return true;
}
