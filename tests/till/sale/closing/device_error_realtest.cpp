// The USB fiscal-memory device answering one write with its error status, at each write of a
// driving program's receipt close and of its annulment (RESET), on a real till that has served
// receipts before (a sale, an annulment, a sale): the till goes on, or it ends having said so
// ("Darbs tiek pārtraukts !!!" in its reply, or on its output when its next start answers the
// file; the device's status in error.log). The careful program sends RESET while it is not told "OK", then its next sale;
// every receipt number ends sold once or annulled once, and the counters agree with REALIZ.
#include "fiscal_kind_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"

#include <QTest>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::FiscalKind;

const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
const QString kAnnulled = "SALE:PLU=4750001000031;QNTY=1;\r\nRESET:\r\n";
const QString kSaleC = "SALE:PLU=4750001000031;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.00;\r\n";
// B: a close (2 x 1.49 paid) or an annulment.
const QString kCloseB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";
const QString kAnnulB = "SALE:PLU=4750001000024;QNTY=2;\r\nRESET:\r\n";

struct WriteRow {
    const char* name;
    bool close;          // B closed (else annulled)
    const char* record;  // the record whose write the device answers with its error status
    int occurrence;      // that record's n-th write of B
};

void PrintTo(const WriteRow& row, std::ostream* os) { *os << row.name; }

class DeviceErrorOnAWrite : public testsupport::OnFiscalKind<testsupport::RealTillTest, std::tuple<WriteRow, FiscalKind>> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnFiscalKind::SetUp());
        if (IsSkipped()) return;
        setupInteger("FiskPrinteris", 1);  // driven through the command file
    }
    // Sends the file and waits for its reply, the reply file then taken away.
    QStringList exchange(const QString& commands) {
        sendCommands(commands);
        const QStringList answer = waitForReply(std::chrono::seconds(60));
        fs::remove(dir() / command_file::kReplyFileName);
        return answer;
    }
};

TEST_P(DeviceErrorOnAWrite, TheTillGoesOnOrEndsSayingSo) {
    const WriteRow row = std::get<WriteRow>(GetParam());
    ASSERT_TRUE(startTill());
    ASSERT_EQ(exchange(kSaleA), (QStringList{"OK", "OK"}));
    ASSERT_EQ(exchange(kAnnulled), (QStringList{"OK", "OK"}));
    ASSERT_EQ(exchange(kSaleA), (QStringList{"OK", "OK"}));

    // The device's thread arms the fault as it carries out the write it is for.
    std::atomic<int> writes{0};
    const std::string written = row.record;
    usb->whenRecordWritten([&](const std::string& name) {
        if (name == written && ++writes == row.occurrence) usb->faults().arm("device-error FW " + written);
    });
    sendCommands(row.close ? kCloseB : kAnnulB);
    QStringList answer = waitForReply(std::chrono::seconds(60));
    usb->whenRecordWritten({});
    ASSERT_GE(writes.load(), row.occurrence) << "B wrote " << written << " " << writes.load() << " times";
    EXPECT_FALSE(usb->faults().armed("device-error FW " + written));

    // Each reason once, whichever step said it first.
    EXPECT_LE(answer.count(command_file::messages::kDarbsPartraukts), 1) << answer.join(" | ").toStdString();
    // A reply that says the till ends is written just before it ends.
    if (answer.contains(command_file::messages::kDarbsPartraukts)) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 30000)) << answer.join(" | ").toStdString();
    }
    if (!tillRunning()) {
        // Ended: said first, in its reply or, when its next start answers the file, on its
        // output; the device's status in the log.
        EXPECT_EQ(tillExitCode(), 1);
        EXPECT_TRUE(answer.contains(command_file::messages::kDarbsPartraukts) ||
                    tillOutput().contains(command_file::messages::kDarbsPartraukts))
            << tillOutput().toStdString();
        EXPECT_LE(tillOutput().count(command_file::messages::kDarbsPartraukts), 1) << tillOutput().toStdString();
        EXPECT_NE(testsupport::readFile(dir() / "error.log").find("DeviceFailure"), std::string::npos);
        // Answered as it ended, or by its next start.
        const bool answered = !answer.isEmpty();
        fs::remove(dir() / command_file::kReplyFileName);
        ASSERT_TRUE(startTill());
        if (!answered) answer = waitForReply(std::chrono::seconds(60));
        else waitUntilReplySettled();
    }
    ASSERT_FALSE(answer.isEmpty()) << tillOutput().toStdString();
    fs::remove(dir() / command_file::kReplyFileName);
    for (int sent = 0; sent < 3 && answer.last() != "OK"; ++sent) {
        answer = exchange("RESET:\r\n");
        ASSERT_FALSE(answer.isEmpty()) << "RESET not answered: " << tillOutput().toStdString();
    }
    EXPECT_EQ(answer.last(), "OK") << answer.join(" | ").toStdString();
    EXPECT_EQ(exchange(kSaleC), (QStringList{"OK", "OK"}));
    stopTillOncePendingDropped();
    expectEveryNumberAccountedFor();
}

const WriteRow kWrites[] = {
    {"Close_MarkerNumbered", true, "CSLEGSANA", 1},
    {"Annul_MarkerNumbered", false, "CSLEGSANA", 1},
    {"Annul_Counter", false, "CEKANRCOUN", 1},
    {"Annul_MarkerPrinted", false, "CSLEGSANA", 2},
    {"Annul_MarkerCleared", false, "CSLEGSANA", 3},
};

INSTANTIATE_TEST_SUITE_P(Writes, DeviceErrorOnAWrite,
                         ::testing::Combine(::testing::ValuesIn(kWrites), ::testing::Values(FiscalKind::Usb)),
                         [](const auto& info) { return std::string(std::get<WriteRow>(info.param).name); });

}  // namespace
