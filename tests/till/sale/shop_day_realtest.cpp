// A driving program's shop day on the real till program on the USB fiscal-memory device: a seeded
// run of sales, annulments, returns and X reports, the device answering now and then with one of
// its faults (an error status, a spoiled check, a bad first byte, silence, a cut or late reply)
// at whatever request comes next. The host sends a file again while it is not told "OK", then
// RESET. Whenever the till ends it has said so first, in its reply or on its output, with its
// reason in its log, and its next start answers the file; at the day's end every receipt number
// is sold once or annulled once and the counters agree with REALIZ.
// TILLORA_SHOP_DAY_SEEDS ("70,71") and TILLORA_SHOP_DAY_RECEIPTS run other days than the table's.
#include "fiscal_kind_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::FiscalKind;

const char* const kGoods[] = {"4750001000017", "4750001000024", "4750001000031"};

// Faults the device or its line can show, each at the next request it meets.
const char* const kFaults[] = {
    "device-error", "device-error FW CSLEGSANA", "device-error FW CEKANRCOUN", "device-error FR CSLEGSANA",
    "bad-check", "record-write-bad-check CSLEGSANA", "bad-first-byte", "cr-first", "status-6", "status-5",
    "record-crc", "silent", "drop", "corrupt", "split", "dribble", "delay",
};

const QString kFiscalTrouble = "Problēmas ar fiskālo bloku !!!";

struct Day {
    unsigned seed;
    int receipts;
};

void PrintTo(const Day& day, std::ostream* os) { *os << "seed " << day.seed; }

std::vector<Day> days() {
    const char* seeds = std::getenv("TILLORA_SHOP_DAY_SEEDS");
    const char* receipts = std::getenv("TILLORA_SHOP_DAY_RECEIPTS");
    const int count = receipts ? std::atoi(receipts) : 16;
    // A day whose first and sixteenth files annul a receipt as the device spoils its answer to the
    // annulment's marker write, after sales, returns and X reports met by other faults.
    if (!seeds) return {{93, count}};
    std::vector<Day> out;
    std::stringstream list(seeds);
    for (std::string seed; std::getline(list, seed, ',');) out.push_back({unsigned(std::stoul(seed)), count});
    return out;
}

class ShopDay : public testsupport::OnFiscalKind<testsupport::RealTillTest, std::tuple<Day, FiscalKind>> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnFiscalKind::SetUp());
        if (IsSkipped()) return;
        setupInteger("FiskPrinteris", 1);
    }

    // One file of the day, by the dice: its commands.
    QString receiptFile(std::mt19937& dice) {
        const auto pick = [&](int n) { return int(dice() % unsigned(n)); };
        QString file;
        const int kind = pick(10);
        if (kind == 9) return "X_REPORT:\r\n";
        const bool isReturn = kind == 8;
        const int lines = 1 + pick(3);
        for (int line = 0; line < lines; ++line)
            file += QString("%1:PLU=%2;QNTY=%3;\r\n").arg(isReturn ? "RETURN" : "SALE", kGoods[pick(3)]).arg(1 + pick(2));
        if (kind >= 6 && kind < 8) return file + "RESET:\r\n";
        return file + (isReturn ? "PAYM:MEDIA=0;AMOUNT=0;\r\n" : "PAYM:MEDIA=0;AMOUNT=20.00;\r\n");
    }

    // The fiscal memory's trouble told with its reason (the line after the blank one).
    static void expectReasonsNamed(const QStringList& lines, const std::string& where) {
        for (qsizetype at = 0; at < lines.size(); ++at) {
            if (lines[at] != kFiscalTrouble) continue;
            EXPECT_TRUE(at + 2 < lines.size() && !lines[at + 2].trimmed().isEmpty())
                << where << ": told without its reason: " << lines.join(" | ").toStdString();
        }
    }

    // Sends the file and gives its answer: the reply, or when the till ended, what it said and
    // what its next start answered.
    QStringList serve(const QString& commands, const std::string& where) {
        const qsizetype heard = tillOutput().size();
        const std::size_t logged = testsupport::readFile(dir() / "error.log").size();
        sendCommands(commands);
        QStringList answer = waitForReply(std::chrono::seconds(120));
        // A reply that says the till ends is written just before it ends.
        if (answer.contains(command_file::messages::kDarbsPartraukts)) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !tillRunning(); }, 30000)) << where << ": said it ends and goes on";
        }
        expectReasonsNamed(answer, where);
        if (tillRunning()) {
            EXPECT_FALSE(answer.isEmpty()) << where << ": no reply";
            fs::remove(dir() / command_file::kReplyFileName);
            return answer;
        }
        const QString said = answer.join(u'\n') + u'\n' + tillOutput().mid(heard);
        expectReasonsNamed(tillOutput().mid(heard).split(u'\n'), where);
        EXPECT_FALSE(tillCrashed()) << where << ": signal " << tillExitCode();
        EXPECT_EQ(tillExitCode(), 1) << where;
        EXPECT_TRUE(said.contains(command_file::messages::kDarbsPartraukts))
            << where << ": ended without saying so; reply: " << answer.join(" | ").toStdString()
            << "; output: " << tillOutput().mid(heard).toStdString();
        EXPECT_GT(testsupport::readFile(dir() / "error.log").size(), logged) << where << ": no reason in the log";
        const bool answered = !answer.isEmpty();
        fs::remove(dir() / command_file::kReplyFileName);
        if (!startTill()) {
            ADD_FAILURE() << where << ": no start";
            return {};
        }
        if (!answered) answer = waitForReply(std::chrono::seconds(60));
        else waitUntilReplySettled();
        fs::remove(dir() / command_file::kReplyFileName);
        return answer;
    }
};

TEST_P(ShopDay, EveryEndIsSaidAndEveryNumberAccountedFor) {
    const Day day = std::get<Day>(GetParam());
    std::mt19937 dice(day.seed);
    ASSERT_TRUE(startTill());
    for (int receipt = 0; receipt < day.receipts; ++receipt) {
        const QString file = receiptFile(dice);
        std::string fault;
        if (dice() % 3 == 0) {
            fault = kFaults[dice() % std::size(kFaults)];
            usb->faults().arm(fault);
        }
        const std::string where = "receipt " + std::to_string(receipt) + " (" + fault + ") " + file.toStdString();
        QStringList answer = serve(file, where);
        ASSERT_FALSE(HasFailure()) << where << "\n" << usb->trace().text();
        for (int sent = 0; sent < 2 && !answer.isEmpty() && answer.last() != "OK"; ++sent) answer = serve(file, where + " again");
        for (int sent = 0; sent < 3 && !answer.isEmpty() && answer.last() != "OK"; ++sent)
            answer = serve("RESET:\r\n", where + " RESET");
        ASSERT_FALSE(HasFailure()) << where << "\n" << usb->trace().text();
        usb->faults().clear();
    }
    stopTillOncePendingDropped();
    expectEveryNumberAccountedFor();
}

INSTANTIATE_TEST_SUITE_P(Days, ShopDay, ::testing::Combine(::testing::ValuesIn(days()), ::testing::Values(FiscalKind::Usb)),
                         [](const auto& info) { return "Seed" + std::to_string(std::get<Day>(info.param).seed); });

}  // namespace
