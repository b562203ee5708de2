/*
 * Tests that devices::startConfigured reads the till's setup values and starts one simulated
 * device for each configured port, with a link under portsDir() named after the port. A test
 * writes setup keys, starts the table, talks to a device through platform::SerialPort or the
 * device's own library, and waits with waitIdle. Only then does it call saveViews and read the
 * view file it writes into dir(), such as paper-COM2.txt. The tests also cover repeated runs that
 * share links and paper files, the display sharing the printer's port, the scale port taken from
 * Options, and how setupNumber reads values.
 */
#include "cardeon.h"
#include "device_table.h"
#include "razevedu.h"
#include "scale.h"
#include "serial_port.h"
#include "test_environment.h"

#include <filesystem>

namespace {

class DeviceTableTest : public testsupport::TestEnvironment {
protected:
    // Only scalePort is set by name below; the other fields are passed by position.
    devices::Options options() { return {portsDir(), dir(), false, {}}; }
};

TEST_F(DeviceTableTest, StartsWhatTheSetupKeyNamesOnItsPorts) {
    // The fiscal memory on COM4, printer type 0 on COM2 and the display on COM3 give three
    // devices, each with its own link.
    setupText("FMTips", "1");
    setupInteger("FMPort", 4);
    setupInteger("PrinteraPorts", 2);
    setupInteger("Printeris", 0);
    setupInteger("KlDisplejsPorts", 3);
    auto running = devices::startConfigured(settings(), options());
    ASSERT_EQ(running.size(), 3u);
    for (const char* port : {"COM4", "COM2", "COM3"}) EXPECT_TRUE(std::filesystem::is_symlink(portsDir() / port)) << port;

    platform::SerialPort printer;
    ASSERT_TRUE(printer.open("COM2"));
    ASSERT_TRUE(printer.configure({.baud = 9600}));
    const std::string line = "Maize 1.20\r\n";
    printer.write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    // The test waits only for the device on COM2, the one written to; saving before it has handled
    // the line could leave the paper file without it.
    for (auto& d : running)
        if (d->port == "COM2") d->device->waitIdle();
    devices::saveViews(running);
    EXPECT_NE(testsupport::readFile(dir() / "paper-COM2.txt").find("Maize 1.20"), std::string::npos);
}

// A second run started while the first is still ending (scripts/demo again): the first one's end
// leaves the links of the second, which the till then opens.
TEST_F(DeviceTableTest, AnEndingRunLeavesTheLinksOfTheRunAfterIt) {
    setupText("FMTips", "0");
    setupInteger("PrinteraPorts", 2);
    setupInteger("Printeris", 0);
    auto first = devices::startConfigured(settings(), options());
    auto second = devices::startConfigured(settings(), options());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Ending the first run must leave the COM2 link in place, and the line written below is looked
    // for only in the second run's view.
    first.clear();
    ASSERT_TRUE(std::filesystem::is_symlink(portsDir() / "COM2"));

    platform::SerialPort printer;
    ASSERT_TRUE(printer.open("COM2"));
    ASSERT_TRUE(printer.configure({.baud = 9600}));
    const std::string line = "Piens 0.89\r\n";
    printer.write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    second[0]->device->waitIdle();
    devices::saveViews(second);
    EXPECT_NE(testsupport::readFile(dir() / "paper-COM2.txt").find("Piens 0.89"), std::string::npos);
}

// The devices started again on the same folder (scripts/demo run again): the paper the printer
// printed before stays, what it prints now after it.
TEST_F(DeviceTableTest, ThePaperOfAnEarlierRunStays) {
    setupText("FMTips", "0");
    setupInteger("PrinteraPorts", 2);
    setupInteger("Printeris", 0);
    // Each call starts a new table and saves its views once right after starting and again after
    // printing, so a save at start must not wipe the earlier run's paper. ASSERT inside the lambda
    // leaves only the lambda.
    const auto print = [&](const std::string& line) {
        auto running = devices::startConfigured(settings(), options());
        ASSERT_EQ(running.size(), 1u);
        devices::saveViews(running);
        platform::SerialPort printer;
        ASSERT_TRUE(printer.open("COM2"));
        ASSERT_TRUE(printer.configure({.baud = 9600}));
        printer.write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
        running[0]->device->waitIdle();
        devices::saveViews(running);
    };
    print("Maize 1.20\r\n");
    print("Piens 0.89\r\n");
    const std::string paper = testsupport::readFile(dir() / "paper-COM2.txt");
    const std::size_t bread = paper.find("Maize 1.20"), milk = paper.find("Piens 0.89");
    ASSERT_NE(bread, std::string::npos) << paper;
    ASSERT_NE(milk, std::string::npos) << paper;
    // The earlier run's line must come first in the file.
    EXPECT_LT(bread, milk) << paper;
}

TEST_F(DeviceTableTest, ADisplayOnThePrintersPortCarriesThePrinter) {
    setupText("FMTips", "0");
    setupInteger("PrinteraPorts", 2);
    setupInteger("KlDisplejsPorts", 2);
    auto running = devices::startConfigured(settings(), options());
    // A printer and a display on the same port make one device, whose description names the
    // printer behind it.
    ASSERT_EQ(running.size(), 1u);
    EXPECT_NE(running[0]->description.find("receipt printer behind it"), std::string::npos);
}

TEST_F(DeviceTableTest, TheUsbKindAnswersOnTheFirstFtdiLink) {
    // Written as an integer here, FMTips 3 gives one device on the FTDI0 link rather than on a COM
    // port.
    settings().writeInteger(testsupport::kSetupKey, "FMTips", 3);
    auto running = devices::startConfigured(settings(), options());
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]->port, "FTDI0");
    EXPECT_TRUE(std::filesystem::is_symlink(portsDir() / "FTDI0"));
}

TEST_F(DeviceTableTest, TheChipReaderStandsOnItsPortOnlyWithTerminalKindOne) {
    setupText("FMTips", "0");
    setupInteger("CHIPReader", 6);
    // For EFT 2 and 3 the chip reader must be absent, whatever else starts.
    for (const char* kind : {"2", "3"}) {
        setupText("EFT", kind);
        for (const auto& d : devices::startConfigured(settings(), options())) EXPECT_NE(d->description, "chip-card reader") << kind;
    }
    setupText("EFT", "1");
    auto running = devices::startConfigured(settings(), options());
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]->port, "COM6");
    // The card library reaches the reader through the COM6 link; the view file then shows the
    // reader's prompt and "no card".
    EXPECT_EQ(iInitSerialPort(6), CARDEON_OK);
    running[0]->device->waitIdle();
    devices::saveViews(running);
    EXPECT_EQ(testsupport::readFile(dir() / "reader-COM6.txt"), "[   IEVIETOJIET        KARTI]\nno card\n");
}

TEST_F(DeviceTableTest, TheScaleStandsOnThePortTheCommandLineNames) {
    setupText("FMTips", "0");
    devices::Options withScale = options();
    // The scale's port comes from Options, not from a setup key.
    withScale.scalePort = "COM7";
    auto running = devices::startConfigured(settings(), withScale);
    ASSERT_EQ(running.size(), 1u);
    scalvia::Scale scale;
    ASSERT_EQ(scale.Connect(7, 20), scalvia::kDone);
    EXPECT_EQ(scale.Update(), scalvia::kDone);
}

TEST_F(DeviceTableTest, NumbersAreReadAsIntegersOrAsText) {
    setupText("PrinteraPorts", "5");
    setupText("KlDisplejsPorts", "x5");
    // Text "5" reads as 5, while "x5" and a missing key give no value.
    EXPECT_EQ(devices::setupNumber(settings(), "PrinteraPorts"), 5);
    EXPECT_FALSE(devices::setupNumber(settings(), "KlDisplejsPorts"));
    EXPECT_FALSE(devices::setupNumber(settings(), "Missing"));
}

}  // namespace

TEST_F(DeviceTableTest, TheVoucherServiceListensOnTheServersPortWithServiceKindTwo) {
    setupText("FMTips", "0");
    std::uint16_t port = 0;
    {
        sim::VoucherServiceSim probe;  // a port free a moment ago
        ASSERT_TRUE(probe.start());
        port = probe.port();
    }
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    setupText("ZudezoServer", server);
    setupInteger("PrepaidServVeids", 1);
    // With service kind 1 nothing starts; with kind 2 a single device starts, and its port is the
    // server URL.
    EXPECT_TRUE(devices::startConfigured(settings(), options()).empty());

    setupInteger("PrepaidServVeids", 2);
    auto running = devices::startConfigured(settings(), options());
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]->port, server);
    EXPECT_EQ(reserveVoucher(u"K", u"P", u"U", u"4750000000001"), u"R1");
    devices::saveViews(running);
    // A reservation alone leaves both the bought and the cancelled lists empty.
    EXPECT_EQ(testsupport::readFile(dir() / "vouchers.txt"), "bought:\ncancelled:\n");
}
