#include "fleet_test.h"

#include "ledvikdati.h"
#include "logo_jpeg.h"
#include "read_committed_query.h"

#include <QImage>
#include <QSqlRecord>

#include <fstream>

namespace {

using testsupport::FleetTest;
using tills::ExchangeRow;
using tills::ItemRow;

// Adds nothing to FleetTest; the fixture supplies the fleet, the temporary folders, the context
// and the captured log.
class SendStepsTest : public FleetTest {};

// With N_ISI emptied, the first call must insert the settings row; the second call must update
// that same row, since the query still finds exactly one row.
TEST_F(SendStepsTest, TheSettingsRowIsInsertedIntoAnEmptyTableElseUpdated) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    testsupport::execSql(fleet().db("K1"), QStringLiteral("DELETE FROM N_ISI"));
    // naudaLimits is read by SutaKonfiguraciju; "abc" is no number, and the expectation shows it
    // stored as 0.
    naudaLimits = QStringLiteral("abc");
    SutaKonfiguraciju(context(), {QStringLiteral("K1"), path, {}, {}});
    // The till's key trigger numbers the new row.
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT ISINAUDALADELIMITS, DEMORINDA_1, DEMORINDA_2 FROM N_ISI")),
              QStringList{QStringLiteral("0|Rinda 1|Rinda 2")});
    // The blanks around the number are dropped, and 250.5 is stored as it stands.
    naudaLimits = QStringLiteral(" 250.5 ");
    SutaKonfiguraciju(context(), {QStringLiteral("K1"), path, {}, {}});
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT ISINAUDALADELIMITS FROM N_ISI")), QStringList{QStringLiteral("250.5")});
    // The start and outcome lines spell the step's name differently; the expectation keeps both
    // spellings exactly as logged.
    EXPECT_EQ(lines(), (QStringList{"Sūta Konfigurāciju : Sāku procesu K1", "Suta Konfigurāciju : OK",
                                    "Sūta Konfigurāciju : Sāku procesu K1", "Suta Konfigurāciju : OK"}));
}

TEST_F(SendStepsTest, TheLogoIsStoredAsAJpegStream) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    // One 24x16 picture is saved as JPEG and BMP; logo.ico holds only a six-byte header and
    // broken.jpg holds text, so neither loads as a picture.
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir() / "logo.jpg").string()), "JPEG"));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir() / "logo.bmp").string()), "BMP"));
    std::ofstream(dir() / "logo.ico", std::ios::binary) << std::string("\0\0\1\0\1\0", 6);
    std::ofstream(dir() / "broken.jpg", std::ios::binary) << "not a picture";
    // The JPEG file's own bytes, which the SameBytes case must find unchanged in LOGO_EKRANS.
    const QByteArray jpeg = QByteArray::fromStdString(testsupport::readFile(dir() / "logo.jpg"));

    struct Case {
        const char* file;
        // Null: the column is left NULL; SameBytes: a JPEG file is stored byte for byte;
        // JpegOf24x16: another format is re-encoded as a JPEG of the same size.
        enum { Null, SameBytes, JpegOf24x16 } stored;
    };
    // All cases write the same till row in turn, so the Null cases that follow a stored logo show
    // that an unloadable, missing or unnamed file clears the logo rather than keeping the former
    // one.
    const Case cases[] = {{"logo.jpg", Case::SameBytes}, {"logo.bmp", Case::JpegOf24x16}, {"logo.ico", Case::Null},
                          {"broken.jpg", Case::Null},    {"missing.jpg", Case::Null},    {"", Case::Null}};
    for (const Case& c : cases) {
        // An empty name passes a null QString, meaning that no logo file is set.
        const QString file = *c.file ? QString::fromStdString((dir() / c.file).string()) : QString();
        SutaKonfiguraciju(context(), {QStringLiteral("K1"), path, {}, file});
        const QVariant logo = testsupport::selectValue(fleet().db("K1"), QStringLiteral("SELECT LOGO_EKRANS FROM N_ISI"));
        if (c.stored == Case::Null) {
            EXPECT_TRUE(logo.isNull()) << c.file;
        }
        if (c.stored == Case::SameBytes) {
            EXPECT_EQ(logo.toByteArray(), jpeg) << c.file;
        }
        if (c.stored == Case::JpegOf24x16) {
            QImage decoded;
            ASSERT_TRUE(decoded.loadFromData(logo.toByteArray(), "JPEG")) << c.file;
            EXPECT_EQ(decoded.size(), QSize(24, 16));
        }
        // Even when no logo could be read, the step still ends with OK.
        EXPECT_EQ(lines().last(), "Suta Konfigurāciju : OK") << c.file;
    }
}

// The name arrives as long as the till keeps it (60 characters); a sale period's day not given
// stays empty.
TEST_F(SendStepsTest, ItemsAreUpdatedByTheirTrimmedCodeOrInserted) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    // The keyboard columns set here (F5, A1, T) stay in the expected row for 1001, so an update by
    // code replaces the name and price but keeps these columns.
    testsupport::execSql(fleet().db("K1"), QStringLiteral("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, CENA, SHORTKEY, KEY_BUTTON, "
                                                          "KEY_RADITCENU) VALUES (1, '1001', 'Old', 1, 'F5', 'A1', 'T')"));
    // The 30-character code is stored, and the 31-character one is missing from the expected rows,
    // so a longer code is skipped.
    const std::string code30(30, '7'), code31(31, '8');
    // The bytes are in the DBF's code page; the expected UTF-8 text shows the step converting
    // them.
    const std::string name45 = "Rudzu maize ar s\xE7kl\xE2m un \xF0\xEE koku 45 z. garums";  // Windows-1257, 45 letters
    const std::string name60 = "Biezpiena sieri\xF2\xF0 ar vani\xEFu un \xF0okol\xE2" "des glaz\xFBru 0,2 kg, 60b";
    // Guards the case itself: the name must be exactly 60 bytes, so that a shortened name in the
    // till would fail the comparison.
    ASSERT_EQ(name60.size(), 60u);
    ExchangeRow sale = ItemRow("3003", name60, 5);
    // Fields 4 and 6 are the sale period's start and end days, YYYYMMDD in the file and dates in
    // the till; rows without them keep both columns empty.
    sale[4] = "20150201";  // IZP_SAK_D
    sale[6] = "20150228";  // IZP_BEIG_D
    // " 2002" arrives as "2002": codes are trimmed before they are matched or stored.
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable(),
                              {ItemRow("1001", name45, 1.25, "kl\xB5"), ItemRow(code30, "Tr\xEEsdesmit", 2, "\xD8"), ItemRow(code31, "Skip", 3),
                               ItemRow(" 2002", "Leading blank", 4, "\xD0\x80\x41"), sale});
    // The second pass must update the rows the first one inserted, so the result still has four
    // rows and not eight.
    for (int pass = 0; pass < 2; ++pass) SutaPreces(context(), path, QStringLiteral("K1"));
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT ARTIKULS, GNOS, CENA, MERVIENIBA, SHORTKEY, KEY_BUTTON, KEY_RADITCENU, IZP_SAK_D, "
                                        "IZP_BEIG_D FROM N_PRECE ORDER BY ARTIKULS")),
              (QStringList{QString::fromUtf8("1001|Rudzu maize ar sēklām un šī koku 45 z. garums|1.25|klĀ|F5|A1|T||"),
                           QString::fromUtf8("2002|Leading blank|4|Š€A|||||"),
                           QString::fromUtf8("3003|Biezpiena sieriņš ar vaniļu un šokolādes glazūru 0,2 kg, 60b|5|gab.|||"
                                             "|2015-02-01|2015-02-28"),
                           QString::fromStdString(code30) + QString::fromUtf8("|Trīsdesmit|2|ī|||||")}));
    EXPECT_EQ(lines(), (QStringList{"Sūta preces : Sāku procesu K1", "Suta preces : OK", "Sūta preces : Sāku procesu K1", "Suta preces : OK"}));
}

TEST_F(SendStepsTest, ARefusedItemIsLoggedAndTheOthersCommit) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    // The till now rejects an insert of ARTIKULS 1002, which stands in for a row the till refuses.
    fleet().refuseKey(QStringLiteral("K1"), QStringLiteral("N_PRECE"), QStringLiteral("ARTIKULS"), QStringLiteral("1002"));
    ExchangeRow refused = ItemRow("1002", "Refused", 2);
    // The row's last field is the text by which the error line names the refused row.
    refused.back() = "row 2 of the export";
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable(), {ItemRow("1001", "One", 1), refused, ItemRow("1003", "Three", 3)});
    SutaPreces(context(), path, QStringLiteral("K1"));
    // The refusal does not roll back the other rows: 1001 and 1003 are committed, and OK still
    // follows the error line.
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT ARTIKULS FROM N_PRECE ORDER BY 1")), (QStringList{"1001", "1003"}));
    ASSERT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines()[1].startsWith("Suta preces : INSERT ??? row 2 of the export ")) << lines()[1].toStdString();
    EXPECT_TRUE(lines()[1].contains("The till refuses ARTIKULS 1002"));
    EXPECT_EQ(lines()[2], "Suta preces : OK");
}

TEST_F(SendStepsTest, ItemsWithoutAColumnOrWithoutTheTillCommitNothing) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    // The items table is written without the column named here; the step then fails before
    // committing any row.
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable("WARNING"), {ItemRow("1001", "One", 1)});
    SutaPreces(context(), path, QStringLiteral("K1"));
    EXPECT_TRUE(rows("K1", QStringLiteral("SELECT ARTIKULS FROM N_PRECE")).isEmpty());
    EXPECT_EQ(lines().last(), "Suta preces : Nevarēju pieslēgties kasei ??? Field 'WARNING' not found");

    clearLines();
    // With no ITEMS.DBF the failure line says the file could not be opened, not that the till
    // could not be reached.
    std::filesystem::remove(dbf() / "ITEMS.DBF");
    SutaPreces(context(), path, QStringLiteral("K1"));
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith("Suta preces : Nevarēju atvērt ITEMS.DBF ")) << lines()[1].toStdString();

    clearLines();
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable(), {ItemRow("1001", "One", 1)});
    // A refused server and a missing file each give a start line and a "Cannot open database"
    // line, which makes four lines in all.
    for (const QString& unreachable : {tills::TillFleet::refusedServerPath(), fleet().missingFilePath()})
        SutaPreces(context(), unreachable, QStringLiteral("K9"));
    ASSERT_EQ(lines().size(), 4);
    EXPECT_TRUE(lines()[1].startsWith("Suta preces : Nevarēju pieslēgties kasei ??? Cannot open database")) << lines()[1].toStdString();
    EXPECT_TRUE(lines()[3].startsWith("Suta preces : Nevarēju pieslēgties kasei ??? Cannot open database")) << lines()[3].toStdString();
}

// FIELD1001 only names an item in the line of a refused insert: a file without it sends its items,
// and only a refused insert then ends the step.
TEST_F(SendStepsTest, ItemsWithoutField1001AreSent) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    // Without FIELD1001 the items still go through, because that field is only read to name a
    // refused row.
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable("FIELD1001"), {ItemRow("1001", "One", 1), ItemRow("1002", "Two", 2)});
    SutaPreces(context(), path, QStringLiteral("K1"));
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT ARTIKULS, GNOS, CENA FROM N_PRECE ORDER BY 1")), (QStringList{"1001|One|1", "1002|Two|2"}));
    EXPECT_EQ(lines(), (QStringList{"Sūta preces : Sāku procesu K1", "Suta preces : OK"}));

    clearLines();
    fleet().refuseKey(QStringLiteral("K1"), QStringLiteral("N_PRECE"), QStringLiteral("ARTIKULS"), QStringLiteral("1003"));
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable("FIELD1001"), {ItemRow("1001", "Uno", 1), ItemRow("1003", "Three", 3)});
    // Here the refusal has no FIELD1001 to name the row, so the whole step fails: 1001 keeps "One"
    // and 1003 is not stored, which means nothing of this call was committed.
    SutaPreces(context(), path, QStringLiteral("K1"));
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT ARTIKULS, GNOS FROM N_PRECE ORDER BY 1")), (QStringList{"1001|One", "1002|Two"}));
    EXPECT_EQ(lines().last(), "Suta preces : Nevarēju pieslēgties kasei ??? Field 'FIELD1001' not found");
}

TEST_F(SendStepsTest, HeldTillsFailEveryStep) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    tills::WriteExchangeTable(dbf() / "ITEMS.DBF", tills::ItemsTable(), {ItemRow("1001", "One", 1)});
    // While K1 is held, every step fails to reach it; release comes before the read so that rows()
    // can open the till.
    fleet().hold(QStringLiteral("K1"));
    SutaKonfiguraciju(context(), {QStringLiteral("K1"), path, {}, {}});
    SutaPreces(context(), path, QStringLiteral("K1"));
    ASSERT_EQ(lines().size(), 4);
    EXPECT_TRUE(lines()[1].startsWith("Suta Konfigurāciju : Nevarēju pieslēgties kasei ??? ")) << lines()[1].toStdString();
    EXPECT_TRUE(lines()[3].startsWith("Suta preces : Nevarēju pieslēgties kasei ??? ")) << lines()[3].toStdString();
    fleet().release(QStringLiteral("K1"));
    EXPECT_TRUE(rows("K1", QStringLiteral("SELECT ARTIKULS FROM N_PRECE")).isEmpty());
}

// The four master-data steps, one table of cases.
TEST_F(SendStepsTest, MasterDataReplacesTheTillTables) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    QSqlDatabase till = fleet().db("K1");
    // What the editor set: rights of a cashier, pharmacy data of a customer.
    testsupport::execSql(till, QStringLiteral("INSERT INTO O_USERS (ISN, GNOS, PASWORD, VARATGREIZT, VAR_Z_ATSKAITI, MAXATLAIDE) "
                                              "VALUES (1, 'ĀDAMS', 'x', 'T', 'T', 15)"));
    // GONE is not in USERS.DBF and is missing afterward, so the table is replaced rather than
    // merged.
    testsupport::execSql(till, QStringLiteral("INSERT INTO O_USERS (ISN, GNOS, PASWORD, VARATGREIZT) VALUES (1, 'GONE', 'x', 'T')"));
    // The customer's discount columns (10, 500, 50) survive the replacement for code 100.
    testsupport::execSql(till, QStringLiteral("INSERT INTO N_KLIENTI (ISN, KODS, GNOS, BEZATLAIDES, ATLSUMMAX, SLIMOKASE_ATL) "
                                              "VALUES (1, '100', 'Old', 10, 500, 50)"));
    // " 100 " is trimmed and wins over the later duplicate "100"; "a1" and "A1" are both kept as
    // different codes; the empty code is dropped; 25 nines are cut to 20; a missing date reads
    // back as 1899-12-30.
    tills::WriteExchangeTable(dbf() / "KLIENTI.DBF", tills::KlientiTable(),
                              {{" 100 ", "Pirmais \xE2", "R\xEEga", std::string(25, '9'), "5", "100", "20150210", "1234"},
                               {"100", "Second of 100", "", "", "0", "0", "", ""},
                               {"a1", "lower", "", "", "0", "0", "", ""},
                               {"A1", "upper", "", "", "0", "0", "", ""},
                               {"", "no code", "", "", "0", "0", "", ""}});
    // The empty code is dropped, but both USD rows are kept, unlike duplicate customer codes.
    tills::WriteExchangeTable(dbf() / "VALUTAS.DBF", tills::ValutasTable(),
                              {{"USD", "ASV dol\xC6rs", "1.08"}, {"", "none", "1"}, {"USD", "again", "1.09"}});
    // The leading blank of the name is trimmed and the row without a name is dropped; the second
    // field lands in PASWORD.
    tills::WriteExchangeTable(dbf() / "USERS.DBF", tills::UsersTable(),
                              {{" \xB5""DAMS", "1", "\xB5""dams B\xF1rzi\xB7\xFD"}, {"ANNA", "2", "Anna"}, {"", "3", "none"}});
    // Department numbers 0 and -2 are dropped, and names are trimmed.
    tills::WriteExchangeTable(dbf() / "NODALAS.DBF", tills::NodalasTable(),
                              {{"1", " P\xC6rtika ", "21"}, {"0", "zero", "0"}, {"-2", "negative", "0"}, {"2", "Citas", "12"}});
    struct Case {
        MasterData table;
        const char* select;
        QStringList expected;
        QStringList log;
    };
    const Case cases[] = {
        {MasterData::Klienti,
         "SELECT KODS, GNOS, ADRESE, PVN_KODS, ATLAIDE, ATLIK_SUM, ATLIK_DAT, PINKODS, BEZATLAIDES, ATLSUMMAX, SLIMOKASE_ATL "
         "FROM N_KLIENTI ORDER BY KODS",
         {QString::fromUtf8("100|Pirmais ā|Rīga|") + QString(20, u'9') + "|5|100|2015-02-10|1234|10|500|50",
          "A1|upper|||0|0|1899-12-30||0|0|0", "a1|lower|||0|0|1899-12-30||0|0|0"},
         {"Suta Klientus : Sāku procesu K1", "Suta Klientus : OK"}},
        {MasterData::Valutas, "SELECT VAL_KODS, GNOS, KURSS FROM N_VALUTAS ORDER BY KURSS",
         {QString::fromUtf8("USD|ASV dolārs|1.08"), "USD|again|1.09"},
         {"Suta Valūtas : Sāku procesu K1", "Suta Valūtas : OK"}},
        {MasterData::Lietotaji, "SELECT GNOS, PASWORD, FULLNAME, VARATGREIZT, VAR_Z_ATSKAITI, MAXATLAIDE FROM O_USERS ORDER BY PASWORD",
         {QString::fromUtf8("ĀDAMS|1|Ādams Bērziņš|T|T|15"), "ANNA|2|Anna|||"},
         {"Suta Lietotājus : Sāku procesu K1", "Suta Lietotājus : OK"}},
        {MasterData::Nodalas, "SELECT NODALA_NR, GNOS, NODOKLIS FROM N_NODALAS ORDER BY NODALA_NR",
         {QString::fromUtf8("1|Pārtika|21"), "2|Citas|12"},
         {"Suta Nodalas : Sāku procesu K1", "Suta Nodaļas : OK"}},
    };
    for (const Case& c : cases) {
        clearLines();
        // clearLines runs first so that each case's log is compared on its own; the case table
        // keeps the spellings each step logs.
        SutaMasterData(context(), c.table, path, QStringLiteral("K1"));
        EXPECT_EQ(rows("K1", QString::fromLatin1(c.select)), c.expected) << c.select;
        EXPECT_EQ(lines(), c.log);
    }
}

// A department the till's goods or its open day's sales use stays when NODALAS.DBF lacks it, and
// the log names it and the till: its removal would leave goods without a rate and change the tax
// of sales made. One that only a day before the last Z used, or an annulled receipt, goes.
TEST_F(SendStepsTest, DepartmentsInUseAreKeptAndNamed) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    const QDate day(2015, 2, 10);
    fleet().addDepartments(QStringLiteral("K1"), {{1, QStringLiteral("Preces"), 21}, {3, QStringLiteral("Grāmatas"), 5},
                                                  {4, QStringLiteral("Neapliekamie"), -1}, {7, QStringLiteral("Vakardiena"), 12},
                                                  {20, QStringLiteral("Iemaksa"), -1}});
    // An item in department 3 keeps that department.
    testsupport::execSql(fleet().db("K1"), QStringLiteral("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA) VALUES (1, '3001', 'Avīze', 3, 1.2)"));
    // Department 7 is used only by a sale before Z report 1, so it goes.
    fleet().sell(QStringLiteral("K1"), 1, day, {{"7001", 1, 1, 0, 7}});
    fleet().zReport(QStringLiteral("K1"), 1, day);
    // This sale is after the last Z, on the open day, so department 20 stays.
    fleet().sell(QStringLiteral("K1"), 2, day, {{"2001", 1, 1, 0, 20}});
    // Department 4 is used only by an annulled receipt, so it goes.
    fleet().annul(QStringLiteral("K1"), 3, day, {{"4001", 1, 1, 0, 4}});
    tills::WriteExchangeTable(dbf() / "NODALAS.DBF", tills::NodalasTable(), {{"1", "Preces", "21"}, {"2", "Virtuve", "12"}});
    SutaMasterData(context(), MasterData::Nodalas, path, QStringLiteral("K1"));
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT NODALA_NR, GNOS, NODOKLIS FROM N_NODALAS ORDER BY NODALA_NR")),
              (QStringList{"1|Preces|21", "2|Virtuve|12", QString::fromUtf8("3|Grāmatas|5"), "20|Iemaksa|-1"}));
    // The kept departments 3 and 20 and the till K1 are named in one warning line, and the step
    // still ends OK.
    EXPECT_EQ(lines(), (QStringList{"Suta Nodalas : Sāku procesu K1",
                                    "Suta Nodaļas : Nodaļas 3, 20 nav NODALAS.DBF, bet kasē K1 tās lieto preces vai dienas realizācija: "
                                    "tās paliek kasē",
                                    "Suta Nodaļas : OK"}));
}

TEST_F(SendStepsTest, ARefusedMasterDataRowKeepsTheFormerTable) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    testsupport::execSql(fleet().db("K1"), QStringLiteral("INSERT INTO N_VALUTAS (ISN, VAL_KODS, GNOS, KURSS) VALUES (1, 'GBP', 'Old', 0.8)"));
    // A refused XXX row rolls back the whole replacement: the former GBP row is the only one left.
    fleet().refuseKey(QStringLiteral("K1"), QStringLiteral("N_VALUTAS"), QStringLiteral("VAL_KODS"), QStringLiteral("XXX"));
    tills::WriteExchangeTable(dbf() / "VALUTAS.DBF", tills::ValutasTable(), {{"EUR", "Eiro", "1"}, {"XXX", "refused", "1"}});
    SutaMasterData(context(), MasterData::Valutas, path, QStringLiteral("K1"));
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT VAL_KODS FROM N_VALUTAS")), QStringList{"GBP"});
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith("Suta Valūtas : Nevarēju pieslēgties kasei ??? ")) << lines()[1].toStdString();

    clearLines();
    // A missing VALUTAS.DBF also leaves the former table untouched.
    std::filesystem::remove(dbf() / "VALUTAS.DBF");
    SutaMasterData(context(), MasterData::Valutas, path, QStringLiteral("K1"));
    EXPECT_TRUE(lines()[1].startsWith("Suta Valūtas : Nevarēju atvērt VALUTAS.DBF ")) << lines()[1].toStdString();
    EXPECT_EQ(rows("K1", QStringLiteral("SELECT VAL_KODS FROM N_VALUTAS")), QStringList{"GBP"});
}

// Every step points the till connection at its till again, and the program's data starts with it
// closed: a look-up kept on that connection must not keep the former attachment alive, so the till
// sees one attachment of the back office however often it is reached, and none once it is closed.
class TillConnectionTest : public FleetTest {};

TEST_F(TillConnectionTest, AReconnectLeavesNoAttachmentBehind) {
    const QString path = fleet().addTill(QStringLiteral("K1"));
    // Counts user attachments other than the counting connection itself, that is, the back
    // office's attachments to K1.
    const auto attached = [&] {
        return testsupport::selectValue(fleet().db(QStringLiteral("K1")),
                                        QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                                       "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
            .toInt();
    };
    // The look-up is made on the first connection; each pass runs it and then reconnects, and one
    // attachment must remain each time.
    platform::ReadCommittedQuery lookUp(ConnectTill(path), QStringLiteral("SELECT COUNT(*) FROM N_PRECE"));
    for (int reopen = 1; reopen <= 3; ++reopen) {
        lookUp.run();
        ConnectTill(path);
        ASSERT_EQ(attached(), 1) << "after reconnect " << reopen;
    }
    lookUp.run();
    // Creating the program's data closes the till connection, so no attachment is left even though
    // the look-up still exists.
    TLedvikDati dati;
    EXPECT_EQ(attached(), 0);
}

}  // namespace
