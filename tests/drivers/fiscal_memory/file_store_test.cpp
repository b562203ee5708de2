// The named-file store on the two banks of the totals memory, against the module simulator.
#include "module_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

// The totals memory is 8192 bytes, split into two banks of 4096. The first byte of each bank is
// its header, which leaves 4095 bytes of data in a bank.
constexpr std::uint32_t kTotals = 0x2000;
constexpr std::uint32_t kHalf = kTotals / 2;
constexpr int kUsable = int(kHalf) - 1;

// Each test begins with HT_ClearAll, so it starts from an empty store with no transaction open.
class MemorixFileStoreTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(HT_ClearAll(), 0);
    }

    int create(const char* name, int size) {
        int index = -1;
        EXPECT_EQ(HT_Create(name, &index, size), 0) << name;
        return index;
    }

    // The buffer starts as zeros, and length bytes are returned even when the read fails; the
    // failure is reported only through the EXPECT.
    std::string readFile(int index, int offset, int length) {
        std::string out(std::size_t(length), '\0');
        EXPECT_EQ(HT_Read(index, out.data(), offset, length), 0);
        return out;
    }

    // Bytes of a bank's data as the module holds them.
    sim::Bytes bank(int number, std::uint32_t offset, std::size_t count) {
        // The header byte is skipped: bank 1 at offset 0 is totals byte 1 × 4096 + 1 = 4097.
        return module().totalsBytes(std::uint32_t(number) * kHalf + 1 + offset, count);
    }

    // Byte 0 of a bank's data holds the file count (checked in the delete test), and 16-byte
    // entries start at byte 2. Bytes 10 to 12 of an entry give a 24-bit little-endian offset of
    // the file's contents within the bank's data.
    static std::uint32_t entryOffset(const sim::Bytes& directory, int i) {
        const std::uint8_t* e = &directory[2 + 16 * std::size_t(i)];
        return e[10] | (e[11] << 8) | (std::uint32_t(e[12]) << 16);
    }
};

TEST_F(MemorixFileStoreTest, FreshStoreIsEmpty) {
    // A cleared store leaves bank 0's header at 2 and bank 1's at 1.
    EXPECT_EQ(module().totalsBytes(0, 1), sim::Bytes{2});
    EXPECT_EQ(module().totalsBytes(kHalf, 1), sim::Bytes{1});
    int count = -1, free = -1, usable = -1, index = 0, size = 0;
    ASSERT_EQ(HT_Get_NumberOfFiles(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(HT_Find("CEKANRCOUN", &index, &size), MEMORIX_NO_SUCH_FILE);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(size, -1);
    ASSERT_EQ(HT_Get_FreeData(&free), 0);
    // In an empty store all usable bytes are free; once files exist, the 2 directory bytes are
    // charged as well (see the 84 below).
    EXPECT_EQ(free, kUsable);
    ASSERT_EQ(HT_Get_TotalsSize(&usable), 0);
    EXPECT_EQ(usable, kUsable);
    int busy = -1;
    ASSERT_EQ(HT_Get_TransactionInProgress(&busy), 0);
    EXPECT_EQ(busy, 0);
    // The buffer holds 10 name characters plus a terminating zero.
    EXPECT_EQ(HT_GetSizeOfNameBuf(), 11);
}

TEST_F(MemorixFileStoreTest, NewModuleHoldsAnEmptyStore) {
    freshModule();
    int count = -1;
    ASSERT_EQ(HT_Get_NumberOfFiles(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(create("POS_NR", 4), 0);
}

TEST_F(MemorixFileStoreTest, CreatingMovesContentsUpForTheNewEntry) {
    EXPECT_EQ(create("FIRST", 40), 0);
    // 18 = 2 directory bytes + one 16-byte entry.
    EXPECT_EQ(entryOffset(bank(0, 0, 18), 0), 18u);
    ASSERT_EQ(HT_Write(0, std::string(40, 'a').data(), 0, 40), 0);
    EXPECT_EQ(create("SECOND", 10), 1);
    auto directory = bank(0, 0, 34);
    // The new entry pushes every content up 16 bytes: FIRST moves to 34, so SECOND follows at 34 +
    // 40 = 74.
    EXPECT_EQ(entryOffset(directory, 0), 34u);
    EXPECT_EQ(entryOffset(directory, 1), 74u);
    EXPECT_EQ(readFile(0, 0, 40), std::string(40, 'a'));
    int free = 0;
    ASSERT_EQ(HT_Get_FreeData(&free), 0);
    // 84 = 2 + 2 × 16 + 40 + 10.
    EXPECT_EQ(free, kUsable - 84);
}

TEST_F(MemorixFileStoreTest, CreateRefusals) {
    create("NAME", 5);
    int index = -1;
    EXPECT_EQ(HT_Create("NAME", &index, 5), MEMORIX_FILE_EXISTS);
    // Sizes must lie between 1 and 65535.
    EXPECT_EQ(HT_Create("OTHER", &index, 0), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(HT_Create("OTHER", &index, 65536), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(HT_Create("", &index, 5), MEMORIX_INTERNAL);           // breaks the directory rules
    // 4095 bytes of contents plus 18 bytes of directory would need 4113 bytes, more than the
    // bank's 4095.
    EXPECT_EQ(HT_Create("HUGE", &index, kUsable), MEMORIX_INTERNAL);  // would not fit the bank
    int count = 0;
    ASSERT_EQ(HT_Get_NumberOfFiles(&count), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(MemorixFileStoreTest, NamesAreTheirFirstTenCharacters) {
    create("CEKAGALVA1X", 8);
    int index = -1, size = 0;
    ASSERT_EQ(HT_Find("CEKAGALVA1", &index, &size), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(size, 8);
    ASSERT_EQ(HT_Find("CEKAGALVA1Y", &index, &size), 0);
    // Names are matched case by case.
    EXPECT_EQ(HT_Find("cekagalva1", &index, &size), MEMORIX_NO_SUCH_FILE);
    char name[11];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(HT_FindByIndex(0, name), 0);
    // The name is returned zero-padded to 10 characters and then terminated.
    EXPECT_EQ(std::string(name, 11), std::string("CEKAGALVA1\0", 11));
    EXPECT_EQ(HT_FindByIndex(1, name), MEMORIX_INVALID_PARAMETER);
    ASSERT_EQ(HT_Rename(0, "POS_NR"), 0);
    ASSERT_EQ(HT_FindByIndex(0, name), 0);
    EXPECT_EQ(std::string(name, 11), std::string("POS_NR\0\0\0\0\0", 11));
}

TEST_F(MemorixFileStoreTest, ReadAndWriteStayInsideTheFile) {
    create("A", 4);
    create("B", 6);
    ASSERT_EQ(HT_Write(1, "123456", 0, 6), 0);
    ASSERT_EQ(HT_Write(1, "xy", 2, 2), 0);
    EXPECT_EQ(readFile(1, 0, 6), "12xy56");
    EXPECT_EQ(readFile(1, 4, 2), "56");  // offset + length equal to the size
    char buffer[8];
    // 4 + 3 = 7 runs past the 6-byte file, so the read is refused; offset + length may reach the
    // size but not exceed it.
    EXPECT_EQ(HT_Read(1, buffer, 4, 3), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(HT_Read(1, buffer, -1, 1), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(HT_Read(2, buffer, 0, 1), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(HT_Write(1, buffer, 5, 2), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(HT_Write(1, buffer, 0, -1), MEMORIX_INVALID_PARAMETER);
    EXPECT_EQ(readFile(0, 0, 4), std::string(4, '\0'));  // the neighbour is untouched
    ASSERT_EQ(HT_ClearFile(1), 0);
    EXPECT_EQ(readFile(1, 0, 6), std::string(6, '\0'));
}

// The write-fault switches of one named file: refused and not carried out, or carried out and
// answered with a wrong check word; the file's other writes and other files are untouched.
TEST_F(MemorixFileStoreTest, AWriteRefusedOrItsAnswerSpoiledLeavesTheBytesAsTheModuleDidIt) {
    EXPECT_EQ(create("CSLEGSANA", 4), 0);
    EXPECT_EQ(create("OTHER", 4), 1);
    ASSERT_EQ(HT_Write(0, "3  S", 0, 4), 0);
    module().faults().arm(sim::FiscalMemorySim::recordWriteFail("CSLEGSANA"));
    // The armed fault names only CSLEGSANA, so this write to OTHER goes through.
    EXPECT_EQ(HT_Write(1, "9999", 0, 4), 0);
    EXPECT_EQ(HT_Write(0, "    ", 0, 4), MEMORIX_FM_WRITE_FAIL);
    EXPECT_EQ(readFile(0, 0, 4), "3  S");
    module().faults().arm(sim::FiscalMemorySim::recordWriteBadCheck("CSLEGSANA"));
    EXPECT_EQ(HT_Write(0, "    ", 0, 4), MEMORIX_INTERFACE_CRC);
    EXPECT_EQ(readFile(0, 0, 4), "    ");
    EXPECT_EQ(readFile(1, 0, 4), "9999");
}

TEST_F(MemorixFileStoreTest, FileEndingOnTheBanksLastByteIsReadAndWrittenWhole) {
    create("SMALL", 10);
    // 4095 − (2 + 32 + 10) = 4051, which ends LAST on data byte 4094, the bank's last.
    const int size = kUsable - (2 + 32 + 10);  // the second file ends exactly at the end of the bank
    create("LAST", size);
    int free = -1;
    ASSERT_EQ(HT_Get_FreeData(&free), 0);
    EXPECT_EQ(free, 0);
    std::string content(std::size_t(size), 'z');
    content.back() = '!';
    ASSERT_EQ(HT_Write(1, content.data(), 0, size), 0);
    EXPECT_EQ(readFile(1, size - 1, 1), "!");
    EXPECT_EQ(readFile(1, 0, size), content);
    EXPECT_EQ(bank(0, kUsable - 1, 1), sim::Bytes{'!'});
    EXPECT_EQ(module().totalsBytes(kHalf, 1), sim::Bytes{1});  // bank 1's header is untouched
}

TEST_F(MemorixFileStoreTest, DeletingTheFirstOfThreeClosesTheGap) {
    create("ONE", 5);
    create("TWO", 7);
    create("THREE", 3);
    ASSERT_EQ(HT_Write(0, "11111", 0, 5), 0);
    ASSERT_EQ(HT_Write(1, "2222222", 0, 7), 0);
    ASSERT_EQ(HT_Write(2, "333", 0, 3), 0);
    // Contents at 50 (ONE), 55 (TWO), 62 (THREE); in use up to 65.
    ASSERT_EQ(HT_Delete("ONE"), 0);
    auto directory = bank(0, 0, 34);
    EXPECT_EQ(directory[0], 2);
    // One 16-byte entry and ONE's 5 bytes are gone, so TWO moves from 55 to 34.
    EXPECT_EQ(entryOffset(directory, 0), 55u - 5 - 16);
    EXPECT_EQ(entryOffset(directory, 1), 62u - 5 - 16);
    int index = -1, size = 0;
    ASSERT_EQ(HT_Find("THREE", &index, &size), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(readFile(0, 0, 7), "2222222");
    EXPECT_EQ(readFile(1, 0, 3), "333");
    // The store now ends at 65 − 21 = 44, and bytes 44 to 64, which held the old tail, must read
    // as zero.
    EXPECT_EQ(bank(0, 44, 21), sim::Bytes(21, 0));  // the freed tail is zero
}

TEST_F(MemorixFileStoreTest, DeletingTheMiddleAndTheOnlyFile) {
    create("ONE", 5);
    create("TWO", 7);
    create("THREE", 3);
    ASSERT_EQ(HT_Write(0, "11111", 0, 5), 0);
    ASSERT_EQ(HT_Write(2, "333", 0, 3), 0);
    ASSERT_EQ(HT_Delete("TWO"), 0);
    EXPECT_EQ(readFile(0, 0, 5), "11111");
    EXPECT_EQ(readFile(1, 0, 3), "333");
    ASSERT_EQ(HT_Delete("ONE"), 0);
    ASSERT_EQ(HT_Delete("THREE"), 0);
    // Bytes 0 to 59 read as zero once the last file is deleted, the file count included.
    EXPECT_EQ(bank(0, 0, 60), sim::Bytes(60, 0));
}

TEST_F(MemorixFileStoreTest, DeletingAMissingNameChangesNothing) {
    create("ONE", 5);
    ASSERT_EQ(HT_Write(0, "11111", 0, 5), 0);
    // The whole totals memory, both banks and their headers, is compared byte for byte.
    auto before = module().totalsBytes(0, kTotals);
    module().trace().clear();
    EXPECT_EQ(HT_Delete("NONE"), 0);
    EXPECT_EQ(module().totalsBytes(0, kTotals), before);
    EXPECT_TRUE(requests().empty());  // the directory was already known
}

TEST_F(MemorixFileStoreTest, BankHeadersDecideTheActiveBank) {
    create("F", 1);
    ASSERT_EQ(HT_Write(0, "0", 0, 1), 0);
    struct Case {
        std::uint8_t header0, header1;
        int code;
    };
    // Expected results for each pair of headers. 15 then 1 makes bank 1 active, as checked after
    // the loop. The pairs 3/7, 0x80/1, 0x12/1 and 0x82/0x83 are refused as bad data.
    const Case cases[] = {{15, 1, 0}, {1, 15, 0}, {3, 7, MEMORIX_BAD_DATA}, {0x80, 1, MEMORIX_BAD_DATA},
                          {0x12, 1, MEMORIX_BAD_DATA}, {0x82, 0x83, MEMORIX_BAD_DATA}};
    for (const auto& c : cases) {
        module().setTotalsBytes(0, {c.header0});
        module().setTotalsBytes(kHalf, {c.header1});
        // Reopening the port makes the library read the new headers instead of using the directory
        // it already knew.
        reopenPort();
        int count = -1;
        EXPECT_EQ(HT_Get_NumberOfFiles(&count), c.code) << int(c.header0) << "/" << int(c.header1);
    }
    // Bank 1 active (15 then 1): it is empty.
    module().setTotalsBytes(0, {15});
    module().setTotalsBytes(kHalf, {1});
    reopenPort();
    int count = -1;
    ASSERT_EQ(HT_Get_NumberOfFiles(&count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(MemorixFileStoreTest, RollbackReturnsToTheBytesFromBefore) {
    create("SUM", 4);
    ASSERT_EQ(HT_Write(0, "1000", 0, 4), 0);
    ASSERT_EQ(HT_BeginTrans(), 0);
    // Beginning a transaction marks bank 1, the bank that was not active, with 0x83.
    EXPECT_EQ(module().totalsBytes(kHalf, 1), sim::Bytes{0x83});
    int busy = 0;
    ASSERT_EQ(HT_Get_TransactionInProgress(&busy), 0);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(HT_BeginTrans(), MEMORIX_TRANSACTION_OPEN);
    ASSERT_EQ(HT_Write(0, "2000", 0, 4), 0);
    EXPECT_EQ(readFile(0, 0, 4), "2000");
    ASSERT_EQ(HT_Rollback(), 0);
    // Rolling back gives up the marked bank's changes, and the committed bank's 1000 is read
    // again.
    EXPECT_EQ(readFile(0, 0, 4), "1000");
    ASSERT_EQ(HT_Get_TransactionInProgress(&busy), 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(HT_Rollback(), MEMORIX_NO_TRANSACTION);
}

TEST_F(MemorixFileStoreTest, CommitKeepsTheNewBytes) {
    create("SUM", 4);
    ASSERT_EQ(HT_Write(0, "1000", 0, 4), 0);
    EXPECT_EQ(HT_CommitTrans(), MEMORIX_NO_TRANSACTION);
    ASSERT_EQ(HT_BeginTrans(), 0);
    ASSERT_EQ(HT_Write(0, "2000", 0, 4), 0);
    ASSERT_EQ(HT_CommitTrans(), 0);
    // The commit leaves 3 in bank 1's header without the 0x80 bit, so bank 1 is now the committed
    // bank, as the reopen below shows.
    EXPECT_EQ(module().totalsBytes(kHalf, 1), sim::Bytes{3});
    EXPECT_EQ(readFile(0, 0, 4), "2000");
    reopenPort();
    EXPECT_EQ(readFile(0, 0, 4), "2000");
    // The next transaction copies the newer bank back onto the older one.
    ASSERT_EQ(HT_BeginTrans(), 0);
    // The next transaction now marks bank 0, the older bank, with 0x84.
    EXPECT_EQ(module().totalsBytes(0, 1), sim::Bytes{0x84});
    ASSERT_EQ(HT_Write(0, "3000", 0, 4), 0);
    ASSERT_EQ(HT_Rollback(), 0);
    EXPECT_EQ(readFile(0, 0, 4), "2000");
}

TEST_F(MemorixFileStoreTest, PowerLostMidTransactionComesBackToTheCommittedBank) {
    // Power is cut in one step each round: while beginning the transaction, during a write inside
    // it, or during the commit. Every cut must leave the committed 1000 after a restart.
    enum class Cut { Begin, Write, Commit };
    for (Cut cut : {Cut::Begin, Cut::Write, Cut::Commit}) {
        SCOPED_TRACE(int(cut));
        freshModule();
        ASSERT_EQ(HT_ClearAll(), 0);
        create("SUM", 4);
        ASSERT_EQ(HT_Write(0, "1000", 0, 4), 0);
        // The power goes in the middle of the step's first change to the totals memory.
        if (cut == Cut::Begin) module().faults().arm(sim::FiscalMemorySim::kPowerLost);
        int code = HT_BeginTrans();
        if (cut != Cut::Begin) {
            ASSERT_EQ(code, 0);
            // This write lands before the cut, so the restart must also drop a change that was
            // already made inside the transaction.
            ASSERT_EQ(HT_Write(0, "2", 0, 1), 0);
            if (cut == Cut::Write) module().faults().arm(sim::FiscalMemorySim::kPowerLost);
            code = HT_Write(0, "2222", 0, 4);
            if (cut == Cut::Commit) {
                ASSERT_EQ(code, 0);
                module().faults().arm(sim::FiscalMemorySim::kPowerLost);
                code = HT_CommitTrans();
            }
        }
        // The call cut off by the power loss fails with MEMORIX_TIMEOUT.
        EXPECT_EQ(code, MEMORIX_TIMEOUT);
        EXPECT_TRUE(module().powerLost());

        // The module restarts and the port is reopened, so the store is read again from the totals
        // memory after the cut.
        restartModule();
        reopenPort();
        EXPECT_EQ(readFile(0, 0, 4), "1000");
        int busy = -1;
        ASSERT_EQ(HT_Get_TransactionInProgress(&busy), 0);
        EXPECT_EQ(busy, 0);
        // Beginning, writing and committing succeed after the restart, so no transaction was left
        // open.
        ASSERT_EQ(HT_BeginTrans(), 0);  // the store takes a new transaction
        ASSERT_EQ(HT_Write(0, "3000", 0, 4), 0);
        ASSERT_EQ(HT_CommitTrans(), 0);
        EXPECT_EQ(readFile(0, 0, 4), "3000");
    }
}

TEST_F(MemorixFileStoreTest, FilesSurviveARestartOfTheModule) {
    create("CEKANRCOUN", 6);
    ASSERT_EQ(HT_Write(0, "000042", 0, 6), 0);
    restartModule();
    reopenPort();
    int index = -1, size = 0;
    ASSERT_EQ(HT_Find("CEKANRCOUN", &index, &size), 0);
    EXPECT_EQ(readFile(index, 0, size), "000042");
}

TEST_F(MemorixFileStoreTest, ClearAllEmptiesTheStoreAndEndsATransaction) {
    create("A", 3);
    ASSERT_EQ(HT_BeginTrans(), 0);
    ASSERT_EQ(HT_ClearAll(), 0);
    int count = -1, busy = -1;
    ASSERT_EQ(HT_Get_NumberOfFiles(&count), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(HT_Get_TransactionInProgress(&busy), 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(module().totalsBytes(0, 1), sim::Bytes{2});
    EXPECT_EQ(module().totalsBytes(kHalf, 1), sim::Bytes{1});
}

// Runs calls in a second process on the same port, as the set-up program beside the till; its
// exit status is 0 when every call succeeded.
int inOtherProcess(const std::function<bool()>& calls) {
    const pid_t pid = ::fork();
    // The child leaves through _exit, so atexit handlers do not run in the child and only the
    // parent reports the test's results.
    if (pid == 0) ::_exit(calls() ? 0 : 1);
    int status = -1;
    ::waitpid(pid, &status, 0);
    // The result is -1 when the child did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool writeText(const char* name, const std::string& text) {
    int index = -1, size = -1;
    // The name is looked up on every call, so the index stays right after the other process has
    // changed the directory.
    return HT_Find(name, &index, &size) == 0 && HT_Write(index, text.data(), 0, int(text.size())) == 0;
}

std::string textOf(const char* name, int length) {
    int index = -1, size = -1;
    std::string out(std::size_t(length), '\0');
    // "(missing)" makes a failed lookup or read show plainly in the assertion message, instead of
    // as zero bytes.
    if (HT_Find(name, &index, &size) != 0 || HT_Read(index, out.data(), 0, length) != 0) return "(missing)";
    return out;
}

// Two processes write in turn, each in a transaction and outside one: neither process's next
// write puts back what it had read before the other's.
TEST_F(MemorixFileStoreTest, WritesOfTwoProcessesInTurnAreAllKept) {
    create("TILL", 8);
    ASSERT_TRUE(writeText("TILL", "till-1  "));
    EXPECT_EQ(inOtherProcess([] {
        return HT_BeginTrans() == 0 && [] { int i; return HT_Create("SETUP", &i, 8) == 0; }() &&
               writeText("SETUP", "setup-1 ") && HT_CommitTrans() == 0;
    }), 0);
    ASSERT_EQ(HT_BeginTrans(), 0);
    create("RECEIPT", 8);
    ASSERT_TRUE(writeText("RECEIPT", "rcpt-1  "));
    ASSERT_EQ(HT_CommitTrans(), 0);
    // Outside any transaction, the child overwrites TILL and writes into RECEIPT, which the parent
    // created after the child's first run.
    EXPECT_EQ(inOtherProcess([] { return writeText("TILL", "setup-2 ") && writeText("RECEIPT", "setup-3 "); }), 0);
    ASSERT_TRUE(writeText("SETUP", "till-2  "));

    int count = -1;
    ASSERT_EQ(HT_Get_NumberOfFiles(&count), 0);
    EXPECT_EQ(count, 3);
    // What a program started afresh finds.
    reopenPort();
    EXPECT_EQ(textOf("TILL", 8), "setup-2 ");
    EXPECT_EQ(textOf("SETUP", 8), "till-2  ");
    EXPECT_EQ(textOf("RECEIPT", 8), "setup-3 ");
}

}  // namespace
