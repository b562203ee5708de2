// A command journal spoiled while the real till program was down (a disk fault, a hand edit) that
// still parses, its ended file's reply said to stand outside the file, or its line under way not
// the one the reply runs to: the start takes it for one that does not read. It sets it aside and
// tells the cashier, answers nothing from it (the driving program took its last answer), and sells
// the next receipt once.
#include "real_till.h"

#include "command_file_exchange.h"
#include "command_journal.h"
#include "pending_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Receipts A and B of the demo database's department 1 (2.15, 2 x 1.49), numbered 2 and 3 on a
// fresh fiscal memory.
const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
const QString kSaleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";
constexpr long long kCentsA = 215, kCentsB = 298;
const QStringList kStored{"OK", "OK"};

struct SpoiledReply {
    const char* name;
    const char* serving;  // the served file's fields beside its one line, as the journal holds them
};

void PrintTo(const SpoiledReply& row, std::ostream* os) { *os << row.name; }

class SpoiledJournal : public testsupport::RealTillTest, public ::testing::WithParamInterface<SpoiledReply> {};

TEST_P(SpoiledJournal, IsSetAsideAndTheTillSellsOn) {
    setupInteger("FiskPrinteris", 1);  // driven through the command file
    ASSERT_TRUE(startTill());
    sendCommands(kSaleA);
    ASSERT_EQ(waitForReply(), kStored);
    // Killed while idle, and the driving program has taken its answer away.
    stopTillOncePendingDropped();
    fs::remove(dir() / command_file::kReplyFileName);
    const fs::path journal = dir() / command_file::kCommandJournalFile;
    std::ofstream(journal, std::ios::binary | std::ios::trunc)
        << R"({"serving":{"lines":["PAYM:"],"answered":false,)" << GetParam().serving << "}}";

    // The start's one message: the journal does not read.
    ASSERT_TRUE(startTill(1));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(fs::exists(dir() / (std::string(command_file::kCommandJournalFile) + kUnreadableRecordSuffix)));
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));

    sendCommands(kSaleB);
    EXPECT_EQ(waitForReply(), kStored);
    const std::vector<std::string> onPaper = paper();
    EXPECT_EQ(std::count(onPaper.begin(), onPaper.end(), "Čeks Nr 3"), 1);
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA + kCentsB);
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), 3);
}

const SpoiledReply kSpoiledReplies[] = {
    {"TheLeastInt", R"("replied":-2147483648)"},
    {"BelowZero", R"("replied":-3)"},
    {"PastTheLastLine", R"("replied":2)"},
    {"UnderWayBehindTheReply", R"("at":0,"replied":1)"},
};

INSTANTIATE_TEST_SUITE_P(Replied, SpoiledJournal, ::testing::ValuesIn(kSpoiledReplies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
