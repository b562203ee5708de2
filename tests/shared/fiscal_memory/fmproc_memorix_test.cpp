// TFMProc on the Memorix module kind against the module simulator: creating the working records,
// the NOD_D_SUM migration, record sizes, day-close records and the serial number.
#include "codepage_1257.h"
#include "fm_working_records.h"
#include "memorix_fixture.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace {

using fmrecords::WorkingRecord;

// Pads text with NUL bytes up to size, or cuts it if longer, to build the exact stored image of a
// record whose tail the store fills with zeros.
std::string withZeros(std::string text, std::size_t size)
{
    text.resize(size, '\0');
    return text;
}

// On an empty store, construction creates every working record in table order, each at its table
// size, and logs nothing.
TEST_F(MemorixKind, EmptyStoreGainsEveryRecordInOrder)
{
    TFMProc fm;
    ASSERT_EQ(fm.Status, 0);
    // No extra files: the store holds exactly one file per working record.
    ASSERT_EQ(fileCount(), int(fmrecords::all().size()));
    int index = 0;
    for (const WorkingRecord& record : fmrecords::all()) {
        // Store names hold at most 10 characters, so the buffer has 11 for the terminator, and a
        // longer record name is compared by its first 10 characters only.
        char name[11] = {};
        ASSERT_EQ(HT_FindByIndex(index++, name), 0);
        EXPECT_EQ(std::string(name), std::string(record.name.substr(0, 10)));
        EXPECT_EQ(storedSize(std::string(record.name)), record.creationSize) << record.name;
    }
    // 30 currency slots of 11 characters make 330, plus one trailing byte, gives 331.
    EXPECT_EQ(storedSize("VALUT_D_S"), 331);
    EXPECT_FALSE(QFile::exists(QStringLiteral("error.log")));
}

// Index 0 of the write-once store is never read as a day-close record: a module whose store is
// empty gets an opening record, so the first Z report's record (number 2) is the one read back.
TEST_F(MemorixKind, EmptyWriteOnceStoreGainsItsOpeningRecord)
{
    {
        TFMProc fm;
        ASSERT_EQ(fm.Status, 0);
    }
    int count = -1;
    // The empty write-once store receives exactly one record, the opening record at index 0.
    ASSERT_EQ(FM_GetRecordCount(&count), 0);
    ASSERT_EQ(count, 1);
    std::tm stamp{};
    int nameAddress = 0, nameLength = 0, dataAddress = 0, dataLength = 0;
    ASSERT_EQ(FM_GetRecordInfo(0, &stamp, &nameAddress, &nameLength, &dataAddress, &dataLength), 0);
    std::string name(std::size_t(nameLength), '\0'), data(std::size_t(dataLength), '\0');
    ASSERT_EQ(FM_FillReadBuf(nameAddress, nameLength, name.data()), 0);
    ASSERT_EQ(FM_FillReadBuf(dataAddress, dataLength, data.data()), 0);
    EXPECT_EQ(name, "1");
    EXPECT_EQ(data, "*   1          002.03.202610:15          0          0          0        ");

    // A later start appends nothing more; the first day close is read back.
    TFMProc fm;
    ASSERT_EQ(fm.Status, 0);
    ASSERT_EQ(FM_GetRecordCount(&count), 0);
    // A second construction finds the opening record and appends none, so the count stays 1.
    EXPECT_EQ(count, 1);
    DayCloseRecord last;
    ASSERT_TRUE(fm.FMReadGrand(-1, last.nr, last.grandTotal, last.grandVat, last.date, last.time, last.daySum, last.dayVat,
                               last.check));
    // With only the opening record present, the last report read back is number 1; the next Z
    // report writes number 2, and that record is what index -1 then returns.
    EXPECT_EQ(last.nr, 1);
    ASSERT_TRUE(fm.FMWriteGrand(last.nr + 1, QStringLiteral("0A1B2C3D"), 1500, 260, 1500, 260));
    ASSERT_TRUE(fm.FMReadGrand(-1, last.nr, last.grandTotal, last.grandVat, last.date, last.time, last.daySum, last.dayVat,
                               last.check));
    EXPECT_EQ(last.nr, 2);
    EXPECT_EQ(last.grandTotal, 1500);
    EXPECT_FALSE(QFile::exists(QStringLiteral("error.log")));
}

// A record outside the size table: created at its size, made anew when the store holds it at
// another size, and written at that size.
TEST_F(MemorixKind, RecordOutsideTheSizeTable)
{
    TFMProc fm;
    ASSERT_EQ(fm.Status, 0);
    int index = -1;
    // The record already exists at 11 bytes, a size other than the one requested below, so
    // FMCreateRecord must make it anew.
    ASSERT_EQ(HT_Create("ZSLEGSANA", &index, 11), 0);
    // Leaves RecordSize at 40, so the 24 checked after FMCreateRecord shows that the call sets
    // RecordSize itself.
    ASSERT_TRUE(fm.FMWrite(QStringLiteral("CEKAGALVA1"), QStringLiteral("x")));  // RecordSize 40
    ASSERT_TRUE(fm.FMCreateRecord(QStringLiteral("ZSLEGSANA"), 24));
    EXPECT_EQ(storedSize("ZSLEGSANA"), 24);
    EXPECT_EQ(fm.RecordSize, 24);
    ASSERT_TRUE(fm.FMWrite(QStringLiteral("ZSLEGSANA"), QStringLiteral("7")));
    // The one-character value is padded with spaces to the 24-byte record size.
    EXPECT_EQ(storedBytes("ZSLEGSANA"), "7" + std::string(23, ' '));
    // Held at its size already: kept as it is.
    ASSERT_TRUE(fm.FMCreateRecord(QStringLiteral("ZSLEGSANA"), 24));
    EXPECT_EQ(storedBytes("ZSLEGSANA"), "7" + std::string(23, ' '));
    // A name absent from the store is created at the size given.
    ASSERT_TRUE(fm.FMCreateRecord(QStringLiteral("NEWRECORD"), 5));
    EXPECT_EQ(storedSize("NEWRECORD"), 5);
    EXPECT_FALSE(QFile::exists(QStringLiteral("error.log")));
}

TEST_F(MemorixKind, FullStoreIsLeftAsItIs)
{
    {
        TFMProc first;
        ASSERT_TRUE(first.FMWrite(QStringLiteral("POS_NR"), QStringLiteral("00000000004")));
    }
    // The second construction finds every record present and rewrites none, so the earlier POS_NR
    // value survives.
    TFMProc second;
    EXPECT_EQ(second.Status, 0);
    EXPECT_EQ(fileCount(), int(fmrecords::all().size()));
    EXPECT_EQ(storedBytes("POS_NR"), "00000000004");
}

TEST_F(MemorixKind, OnlyTheMissingRecordIsCreated)
{
    { TFMProc first; }
    // Deleting two records leaves the store short; the next construction recreates only those two,
    // at their table sizes of 13 and 40.
    ASSERT_EQ(HT_Delete("APM_SUM7"), 0);
    ASSERT_EQ(HT_Delete("CEKAGALVA3"), 0);
    TFMProc second;
    EXPECT_EQ(second.Status, 0);
    EXPECT_EQ(storedSize("APM_SUM7"), 13);
    EXPECT_EQ(storedSize("CEKAGALVA3"), 40);
    EXPECT_EQ(fileCount(), int(fmrecords::all().size()));
}

// The old NOD_D_SUM holds 50 entries of 10 characters: a 2-character department and an 8-character
// sum. For dept 3 the entry is " 3" followed by "     300".
TEST_F(MemorixKind, OldDaySumsRecordIsMigrated)
{
    std::string old;
    for (int dept = 0; dept < 50; ++dept)
        old += QStringLiteral("%1%2").arg(dept % 30, 2).arg(dept * 100, 8).toStdString();
    ASSERT_EQ(old.size(), 500u);
    int index = -1;
    // Created at the old size of 501 with 500 bytes written; construction recognises this size as
    // the old layout.
    ASSERT_EQ(HT_Create("NOD_D_SUM", &index, 501), 0);
    ASSERT_EQ(HT_Write(index, old.data(), 0, 500), 0);
    TFMProc fm;
    EXPECT_EQ(fm.Status, 0);
    EXPECT_EQ(storedSize("NOD_D_SUM"), 251);
    // The migrated record keeps the first 250 bytes, which are the first 25 entries, plus one zero
    // byte, for 251 in all.
    EXPECT_EQ(storedBytes("NOD_D_SUM"), withZeros(old.substr(0, 250), 251));
    int inProgress = -1;
    // The migration's transaction is closed afterwards, whether committed or rolled back.
    EXPECT_EQ(HT_Get_TransactionInProgress(&inProgress), 0);
    EXPECT_EQ(inProgress, 0);
}

// The migration runs in a transaction of the store; when a step fails, the old record with the
// tax rates stays and the failure is reported.
TEST_F(MemorixKind, FailedMigrationKeepsTheOldRecord)
{
    const std::string old = withZeros("12     100 5     200", 501);
    int index = -1;
    ASSERT_EQ(HT_Create("NOD_D_SUM", &index, 501), 0);
    ASSERT_EQ(HT_Write(index, old.data(), 0, 501), 0);
    // A transaction opened by the test makes the migration's own HT_BeginTrans fail, and
    // construction reports Status -1.
    ASSERT_EQ(HT_BeginTrans(), 0);  // another transaction open: the migration cannot start its own
    TFMProc fm;
    EXPECT_EQ(fm.Status, -1);
    // Closes the test's own transaction; the old record must still be there at 501 bytes with its
    // bytes unchanged.
    ASSERT_EQ(HT_Rollback(), 0);
    EXPECT_EQ(storedSize("NOD_D_SUM"), 501);
    EXPECT_EQ(storedBytes("NOD_D_SUM"), old);
    const std::string log = testsupport::readFile(dir() / "error.log");
    EXPECT_NE(log.find("Komanda             - HT_BeginTrans-InitMRX_FMRam\n"), std::string::npos) << log;
    // The failure is shown to the user exactly once.
    EXPECT_EQ(messages().texts().size(), 1);
}

TEST_F(MemorixKind, LookUpErrorStopsTheCreation)
{
    // Two files under one name make the look-up fail.
    int index = -1;
    ASSERT_EQ(HT_Create("CEKAGALVA2", &index, 40), 0);
    ASSERT_EQ(HT_Create("SPARE", &index, 40), 0);
    // Renaming SPARE gives two files the name CEKAGALVA2, and the look-up of that name then
    // returns an error.
    ASSERT_EQ(HT_Rename(index, "CEKAGALVA2"), 0);
    TFMProc fm;
    EXPECT_EQ(fm.Status, -1);
    // Creation follows table order and stops at the failing look-up: CEKAGALVA1, which comes
    // earlier, exists, while the later CEKAGALVA3 and APM_SUM1 do not, since storedSize gives -1
    // for a missing record.
    EXPECT_EQ(storedSize("CEKAGALVA1"), 40);
    EXPECT_EQ(storedSize("CEKAGALVA3"), -1);
    EXPECT_EQ(storedSize("APM_SUM1"), -1);
    const std::string log = testsupport::readFile(dir() / "error.log");
    EXPECT_NE(log.find("Atminas faila vards - CEKAGALVA2\nKomanda             - HT_Find-InitMRX_FMRam\n"), std::string::npos) << log;
}

TEST_F(MemorixKind, WritesArePaddedAndCutToTheRecordSize)
{
    TFMProc fm;
    ASSERT_EQ(fm.Status, 0);
    EXPECT_TRUE(fm.FMWrite(QStringLiteral("CEKANRCOUN"), QStringLiteral("ABC")));
    // "ABC" is padded with spaces to the 11-byte record.
    EXPECT_EQ(storedBytes("CEKANRCOUN"), "ABC        ");
    const QString header = QStringLiteral("Veikals „Rīga” SIA, Brīvības iela 1, LV-1010 x");
    // 46 characters, with the Latvian letters counted as one each, so the write must cut 6
    // characters to fit the 40-byte record.
    ASSERT_EQ(header.size(), 46);
    EXPECT_TRUE(fm.FMWrite(QStringLiteral("CEKAGALVA1"), header));
    // Stored as code page 1257 bytes, one byte per character, and read back decoded as the same 40
    // characters.
    EXPECT_EQ(storedBytes("CEKAGALVA1"), toCp1257(header.left(40)));
    QString back;
    EXPECT_TRUE(fm.FMRead(QStringLiteral("CEKAGALVA1"), back));
    EXPECT_EQ(back, header.left(40));
    // Thirty currency slots of 11 characters fit.
    QString currencies;
    for (int i = 0; i < 30; ++i)
        currencies += QStringLiteral("USD%1").arg(i, 8, 10, QLatin1Char('0'));
    EXPECT_TRUE(fm.FMWrite(QStringLiteral("VALUT_D_S"), currencies));
    EXPECT_TRUE(fm.FMRead(QStringLiteral("VALUT_D_S"), back));
    // Thirty slots fill 330 of the 331 bytes; the last byte is padding and reads back as a space.
    EXPECT_EQ(back, currencies + QLatin1Char(' '));
}

TEST_F(MemorixKind, RecordsNeverWrittenOrMissingLeaveTheText)
{
    TFMProc fm;
    QString value = QStringLiteral("default");
    // A record created but never written, and a name absent from the store, both read as success,
    // leave the caller's text untouched and log nothing.
    EXPECT_TRUE(fm.FMRead(QStringLiteral("APMVEID3"), value));
    EXPECT_TRUE(fm.FMRead(QStringLiteral("NOSUCHREC"), value));
    EXPECT_EQ(value, QStringLiteral("default"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("error.log")));
}

TEST_F(MemorixKind, RecordLongerThanFiveHundredBytesIsReadWhole)
{
    TFMProc fm;
    const std::string big = std::string(300, 'a') + std::string(300, 'b');
    int index = -1;
    // 600 bytes, past 500, with different halves, so a read that stopped early or repeated the
    // first part would fail the comparison.
    ASSERT_EQ(HT_Create("BIGRECORD", &index, 600), 0);
    ASSERT_EQ(HT_Write(index, big.data(), 0, 600), 0);
    QString value;
    EXPECT_TRUE(fm.FMRead(QStringLiteral("BIGRECORD"), value));
    EXPECT_EQ(value.toStdString(), big);
}

TEST_F(MemorixKind, DayCloseRecordsWrittenAndReadBack)
{
    TFMProc fm;
    int nr = -1;
    double gt = -1, gv = -1, ds = -1, dv = -1;
    QDate date;
    QString time, check = QStringLiteral("caller");
    // Only the opening record (index 0, never read as a day-close record): defaults.
    EXPECT_TRUE(fm.FMReadGrand(-1, nr, gt, gv, date, time, ds, dv, check));
    EXPECT_EQ(nr, 1);
    EXPECT_EQ(gt, 0);
    EXPECT_EQ(date, QDate(2001, 1, 1));
    EXPECT_EQ(time, QStringLiteral("12:00"));
    EXPECT_EQ(check, QStringLiteral("caller"));

    EXPECT_TRUE(fm.FMWriteGrand(12, QStringLiteral("0A1B2C3D"), 1500, 260, 500, 87));
    // 2147483648 is one past the largest 32-bit signed int, so the grand total must round-trip as
    // a double without wrapping.
    EXPECT_TRUE(fm.FMWriteGrand(10000, QStringLiteral("FFFF0000"), 2147483648.0, 98765432101.0, 4500, 780));

    // Index 1 is the first day-close record after the opening record.
    EXPECT_TRUE(fm.FMReadGrand(1, nr, gt, gv, date, time, ds, dv, check));
    EXPECT_EQ(nr, 12);
    EXPECT_EQ(gt, 1500);
    EXPECT_EQ(gv, 260);
    EXPECT_EQ(ds, 500);
    EXPECT_EQ(dv, 87);
    EXPECT_EQ(date, QDate(2026, 3, 2));
    EXPECT_EQ(time, QStringLiteral("10:15"));
    EXPECT_EQ(check, QStringLiteral("0A1B2C3D"));

    EXPECT_TRUE(fm.FMReadGrand(-1, nr, gt, gv, date, time, ds, dv, check));
    EXPECT_EQ(nr, 10000);
    EXPECT_EQ(gt, 2147483648.0);
    EXPECT_EQ(gv, 98765432101.0);
    EXPECT_EQ(ds, 4500);
    EXPECT_EQ(dv, 780);
    EXPECT_EQ(check, QStringLiteral("FFFF0000"));
    int count = 0;
    EXPECT_TRUE(fm.FMGetRecordCount(count));
    // Three records: the opening record and the two day closes.
    EXPECT_EQ(count, 3);

    // Stored under the report number as its name.
    int recordIndex = -1, dataAddress = 0, dataLength = 0;
    std::tm stamp{};
    // Each day close is stored under its report number as the name, so "12" is found at index 1
    // with a 72-byte data part.
    EXPECT_EQ(FM_GetTypeRecordInfo(0, -1, "12", -1, &recordIndex, &stamp, &dataAddress, &dataLength), 0);
    EXPECT_EQ(recordIndex, 1);
    EXPECT_EQ(dataLength, 72);
}

TEST_F(MemorixKind, SerialNumberAndItsFailure)
{
    TFMProc fm;
    QString serial;
    EXPECT_TRUE(fm.FMSerialNr(serial));
    EXPECT_EQ(serial, QStringLiteral("20240117"));
    // Arming the simulator's "silent" fault makes FM_GetSerialNumber fail; the caller's serial is
    // left as it was, and the command is named in the error log.
    module().faults().arm("silent", 10);
    serial = QStringLiteral("keep");
    EXPECT_FALSE(fm.FMSerialNr(serial));
    EXPECT_EQ(serial, QStringLiteral("keep"));
    const std::string log = testsupport::readFile(dir() / "error.log");
    EXPECT_NE(log.find("Komanda             - FM_GetSerialNumber-FMSerialNrMRX\n"), std::string::npos) << log;
    // Clears the armed fault so the module answers again.
    module().faults().clear();
}

TEST_F(MemorixKind, ErrorBlockCarriesTheLibrarysText)
{
    TFMProc fm;
    fm.FMError(152, QStringLiteral("POS_NR"), QStringLiteral("HT_Find-FMReadMRX"), QString());
    const std::string log = testsupport::readFile(dir() / "error.log");
    // The log's message line carries the library's own text for the status number.
    const std::string expected = std::string("FMStatus            - 152\nPazinojums          - ") + FM_GetErrorText(152) + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

// Writes that throw inside a transaction end it as writes that fail do: rolled back, the store free
// for the other programs at once, and the messages held while it was open shown after it.
TEST_F(MemorixKind, WritesThatThrowAreRolledBackAndTheirMessagesShown)
{
    TFMProc fm;
    ASSERT_EQ(fm.Status, 0);
    ASSERT_TRUE(fm.FMWrite(QStringLiteral("CEKAGALVA1"), QStringLiteral("before")));
    const std::string before = storedBytes("CEKAGALVA1");
    // Clears earlier messages so only those raised inside the transaction are counted.
    messages().clear();
    EXPECT_THROW(fm.FMInTransaction(QStringLiteral("Throws"),
                                    [&]() -> bool {
                                        EXPECT_TRUE(fm.FMWrite(QStringLiteral("CEKAGALVA1"), QStringLiteral("inside")));
                                        // Raised while the transaction is open, so its message is
                                        // held back, as the next line confirms.
                                        fm.FMError(152, QStringLiteral("POS_NR"), QStringLiteral("HT_Find-FMReadMRX"), {});
                                        EXPECT_TRUE(messages().texts().isEmpty());
                                        throw std::runtime_error("the body failed");
                                    }),
                 std::runtime_error);
    // The held message is shown once the transaction ends: a fixed heading followed by the library
    // text decoded from code page 1257.
    const QString failure = QStringLiteral("Problēmas ar fiskālo bloku !!!\n\n") + fromCp1257(FM_GetErrorText(152));
    EXPECT_EQ(messages().texts(), QStringList{failure});
    // The rollback undoes the write made inside the body.
    EXPECT_EQ(storedBytes("CEKAGALVA1"), before);
    int open = -1;
    ASSERT_EQ(HT_Get_TransactionInProgress(&open), 0);
    EXPECT_EQ(open, 0);

    // Another program takes the store without waiting.
    const int other = ::open((portsDir() / ".memorix-store").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(other, 0);
    // A non-blocking exclusive lock on the store file succeeds, so the object released the store
    // when the exception left the transaction.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    // A later failure is shown at once.
    fm.FMError(152, QStringLiteral("POS_NR"), QStringLiteral("HT_Find-FMReadMRX"), {});
    // With no transaction open, the message is shown at once rather than held.
    EXPECT_EQ(messages().texts(), (QStringList{failure, failure}));
}

}  // namespace
