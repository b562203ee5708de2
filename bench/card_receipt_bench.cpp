// A 10-line receipt (2 in a short run) paid by card with F12 on the real till, offscreen, on the real clock: the
// payment terminal simulator answering at 9600 baud through the terminal control, the printer
// simulator taking bytes at 9600 baud and the fiscal-memory module simulator at 115200 baud. The
// cashier presses "Veikt operāciju" the moment the card dialog shows.
//
// Prints elapsed / (wire time of the three lines + the waits the till must take: the 300 ms after
// the terminal's request and one 10 ms poll for each hand-over of the terminal's port between the
// control and its forwarding worker, two for each of the three terminal operations). The aim is
// at most 1.2.
#include "bench_folder.h"
#include "driven_till.h"
#include "scripted_processes.h"

#include "control.h"
#include "karsu_autorizacija.h"
#include "serial_link.h"
#include "terminal_sim.h"

#include "clock.h"
#include "database.h"
#include "till_database.h"
#include "ui_services.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

namespace {

constexpr long kTerminalBaud = 9600;
const int kLines = bench::RunSize(10, 2);
constexpr double kRequestWait = 0.300;
constexpr double kPipePoll = 0.010;
constexpr int kTerminalOperations = 3;  // state, transaction, settlement
// Longer than any chunk the printer takes here is on its line: quiet that long, it has all.
constexpr int kPrinterQuietMs = 1500;

// Bytes of the terminal's frames on its line: STX, the text, ETX, two check characters, and the
// acknowledgement each frame gets.
long FrameBytes(const std::vector<std::string>& frames) {
    long bytes = 0;
    for (const std::string& f : frames) bytes += long(f.size()) + 5;
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("tillora-card-bench-" + std::to_string(::getpid()));
    auto& store = enterBenchFolder(dir);
    platform::ui::setMessageHandler([](const platform::ui::MessageRequest& m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return int(platform::ui::Ok);
    });
    ScriptedProcesses processes;
    ProcessListScope processScope(processes);

    const fs::path database = dir / "POS_DATI.GDB";
    schema::createDemoDatabase(database);
    platform::defineAlias(platform::kPosDbAlias, database.string(), store);
    driven_till::writeSetup(store);
    store.writeText(kSetupKey, "EFT", "2");
    store.writeInteger(kSetupKey, "CHIPReader", 4);
    store.writeText(kSetupKey, "SerialPortSpeed", std::to_string(kTerminalBaud));
    if (DllRegisterServer() != 0) return 1;
    driven_till::Devices devices;
    sim::PaymentTerminalSim terminal;
    if (!devices.start(dir, dir / "ports", true) || !terminal.start(dir / "ports", "COM4", kTerminalBaud)) {
        std::fprintf(stderr, "a simulator did not start or the module did not answer\n");
        return 1;
    }
    if (!driven_till::openSaleWindow()) {
        std::fprintf(stderr, "the sale window did not open\n");
        return 1;
    }
    for (int i = 0; i < kLines; ++i) {
        POSMain->edArtikuls->setText(QStringLiteral("4750001000017"));
        POSMain->edArtikulsKeyPress(13);
    }
    // The dialog made (and the control with it) before the clock starts, as after the first card
    // payment of a day.
    POSMain->KartesForma();
    devices.printer->waitIdle(kPrinterQuietMs, 60000);
    const long printerBefore = devices.printer->bytesReceived();
    const auto moduleBefore = devices.fiscal->bytesReceived() + devices.fiscal->bytesSent();
    terminal.clearRequests();

    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&press] {
        if (KarsuAutorizacija && KarsuAutorizacija->isVisible()) {
            press.stop();
            KarsuAutorizacija->btProcess->click();
        }
    });
    press.start(1);
    const auto start = Steady::now();
    POSMain->ApmaksaArKartiEFTClick();
    // The printer's line still carries the last slip: its end is the last byte taken.
    devices.printer->waitIdle(kPrinterQuietMs, 600000);
    const double elapsed = std::chrono::duration<double>(Steady::now() - start).count() - kPrinterQuietMs / 1000.0;
    const bool closed = POSMain->RinduSkaits == 0;

    const double printerWire = double(devices.printer->bytesReceived() - printerBefore) * 10 / driven_till::kPrinterBaud;
    const double moduleWire =
        double(devices.fiscal->bytesReceived() + devices.fiscal->bytesSent() - moduleBefore) * 10 / driven_till::kModuleBaud;
    const double terminalWire = double(FrameBytes(terminal.requests()) + FrameBytes(terminal.sentFrames())) * 10 / kTerminalBaud;
    const double waits = kRequestWait + 2 * kTerminalOperations * kPipePoll;
    const double ratio = elapsed / (printerWire + moduleWire + terminalWire + waits);
    std::printf("receipt closed %d\n", int(closed));
    std::printf("printer wire %6.3f s  module wire %6.3f s  terminal wire %6.3f s  waits %6.3f s  elapsed %6.3f s  "
                "ratio %.3f (target <= 1.2)\n",
                printerWire, moduleWire, terminalWire, waits, elapsed, ratio);

    driven_till::closeTill();
    terminal.stop();
    payvo::closeProcessPort();
    devices.stop();
    platform::ui::setMessageHandler({});
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return bench::ExitStatus(closed, ratio <= 1.2);
}
