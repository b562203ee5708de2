// The record of what the till left to a person: each request's message kept once, in order, apart
// from another request's of the same text, until a text that holds it has been told; the file goes
// with the last, one spoiled on the disk is set aside, and one of texts alone is read as written.
#include "untold_messages.h"

#include "pending_file.h"
#include "test_environment.h"

#include <fstream>

namespace {

class UntoldRecord : public testsupport::TestEnvironment {};

TEST_F(UntoldRecord, KeptOnceUntilToldThenGone) {
    const QString charge = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes maksājumu 2.00 atcelt neizdevās !!!");
    const QString refund = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes atmaksa 1.49 pārtraukta !!!");
    EXPECT_TRUE(UntoldMessages(dir()).isEmpty());
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T1"), charge));
    ASSERT_TRUE(KeepUntold(dir(), QString(), refund));
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T1"), charge));
    ASSERT_TRUE(KeepUntold(dir(), QString(), refund));
    EXPECT_EQ(UntoldMessages(dir()), (QStringList{charge, refund}));
    MarkTold(dir(), QStringLiteral("Čeks Nr 3 anulēts pēc pārtraukuma !!!"));
    EXPECT_EQ(UntoldMessages(dir()), (QStringList{charge, refund}));
    MarkTold(dir(), QStringLiteral("Čeks Nr 3 anulēts pēc pārtraukuma !!!\n") + refund);
    EXPECT_EQ(UntoldMessages(dir()), QStringList{charge});
    MarkTold(dir(), charge);
    EXPECT_TRUE(UntoldMessages(dir()).isEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir() / kUntoldMessagesFile));
}

TEST_F(UntoldRecord, ASpoiledRecordIsSetAsideNotWrittenOver) {
    std::ofstream(dir() / kUntoldMessagesFile) << "{\"messages\": [1";
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T1"), QStringLiteral("NEZINĀMS IZNĀKUMS: x")));
    std::filesystem::path aside = dir() / kUntoldMessagesFile;
    aside += kUnreadableRecordSuffix;
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(UntoldMessages(dir()), QStringList{QStringLiteral("NEZINĀMS IZNĀKUMS: x")});
}

TEST_F(UntoldRecord, TwoRequestsOfOneTextAreKeptApart) {
    const QString charge = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes maksājumu 2.00 atcelt neizdevās !!!");
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T1"), charge));
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T2"), charge));
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T2"), charge));
    EXPECT_EQ(UntoldMessages(dir()), (QStringList{charge, charge}));
}

TEST_F(UntoldRecord, ARecordOfTextsAloneReadsAsWritten) {
    std::ofstream(dir() / kUntoldMessagesFile) << "{\"messages\": [\"NEZINAMS x\"]}";
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("T1"), QStringLiteral("NEZINAMS y")));
    EXPECT_EQ(UntoldMessages(dir()), (QStringList{QStringLiteral("NEZINAMS x"), QStringLiteral("NEZINAMS y")}));
}

}  // namespace
