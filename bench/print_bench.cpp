// Printing speed: a 40-line receipt (4 lines in a short run) to the printer simulator taking bytes at 9600 baud, per printer
// type. Prints elapsed / (wire time + the waits the printer type prescribes); the aim is <= 1.1.
#include "bench_folder.h"
#include "fmproc.h"
#include "printclass.h"
#include "printer_sim.h"
#include "settings_store.h"
#include "ui_services.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kLines = bench::RunSize(40, 4);
constexpr long kBaud = 9600;
// The prescribed waits count only for printer types whose waitAfterEveryLine is set: 40 lines at
// 300 ms each add 12 s to the expected time.
constexpr int kLineWaitMs = 300;

// The ratio, or none when the printer did not get every line within two minutes.
std::optional<double> runType(int type, const std::filesystem::path& root) {
    // Each type gets its own subfolder of the root, and its settings store is given the printer
    // and display ports before the printer object is made.
    const auto dir = root / ("type" + std::to_string(type));
    auto& settings = enterBenchFolder(dir);
    const char* key = "Software\\TOVEL\\Tillora\\Setup";
    settings.writeInteger(key, "FMTips", 0);
    settings.writeInteger(key, "PrinteraPorts", 1);
    settings.writeInteger(key, "KlDisplejsPorts", 2);

    sim::PrinterSimulator printer(type);
    if (!printer.start(dir / "ports", "COM1")) {
        std::fprintf(stderr, "printer simulator did not start\n");
        std::exit(1);
    }
    printer.setReceivePacing(kBaud);
    TFMProc fm;
    TPrintClass print(type, &fm);
    // Let the printer settle and take the counts only then, so that bytes and lines sent while the
    // print object starts up are not counted as the receipt's.
    printer.waitIdle(200);
    const long before = printer.bytesReceived();
    const std::size_t linesBefore = printer.receipt().size();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kLines; ++i)
        print.DrukaUzCeka(QStringLiteral("%1 Āboli Šķirne Nr.%2   1.000 x 1.25").arg(i, 2).arg(i), false, 1);
    const auto deadline = start + std::chrono::minutes(2);
    // Poll every 1 ms until every receipt line has arrived, so the elapsed time includes the wire
    // time of the last line.
    while (printer.receipt().size() < linesBefore + std::size_t(kLines) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (printer.receipt().size() < linesBefore + std::size_t(kLines)) {
        std::fprintf(stderr, "type %d: the printer got %zu of the %d lines\n", type, printer.receipt().size() - linesBefore, kLines);
        printer.stop();
        return std::nullopt;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const long bytes = printer.bytesReceived() - before;
    // Each byte takes 10 bits on the line: 2400 bytes at 9600 baud come to 2.5 s.
    const double wire = double(bytes) * 10 / kBaud;
    const bool waits = print::printerType(type).waitAfterEveryLine;
    const double prescribed = waits ? kLines * kLineWaitMs / 1000.0 : 0;
    const double ratio = elapsed / (wire + prescribed);
    std::printf("type %d %-28s %5ld bytes  wire %6.3f s  waits %6.3f s  elapsed %6.3f s  ratio %.3f\n", type,
                std::string(print::printerType(type).name).c_str(), bytes, wire, prescribed, elapsed, ratio);
    printer.stop();
    return ratio;
}

}  // namespace

int main(int argc, char** argv) {
    // Answer every message with Ok so that no dialog stops an unattended run.
    platform::ui::setMessageHandler([](const platform::ui::MessageRequest&) { return int(platform::ui::Ok); });
    const auto root = std::filesystem::temp_directory_path() / ("tillora-print-bench-" + std::to_string(::getpid()));
    std::vector<int> types;
    // Types named on the command line replace the default list; atoi turns an argument that is not
    // a number into type 0.
    for (int i = 1; i < argc; ++i) types.push_back(std::atoi(argv[i]));
    if (types.empty()) types = {0, 1, 2, 5, 6, 7};  // the 9600-baud types
    double worst = 0;
    bool printed = true;
    for (int type : types) {
        const std::optional<double> ratio = runType(type, root);
        // A type whose lines did not all arrive makes the run fail and adds 0 to the worst ratio.
        printed = printed && ratio;
        worst = std::max(worst, ratio.value_or(0.0));
    }
    // Step out of the root before removing it, because the last type's folder is still the current
    // directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root);
    std::printf("worst ratio %.3f (target <= 1.1)\n", worst);
    // Only missing lines fail the run; the worst ratio is printed but never judged.
    return printed ? 0 : 1;
}
