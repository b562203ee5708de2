/*
 * Reads the department tax rates and currency codes the set-up save needs, and writes the payment
 * kinds back, through one named connection to the till database. Each public function makes its
 * own Connection, which opens the database found by the alias lookup and closes it when the
 * function ends, also when it throws. The tables come back as plain values; taxRate() gives a
 * lookup over them.
 */
#include "setup_tables.h"

#include "database.h"
#include "read_committed_query.h"
#include "record_texts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>
#include <cstdlib>

namespace {

// The one name under which the connection is opened and closed; two Connection objects alive at
// once would share it.
const QString kConnection = QStringLiteral("TILLORA");

// As schema/till.sql makes it, for a till database made before the table.
constexpr const char* kPaymentKindsTable =
    "CREATE TABLE APM_VEIDI (ISN INTEGER NOT NULL, GNOS VARCHAR(15), KASES_APMAKSA VARCHAR(1), "
    "CONSTRAINT PK_APM_VEIDI PRIMARY KEY (ISN));";

platform::DatabaseLogin login()
{
    // An unset or empty variable gives way to the fallback.
    const auto environment = [](const char* name, const char* fallback) {
        const char* value = std::getenv(name);
        return std::string(value && *value ? value : fallback);
    };
    return {environment("ISC_USER", "sysdba"), environment("ISC_PASSWORD", "plumtrees")};
}

// The set-up program's alias; an installation that defines none means the till's own database.
platform::DatabaseLocation tilloraDatabase()
{
    const auto own = platform::aliasConnectionString("TILLORA");
    const auto tills = platform::aliasConnectionString(platform::kPosDbAlias);
    // The set-up alias is used when defined, else the till's alias, else the till's default file.
    return platform::parseDatabaseLocation(own ? *own : tills.value_or(platform::kPosDbDefaultFile));
}

// Closes the connection however the reading ends.
struct Connection {
    Connection() : db(platform::openDatabaseAt(tilloraDatabase(), kConnection, login())) {}
    ~Connection()
    {
        // This object's handle is dropped before the named connection is closed, so no copy of it
        // is left in use.
        db = QSqlDatabase();
        platform::closeDatabase(kConnection);
    }
    QSqlDatabase db;
};

}  // namespace

std::function<std::optional<int>(int)> SetupTables::taxRate() const
{
    // The function holds this, so it must not be called after the SetupTables it came from has
    // ended.
    return [this](int department) -> std::optional<int> {
        const auto it = taxRates.find(department);
        return it == taxRates.end() ? std::nullopt : std::optional<int>(it->second);
    };
}

SetupTables ReadSetupTables()
{
    SetupTables tables;
    Connection connection;
    {
        platform::ReadCommittedQuery nodalas(connection.db,
                                             QStringLiteral("SELECT NODALA_NR, NODOKLIS FROM N_NODALAS WHERE NODALA_NR=?"));
        // One query per department; a department without a row is left out of the map, so
        // taxRate() gives none for it.
        for (int d = 1; d <= setuprecords::kSavedDepartments; ++d) {
            const auto rows = nodalas.run({d}, 1);
            // NODOKLIS is a float column; a rate of 21.0 is the whole number 21, an empty one 0.
            if (!rows.empty())
                tables.taxRates[d] = int(std::lround(rows.front().value(QStringLiteral("NODOKLIS")).toDouble()));
        }
        platform::ReadCommittedQuery valutas(connection.db, QStringLiteral("SELECT VAL_KODS FROM N_VALUTAS"));
        for (const QSqlRecord& row : valutas.run())
            tables.currencyCodes << row.value(QStringLiteral("VAL_KODS")).toString();
    }
    return tables;
}

void WritePaymentKinds(const std::vector<SavedPaymentKind>& kinds)
{
    Connection connection;
    // The table list is compared without case; a missing table is made by its own script before
    // the transaction starts.
    if (!connection.db.tables().contains(QStringLiteral("APM_VEIDI"), Qt::CaseInsensitive))
        platform::runScript(tilloraDatabase(), kPaymentKindsTable, login());
    QSqlDatabase db = connection.db;
    // Rolls back and throws, so a failed prepare or exec never reaches the next statement.
    const auto fail = [&db](const QSqlQuery& query) {
        const QString text = query.lastError().text();
        db.rollback();
        throw platform::DatabaseError(text.toStdString());
    };
    if (!db.transaction())
        throw platform::DatabaseError(db.lastError().text().toStdString());
    QSqlQuery write(db);
    // Matching on ISN, a second save updates each kind's row instead of adding another.
    if (!write.prepare(QStringLiteral("UPDATE OR INSERT INTO APM_VEIDI (ISN, GNOS, KASES_APMAKSA) VALUES (?, ?, ?) MATCHING (ISN)")))
        fail(write);
    for (const SavedPaymentKind& kind : kinds) {
        write.bindValue(0, kind.number);
        // GNOS is VARCHAR(15), so longer names are cut to their first 15 characters.
        write.bindValue(1, kind.name.left(15));
        write.bindValue(2, kind.drawerCash ? QStringLiteral("T") : QStringLiteral("F"));
        if (!write.exec())
            fail(write);
    }
    if (!db.commit())
        throw platform::DatabaseError(db.lastError().text().toStdString());
}
