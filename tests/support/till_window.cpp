/*
 * Drives the till's own windows inside the test process. SetUp loads the demo data and writes the
 * Setup values, then starts the simulated fiscal module, printer and display (and a scale and
 * scanner when asked) on their COM files before any window opens. It then opens the data module
 * and the start form, and the cashier logs in through the real password dialog. TearDown deletes
 * the windows before it stops the devices. Helpers read the printed paper and the module's
 * records, and change the database from a second process while the till runs.
 */
#include "till_window.h"

#include "datumodelis.h"
#include "fmproc.h"
#include "password_dlg.h"
#include "posmain.h"
#include "start_form.h"

#include "memorix.h"
#include "session.h"
#include "till_database.h"
#include "ui_services.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace testsupport {

void writeTillSetup(platform::SettingsStore& store, int printerType) {
    store.writeText("Control Panel\\International", "sDecimal", ".");
    store.writeInteger(kSetupKey, "FMTips", 1);
    store.writeInteger(kSetupKey, "FMPort", 1);
    store.writeInteger(kSetupKey, "Printeris", printerType);
    store.writeInteger(kSetupKey, "PrinteraPorts", 2);
    store.writeInteger(kSetupKey, "KlDisplejsPorts", 3);
    store.writeInteger(kSetupKey, "KlDispejaTips", 0);
    store.writeInteger(kSetupKey, "CekaValuta", 1);
}

bool TillDevices::startDevices(const std::filesystem::path& folder, const std::filesystem::path& portsDir,
                               const TillOptions& options, long moduleBaud, long printerBaud) {
    // The module's memory is kept in a file in the test's folder, so it outlasts the simulator
    // until that folder goes.
    fiscal = std::make_unique<sim::FiscalMemorySim>(folder / "fiscal-memory.bin");
    // The simulator must listen before this process opens the module and clears its store; the
    // chain stops at the first step that fails.
    if (!fiscal->start(portsDir, "COM1", moduleBaud) || MEMORIX_OpenComPort(1, int(kModuleBaud)) != 0 || HT_ClearAll() != 0)
        return false;
    if (options.openingRecord && FM_AppendRecord("0", "opening", 7) != 0) return false;
    printer = std::make_unique<sim::PrinterSimulator>(options.printerType);
    // Paced only when a rate is given; 0 lets the printer take bytes as fast as they come.
    if (printerBaud > 0) printer->setReceivePacing(printerBaud);
    if (!printer->start(portsDir, "COM2")) return false;
    // The scale and the scanner stand where the settings say, as tillora-devices puts them.
    const auto& settings = platform::SettingsStore::current();
    const auto svariCom = settings.readInteger(kSetupKey, "SvariCom");
    const auto svariTips = sim::scaleModel(int(settings.readInteger(kSetupKey, "SvariTips").value_or(0)));
    // A scale is simulated only when its port is set above 0 and its type maps to a known model.
    if (svariCom && *svariCom > 0 && svariTips) {
        scale = std::make_unique<sim::ScaleSim>(*svariTips);
        if (!scale->start(portsDir, "COM" + std::to_string(*svariCom))) return false;
    }
    const auto skanerisCom = settings.readInteger(kSetupKey, "SkanerisCom");
    // Only a port above 1 starts a scanner.
    if (skanerisCom && *skanerisCom > 1) {
        scanner = std::make_unique<sim::ScannerSim>();
        if (!scanner->start(portsDir, "COM" + std::to_string(*skanerisCom))) return false;
    }
    if (!options.display) return true;
    display = std::make_unique<sim::DisplaySimulator>(0);
    return display->start(portsDir, "COM3");
}

void TillDevices::stopDevices() {
    // The module's port in this process closes first, and each running simulator is stopped before
    // any object is freed.
    MEMORIX_CloseComPort();
    if (printer) printer->stop();
    if (display) display->stop();
    if (fiscal) fiscal->stop();
    printer.reset();
    display.reset();
    scale.reset();
    scanner.reset();
    fiscal.reset();
}

void openStartForm() {
    // Sets the till's global pointers, which closeTill() deletes.
    DatuModelis = new TDatuModelis(nullptr);
    StartForm = new TStartForm;
    StartForm->show();
}

void logInAs(const QString& user, const QString& password) {
    // Made on first use with the start form as its parent, then reused by later log-ins.
    if (!PasswordDlg) PasswordDlg = new TPasswordDlg(StartForm);
    PasswordDlg->shLietotajs->setText(user);
    PasswordDlg->Password->setText(password);
    PasswordDlg->BtOKClick();
}

bool startSaleWindow() {
    try {
        // The pointer is not kept here; the tests reach the window through POSMain.
        new TPOSMain;
        return true;
    } catch (const platform::ui::ProgramEnded&) {
        return false;
    }
}

void closeTill() {
    // Deleted in reverse of the order they were made; deleting a null pointer does nothing.
    delete POSMain;
    delete StartForm;
    delete DatuModelis;
}

void TillWindowTest::SetUp() {
    DatabaseTest::SetUp();
    // The demo items go into the freshly copied database before any device or window opens.
    platform::runScript(platform::parseDatabaseLocation(databaseFile().string()), schema::demoDataScript());
    writeTillSetup(settings(), options_.printerType);
    if (options_.scaleModel >= 0) {
        // These go into the settings before startDevices(), which reads them to decide which
        // simulators to start.
        settings().writeInteger(kSetupKey, "SvariCom", 4);
        settings().writeInteger(kSetupKey, "SvariTips", options_.scaleModel);
    }
    if (options_.scanner) settings().writeInteger(kSetupKey, "SkanerisCom", 5);
    // A short read timeout for the window tests, restored in TearDown.
    memorix::setReadTimeoutMs(300);
    ASSERT_TRUE(startDevices(dir(), portsDir(), options_));
    // The scripted process list stays in force until TearDown resets this scope.
    processScope_ = std::make_unique<ProcessListScope>(processes);
    openStartForm();
}

void TillWindowTest::TearDown() {
    closeTill();
    stopDevices();
    memorix::setReadTimeoutMs(5000);
    processScope_.reset();
    DatabaseTest::TearDown();
}

QString departmentRates(int percent) {
    QString rates;
    // Each slot is the percent right-aligned in 2 characters followed by a 0 right-aligned in 8,
    // so 24 slots make 240 characters; percent 21 gives "21       0" for each slot.
    for (int slot = 1; slot <= 24; ++slot) rates += QString::asprintf("%2d%8d", percent, 0);
    return rates;
}

QString moduleRecord(const char* name) {
    QString text;
    {
        // The module object lives in its own block so that it is gone before the port is closed
        // below.
        TFMProc fm;
        EXPECT_EQ(fm.Status, 0);
        EXPECT_TRUE(fm.FMRead(QString::fromLatin1(name), text)) << name;
    }
    MEMORIX_CloseComPort();
    return text;
}

void TillWindowTest::writeRecords(const std::vector<std::pair<const char*, QString>>& records) {
    TFMProc fm;
    // The loop stops at the first record the module refuses; the records before it stay written.
    for (const auto& [name, text] : records) ASSERT_TRUE(fm.FMWrite(name, text)) << name;
}

bool TillWindowTest::startTill() {
    logIn();
    if (!start()) return false;
    EXPECT_FALSE(POSMain.isNull());
    return !POSMain.isNull();
}

TPOSMain& TillWindowTest::w() { return *POSMain; }

void TillWindowTest::changeCashier(const QString& user, const QString& password) {
    // Queued so that it runs from the event loop the cashier dialog spins while
    // Kasieramaia1Click() waits for it; it fills in the dialog and confirms it there.
    QTimer::singleShot(0, [user, password] {
        PasswordDlg->shLietotajs->setText(user);
        PasswordDlg->Password->setText(password);
        PasswordDlg->BtOKClick();
    });
    w().Kasieramaia1Click();
    ASSERT_EQ(w().Kasieris, user);
}

void TillWindowTest::enter(const QString& text) {
    w().edArtikuls->setText(text);
    // A real Return key event through Qt, so the field's key handling runs as it does for a
    // cashier.
    QTest::keyClick(w().edArtikuls, Qt::Key_Return);
}

void changeDemoItemsFromAnotherProcess(const std::filesystem::path& database, const std::string& newCode, double newPrice) {
    SqlPeer peer(database.string());
    ASSERT_EQ(peer.greeting(), "READY");
    EXPECT_EQ(peer.run("UPDATE N_PRECE SET CENA = 9.99 WHERE ARTIKULS = '4750001000017'"), "OK");
    EXPECT_EQ(peer.run("UPDATE N_PRECE SET GNOS = 'Baltmaize jaunā' WHERE ARTIKULS = '4750001000024'"), "OK");
    // QString::number writes the price with a point and two decimals whatever the locale: 1.5
    // becomes 1.50.
    EXPECT_EQ(peer.run("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('" + newCode + "', 'Jauna prece', 'gab.', 1, " +
                       QString::number(newPrice, 'f', 2).toStdString() + ")"),
              "OK");
}

std::vector<std::string> TillWindowTest::paper() {
    // The short sleep lets bytes already sent reach the simulator before waitIdle() watches for
    // quiet.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    printer->waitIdle(100);
    return printer->receipt();
}

bool TillWindowTest::printed(const std::string& line) {
    const auto all = paper();
    // A line counts only when it matches whole.
    return std::find(all.begin(), all.end(), line) != all.end();
}

QString TillWindowTest::record(const char* name) {
    QString text;
    // Reads through the sale window's own module object, so the window must still exist.
    EXPECT_TRUE(w().FMProc->FMRead(QString::fromLatin1(name), text)) << name;
    return text;
}

}  // namespace testsupport
