// Start-up of the till from launch to the ready sale window, offscreen, with the fiscal memory,
// printer and display simulated and a till database of 1,000,000 items and 5,000,000 journal
// rows (startup_database.h). The prescribed waits (the 4 s after ending Fiskon, printer pauses) run on a clock that
// does not wait, so the figure is the till's own work.
//
//   till_startup_bench [runs]        (the database is made once in $TILLORA_BENCH_DIR,
//                                     default /tmp/tillora-bench, and reused; a short run
//                                     makes one start on a small database of its own)
#include "datumodelis.h"
#include "password_dlg.h"
#include "posmain.h"
#include "processes.h"
#include "start_form.h"

#include "clock.h"
#include "database.h"
#include "display_sim.h"
#include "fiscal_memory_sim.h"
#include "memorix.h"
#include "printer_sim.h"
#include "settings_store.h"
#include "startup_database.h"
#include "ui_services.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The process list as a lone till sees it (the bench binary has another name).
class AloneProcesses : public ProcessControl {
public:
    std::optional<std::vector<platform::ProcessEntry>> snapshot() override {
        return std::vector<platform::ProcessEntry>{{platform::currentProcessId(), "tillora"}};
    }
    int ownProcessId() override { return platform::currentProcessId(); }
    bool terminate(int) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::RunSize(3, 1);
    const BenchDataFolder data;
    const fs::path& dir = data.path();
    fs::create_directories(dir / "ports");
    fs::current_path(dir);
    ::setenv("TILLORA_PORTS", (dir / "ports").c_str(), 1);
    const fs::path database = bench::StartupDatabase(data);

    platform::ManualClock clock(std::chrono::system_clock::now());
    platform::setClock(&clock);
    platform::ui::setMessageHandler([](const platform::ui::MessageRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return int(platform::ui::Ok);
    });
    AloneProcesses processes;
    SetProcessControl(&processes);

    double best = 1e9;
    bool ready = true;
    for (int run = 0; run < runs; ++run) {
        fs::remove(dir / "registry.reg");
        fs::remove(dir / "fiscal-memory.bin");
        platform::SettingsStore::setCurrent(dir / "registry.reg");
        auto& store = platform::SettingsStore::current();
        store.writeText("Control Panel\\International", "sDecimal", ".");
        platform::defineAlias("POS_DB", database.string());
        const char* setup = "Software\\TOVEL\\Tillora\\Setup";
        store.writeInteger(setup, "FMTips", 1);
        store.writeInteger(setup, "FMPort", 1);
        store.writeInteger(setup, "Printeris", 0);
        store.writeInteger(setup, "PrinteraPorts", 2);
        store.writeInteger(setup, "KlDisplejsPorts", 3);
        store.writeText(setup, "EFT", "1");  // the Fiskon step and its wait are taken too
        store.writeInteger(setup, "CekaValuta", 1);
        store.writeText(setup, "Kontrollenta2", "");
        sim::FiscalMemorySim fiscal(dir / "fiscal-memory.bin");
        sim::PrinterSimulator printer(0);
        sim::DisplaySimulator display(0);
        if (!fiscal.start(dir / "ports", "COM1") || !printer.start(dir / "ports", "COM2") || !display.start(dir / "ports", "COM3"))
            return 1;
        MEMORIX_OpenComPort(1, 115200);
        HT_ClearAll();  // a new module's store, emptied as its initialisation does
        store.writeText("Software\\TOVEL\\Tillora\\Password", "LastUser", "ADMIN");

        // Launch: from the data module to the ready window (the log-in's typing excluded).
        const auto started = std::chrono::steady_clock::now();
        DatuModelis = new TDatuModelis(nullptr);
        StartForm = new TStartForm;
        StartForm->show();
        PasswordDlg = new TPasswordDlg(StartForm);
        PasswordDlg->Password->setText("1");
        PasswordDlg->BtOKClick();
        auto* window = new TPOSMain;
        window->show();
        QCoreApplication::processEvents();
        ready = ready && window->isVisible() && window->edArtikuls->isEnabled();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::printf("run %d: ready in %.0f ms\n", run + 1, ms);
        best = std::min(best, ms);

        delete window;
        delete StartForm;
        delete DatuModelis;
        platform::closeDatabase(TDatuModelis::kPosDb);
        platform::closeDatabase(TDatuModelis::kStockara);
        MEMORIX_CloseComPort();
    }
    std::printf("till start-up: best %.0f ms of %d runs (target under 1500 ms)\n", best, runs);
    SetProcessControl(nullptr);
    platform::setClock(nullptr);
    return bench::ExitStatus(ready, best < 1500);
}
