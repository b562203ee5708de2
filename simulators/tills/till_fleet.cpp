/*
 * Builds the files a back office reads from a fleet of tills: till databases filled through
 * StoreReceiptRows, StoreAnnulledRows and StoreZReportRow, dBase exchange tables copied from a
 * till's tables, the till list KASES.DBF and a second database. TillFleet keeps each till's PATH
 * in paths_ under its name, and db() and secondDb() open or reuse a named connection from those
 * paths; sell, annul, zReport, addDepartments, refuseKey and refuseKvitsNr all work through these
 * connections. Exchange data takes one path: a SELECT goes through ExchangeRowsOf, which turns
 * each value into dBase text bytes, and then into WriteExchangeTable. hold() closes the fleet's
 * connections before it takes an exclusive file lock, and keeps that lock in held_ until release()
 * or the destructor.
 */
#include "till_fleet.h"

#include "codepage_1257.h"
#include "database.h"
#include "latdosrm.h"
#include "receipt_store.h"
#include "till_database.h"
#include "z_row.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace tills {
namespace {

// Runs one statement and throws on failure; the SQL text is added to the error message so a
// failing CREATE can be told from the others.
void run(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString() + "\n" + sql.toStdString());
}

// A trigger raising an exception for rows whose `column` is `value`, on insert and update.
// `who` names the refusing database in the exception's text.
void refuse(const QSqlDatabase& db, const QString& who, const QString& table, const QString& column, const QString& value) {
    // Both names are derived from the table, e.g. refuseKvitsNr(7) makes exception REFUSED_KASE
    // with text "The second database refuses KVITSNR 7".
    const QString exception = "REFUSED_" + table;
    run(db, QString("CREATE EXCEPTION %1 '%2 refuses %3 %4'").arg(exception, who, column, value));
    // The value is compared as a quoted literal, so for KASE the trigger fires when NEW.KVITSNR =
    // '7'; because it runs before insert and update, the row is never written.
    run(db, QString("CREATE TRIGGER %1_REFUSE FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS BEGIN "
                    "IF (NEW.%2 = '%3') THEN EXCEPTION %4; END")
                .arg(table, column, value, exception));
}

// Formats an amount with two decimals for a numeric dBase column, e.g. 2.5 becomes "2.50".
std::string number(double value) { return QString::number(value, 'f', 2).toStdString(); }

}  // namespace

// Each SoldLine becomes one TCekaRinda in the same order, so the index of a line here matches the
// index of its tax rate in sell().
std::vector<TCekaRinda> ReceiptLines(const std::vector<SoldLine>& lines) {
    std::vector<TCekaRinda> out;
    for (const SoldLine& l : lines) {
        TCekaRinda line;
        line.Artikuls = l.artikuls;
        line.Cena = l.cena;
        line.Daudzums = l.daudzums;
        // The package count and the payment kind are fixed at 1 for every line; only price,
        // quantity, discount, department and name come from the SoldLine.
        line.Iepakojums = 1;
        line.Atlaide = l.atlaide;
        line.Nodala = l.nodala;
        line.ApmVeids = 1;
        // The till names an article it does not know "---" and stores it as a free-price line.
        line.Nosaukums = l.freePrice ? QStringLiteral("---") : l.artikuls;
        out.push_back(line);
    }
    return out;
}

// The header declares Windows-1257 only when every text column holds Windows-1257 bytes; when some
// column holds DOS bytes, the header names no code page.
DbfTable::CodePage ExchangeTable::codePage() const {
    return dosColumns.empty() ? DbfTable::CodePage::Windows1257 : DbfTable::CodePage::Undeclared;
}

// Values are set by position; a row longer than the column list has its extra values ignored, and
// each row adds exactly one record.
void WriteExchangeTable(const std::filesystem::path& file, const ExchangeTable& table, const std::vector<ExchangeRow>& rows) {
    DbfTable out = DbfTable::create(file, table.columns, table.codePage());
    for (const ExchangeRow& row : rows) {
        const int record = out.append();
        for (std::size_t i = 0; i < row.size() && i < table.columns.size(); ++i) out.setText(record, int(i), row[i]);
    }
}

// Column names are cut to dBase's ten characters, e.g. SKKASTELIE for the till's SKKASTELIELA; an
// empty `without` removes nothing, because no column has an empty name.
ExchangeTable ItemsTable(const std::string& without) {
    std::vector<DbfTable::Column> all = {
        {"ARTIKULS", 'C', 40, 0},   {"NOSAUKUMS", 'C', 60, 0},  {"CENA", 'N', 12, 2},       {"ATLAIDE", 'N', 6, 2},
        {"IZP_SAK_D", 'D', 8, 0},   {"IZP_SAK_T", 'C', 10, 0},  {"IZP_BEIG_D", 'D', 8, 0},  {"IZP_BEIG_T", 'C', 10, 0},
        {"NODALA", 'N', 4, 0},      {"MERVIENIBA", 'C', 13, 0}, {"NEDOT_ATL", 'C', 1, 0},   {"NEDOT_ATL2", 'C', 1, 0},
        {"CENA2", 'N', 12, 2},      {"DAUDZUMS2", 'N', 12, 3},  {"TARA", 'C', 1, 0},        {"WARNING", 'C', 250, 0},
        {"SKKASTE", 'N', 10, 2},    {"SKKASTELIE", 'N', 10, 2}, {"SKPALETE", 'N', 10, 2},   {"EAN_KASTE", 'C', 50, 0},
        {"EAN_KASTEL", 'C', 50, 0}, {"EAN_PALETE", 'C', 50, 0}, {"FIELD1001", 'C', 40, 0},
    };
    std::erase_if(all, [&](const DbfTable::Column& c) { return c.name == without; });
    return {all, {"MERVIENIBA"}};
}

ExchangeRow ItemRow(const std::string& code, const std::string& name, double price, const std::string& unitDos) {
    return {code, name, number(price), "0", "", "", "", "", "1", unitDos, "F", "F", "0", "0", "F", "", "0", "0", "0", "", "", "", code};
}

ExchangeTable KlientiTable() {
    return {{{"KODS", 'C', 30, 0}, {"NOSAUKUMS", 'C', 140, 0}, {"ADRESE", 'C', 100, 0}, {"PVN_KODS", 'C', 30, 0},
             {"ATLAIDE", 'N', 6, 2}, {"ATLIK_SUM", 'N', 12, 2}, {"ATLIK_DAT", 'D', 8, 0}, {"PINKODS", 'C', 30, 0}},
            {}};
}

ExchangeTable ValutasTable() { return {{{"VAL_KODS", 'C', 3, 0}, {"NOSAUKUMS", 'C', 60, 0}, {"KURSS", 'N', 14, 6}}, {"NOSAUKUMS"}}; }

// Both name columns, INOS and GNOS, are written in the DOS code page; only the password stays in
// Windows-1257.
ExchangeTable UsersTable() { return {{{"INOS", 'C', 20, 0}, {"PASWORD", 'C', 30, 0}, {"GNOS", 'C', 40, 0}}, {"INOS", "GNOS"}}; }

ExchangeTable NodalasTable() { return {{{"NODALA_NR", 'N', 4, 0}, {"NOSAUKUMS", 'C', 60, 0}, {"NODOKLIS", 'N', 6, 2}}, {"NOSAUKUMS"}}; }

namespace {

// The rows `select` gives, its values in the table's column order: texts in their column's code
// page, numbers with the column's decimals, dates as YYYYMMDD (empty for none).
std::vector<ExchangeRow> ExchangeRowsOf(const QSqlDatabase& db, const ExchangeTable& table, const QString& select) {
    // The values are read by position, so the SELECT must list its columns in the same order as
    // table.columns.
    QSqlQuery query(db);
    if (!query.exec(select)) throw std::runtime_error(query.lastError().text().toStdString() + "\n" + select.toStdString());
    std::vector<ExchangeRow> rows;
    while (query.next()) {
        ExchangeRow row;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const DbfTable::Column& column = table.columns[i];
            const QVariant value = query.value(int(i));
            // A NULL becomes an empty text whatever the column type, so a missing date is written
            // as "" and not as a YYYYMMDD value.
            if (value.isNull()) {
                row.emplace_back();
            } else if (column.type == 'N') {
                row.push_back(QString::number(value.toDouble(), 'f', column.decimals).toStdString());
            } else if (column.type == 'D') {
                row.push_back(value.toDate().toString(QStringLiteral("yyyyMMdd")).toStdString());
            } else {
                // Texts are first converted to Windows-1257; a column named in dosColumns is then
                // converted on from there with WinToLatDos.
                const std::string bytes = toCp1257(value.toString());
                row.push_back(std::ranges::find(table.dosColumns, column.name) != table.dosColumns.end() ? WinToLatDos(bytes) : bytes);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// Writes all five tables from one connection, each replacing its file in `folder`; if a SELECT
// fails, the tables before it have already been written.
void WriteExchangeTablesOf(const QSqlDatabase& db, const std::filesystem::path& folder) {
    const struct {
        const char* file;
        ExchangeTable table;
        const char* select;  // the till's columns in the exchange table's order
    } tables[] = {
        {"ITEMS.DBF", ItemsTable(),
         "SELECT ARTIKULS, GNOS, CENA, ATLAIDE, IZP_SAK_D, IZP_SAK_T, IZP_BEIG_D, IZP_BEIG_T, NODALA, MERVIENIBA, NEDOT_ATL, "
         "NEDOT_ATL2, CENA2, DAUDZUMS2, TARA, WARNING, SKKASTE, SKKASTELIELA, SKPALETE, EAN_KASTE, EAN_KASTELIELA, EAN_PALETE, "
         "ARTIKULS FROM N_PRECE ORDER BY ISN"},
        {"KLIENTI.DBF", KlientiTable(),
         "SELECT KODS, GNOS, ADRESE, PVN_KODS, ATLAIDE, ATLIK_SUM, ATLIK_DAT, PINKODS FROM N_KLIENTI ORDER BY ISN"},
        {"VALUTAS.DBF", ValutasTable(), "SELECT VAL_KODS, GNOS, KURSS FROM N_VALUTAS ORDER BY ISN"},
        {"USERS.DBF", UsersTable(), "SELECT GNOS, PASWORD, FULLNAME FROM O_USERS ORDER BY ISN"},
        {"NODALAS.DBF", NodalasTable(), "SELECT NODALA_NR, GNOS, NODOKLIS FROM N_NODALAS ORDER BY ISN"},
    };
    // Each SELECT maps the till's own column names onto the exchange columns, e.g. GNOS into
    // NOSAUKUMS, or for USERS, GNOS into INOS and FULLNAME into GNOS.
    for (const auto& [file, table, select] : tables)
        WriteExchangeTable(folder / file, table, ExchangeRowsOf(db, table, QString::fromLatin1(select)));
}

// The folder is created at once, so addTill and addSecondDatabase only have to create their own
// subfolders.
TillFleet::TillFleet(std::filesystem::path folder, std::string server) : folder_(std::move(folder)), server_(std::move(server)) {
    std::filesystem::create_directories(folder_);
}

TillFleet::~TillFleet() {
    closeConnections();
    // The connections are closed first and the held file descriptors after them, which releases
    // their flock locks.
    for (const auto& [name, fd] : held_) ::close(fd);
}

QString TillFleet::addTill(const QString& name, bool onServer, TillData data) {
    // Checks before anything is created, so a failed call leaves no file behind.
    if (onServer && server_.empty()) throw std::runtime_error("The fleet has no Firebird server for " + name.toStdString());
    const auto file = std::filesystem::absolute(folder_ / name.toStdString() / "POS_DATI.GDB");
    std::filesystem::create_directories(file.parent_path());
    if (data == TillData::Demo) schema::createDemoDatabase(file);
    else schema::createTillDatabase(file);
    const QString path = QString::fromStdString(onServer ? server_ + ":" + file.string() : file.string());
    paths_[name] = path;
    return path;
}

QString TillFleet::missingFilePath() const {
    return QString::fromStdString(std::filesystem::absolute(folder_ / "missing" / "POS_DATI.GDB").string());
}

// Throws std::out_of_range for a name that addTill never added.
QString TillFleet::path(const QString& name) const { return paths_.at(name); }

// One connection per till, named "fleet:<name>"; an existing one is reused only while it is open,
// otherwise a new one is opened.
QSqlDatabase TillFleet::db(const QString& name) {
    const QString connection = "fleet:" + name;
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase open = QSqlDatabase::database(connection, false);
        if (open.isOpen()) return open;
    }
    return platform::openDatabaseAt(platform::parseDatabaseLocation(path(name).toStdString()), connection,
                                    platform::tillDatabaseLogin());
}

void TillFleet::closeConnections() {
    for (const auto& [name, path] : paths_)
        if (QSqlDatabase::contains("fleet:" + name)) platform::closeDatabase("fleet:" + name);
    // The second database's connection is not in paths_, so it is closed separately here.
    if (QSqlDatabase::contains(QStringLiteral("fleet:AD"))) platform::closeDatabase(QStringLiteral("fleet:AD"));
}

void TillFleet::sell(const QString& name, int cekaNr, const QDate& day, const std::vector<SoldLine>& lines, bool isReturn,
                     const QString& klKods, int apmVeids, const QString& citasZinas, const QString& paymentText) {
    const std::vector<TCekaRinda> rows = ReceiptLines(lines);
    ClosingReceipt receipt;
    receipt.lines = rows;
    // The total is the sum of price × quantity less the percentage discount, e.g. 2.15×3 + 1.09×2
    // = 8.63, and 2.00 at 10 % is 1.80.
    for (const TCekaRinda& l : rows) receipt.CekaSumma += l.Cena * l.Daudzums * (1 - l.Atlaide / 100);
    receipt.Sanemts = receipt.CekaSumma;
    // With a payment text, the money received is the sum of the values after '='. For
    // "/0=6.00/1=2.00", the empty parts are skipped and 6.00 + 2.00 = 8.00 is received.
    if (paymentText.contains(u'=')) {
        receipt.Sanemts = 0;
        for (const QString& row : paymentText.split(u'/', Qt::SkipEmptyParts)) receipt.Sanemts += row.section(u'=', 1).toDouble();
    }
    receipt.isReturn = isReturn;
    ReceiptRows stored;
    stored.CekaNr = cekaNr;
    stored.Datums = day;
    stored.Laiks = QStringLiteral("12:00:00");
    stored.KlKods = klKods;
    // The stored payment kind is one below the caller's number, so the default 1 is stored as 0.
    stored.ApmVeids = apmVeids - 1;
    stored.Kasieris = QStringLiteral("ADMIN");
    stored.CitasZinas = citasZinas;
    stored.PaymentText = paymentText;
    // The till's fiscal memory has the rates the set-up program saved from its departments: each
    // line is printed at its slot's department's rate as the departments stand now (a voucher's at
    // its own department's).
    QSqlQuery departments(db(name));
    if (!departments.exec(QStringLiteral("SELECT NODALA_NR, NODOKLIS FROM N_NODALAS")))
        throw std::runtime_error(departments.lastError().text().toStdString());
    // Rates are rounded to whole per cent, and try_emplace keeps the first row for a department
    // number that appears twice.
    std::map<int, int> rates;
    while (departments.next()) rates.try_emplace(departments.value(0).toInt(), int(std::lround(departments.value(1).toDouble())));
    for (const TCekaRinda& line : rows) {
        // A line whose department slot has no N_NODALAS row is stored with rate 0; TaxRates stays
        // parallel to the receipt lines.
        const auto rate = rates.find(DepartmentSlot(line.Nodala, line.Nodala));
        stored.TaxRates.push_back(rate == rates.end() ? 0 : rate->second);
    }
    StoreReceiptRows(db(name), receipt, stored);
}

void TillFleet::annul(const QString& name, int cekaNr, const QDate& day, const std::vector<SoldLine>& lines) {
    AnnulledReceipt receipt;
    receipt.CekaNr = cekaNr;
    receipt.Datums = day;
    receipt.Laiks = QStringLiteral("12:00:00");
    receipt.Kasieris = QStringLiteral("ADMIN");
    StoreAnnulledRows(db(name), receipt, ReceiptLines(lines));
}

void TillFleet::zReport(const QString& name, int number, const QDate& day) {
    // A Z report is always timed at 20:00:00 of its day, and its text says SUMMA=0.00 whatever was
    // sold that day.
    const platform::LocalTime at{day.year(), day.month(), day.day(), 20, 0, 0, 0, 0};
    StoreZReportRow(db(name), MakeZReportRow(number, QStringLiteral("SUMMA=0.00"), at));
}

void TillFleet::addDepartments(const QString& name, const std::vector<Department>& departments) {
    QSqlQuery insert(db(name));
    // ISN is bound as 1 for every inserted department; only the number, name and rate come from
    // each Department.
    insert.prepare(QStringLiteral("INSERT INTO N_NODALAS (ISN, NODALA_NR, GNOS, NODOKLIS) VALUES (1, ?, ?, ?)"));
    for (const Department& d : departments) {
        insert.bindValue(0, d.nr);
        insert.bindValue(1, d.gnos);
        insert.bindValue(2, d.nodoklis);
        if (!insert.exec()) throw std::runtime_error(insert.lastError().text().toStdString());
    }
}

// The exception text names "The till" and not the till's name.
void TillFleet::refuseKey(const QString& name, const QString& table, const QString& column, const QString& value) {
    refuse(db(name), QStringLiteral("The till"), table, column, value);
}

// Recreates folder/AD/AUTODIREKCIJA.GDB; the stored path is what secondDb() opens and
// refuseKvitsNr() reaches.
QString TillFleet::addSecondDatabase(bool onServer) {
    if (onServer && server_.empty()) throw std::runtime_error("The fleet has no Firebird server for the second database");
    const auto file = std::filesystem::absolute(folder_ / "AD" / "AUTODIREKCIJA.GDB");
    std::filesystem::create_directories(file.parent_path());
    schema::createAutoDirekcijaDatabase(file);
    secondPath_ = QString::fromStdString(onServer ? server_ + ":" + file.string() : file.string());
    return secondPath_;
}

QSqlDatabase TillFleet::secondDb() {
    const QString connection = QStringLiteral("fleet:AD");
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase open = QSqlDatabase::database(connection, false);
        if (open.isOpen()) return open;
    }
    return platform::openDatabaseAt(platform::parseDatabaseLocation(secondPath_.toStdString()), connection,
                                    platform::tillDatabaseLogin());
}

// Goes through secondDb(), so addSecondDatabase must have been called first; otherwise secondPath_
// is empty.
void TillFleet::refuseKvitsNr(int kvitsNr) { refuse(secondDb(), QStringLiteral("The second database"), QStringLiteral("KASE"), QStringLiteral("KVITSNR"), QString::number(kvitsNr)); }

void TillFleet::hold(const QString& name) {
    // The fleet's own connections are closed before the till's file is locked, so that none of
    // them stays open on it.
    closeConnections();
    // For a server PATH only the part after the server is kept, so the lock is taken on the file
    // itself.
    const std::string file = platform::parseDatabaseLocation(path(name).toStdString()).path;
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    // LOCK_NB makes the call fail at once when another process already holds the lock; the
    // descriptor is then closed before the throw.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("Cannot hold " + file);
    }
    held_[name] = fd;
}

// Releasing a till that is not held does nothing.
void TillFleet::release(const QString& name) {
    if (auto it = held_.find(name); it != held_.end()) {
        ::close(it->second);
        held_.erase(it);
    }
}

// Each value is converted to Windows-1257 bytes; the table lists no DOS columns, so its header
// declares that code page.
void TillFleet::WriteKases(const std::filesystem::path& folder, const std::vector<std::vector<QString>>& rows) {
    std::vector<ExchangeRow> bytes;
    for (const auto& row : rows) {
        ExchangeRow out;
        for (const QString& value : row) out.push_back(toCp1257(value));
        bytes.push_back(out);
    }
    WriteExchangeTable(folder / "KASES.DBF",
                       {{{"GNOS", 'C', 10, 0}, {"PATH", 'C', 200, 0}, {"NEAKTIVA", 'C', 1, 0}, {"LOGO_EKR", 'C', 200, 0}}, {}}, bytes);
}

}  // namespace tills
