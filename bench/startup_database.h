// The start-up bench's till database, which the journal-review and return benches work on too:
// items "B0", "B1", .. and journal rows of five a receipt, spread over the 200 days before today,
// each made inside the server by loops. A full run's database holds 1,000,000 items and 5,000,000
// journal rows (25,000 a day) and is made once; a short run's is small.
#pragma once

#include "bench_folder.h"
#include "short_run.h"

#include "database.h"
#include "till_database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

struct StartupDatabaseSize {
    int items;
    int journalRows;
    int rowsADayRun;  // journal rows of one day that follow one another; the days then repeat
};

inline StartupDatabaseSize StartupSize() {
    return RunSize(StartupDatabaseSize{1'000'000, 5'000'000, 5000}, StartupDatabaseSize{1000, 4000, 10});
}

namespace detail {

inline void runOrExit(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

}  // namespace detail

// POS_DATI_BIG.GDB in the bench's data folder, made when it is not there yet.
inline std::filesystem::path StartupDatabase(const BenchDataFolder& folder) {
    const std::filesystem::path file = folder.path() / "POS_DATI_BIG.GDB";
    if (std::filesystem::exists(file)) return file;
    const StartupDatabaseSize size = StartupSize();
    std::printf("making %s (%d items, %d journal rows)...\n", file.c_str(), size.items, size.journalRows);
    std::fflush(stdout);
    schema::createDemoDatabase(file);
    {
        QSqlDatabase db = platform::openDatabaseAt(platform::parseDatabaseLocation(file.string()), "BENCH_MAKE");
        detail::runOrExit(db, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                             "INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES "
                                             "('B' || :i, 'Prece ' || :i, 'gab.', 1, 1 + MOD(:i, 500) / 100.0); i = i + 1; END END")
                                  .arg(size.items));
        constexpr int kRowsABlock = 500'000;
        for (int done = 0; done < size.journalRows; done += kRowsABlock) {
            const int end = std::min(done + kRowsABlock, size.journalRows);
            detail::runOrExit(db, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN WHILE (i < %2) DO BEGIN "
                                                 "INSERT INTO REALIZ (CEKA_NR, DATUMS, LAIKS, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, "
                                                 "ATLAIDE, KASIERIS, ANULETS) VALUES (:i / 5, CURRENT_DATE - MOD(:i / %4, 200), "
                                                 "'12:00:00', 'B' || MOD(:i, %3), 1.5, 1, 1, 0, 'ADMIN', 'F'); i = i + 1; END END")
                                      .arg(done)
                                      .arg(end)
                                      .arg(size.items)
                                      .arg(size.rowsADayRun));
            std::printf("  %d journal rows\n", end);
            std::fflush(stdout);
        }
        db.close();
    }
    platform::closeDatabase("BENCH_MAKE");
    return file;
}

}  // namespace bench
