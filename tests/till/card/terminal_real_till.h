// The real till program serving a driving program's command files, with the payment terminal
// (kind 2) simulated on its serial line.
#pragma once

#include "card_test_support.h"
#include "real_till.h"

#include <cstdio>

namespace cardtest {

class TerminalRealTill : public testsupport::RealTillTest {
protected:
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
