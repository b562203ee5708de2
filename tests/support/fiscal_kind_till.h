// A real-till fixture run on either fiscal-memory kind: the module the fixture serves on its serial
// port, or the USB device, started here before the till and stopped with the test.
#pragma once

#include "ftdi.h"
#include "pending_receipt.h"
#include "real_till.h"
#include "usb_fiscal_device.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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
        // The simulated device answers at once: the driver's pause after each write, a real device's
        // time to answer, would only make every receipt of the test slower.
        noPauseAfterWrite.emplace("TILLORA_USB_AFTER_WRITE_MS", "0");
        usb = std::make_unique<sim::UsbFiscalDevice>();
        ASSERT_TRUE(usb->start(this->portsDir(), "FTDI0"));
    }
    void TearDown() override {
        this->stopTill();
        if (usb) usb->stop();
        noPauseAfterWrite.reset();
        Till::TearDown();
    }

    // A record of the fiscal memory of either kind (the till stopped); empty when never written.
    QString record(const char* name) {
        return usb ? QString::fromStdString(usb->record(name).value_or(std::string())) : this->fiscalRecord(name);
    }

    // The till stopped: every receipt number in REALIZ, none skipped, sold once or annulled once;
    // the day's sum and the receipt counter agree with it, and no receipt is left half closed.
    void expectEveryNumberAccountedFor() {
        std::map<int, QString> flags;
        QSqlQuery rows = this->exec("SELECT DISTINCT CEKA_NR, ANULETS FROM REALIZ ORDER BY CEKA_NR");
        while (rows.next()) flags[rows.value(0).toInt()] += rows.value(1).toString();
        ASSERT_FALSE(flags.empty());
        int expected = flags.begin()->first;
        for (const auto& [number, flag] : flags) {
            EXPECT_EQ(number, expected++) << "a number skipped before " << number;
            EXPECT_TRUE(flag == "F" || flag == "T") << number << " " << flag.toStdString();
        }
        const long long stored = std::llround(
            this->value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS='F'").toDouble() * 100);
        this->closeDb();
        EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), stored);
        EXPECT_EQ(record("CEKANRCOUN").trimmed().toInt(), flags.rbegin()->first);
        EXPECT_EQ(record("CSLEGSANA").trimmed(), QString());
        EXPECT_FALSE(std::filesystem::exists(this->dir() / kPendingReceiptFile));
    }

    std::unique_ptr<sim::UsbFiscalDevice> usb;
    std::optional<EnvironmentValue> noPauseAfterWrite;
};

}  // namespace testsupport
