// Printed receipt lines on each printer type's paper, the one-line
// layout for quantity 1, names over several lines, discount and correction lines.
#include "receipt_print.h"

#include "print_devices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

LinePrintSettings Settings(int printer) {
    LinePrintSettings s;
    s.Printeris = printer;
    s.CekaValutaKods = "EUR";
    return s;
}

PrintedLine Maize(double quantity) {
    PrintedLine line;
    line.Nodala = 1;
    line.Nosaukums = "Maize";
    line.Cena = 0.85;
    line.Daudzums = quantity;
    line.Artikuls = "123";
    line.Mervieniba = "gab. ";
    return line;
}

// The full layout on each printer type's paper, 0..7 and a type outside them: name pieces and the
// quantity line within the paper, the unit's column what the figures leave of it.
TEST(ReceiptLinePrintTest, QuantityLineOfEveryPrinterType) {
    struct Case {
        int printer;
        int namePiece;
        QString quantityLine;
    };
    const QString narrow = " gab.   2.000x    0.85=      1.70 EUR  1";
    const QString shortLine = " gab.  2.000x   0.85=    1.70 EUR  1";
    for (const Case& c : {Case{0, 39, narrow}, Case{1, 36, shortLine}, Case{2, 39, narrow},
                          Case{3, 36, shortLine}, Case{4, 44, "     gab.     2.000x      0.85=      1.70 EUR  1"},
                          Case{5, 36, shortLine}, Case{6, 39, "  gab.  2.000x   0.85=    1.70 EUR  1"},
                          Case{7, 36, shortLine}, Case{8, 36, shortLine}})
        EXPECT_EQ(CekaRindasTeksts(Settings(c.printer), Maize(2)),
                  (QStringList{QStringLiteral("123 Maize").leftJustified(c.namePiece), c.quantityLine}))
            << "printer type " << c.printer;
}

// No line is wider than its paper on any printer type: a long name goes into pieces of the paper's
// width, and whatever the figures, the sum, the currency and a two-digit department end the
// quantity line whole ("EUR  1" was all a 40-column paper showed of department 12).
TEST(ReceiptLinePrintTest, EveryLineFitsItsPaper) {
    PrintedLine dear = Maize(1234.5);
    dear.Nodala = 12;
    dear.Nosaukums = QString(100, u'Ž');
    dear.Mervieniba = "kompl.";
    dear.Cena = 8.1;
    dear.Atlaide = 5;
    for (int type = 0; type <= 8; ++type) {
        const int paper = print::printerType(type).lineWidth;
        for (const PrintedLine& line : {Maize(2), dear}) {
            const QStringList printed = CekaRindasTeksts(Settings(type), line);
            for (const QString& text : printed)
                EXPECT_LE(text.size(), paper) << "printer type " << type << ": " << text.toStdString();
            const double sum = double(qRound64(line.Cena * line.Daudzums * (100 - line.Atlaide))) / 100;
            const QString end = QString::asprintf("%.2f EUR %2d", sum, line.Nodala);
            EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString& text) { return text.endsWith(" " + end); }))
                << "printer type " << type << ": " << printed.join(" | ").toStdString();
        }
        // Three pieces of the long name carry all of it that the paper's pieces hold.
        const QStringList printed = CekaRindasTeksts(Settings(type), dear);
        EXPECT_EQ(printed[0], "123 " + QString(std::min(paper, type == 4 ? 44 : 39) - 4, u'Ž')) << type;
    }
}

TEST(ReceiptLinePrintTest, QuantityOneFitsOneLineWithTheSumAtItsEnd) {
    EXPECT_EQ(CekaRindasTeksts(Settings(0), Maize(1)), QStringList{"123 Maize" + QString(19, ' ') + " 0.85 EUR  1"});
    EXPECT_EQ(CekaRindasTeksts(Settings(4), Maize(1)), QStringList{"123 Maize" + QString(27, ' ') + " 0.85 EUR  1"});
    EXPECT_EQ(CekaRindasTeksts(Settings(3), Maize(1)), QStringList{"123 Maize" + QString(15, ' ') + " 0.85 EUR  1"});
    EXPECT_EQ(CekaRindasTeksts(Settings(6), Maize(1)), QStringList{"123 Maize" + QString(16, ' ') + " 0.85 EUR  1"});

    PrintedLine longName = Maize(1);
    longName.Nosaukums = QString(60, u'Ž');
    longName.Cena = 1234.5;
    const QStringList printed = CekaRindasTeksts(Settings(0), longName);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], "123 " + QString(21, u'Ž') + " 1234.50 EUR  1");  // the sum is never cut

    LinePrintSettings full = Settings(0);
    full.PilnuJa1Daudz = true;
    EXPECT_EQ(CekaRindasTeksts(full, Maize(1)).size(), 2);
    EXPECT_EQ(CekaRindasTeksts(Settings(0), Maize(1.000001)).size(), 2);
}

// The one-line layout on every printer type's paper: the line, its currency and its department
// fit the width, the name shortened to make room and the sum whole ("EUR 7" of department 70 was
// all a 40-column paper showed of a voucher at 10.00).
TEST(ReceiptLinePrintTest, QuantityOneLineFitsEveryPaper) {
    PrintedLine voucher;
    voucher.Nodala = 70;
    voucher.Nosaukums = "Priekšapmaksas karte 10 EUR";
    voucher.Cena = 10.00;
    voucher.Daudzums = 1;
    voucher.Artikuls = "4750000000002";
    voucher.Mervieniba = "gab.";
    PrintedLine dear = voucher;
    dear.Nodala = 1;
    dear.Cena = 9999.99;
    for (int type = 0; type <= 8; ++type) {
        const int paper = print::printerType(type).lineWidth;
        for (const auto& [line, end] : {std::pair{voucher, QStringLiteral(" 10.00 EUR 70")}, {dear, QStringLiteral(" 9999.99 EUR  1")}}) {
            const QStringList printed = CekaRindasTeksts(Settings(type), line);
            ASSERT_EQ(printed.size(), 1) << type;
            EXPECT_LE(printed[0].size(), paper) << "printer type " << type << ": " << printed[0].toStdString();
            EXPECT_TRUE(printed[0].endsWith(end)) << "printer type " << type << ": " << printed[0].toStdString();
            EXPECT_TRUE(printed[0].startsWith("4750000000002 Priek")) << printed[0].toStdString();
        }
    }
    EXPECT_EQ(CekaRindasTeksts(Settings(0), voucher), QStringList{"4750000000002 Priekšapmaksa 10.00 EUR 70"});
}

TEST(ReceiptLinePrintTest, LongNamesSplitIntoUpToThreeLines) {
    LinePrintSettings s = Settings(0);
    s.ArtikAtsevRinda = true;
    PrintedLine line = Maize(2);
    line.Nosaukums = QString(100, u'ā');
    const QStringList printed = CekaRindasTeksts(s, line);
    ASSERT_EQ(printed.size(), 5);
    EXPECT_EQ(printed[0], "123");
    EXPECT_EQ(printed[1], QString(39, u'ā'));
    EXPECT_EQ(printed[2], QString(39, u'ā'));
    EXPECT_EQ(printed[3].trimmed(), QString(22, u'ā'));

    line.Nosaukums = QString(10, u'ā');
    EXPECT_EQ(CekaRindasTeksts(s, line).size(), 3);  // code, one name line, quantity
}

TEST(ReceiptLinePrintTest, DiscountLinesAndPriceDecimals) {
    PrintedLine line = Maize(3);
    line.Cena = 2.00;
    line.Atlaide = 10;
    EXPECT_EQ(CekaRindasTeksts(Settings(0), line).last(), "C.bez atl.=   2.00 Atl. 10%=   0.600");
    EXPECT_EQ(CekaRindasTeksts(Settings(4), line).last(), "Cena bez atlaides=   2.00 Atl. 10%=   0.600");
    EXPECT_EQ(CekaRindasTeksts(Settings(1), line).last(), "C.bez atl.=  2.00 Atl.10%=  0.600");

    line.Atlaide = 100;
    const QStringList whole = CekaRindasTeksts(Settings(0), line);
    EXPECT_EQ(whole[1], " gab.   3.000x    0.00=      0.00 EUR  1");
    EXPECT_EQ(whole[2], "C.bez atl.=   2.00 Atl.100%=   6.000");

    LinePrintSettings three = Settings(0);
    three.CenasDecimalzimes = 3;
    EXPECT_EQ(CekaRindasTeksts(three, Maize(2))[1], " gab.   2.000x   0.850=      1.70 EUR  1");
}

TEST(ReceiptLinePrintTest, ACorrectionOfANegativeLineIsMarked) {
    PrintedLine line = Maize(-12);  // the void of a box of 12
    line.Korekcija = true;
    const QStringList printed = CekaRindasTeksts(Settings(0), line);
    EXPECT_EQ(printed[0], kKludasLabojums);
    EXPECT_EQ(printed[2], " gab. -12.000x    0.85=    -10.20 EUR  1");
    line.Korekcija = false;
    EXPECT_NE(CekaRindasTeksts(Settings(0), line)[0], kKludasLabojums);
}

TEST(ReceiptHeadTest, CustomerBlockNeedsANameOrFurtherDetails) {
    CustomerBlock customer;
    customer.RegNr = "LV40003000001";
    customer.Adrese = "Brīvības iela 1";
    EXPECT_TRUE(KlientaDatuRindas(customer, 40).isEmpty());
    customer.Nosaukums = QString(100, u'N');
    const QStringList lines = KlientaDatuRindas(customer, 40);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Maksātājs " + QString(30, u'N'));
    EXPECT_EQ(lines[2], QString(30, u'N'));
    EXPECT_EQ(lines[3], "Reģ.Nr. LV40003000001");
    EXPECT_EQ(lines[4], "Adrese Brīvības iela 1");
}

}  // namespace
