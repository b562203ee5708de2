// Cash taken out on the real till program under Xvfb, on the fiscal-memory module and on the USB
// device: in the cash window with a cashier's real keys, and through a driving program's command
// file. A take-out above the cash the drawer holds (the X report's "Atlikums kasē") is refused with
// a message naming what it holds: nothing counted, printed or put on record, and the X report reads
// as before. Exactly what the drawer holds is taken. Cash in lats is cash on the reports, in the
// take-out's bound and in the command file's cash summary alike.
#include "fiscal_kind_till.h"

#include "cash_booking.h"
#include "command_file_messages.h"
#include "fmproc.h"
#include "memorix.h"

#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The till's messages come in a box with no caption of its own (a blank title).
const char* const kMessageBox = "^ $";
const char* const kCashWindow = "^Maiņas nauda/Inkasācija$";
const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";  // 2.15

class DrawerCash : public testsupport::OnFiscalKind<testsupport::RealTillTest> {
protected:
    // The day's opening balance, before the till starts.
    void openWith(const QString& cents) {
        if (usb) {
            usb->putRecord("ATLNOIEPR", 13, cents.leftJustified(13).toStdString());
            return;
        }
        {
            TFMProc fm;
            ASSERT_EQ(fm.Status, 0);
            ASSERT_TRUE(fm.FMWrite(QStringLiteral("ATLNOIEPR"), cents));
        }
        MEMORIX_CloseComPort();
    }
    // A day counter's count and sum, "1/215" (the till stopped).
    QString countAndSum(const char* name) {
        const QString text = record(name);
        return text.mid(0, 4).trimmed() + "/" + text.mid(4, 8).trimmed();
    }
    // The X report's cash lines printed since the paper held `from` lines.
    std::vector<std::string> cashLinesSince(std::size_t from) {
        const std::vector<std::string> all = paper();
        std::vector<std::string> lines;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].starts_with("Inkasācija    =") || all[i].starts_with("Atlikums kasē ="))
                lines.push_back(all[i]);
        return lines;
    }
    // The printer quiet for a moment: what the till has printed so far.
    std::size_t printedLines() { return paper().size(); }
};

TEST_P(DrawerCash, TheWindowRefusesToTakeOutMoreThanTheDrawerHolds) {
    ASSERT_NO_FATAL_FAILURE(openWith("3360"));
    ASSERT_TRUE(startTill());

    // 100.00 out of a drawer of 33.60: refused, the window stays open, nothing printed.
    pressKeys({"ctrl+m"});
    const QString window = waitForWindow(kCashWindow);
    ASSERT_FALSE(window.isEmpty()) << "no cash window";
    giveKeyboard(window);
    const std::size_t before = printedLines();
    pressKeys({"Tab", "Tab", "Tab"});  // from "Maiņas nauda" to the take-out field
    typeText("100.00");
    pressKeys({"Return"});  // "Drukāt", the window's default button
    ASSERT_FALSE(waitForWindow(kMessageBox).isEmpty()) << "the take-out was not refused";
    EXPECT_TRUE(waitForShownText("/qt_msgbox_label", "Kasē ir 33.60 EUR, vairāk izņemt nevar !!!"))
        << shownText("/qt_msgbox_label").value_or("(none)").toStdString();
    giveKeyboard(waitForWindow(kMessageBox));
    pressKeys({"Return"});
    ASSERT_TRUE(waitUntilGone(kMessageBox));
    EXPECT_TRUE(windowShown(kCashWindow));
    EXPECT_EQ(printedLines(), before);
    EXPECT_FALSE(fs::exists(dir() / kPendingCashFile));
    giveKeyboard(window);
    pressKeys({"Escape"});
    ASSERT_TRUE(waitUntilGone(kCashWindow));

    // The X report reads as before: nothing taken out, 33.60 in the drawer.
    const QString sale = waitForWindow("^Tillora Te str");
    giveKeyboard(sale);
    std::size_t from = printedLines();
    pressKeys({"ctrl+x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cashLinesSince(from).size() == 2; }, 15000));
    EXPECT_EQ(cashLinesSince(from),
              (std::vector<std::string>{"Inkasācija    =      0.00 reizes  0", "Atlikums kasē =     33.60"}));

    // Exactly 33.60 is taken: printed once, and the drawer then holds nothing. (A till started
    // again, so that the window opens with the keyboard where it first does.)
    stopTill();
    ASSERT_TRUE(startTill());
    pressKeys({"ctrl+m"});
    giveKeyboard(waitForWindow(kCashWindow));
    from = printedLines();
    pressKeys({"Tab", "Tab", "Tab"});
    typeText("33.60");
    pressKeys({"Return"});
    EXPECT_TRUE(waitUntilGone(kCashWindow)) << "the take-out of what the drawer holds was not done";
    EXPECT_FALSE(windowShown(kMessageBox));
    giveKeyboard(waitForWindow("^Tillora Te str"));
    const auto printedOnce = [&](const std::string& line) {
        const std::vector<std::string> all = paper();
        return std::count(all.begin() + std::ptrdiff_t(from), all.end(), line) == 1;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return printedOnce("Izņemts         33.60"); }, 10000)) << printer->paperText();
    from = printedLines();
    pressKeys({"ctrl+x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cashLinesSince(from).size() == 2; }, 15000));
    EXPECT_EQ(cashLinesSince(from),
              (std::vector<std::string>{"Inkasācija    =     33.60 reizes  1", "Atlikums kasē =      0.00"}));
    stopTill();
    EXPECT_EQ(countAndSum("IZNEMTS"), "1/3360");
}

TEST_P(DrawerCash, ACommandFileTakeOutOfMoreThanTheDrawerHoldsIsNotDone) {
    setupInteger("FiskPrinteris", 1);  // driven through the command file
    ASSERT_TRUE(startTill());

    // A fresh day: nothing in the drawer.
    std::size_t before = printedLines();
    sendCommands("INOUTCASH:SUM=-1000.00;\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{"Kasē ir 0.00 EUR, vairāk izņemt nevar !!!", command_file::messages::kNepareizaSumma}));
    EXPECT_EQ(printedLines(), before);
    EXPECT_FALSE(fs::exists(dir() / kPendingCashFile));
    before = printedLines();
    sendCommands("X_REPORT:\r\n");
    waitForReply();
    EXPECT_EQ(cashLinesSince(before),
              (std::vector<std::string>{"Inkasācija    =      0.00 reizes  0", "Atlikums kasē =      0.00"}));

    // Sale A leaves 2.15: a cent more is refused, 2.15 is taken.
    sendCommands(kSaleA);
    EXPECT_EQ(waitForReply(), (QStringList{"OK", "OK"}));
    before = printedLines();
    sendCommands("INOUTCASH:SUM=-2.16;\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{"Kasē ir 2.15 EUR, vairāk izņemt nevar !!!", command_file::messages::kNepareizaSumma}));
    EXPECT_EQ(printedLines(), before);
    sendCommands("INOUTCASH:SUM=-2.15;\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    before = printedLines();
    sendCommands("X_REPORT:\r\n");
    waitForReply();
    EXPECT_EQ(cashLinesSince(before),
              (std::vector<std::string>{"Inkasācija    =      2.15 reizes  1", "Atlikums kasē =      0.00"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingCashFile); }, 15000));
    stopTill();
    EXPECT_EQ(countAndSum("IZNEMTS"), "1/215");
}

// Cash taken in lats (kind 12, in euros at EUR_Kurss) is cash in the drawer: the X and Z reports
// keep it in "Atlikums kasē" and show it as the lats (the module counts it in the tenth kind's sum,
// the USB device in a counter of its own), the Z report carries it into the next day and zeroes
// its counter, and CASHSUM answers the same.
TEST_P(DrawerCash, CashInLatsIsCashOnTheReportsAndInTheCashSummary) {
    setupInteger("FiskPrinteris", 1);
    setupInteger("CekaValuta", 1);
    setupInteger("EUR_Summa", 1);
    setupText("EUR_Kurss", "1.422872");
    ASSERT_NO_FATAL_FAILURE(openWith("1000"));
    ASSERT_TRUE(startTill());

    // 8.60 paid with 10 lats (14.23): 5.63 back in euros.
    sendCommands("SALE:PLU=4750001000017;QNTY=4;\r\nPAYM:MEDIA=12;AMOUNT=10.00;\r\n");
    ASSERT_EQ(waitForReply(), (QStringList{"OK", "OK"}));
    const std::vector<std::string> cashLines = {"Skaidra n. LVL=", "Skaidra nauda =", "Atlikums kasē ="};
    const std::vector<std::string> expected = {"Skaidra n. LVL=     14.23 Nauda kasē", "Skaidra nauda =      8.60",
                                               "Atlikums kasē =     18.60"};

    std::size_t before = printedLines();
    sendCommands("X_REPORT:\r\nCASHSUM:\r\n");
    const QStringList reply = waitForReply();
    EXPECT_EQ(paperLinesStarting(cashLines, before), expected) << printer->paperText();
    EXPECT_TRUE(reply.contains("Atlikums kasē   =18.60")) << reply.join(" | ").toStdString();
    EXPECT_TRUE(reply.contains("Skaidra n. LVL  =     14.23 Nauda kasē")) << reply.join(" | ").toStdString();
    EXPECT_EQ(reply.last(), "OK");

    // The drawer holds the lats, and 4.37 euros beside them (10.00 less the 5.63 given back): a
    // take-out in euros is bounded by the euros alone, named so; what it holds is taken.
    sendCommands("INOUTCASH:SUM=-4.38;\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{"Kasē ir 4.37 EUR, vairāk izņemt nevar !!!", command_file::messages::kNepareizaSumma}));
    sendCommands("INOUTCASH:SUM=-4.37;\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});
    sendCommands("INOUTCASH:SUM=-0.01;\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{"Kasē ir 0.00 EUR, vairāk izņemt nevar !!!", command_file::messages::kNepareizaSumma}));

    before = printedLines();
    sendCommands("Z_REPORT:\r\n");
    waitForReply();
    EXPECT_EQ(paperLinesStarting(cashLines, before), (std::vector<std::string>{"Skaidra n. LVL=     14.23 Nauda kasē",
                                                                       "Skaidra nauda =      8.60", "Atlikums kasē =     14.23"}))
        << printer->paperText();
    // The next day starts with no lats taken.
    before = printedLines();
    sendCommands("X_REPORT:\r\n");
    waitForReply();
    EXPECT_EQ(paperLinesStarting(cashLines, before), (std::vector<std::string>{"Skaidra nauda =      0.00", "Atlikums kasē =     14.23"}))
        << printer->paperText();
    stopTill();
    EXPECT_EQ(record("ATLNOIEPR").trimmed(), "1423");
    EXPECT_EQ(record(usb ? "APM_SUM11" : "APM_SUM10"), QString(13, u'0'));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DrawerCash, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
