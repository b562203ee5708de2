// tillora-tills --show FILE: prints a dBase table, one record a line, texts from Windows-1257.
// tillora-tills --show-kase FILE: prints table KASE of a second database, one receipt a line.
// tillora-tills --show-goods FILE: prints a till database's goods as --show prints ITEMS.DBF's
// first three columns (code, name, price).
// tillora-tills FOLDER [SERVER] [--refuse-kvitsnr=N] [--till=NAME=PATH]: makes a fleet of three
// tills in FOLDER for the back office: RIGA and CESIS with a day of sales and a Z report each
// (CESIS through the Firebird server SERVER, "127.0.0.1/port", when one is given), JELGAVA
// unreachable; KASES.DBF, the exchange tables ITEMS, KLIENTI, VALUTAS, USERS and NODALAS (what the
// demo till holds, as RIGA and CESIS do) and the items file PRECES.DAT beside them; the second
// database tills/AD/AUTODIREKCIJA.GDB (for the alias "AD"), whose table KASE refuses receipt N when
// asked to. --till puts a till of its own (the demo's) first in KASES.DBF, under NAME with its
// database PATH, and the exchange tables and PRECES.DAT are written from what that till holds.
#include "till_fleet.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include "codepage_1257.h"
#include "database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>

namespace {

// Prints the rows of `select` on the database file under `header`, one a line, amounts with two
// decimals.
void showRows(const char* file, const platform::DatabaseLogin& login, const char* header, const char* select) {
    const QSqlDatabase db = platform::openDatabaseAt(platform::parseDatabaseLocation(std::filesystem::absolute(file).string()),
                                                     QStringLiteral("show"), login);
    QSqlQuery query(db);
    if (!query.exec(QString::fromLatin1(select))) throw std::runtime_error(query.lastError().text().toStdString());
    std::printf("%s\n", header);
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < query.record().count(); ++c)
            values << (query.value(c).metaType().id() == QMetaType::Double ? QString::number(query.value(c).toDouble(), 'f', 2)
                                                                           : query.value(c).toString());
        std::printf("%s\n", qUtf8Printable(values.join(u'|')));
    }
}

// PRECES.DAT of two of the till's goods at their own prices (in hundredths): a pass over the till
// shows the step and changes nothing it sells.
void writePrecesDatOf(const QSqlDatabase& db, const std::filesystem::path& file) {
    QSqlQuery goods(db);
    if (!goods.exec(QStringLiteral("SELECT FIRST 2 ARTIKULS, CENA, GNOS FROM N_PRECE ORDER BY ISN")))
        throw std::runtime_error(goods.lastError().text().toStdString());
    std::ofstream out(file, std::ios::binary);
    while (goods.next())
        out << toCp1257(goods.value(0).toString().trimmed()) << ',' << std::llround(goods.value(1).toDouble() * 100) << ",\""
            << toCp1257(goods.value(2).toString()) << "\",\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tillora-tills FOLDER [127.0.0.1/PORT] [--refuse-kvitsnr=N] | --show FILE.DBF | --show-kase FILE.GDB"
                             " | --show-goods FILE.GDB\n");
        return 2;
    }
    try {
        if (std::string(argv[1]) == "--show" && argc > 2) {
            const DbfTable table = DbfTable::open(argv[2]);
            QStringList header;
            for (const DbfTable::Column& c : table.columns()) header << QString::fromStdString(c.name);
            std::printf("%s\n", qUtf8Printable(header.join(u'|')));
            for (int r = 0; r < table.recordCount(); ++r) {
                if (table.deleted(r)) continue;
                QStringList values;
                for (int c = 0; c < int(table.columns().size()); ++c) values << fromCp1257(table.text(r, c)).trimmed();
                std::printf("%s\n", qUtf8Printable(values.join(u'|')));
            }
            return 0;
        }
        if (std::string(argv[1]) == "--show-kase" && argc > 2) {
            showRows(argv[2], {}, "Klienta_id|Pasut_ID|KvitsNr|Cena|PVN|Summa|SummaApm|DatumsApm|Parskait|nodala|filiale_ID|Grupa",
                     "SELECT KLIENTA_ID, PASUT_ID, KVITSNR, CENA, PVN, SUMMA, SUMMAAPM, DATUMSAPM, PARSKAIT, NODALA, FILIALE_ID, GRUPA "
                     "FROM KASE ORDER BY ID");
            return 0;
        }
        if (std::string(argv[1]) == "--show-goods" && argc > 2) {
            showRows(argv[2], platform::tillDatabaseLogin(), "ARTIKULS|NOSAUKUMS|CENA", "SELECT ARTIKULS, GNOS, CENA FROM N_PRECE ORDER BY ISN");
            return 0;
        }
        const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
        std::string server;
        std::optional<int> refusedKvitsNr;
        std::optional<std::pair<QString, QString>> ownTill;
        const std::string refuseSwitch = "--refuse-kvitsnr=", tillSwitch = "--till=";
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument.starts_with(refuseSwitch)) {
                refusedKvitsNr = std::stoi(argument.substr(refuseSwitch.size()));
            } else if (argument.starts_with(tillSwitch)) {
                const QString value = QString::fromStdString(argument.substr(tillSwitch.size()));
                const qsizetype eq = value.indexOf(u'=');
                if (eq < 1 || eq + 1 == value.size()) throw std::runtime_error("--till wants NAME=PATH");
                ownTill.emplace(value.left(eq), value.mid(eq + 1));
            } else {
                server = argument;
            }
        }
        // The fleet's tills are made as the demo till is, and the exchange tables are written from
        // what the first holds: a pass sends the demo till's own goods, departments, customers,
        // currencies and cashiers, whichever till of the fleet or the demo it reaches.
        tills::TillFleet fleet(folder / "tills", server);
        const QDate today = QDate::currentDate();
        // Table KASE tells tills apart by the first two letters of their names.
        const QString kase1 = fleet.addTill(QStringLiteral("RIGA"), false, tills::TillData::Demo);
        const QString kase2 = fleet.addTill(QStringLiteral("CESIS"), !server.empty(), tills::TillData::Demo);
        fleet.addSecondDatabase();
        if (refusedKvitsNr) fleet.refuseKvitsNr(*refusedKvitsNr);
        const QString bread = QStringLiteral("4750001000017"), milk = QStringLiteral("4750001000031");
        for (const QString& till : {QStringLiteral("RIGA"), QStringLiteral("CESIS")}) {
            fleet.sell(till, 1, today, {{bread, 2.15, 3}, {milk, 1.09, 2}});
            fleet.sell(till, 2, today, {{bread, 2.15, 1}}, true);
            fleet.annul(till, 3, today, {{milk, 1.09, 5}});
            fleet.sell(till, 4, today, {{QStringLiteral("9999"), 2.50, 1, 0, 1, true}});
            fleet.zReport(till, 1, today);
        }
        std::vector<std::vector<QString>> kases = {{QStringLiteral("RIGA"), kase1, QStringLiteral("F"), {}},
                                                   {QStringLiteral("CESIS"), kase2, QStringLiteral("F"), {}},
                                                   {QStringLiteral("JELGAVA"), tills::TillFleet::refusedServerPath(), QStringLiteral("F"), {}}};
        if (ownTill) {
            const QString& path = ownTill->second;
            {
                const QSqlDatabase own = platform::openDatabaseAt(platform::parseDatabaseLocation(path.toStdString()),
                                                                  QStringLiteral("own"), platform::tillDatabaseLogin());
                tills::WriteExchangeTablesOf(own, folder);
                writePrecesDatOf(own, folder / "PRECES.DAT");
            }
            platform::closeDatabase(QStringLiteral("own"));
            kases.insert(kases.begin(), {ownTill->first, path, QStringLiteral("F"), {}});
        } else {
            tills::WriteExchangeTablesOf(fleet.db(QStringLiteral("RIGA")), folder);
            // Prices in hundredths, names quoted, Windows-1257 bytes ("\xE2" is ā).
            std::ofstream(folder / "PRECES.DAT", std::ios::binary) << "1001,125,\"Maize rudzu\",\r\n2001,349,\"Kafija mal\xE2ta\",\r\n";
        }
        fleet.closeConnections();
        tills::TillFleet::WriteKases(folder, kases);
        std::printf("KASES.DBF and the exchange tables in %s\n", folder.c_str());
        std::printf("The second database: %s\n", (folder / "tills" / "AD" / "AUTODIREKCIJA.GDB").c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillora-tills: %s\n", e.what());
        return 1;
    }
}
