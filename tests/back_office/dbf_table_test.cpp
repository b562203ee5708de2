/*
 * Tests DbfTable's reading and writing against table files built byte by byte. writeDbf lays down
 * a 32-byte header, one 32-byte descriptor per field, a 0x0D terminator, the fixed-width records
 * and a 0x1A end byte. Each test then opens, creates or appends through DbfTable and checks either
 * the values read back or the raw bytes on disk. Records and columns are indexed from zero. Writes
 * happen inside an inner scope, and the file is read only after that scope closes and the table is
 * gone.
 */
#include "dbf_table.h"

#include "test_environment.h"

#include <fstream>

namespace {

class DbfTableTest : public testsupport::TestEnvironment {};

// One column as writeDbf lays it out: the name followed by zero bytes, one type letter, and width
// and decimals each stored in a single byte.
struct Field {
    const char* name;
    char type;
    int width;
    int decimals;
};

// A dBase III table written byte by byte, as the exchange programs write them.
void writeDbf(const std::filesystem::path& file, const std::vector<Field>& fields, const std::vector<std::string>& records) {
    // The extra byte is the leading deleted flag (' ' or '*'); for kFields the length is 1 + 8 + 8
    // + 8 = 25.
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.width;
    // 32 fixed bytes, 32 per descriptor and one terminator byte: for the three kFields, 32 + 96 +
    // 1 = 129.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[1] = 124;  // 2024
    bytes[2] = 5;
    bytes[3] = 17;
    // The record count is stored in this one byte only, so the helper writes counts above 255
    // wrongly; bytes 5 to 7 stay zero.
    bytes[4] = char(records.size());
    // Header and record lengths are stored low byte first: 129 becomes 0x81, 0x00.
    bytes[8] = char(headerLength & 0xFF);
    bytes[9] = char(headerLength >> 8);
    bytes[10] = char(recordLength & 0xFF);
    bytes[11] = char(recordLength >> 8);
    for (const Field& f : fields) {
        std::string descriptor(32, '\0');
        // The name overwrites the leading zero bytes; the type written next at offset 11 would
        // overwrite any longer name.
        descriptor.replace(0, std::strlen(f.name), f.name);
        descriptor[11] = f.type;
        descriptor[16] = char(f.width);
        descriptor[17] = char(f.decimals);
        bytes += descriptor;
    }
    bytes += '\x0D';
    for (const std::string& record : records) {
        // A record of the wrong length is reported but still appended, which would shift every
        // record after it.
        EXPECT_EQ(int(record.size()), recordLength) << record;
        bytes += record;
    }
    bytes += '\x1A';
    // Binary mode writes the bytes without newline translation.
    std::ofstream(file, std::ios::binary) << bytes;
}

// An 8-wide character code, an 8-wide number with two decimals and an 8-wide date, giving 25-byte
// records.
const std::vector<Field> kFields = {{"ARTIKULS", 'C', 8, 0}, {"CENA", 'N', 8, 2}, {"IZP_SAK_D", 'D', 8, 0}};

TEST_F(DbfTableTest, ReadsTheRecordsAsStored) {
    writeDbf(dir() / "items.dbf", kFields,
             {// flag, ARTIKULS (8), CENA (8), IZP_SAK_D (8)
              std::string(" ") + "1001    " + "    1.20" + "20150201",
              std::string("*") + " 1002   " + "    9.99" + "20150202",
              std::string(" ") + "  1003 A" + "   12.5 " + "        ",
              std::string(" ") + "        " + "   -0.50" + "2015xx01"});
    // The exchange programs' upper-case name finds the lower-case file.
    const DbfTable table = DbfTable::open(FindFileAnyCase(dir(), "ITEMS.DBF"));
    // The deleted record is counted too.
    ASSERT_EQ(table.recordCount(), 4);
    // 'artikuls' finds ARTIKULS, so column() matches names regardless of letter case.
    const int code = table.column("artikuls"), price = table.column("CENA"), from = table.column("IZP_SAK_D");
    EXPECT_FALSE(table.deleted(0));
    EXPECT_TRUE(table.deleted(1));

    struct Row {
        int record;
        std::string code;
        double price;
        QDate from;
    };
    // Record 1 is checked only for its flag. Record 2's price '   12.5 ' has a trailing blank and
    // still reads 12.5. Blank or malformed dates read as ZeroDate().
    const Row rows[] = {
        {0, "1001", 1.20, QDate(2015, 2, 1)},
        // Trailing blanks go, leading blanks stay: they are part of what was written.
        {2, "  1003 A", 12.5, ZeroDate()},
        {3, "", -0.5, ZeroDate()},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(table.text(r.record, code), r.code) << r.record;
        EXPECT_DOUBLE_EQ(table.number(r.record, price), r.price) << r.record;
        EXPECT_EQ(table.date(r.record, from), r.from) << r.record;
    }
    // ZeroDate is a real day, not a null QDate, so the date comparisons above compare actual days.
    EXPECT_EQ(ZeroDate(), QDate(1899, 12, 30));
}

TEST_F(DbfTableTest, AMissingColumnOrFileIsAnError) {
    writeDbf(dir() / "ITEMS.DBF", kFields, {});
    const DbfTable table = DbfTable::open(dir() / "ITEMS.DBF");
    EXPECT_EQ(table.recordCount(), 0);
    // The message is compared exactly, with the field name in quotes.
    try {
        table.column("WARNING");
        FAIL() << "no error";
    } catch (const DbfError& e) {
        EXPECT_STREQ(e.what(), "Field 'WARNING' not found");
    }
    // A file that does not exist throws rather than giving an empty table.
    EXPECT_THROW(DbfTable::open(dir() / "NONE.DBF"), DbfError);
}

// A table of texts in the Latvian DOS code page declares none: its language driver byte is 0 and
// no code-page file stands beside it; the texts read back as written.
TEST_F(DbfTableTest, ATableMadeWithoutACodePageDeclaresNone) {
    {
        DbfTable table = DbfTable::create(dir() / "NODALAS.DBF", {{"NOSAUKUMS", 'C', 20, 0}}, DbfTable::CodePage::Undeclared);
        // The bytes are stored without conversion and read back the same.
        table.setText(table.append(), 0, "Gr\xC6matas");
    }
    const std::string bytes = testsupport::readFile(dir() / "NODALAS.DBF");
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0);
    EXPECT_FALSE(std::filesystem::exists(dir() / "NODALAS.cpg"));
    EXPECT_EQ(DbfTable::open(dir() / "NODALAS.DBF").text(0, 0), "Gr\xC6matas");
}

TEST_F(DbfTableTest, MadeTablesTakeAppendedRecordsUnderTheirOwnName) {
    {
        DbfTable table = DbfTable::create(dir() / "R_ARTIK.DBF", {{"KASE", 'C', 10, 0}, {"SUMMA", 'F', 19, 4}, {"DATUMS", 'D', 8, 0}},
                                          DbfTable::CodePage::Windows1257);
        const int record = table.append();
        // The text is longer than the 10-byte column. It is cut to ten bytes, and the trailing
        // blank is dropped on reading, giving 'KASE1 and'.
        table.setText(record, 0, "KASE1 and more than ten");
        // In the 19-wide column with 4 decimals this is written as 11 blanks then '-12.3450'.
        table.setNumber(record, 1, -12.345);
        table.setDate(record, 2, QDate(2015, 2, 28));
        // A record left unset reads back as empty text and the zero date.
        table.append();
    }
    EXPECT_TRUE(std::filesystem::exists(dir() / "R_ARTIK.DBF"));
    {
        DbfTable table = DbfTable::open(dir() / "R_ARTIK.DBF");
        // Appending after reopening gives a third record behind the two written before.
        const int record = table.append();
        table.setNumber(record, 1, 1e6);
    }
    const std::string bytes = testsupport::readFile(dir() / "R_ARTIK.DBF");
    // Numbers right-aligned with the column's decimals, dates YYYYMMDD, language driver 1257.
    EXPECT_NE(bytes.find(" KASE1 and " + std::string(11, ' ') + "-12.3450" + "20150228"), std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xCC);
    const DbfTable table = DbfTable::open(dir() / "R_ARTIK.DBF");
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_EQ(table.text(0, 0), "KASE1 and");
    EXPECT_DOUBLE_EQ(table.number(0, 1), -12.345);
    EXPECT_EQ(table.date(0, 2), QDate(2015, 2, 28));
    EXPECT_EQ(table.text(1, 0), "");
    EXPECT_EQ(table.date(1, 2), ZeroDate());
    EXPECT_DOUBLE_EQ(table.number(2, 1), 1e6);
}

// A record rewritten in place keeps its place and its neighbours' bytes; a deleted one keeps its
// place with the flag '*', as another program's reader expects.
TEST_F(DbfTableTest, RecordsAreRewrittenInPlaceAndFlaggedDeleted) {
    writeDbf(dir() / "KASES.DBF", kFields,
             {std::string(" ") + "1001    " + "    1.20" + "20150201", std::string(" ") + "1002    " + "    2.00" + "20150202",
              std::string(" ") + "1003    " + "    3.00" + "20150203"});
    {
        DbfTable table = DbfTable::open(dir() / "KASES.DBF");
        // Only record 0's code and price change; its date bytes must stay.
        table.setText(0, 0, "9001");
        table.setNumber(0, 1, 7.5);
        table.markDeleted(1);
    }
    const std::string bytes = testsupport::readFile(dir() / "KASES.DBF");
    // Record 0 keeps its date, and record 1 begins with '*' and its unchanged code.
    EXPECT_NE(bytes.find(std::string(" ") + "9001    " + "    7.50" + "20150201" + "*" + "1002    "), std::string::npos);
    const DbfTable table = DbfTable::open(dir() / "KASES.DBF");
    ASSERT_EQ(table.recordCount(), 3);
    EXPECT_FALSE(table.deleted(0));
    EXPECT_TRUE(table.deleted(1));
    EXPECT_EQ(table.text(2, 0), "1003");
}

// A table written to says in its header the day it was written (year since 1900, month, day); a
// table only read keeps the day it had.
TEST_F(DbfTableTest, AWrittenTableCarriesTheDayInItsHeader) {
    using namespace std::chrono;
    // Header bytes 1 to 3 as unsigned values.
    const auto header = [&](const char* name) {
        const std::string bytes = testsupport::readFile(dir() / name);
        return std::vector<int>{static_cast<unsigned char>(bytes[1]), static_cast<unsigned char>(bytes[2]),
                                static_cast<unsigned char>(bytes[3])};
    };
    // The test clock sets the day a write records: 14 March 2026 gives 126, 3, 14.
    clock().set(sys_days{year{2026} / 3 / 14} + hours{12});
    {
        DbfTable table = DbfTable::create(dir() / "R_ARTIK.DBF", {{"KASE", 'C', 10, 0}}, DbfTable::CodePage::Windows1257);
        table.setText(table.append(), 0, "K1");
    }
    EXPECT_EQ(header("R_ARTIK.DBF"), (std::vector<int>{126, 3, 14}));
    // Appending to the reopened table restamps the header with the new day.
    clock().set(sys_days{year{2026} / 4 / 2} + hours{12});
    {
        DbfTable table = DbfTable::open(dir() / "R_ARTIK.DBF");
        table.setText(table.append(), 0, "K2");
    }
    EXPECT_EQ(header("R_ARTIK.DBF"), (std::vector<int>{126, 4, 2}));

    // writeDbf stamps 124, 5, 17 itself, and reading alone must leave those bytes as they were.
    writeDbf(dir() / "ITEMS.DBF", kFields, {std::string(" ") + "1001    " + "    1.20" + "20150201"});
    EXPECT_EQ(DbfTable::open(dir() / "ITEMS.DBF").text(0, 0), "1001");
    EXPECT_EQ(header("ITEMS.DBF"), (std::vector<int>{124, 5, 17}));
}

}  // namespace
