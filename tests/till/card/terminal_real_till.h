// The real till program serving a driving program's command files, with the payment terminal
// (kind 2) simulated on its serial line.
#pragma once

#include "card_test_support.h"
#include "real_till.h"

#include <cstdio>

namespace cardtest {

// The card dialog's window.
inline const char* const kCardDialog = "^Norēķins ar magnētisko/chip karti$";

class TerminalRealTill : public testsupport::RealTillTest {
protected:
    // The card dialogs of `rows` card rows as they show one after the other, each worked by the
    // cashier with `key` (space: "Veikt operāciju", which has the keyboard; Escape: closed). A
    // dialog shown again is a window of its own, told from the one worked before it: `last` names
    // that one, if any, and then the last one worked here.
    void workCardDialogs(int rows, QString& last, const QString& key = QStringLiteral("space")) {
        for (int row = 0; row < rows; ++row) {
            last = waitForWindow(kCardDialog, std::chrono::seconds(15), last);
            ASSERT_FALSE(last.isEmpty()) << "no card dialog for row " << row + 1 << " of " << rows;
            giveKeyboard(last);
            pressKeys({key});
        }
    }
    void workCardDialogs(int rows) {
        QString last;
        workCardDialogs(rows, last);
    }

    // A text typed into the item field and entered.
    void enter(const QString& text) {
        typeText(text);
        pressKeys({"Return"});
    }
    // A payment text typed into the item field: its rows, then the "/" before them (a "/" in an
    // empty field of a sale opens the payment dialog).
    void typePayment(const QString& rows) {
        typeText(rows);
        pressKeys({"Home"});
        enter("/");
    }

    void SetUp() override {
        RealTillTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(DllRegisterServer(), 0);
        ASSERT_TRUE(terminal.start(portsDir(), "COM4"));
        setupText("EFT", "2");
        setupInteger("CHIPReader", 4);
        setupText("SerialPortSpeed", "115200");
        setupInteger("FiskPrinteris", 1);
    }
    void TearDown() override {
        stopTill();
        if (HasFailure()) std::fprintf(stderr, "terminal's trace:\n%s\n", terminal.trace().text().c_str());
        terminal.stop();
        RealTillTest::TearDown();
    }

    sim::PaymentTerminalSim terminal;
    NoFiskonToEnd noFiskon;
};

}  // namespace cardtest
