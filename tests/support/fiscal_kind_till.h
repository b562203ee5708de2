// A real-till fixture run on either fiscal-memory kind: the module the fixture serves on its serial
// port, or the USB device, started here before the till and stopped with the test.
#pragma once

#include "ftdi.h"
#include "real_till.h"
#include "usb_fiscal_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

namespace testsupport {

enum class FiscalKind { Module, Usb };

inline std::string fiscalKindName(const ::testing::TestParamInfo<FiscalKind>& info) {
    return info.param == FiscalKind::Module ? "Module" : "Usb";
}

// `Till`: RealTillTest or a fixture built on it; `Param`: the test's parameter, the fiscal-memory
// kind itself or a table row paired with it (std::tuple<Row, FiscalKind>).
template <class Till, class Param = FiscalKind>
class OnFiscalKind : public Till, public ::testing::WithParamInterface<Param> {
protected:
    FiscalKind fiscalKind() const {
        if constexpr (std::is_same_v<Param, FiscalKind>) return this->GetParam();
        else return std::get<FiscalKind>(this->GetParam());
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Till::SetUp());
        if (this->IsSkipped() || fiscalKind() != FiscalKind::Usb) return;
        this->setupInteger("FMTips", 3);
        // Short, so that a device that does not answer is soon known; as long as the sanitizer's
        // slower device needs to answer one that does.
        this->settings().writeInteger(platform::kFtdiSettingsKey, "ReadTimeoutMs",
                                      int(tillTime(std::chrono::milliseconds(300)).count()));
        usb = std::make_unique<sim::UsbFiscalDevice>();
        ASSERT_TRUE(usb->start(this->portsDir(), "FTDI0"));
    }
    void TearDown() override {
        this->stopTill();
        if (usb) usb->stop();
        Till::TearDown();
    }

    // A record of the fiscal memory of either kind (the till stopped); empty when never written.
    QString record(const char* name) {
        return usb ? QString::fromStdString(usb->record(name).value_or(std::string())) : this->fiscalRecord(name);
    }

    std::unique_ptr<sim::UsbFiscalDevice> usb;
};

}  // namespace testsupport
