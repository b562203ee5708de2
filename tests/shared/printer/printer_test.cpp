// TPrintClass on the printer simulator: what each printer type puts on paper.
#include "print_fixture.h"

#include <QStringList>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using Lines = std::vector<std::string>;

// Twenty-two letters, the eleven Latvian capitals with diacritics and their eleven small forms;
// the tests print them and compare them with what the simulator reads back from paper, so any
// letter the print path maps wrongly shows up as a mismatch.
const QString kLetters = QStringLiteral("ĀČĒĢĪĶĻŅŠŪŽāčēģīķļņšūž");

// One row per printer type: width is the RindasGarums expected right after open(), and the three
// flags pick which expectations apply in the parameterised tests below.
struct TypeCase {
    int type;
    int width;
    bool journalPaper;     // a second station that prints beside the receipt
    bool waitsAfterLine;   // 300 ms after every line
    bool journalStation;   // DrukaUzKontrLentas prints
};

// Each TEST_P on this fixture runs once for every TypeCase row listed at the instantiation below.
class PrinterTypes : public PrintFixture, public ::testing::WithParamInterface<TypeCase> {};

// The citizen.dlf an installation supplies: the 22 letters on 'a'..'v', 12 columns of 3 bytes each.
void writeCitizenDlf() {
    // The file goes into the working directory, where open() looks for it; without it type 3 shows
    // the message checked in MissingCitizenLetterSetIsSaidOnce, and shownMessages() would no
    // longer be empty.
    std::string dlf = "\x1B\x26\x03\x61\x76";
    // The loop count matches the 22 letters of kLetters, and every entry is identical, so this
    // checks that the set is loaded, not what the glyphs look like.
    for (int i = 0; i < 22; ++i) dlf += '\x0C' + std::string(36, '\x55');
    std::ofstream("citizen.dlf", std::ios::binary) << dlf;
}

// One pass through the common calls, then a check of the whole receipt, the journal paper, the
// drawer pulse count, and that the simulator saw no stray bytes or overlong lines.
TEST_P(PrinterTypes, LinesOnBothStationsCutFeedAndDrawer) {
    const TypeCase c = GetParam();
    startPrinter(c.type);
    writeCitizenDlf();
    TPrintClass& p = open(c.type);
    EXPECT_EQ(p.RindasGarums, c.width);

    // This is 66 characters, longer than every width in the table (at most 42), so paper must show
    // a cut line while the journal file keeps the whole text.
    const QString longText = QStringLiteral("Ābele ") + QString(60, u'x');
    // The fixture's clock moves only through the waits the print code asks for, so one line gives
    // exactly 300 ms on types that wait and 0 on the rest.
    auto before = clock().steadyNow();
    EXPECT_EQ(p.DrukaUzAbam(longText, 0), 0);
    EXPECT_EQ(clock().steadyNow() - before, std::chrono::milliseconds(c.waitsAfterLine ? 300 : 0));
    EXPECT_EQ(p.DrukaUzCeka(QStringLiteral("tikai čeks"), false, 0), 0);
    EXPECT_EQ(p.DrukaTuksasRindasUzAbam(2), 0);
    EXPECT_EQ(p.NogriezCeku(), 0);
    EXPECT_EQ(p.AtverNaudasLadi(), 0);

    // left() counts characters, not bytes, so for width 36 the paper shows "Ābele " followed by 30
    // x's, with Ā counted as one character.
    const std::string cut = longText.left(c.width).toStdString();
    const Lines paper = receipt();
    // The start-up line, the line, the receipt-only line, two fed lines and the cut.
    EXPECT_EQ(paper, (Lines{"", cut, "tikai čeks", "", "", "[cut]"}));
    // The journal paper gets the line and the two fed lines, but not the receipt-only line or the
    // cut.
    EXPECT_EQ(journal(), c.journalPaper ? (Lines{cut, "", ""}) : Lines{});
    EXPECT_EQ(printer->drawerPulses(), 1);
    EXPECT_EQ(printer->garbageBytes(), 0);
    EXPECT_EQ(printer->overlongLines(), 0);
    // The journal file keeps the whole text.
    EXPECT_NE(journalFile().find(toCp1257(longText) + "\r\n"), std::string::npos);
}

TEST_P(PrinterTypes, EveryLatvianLetterComesBackFromThePaper) {
    const TypeCase c = GetParam();
    startPrinter(c.type);
    writeCitizenDlf();
    TPrintClass& p = open(c.type);
    p.DrukaUzCeka(kLetters, false, 0);
    // The 22 letters fit on one line at every width in the table, so the last paper line must
    // equal the string exactly.
    EXPECT_EQ(receipt().back(), kLetters.toStdString());
    EXPECT_TRUE(shownMessages().isEmpty());
}

TEST_P(PrinterTypes, JournalStation) {
    const TypeCase c = GetParam();
    startPrinter(c.type);
    writeCitizenDlf();
    TPrintClass& p = open(c.type);
    // Settling before the count is read keeps bytes still in flight from open() out of the bytes
    // that DrukaUzKontrLentas sends.
    const auto sentBefore = [&] { settle(*printer); return printer->bytesReceived(); }();
    EXPECT_EQ(p.DrukaUzKontrLentas(QStringLiteral("Kontrole\n")), 0);
    settle(*printer);
    // There are three outcomes: without a journal station nothing at all is sent; with separate
    // journal paper the line lands there; otherwise it lands on the receipt.
    if (!c.journalStation) {
        EXPECT_EQ(printer->bytesReceived(), sentBefore);
    } else if (c.journalPaper) {
        EXPECT_EQ(journal(), (Lines{"Kontrole"}));
    } else {
        EXPECT_EQ(receipt().back(), "Kontrole");
    }
}

// Type 4 is not among these rows; it has its own test below. Test names come out as the type
// number, for example Type2.
INSTANTIATE_TEST_SUITE_P(AllTypes, PrinterTypes,
                         ::testing::Values(TypeCase{0, 40, true, true, true}, TypeCase{1, 36, true, false, true},
                                           TypeCase{2, 40, false, true, true}, TypeCase{3, 36, true, false, true},
                                           TypeCase{5, 36, false, false, false}, TypeCase{6, 42, false, false, false},
                                           TypeCase{7, 36, false, false, false}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// The TH 582 runs at 38400 baud.
TEST_F(PrintFixture, Type4PrintsWholeLettersAt38400) {
    startPrinter(4);
    TPrintClass& p = open(4);
    // At 48 columns it is wider than any type in the table.
    EXPECT_EQ(p.RindasGarums, 48);
    // The 22 letters, a space and "Ābele" make 28 characters, under 48, so nothing is cut and
    // every letter must come back.
    p.DrukaUzAbam(kLetters + QStringLiteral(" Ābele"), 0);
    EXPECT_EQ(receipt().back(), (kLetters + QStringLiteral(" Ābele")).toStdString());
    EXPECT_EQ(printer->paper().codeTable, 46);
    EXPECT_EQ(printer->paper().printMode, 0x11);
}

TEST_F(PrintFixture, Type3LineOfLettersHasNoLimit) {
    startPrinter(3);
    writeCitizenDlf();
    TPrintClass& p = open(3);
    const QString many = kLetters.repeated(4);  // 88 letters: 72 of them printed, 7 bytes each, twice
    EXPECT_EQ(p.DrukaUzAbam(many, 0), 0);
    // With 36 letters at 7 bytes each, one line carries 252 bytes, and all of them must appear on
    // both the receipt and the journal paper.
    const std::string printed = many.left(36).toStdString();
    EXPECT_EQ(receipt().back(), printed);
    EXPECT_EQ(journal().back(), printed);
}

TEST_F(PrintFixture, MissingCitizenLetterSetIsSaidOnce) {
    startPrinter(3);
    open(3);
    // The list holds exactly one message, even though open() runs the whole start-up.
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Navarēju ielādēt printerī latviešu burtus, fails citizen.dlf nav atrodams !!!")});
}

TEST_F(PrintFixture, CompressedModeKeepsEachTypesWidth) {
    struct Case { int type, on, off; };
    // Compressed mode sets 40 columns, except on type 4, which keeps 48. SetCompressOff must then
    // restore each type's own width, for example 42 for type 6 and 36 for types 1, 5 and 7, not
    // one shared value.
    for (Case c : {Case{0, 40, 40}, Case{2, 40, 40}, Case{4, 48, 48}, Case{1, 40, 36}, Case{5, 40, 36}, Case{6, 40, 42}, Case{7, 40, 36}}) {
        startPrinter(c.type);
        TPrintClass& p = open(c.type);
        p.SetCompressOn();
        EXPECT_EQ(p.RindasGarums, c.on) << c.type;
        p.SetCompressOff();
        EXPECT_EQ(p.RindasGarums, c.off) << c.type;
        // The class is released before the simulator stops, so the next type starts from a new
        // simulator and a new TPrintClass.
        print.reset();
        printer->stop();
    }
}

// The cut falls after all four shop lines on types 0 and 2, after two lines on type 5, and before
// any of them on type 7.
TEST_F(PrintFixture, HeaderCutPlacedByType) {
    struct Case { int type; Lines paper; };
    const Case cases[] = {
        {0, {"", "Veikals", "Iela 1", "Rīga", "PVN LV1", "[cut]", "Kases S/N K7 FA S/N 123", "VID ID 99"}},
        // One paper: the journal station's line feed shows on it.
        {2, {"", "Veikals", "Iela 1", "Rīga", "PVN LV1", "[cut]", "", "Kases S/N K7 FA S/N 123", "VID ID 99"}},
        {5, {"", "Veikals", "Iela 1", "[cut]", "Rīga", "PVN LV1", "Kases S/N K7 FA S/N 123", "VID ID 99"}},
        {7, {"", "[cut]", "Veikals", "Iela 1", "Rīga", "PVN LV1", "Kases S/N K7 FA S/N 123", "VID ID 99"}},
    };
    for (const auto& c : cases) {
        startPrinter(c.type);
        TPrintClass& p = open(c.type);
        // The cash register entry " K7  " carries spaces, and the expected "Kases S/N K7 FA S/N
        // 123" shows they are trimmed; FMSerialNr follows "FA S/N".
        p.CekaGalva = {QStringLiteral("Veikals"), QStringLiteral("Iela 1"), QStringLiteral("Rīga"), QStringLiteral("PVN LV1"),
                       QStringLiteral(" K7  "), QStringLiteral("99")};
        p.FMSerialNr = QStringLiteral("123");
        // Success here is 1, unlike the 0 that the other print calls return; failure is -1.
        EXPECT_EQ(p.DrukaCekaGalvu(), 1);
        EXPECT_EQ(receipt(), c.paper) << c.type;
        print.reset();
        printer->stop();
    }
}

TEST_F(PrintFixture, HeaderWithoutVidId) {
    startPrinter(6);
    TPrintClass& p = open(6);
    // With an empty sixth entry no VID ID line is printed, and with FMSerialNr left unset the
    // serial line ends at "FA S/N". Type 6 cuts after two lines, as type 5 does.
    p.CekaGalva = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("7"), QString()};
    EXPECT_EQ(p.DrukaCekaGalvu(), 1);
    EXPECT_EQ(receipt(), (Lines{"", "A", "B", "[cut]", "C", "D", "Kases S/N 7 FA S/N"}));
}

TEST_F(PrintFixture, HeaderFailsWhenTheFiscalMemoryDoesNotAnswer) {
    startPrinter(5);
    TPrintClass& p = open(5);
    EXPECT_EQ(p.DrukaCekaGalvu(), -1);  // the header records cannot be read
    EXPECT_EQ(p.DrukaCekaGalvu(), -1);  // and are tried again
    // Only the start-up line is on paper: a header whose records fail to read prints nothing at
    // all.
    EXPECT_EQ(receipt(), (Lines{""}));
}

TEST_F(PrintFixture, LogoAndEanLabel) {
    startPrinter(5);
    TPrintClass& p = open(5);
    EXPECT_EQ(p.DrukaZudezoLogo(2), 0);
    // The spaces around the code are trimmed both on paper and in EAN.TXT.
    EXPECT_EQ(p.DrukaZudezoEAN(QStringLiteral(" 4750000000017 ")), 0);
    // The label's two line feeds feed paper after the barcode.
    EXPECT_EQ(receipt(), (Lines{"", "[logo 3]", "[EAN13 4750000000017]", "", ""}));
    // EAN.TXT is compared byte for byte, with the 13-digit code between the label commands;
    // garbageBytes() of 0 shows the simulator parsed every byte sent.
    EXPECT_EQ(testsupport::readFile("EAN.TXT"),
              std::string("\x1D\x68\xC8\x0D\x1D\x48\x02\x0D\x1D\x6B\x43\x0D" "4750000000017\r\n\x1D\x42\xC8\r\n"));
    EXPECT_EQ(printer->garbageBytes(), 0);
}

TEST_F(PrintFixture, EanLabelRefusesACodeThatIsNotThirteenDigits) {
    startPrinter(5);
    TPrintClass& p = open(5);
    // An eight-digit code gives a negative result, nothing on paper, and a log entry at step 2.
    EXPECT_LT(p.DrukaZudezoEAN(QStringLiteral("47500000")), 0);
    EXPECT_EQ(receipt(), (Lines{""}));
    EXPECT_NE(testsupport::readFile("PrintErr.log").find("Komanda -DrukaZudezoEAN 2 \n"), std::string::npos);
}

TEST_F(PrintFixture, StatusBytes) {
    startPrinter(5);
    TPrintClass& p = open(5);
    // The simulator always answers: the read waits for the answer, however busy the machine.
    p.StatusWaitMs = 30000;
    // Starting at 9 makes any byte left unwritten by the call visible in the comparison.
    std::uint8_t a = 9, b = 9, c = 9;
    p.LasitStatusu(a, b, c);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0x12, 0x00, 0x00}));
    printer->faults().arm("paper-out");
    p.LasitStatusu(a, b, c);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0x72, 0x0C, 0x01}));
    // Each answer late, as after lines still printing: every one is read as its own query's.
    printer->faults().arm("late-status");
    p.LasitStatusu(a, b, c);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0x72, 0x0C, 0x01}));
    // Late answers are still armed here, so getting the normal bytes back proves that no earlier,
    // stale answer was taken for this query.
    printer->faults().disarm("paper-out");
    p.LasitStatusu(a, b, c);
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0x12, 0x00, 0x00}));
}

TEST_F(PrintFixture, FailedPortWriteIsLoggedAndReturned) {
    // No simulator runs, so the port stays at kComNotOpen and every write returns kComWriteFailed.
    setupInteger("PrinteraPorts", 9);  // nothing on COM9
    TPrintClass& p = open(5);
    EXPECT_EQ(p.hPrinteris, kComNotOpen);
    EXPECT_EQ(p.DrukaUzAbam(QStringLiteral("Ābele"), 0), kComWriteFailed);
    EXPECT_EQ(p.AtverNaudasLadi(), kComWriteFailed);
    // Each failure logs a separator, the fixture's fixed date and time, the command with its step
    // and the error; one DrukaUzAbam call logs step 1 and then step 2.
    const std::string block = "-------------------------------------\nDatums 02.03.2026 Laiks 10:15:00\n";
    const std::string log = testsupport::readFile("PrintErr.log");
    EXPECT_NE(log.find(block + "Komanda -DrukaUzAbam 1 \nError   -Error=-2\n" + block + "Komanda -DrukaUzAbam 2\nError   -Error=-2\n"),
              std::string::npos);
    EXPECT_NE(log.find("Komanda -AtverNaudasLadi 1 \n"), std::string::npos);
    // The line still reaches the journal.
    EXPECT_NE(journalFile().find("\xC2" "bele\r\n"), std::string::npos);
    // Without a port the header fails too.
    EXPECT_EQ(p.DrukaCekaGalvu(), -1);
}

TEST_F(PrintFixture, WaitsRunOnTheMonotonicClockAcrossMidnight) {
    startPrinter(0);
    TPrintClass& p = open(0);
    // The clock is set to 23:59:59.900 local time (tm_isdst -1 lets mktime decide on daylight
    // saving), so the 300 ms wait crosses midnight, and the steady difference must still be
    // exactly 300 ms.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 2;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 59;
    tm.tm_isdst = -1;
    clock().set(std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(900));
    const auto before = clock().steadyNow();
    p.Gaidit(300);
    EXPECT_EQ(clock().steadyNow() - before, std::chrono::milliseconds(300));
}

TEST_F(PrintFixture, SharedPortPassesPrinterBytesThroughTheDisplay) {
    setupInteger("KlDisplejsPorts", 1);
    startDisplay(0, 5, "COM1");
    TPrintClass& p = open(5);
    // The printer's bytes go out through the display's port, so both handles are the same.
    EXPECT_EQ(p.hDisplejs, p.hPrinteris);
    auto before = clock().steadyNow();
    p.DrukaUzAbam(QStringLiteral("Ābele"), 0);
    // On the shared port DrukaUzAbam waits 300 ms even for type 5, which on its own port waits 0;
    // DrukaUzCeka below does not wait.
    EXPECT_EQ(clock().steadyNow() - before, std::chrono::milliseconds(300));
    before = clock().steadyNow();
    p.DrukaUzCeka(QStringLiteral("bez gaidīšanas"), false, 0);
    EXPECT_EQ(clock().steadyNow() - before, std::chrono::milliseconds(0));
    p.PrintUzDispleja(QStringLiteral("Ābele"), QStringLiteral("1.20"));
    p.NogriezCeku();
    settle(*display);
    // printerReceipt() holds what the display passed on to the printer. The display lines are
    // right-aligned to 20 columns: 15 spaces plus "Ābele", and 16 spaces plus "1.20".
    EXPECT_EQ(display->printerReceipt(), (Lines{"", "Ābele", "bez gaidīšanas", "[cut]"}));
    EXPECT_EQ(display->line(0), "               Ābele");
    EXPECT_EQ(display->line(1), "                1.20");
    EXPECT_EQ(display->garbageBytes(), 0);
}

}  // namespace
