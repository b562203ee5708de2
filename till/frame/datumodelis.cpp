#include "datumodelis.h"

#include "database.h"

#include <QSqlRecord>

QPointer<TDatuModelis> DatuModelis;

namespace {

QSqlDatabase connected(const QString& name) {
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) return db;
    }
    return platform::openDatabase(name.toStdString(), name, platform::tillDatabaseLogin());
}

}  // namespace

TDatuModelis::TDatuModelis(QObject* owner) : QObject(owner) { setObjectName("DatuModelis"); }

TDatuModelis::~TDatuModelis() = default;

QSqlDatabase TDatuModelis::POS_DB() { return connected(kPosDb); }

void TDatuModelis::ConnectPOS_DB() { POS_DB(); }

QSqlDatabase TDatuModelis::STOCKARA() { return connected(kStockara); }

void TDatuModelis::ConnectSTOCKARA() { STOCKARA(); }

void TDatuModelis::OpenDati() {
    // A till database made before the rows kept the tax rate their receipt printed, the number of
    // the receipt a return by number returns and the row each of its lines takes back, a sold
    // voucher's reference, the card charges its card rows stand for, or the price a line was sold
    // at, gets the column before the first receipt is stored.
    const struct {
        const char* column;
        const char* script;
    } added[] = {{"PVN_LIKME", "ALTER TABLE REALIZ ADD PVN_LIKME INTEGER;"},
                 {"ATGR_CEKA_NR", "ALTER TABLE REALIZ ADD ATGR_CEKA_NR INTEGER;\n"
                                  "CREATE INDEX REALIZ_ATGR_CEKA_NR ON REALIZ (ATGR_CEKA_NR);"},
                 {"ATGR_ISN", "ALTER TABLE REALIZ ADD ATGR_ISN INTEGER;"},
                 {"PREPAID_REF", "ALTER TABLE REALIZ ADD PREPAID_REF VARCHAR(60);"},
                 {"KARTES_DARIJUMI", "ALTER TABLE REALIZ ADD KARTES_DARIJUMI VARCHAR(4000);"},
                 {"PARD_CENA", "ALTER TABLE REALIZ ADD PARD_CENA DOUBLE PRECISION;"}};
    for (const auto& [column, script] : added)
        if (!POS_DB().record(QStringLiteral("REALIZ")).contains(QString::fromLatin1(column)))
            platform::runScript(platform::resolveAlias(kPosDb.toStdString()), script, platform::tillDatabaseLogin());
    platform::ReadCommittedQuery(POS_DB(), QStringLiteral("SELECT ISN FROM REALIZ")).run({}, 1);
}

void TDatuModelis::OpenKlienti() {
    platform::ReadCommittedQuery query(POS_DB(), QString::fromLatin1(kKlientiQuery));
    Klienti.setRecords(query.columns(), query.run());
}

