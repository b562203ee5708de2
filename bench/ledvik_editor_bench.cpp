// The items page of the back office on a till of 100,000 items: showing "Preču saraksts" and
// searching the name that sorts last, timed to the moment the list's current row is on it,
// against reading the page's query to its end on the same till in the same run. The embedded
// database engine works in this process, so both are timed as the process's processor time,
// which other work on the machine does not stretch; each is the best of three. Prints both
// times and the ratio; the aim is <= 1.5.
//   ledvik_editor_bench [items]            (a short run: 100 items)
#include "bench_folder.h"
#include "ledvikform.h"
#include "till_fleet.h"

#include "database.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

double processSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The page's query as the data module has always read the items.
const QString kPrecesQuery = QStringLiteral(
    "SELECT ISN, ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA, ATLAIDE, IZP_SAK_D, IZP_SAK_T, IZP_BEIG_D, IZP_BEIG_T, SHORTKEY, CENA2, "
    "DAUDZUMS2, TARA, NEDOT_ATL, NEDOT_ATL2, KEY_BUTTON, KEY_RADITCENU, WARNING, SKKASTE, SKKASTELIELA, SKPALETE, EAN_KASTE, "
    "EAN_KASTELIELA, EAN_PALETE FROM N_PRECE ORDER BY ARTIKULS");

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int itemCount = argc > 1 ? std::atoi(argv[1]) : bench::RunSize(100000, 100);
    const auto dir = std::filesystem::temp_directory_path() / ("tillora-editor-bench-" + std::to_string(::getpid()));
    enterBenchFolder(dir);

    tills::TillFleet fleet(dir / "tills");
    const QString path = fleet.addTill(QStringLiteral("K1"));
    {
        QSqlQuery fill(fleet.db(QStringLiteral("K1")));
        // Numbered items, and one whose name sorts after all of them (and its article too).
        const bool ok = fill.exec(QStringLiteral("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) "
                                                 "WITH RECURSIVE D (I) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM D WHERE I < 99) "
                                                 "SELECT 1, LPAD(N, 13, '4750000000000'), 'Prece Nr. ' || N, 'gab.', 1, 1 + MOD(N, 500) / 100.0 "
                                                 "FROM (SELECT A.I * 10000 + B.I * 100 + C.I AS N FROM D A CROSS JOIN D B CROSS JOIN D C) "
                                                 "WHERE N < %1")
                                      .arg(itemCount - 1)) &&
                        fill.exec(QStringLiteral("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA) VALUES (1, '9999999999999', 'Žāvēta zivs', 1, 5)"));
        if (!ok) {
            std::fprintf(stderr, "filling the till: %s\n", qPrintable(fill.lastError().text()));
            return 1;
        }
    }
    fleet.closeConnections();
    tills::TillFleet::WriteKases(dir, {{QStringLiteral("K1"), path, QStringLiteral("F"), {}}});

    // The baseline: the page's query read to its end on the till connection.
    double baseline = 1e9;
    for (int run = 0; run < 3; ++run) {
        QSqlDatabase db = ConnectTill(path);
        const double started = processSeconds();
        QSqlQuery query(db);
        int rows = 0;
        if (!query.exec(kPrecesQuery)) return 1;
        while (query.next()) ++rows;
        baseline = std::min(baseline, processSeconds() - started);
        if (rows != itemCount) std::fprintf(stderr, "read %d rows\n", rows);
    }

    double search = 1e9;
    bool found = true;
    for (int run = 0; run < 3; ++run) {
        TLedvikDati dati;
        TLedvik window(dati, false);
        window.show();
        const double started = processSeconds();
        window.PageControl->setCurrentWidget(window.TabSheet3);
        window.shMekletPreces->setText(QStringLiteral("žāvēta ZIVS"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(window.shMekletPreces, &enter);
        const int row = window.Preces->currentRow();
        search = std::min(search, processSeconds() - started);
        QAbstractItemModel* model = window.Preces->rows()->model();
        found = found && model->data(model->index(row, window.Preces->rows()->column(QStringLiteral("GNOS")))).toString() == u"Žāvēta zivs";
    }
    std::printf("%d items on one till\n", itemCount);
    std::printf("reading the page's query      %8.3f s\n", baseline);
    std::printf("showing the page, searching   %8.3f s  ratio %.2f\n", search, search / baseline);
    std::printf("aim: ratio <= 1.5\n");
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    fleet.closeConnections();
    std::filesystem::remove_all(dir);
    if (!found) std::fprintf(stderr, "the search did not reach the item\n");
    return found ? 0 : 1;
}
