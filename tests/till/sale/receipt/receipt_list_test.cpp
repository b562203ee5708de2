// The receipt list on both screens: row layouts in one-row and two-row mode, the hidden line key,
// discount rows and the total.
#include "receipt_list.h"

#include <gtest/gtest.h>

namespace {

// Builds a line with unit "gab. " and a pack factor of 1, so its amount is price times quantity
// less the discount percent. For example, 1.386 × 2 at 10 % gives a shown price of 1.2474 and an
// amount of 2.4948, which prints as 2.49.
TCekaRinda Line(const QString& code, const QString& name, double price, double quantity, double discount = 0) {
    TCekaRinda line;
    line.Artikuls = code;
    line.Nosaukums = name;
    line.Mervieniba = "gab. ";
    line.Cena = price;
    line.Daudzums = quantity;
    line.Iepakojums = 1;
    line.Atlaide = discount;
    return line;
}

TEST(ReceiptListTest, AnEmptyReceiptHasOneEmptyRow) {
    // Even with no lines, the list keeps one empty row, has no screen rows and hides the second
    // heading.
    const TPirkumuSaraksts list = VeidotPirkumuSarakstu({}, false);
    EXPECT_EQ(list.Rindas, QStringList{QString()});
    EXPECT_TRUE(list.EkranaRindas.isEmpty());
    EXPECT_EQ(list.CekaSumma, 0);
    EXPECT_EQ(list.Virsraksts1.simplified(), kVirsraksts1Rinda.simplified());
    EXPECT_FALSE(list.RaditVirsrakstu2);
}

TEST(ReceiptListTest, DiscountedLineShowsItsPriceAmountAndDiscountRow) {
    const std::array<TCekaRinda, 2> lines{Line("123", "Maize", 1.386, 2, 10), Line("456", "Piens", 1.00, -1)};
    const TPirkumuSaraksts list = VeidotPirkumuSarakstu(lines, false);
    // There are four rows: the line, its discount row, the second line, and the trailing empty
    // row.
    ASSERT_EQ(list.Rindas.size(), 4);
    EXPECT_EQ(list.Rindas[0], "gab.            123                          Maize   2.000   1.2474    2.49" + RindasAtslega(0));
    // The discount row carries the key of the line it belongs to (0), not a key of its own.
    EXPECT_EQ(list.Rindas[1], "     Atlaide :    10" + RindasAtslega(0));
    EXPECT_EQ(list.Rindas[2], "gab.            456                          Piens  -1.000   1.0000   -1.00" + RindasAtslega(1));
    EXPECT_EQ(list.Rindas[3], "");
    // 2.49 for the first line plus -1.00 for the return line.
    EXPECT_DOUBLE_EQ(list.CekaSumma, 1.49);
    ASSERT_EQ(list.EkranaRindas.size(), 2);
    // On screen, the discount is a column of the line's own row ("10.00"), so there are only two
    // screen rows.
    EXPECT_EQ(list.EkranaRindas[0], "gab. " + QString(43, ' ') + "Maize   2.000    1.2474  10.00    2.49");
}

TEST(ReceiptListTest, TwoRowModeShowsLongCodesWholeAndSeparatesLines) {
    const QString code = "12345678901234567890";
    // Thirteen lines make the last index 12, a two-digit key "|12|".
    std::vector<TCekaRinda> lines(13, Line("1", "X", 1, 1));
    lines[12] = Line(code, "Garš kods", 1, 1);
    const TPirkumuSaraksts one = VeidotPirkumuSarakstu(lines, false);
    // In one-row mode the 20-digit code is cut to its first 13 digits.
    EXPECT_TRUE(one.Rindas[12].contains(" 1234567890123 "));
    EXPECT_FALSE(one.Rindas[12].contains(code));
    // The key sits after 100 spaces, beyond the row's visible text.
    EXPECT_TRUE(one.Rindas[12].endsWith(QString(100, ' ') + "|12|"));
    EXPECT_EQ(RindasIndekss(one.Rindas[12]), 12);
    // The trailing empty row has no key and reads back as -1.
    EXPECT_EQ(RindasIndekss(one.Rindas.last()), -1);

    const TPirkumuSaraksts two = VeidotPirkumuSarakstu(lines, true);
    EXPECT_EQ(two.Virsraksts1.simplified(), kVirsraksts1DivasRindas.simplified());
    EXPECT_EQ(two.Virsraksts2.simplified(), kVirsraksts2DivasRindas.simplified());
    EXPECT_TRUE(two.RaditVirsrakstu2);
    ASSERT_EQ(two.Rindas.size(), 13 * 3 + 1);
    EXPECT_EQ(two.Rindas[36], code + "                      Garš kods" + RindasAtslega(12));
    EXPECT_EQ(two.Rindas[37], "gab.                  1.000   1.0000    1.00" + RindasAtslega(12));
    EXPECT_EQ(two.Rindas[38], QString(44, '-') + RindasAtslega(12));
}

// The captions' words stand over their columns in the list's fixed-pitch font: each ends where
// its column's values end, the unit's heading starts the line.
TEST(ReceiptListTest, ColumnHeadingsStandOverTheirColumns) {
    // A 13-digit code fits the one-row field whole, so its end can be measured.
    const std::array<TCekaRinda, 1> lines{Line("4750001000017", "Kafija ar pienu", 1.8, 1)};
    const TPirkumuSaraksts one = VeidotPirkumuSarakstu(lines, false);
    const TPirkumuSaraksts two = VeidotPirkumuSarakstu(lines, true);
    const QString oneRow = RindasTeksts(one.Rindas[0]);
    const struct {
        QString heading, row;
        const char* word;
        const char* value;
    } cases[] = {
        {one.Virsraksts1, oneRow, "Daudzums", "1.000"},
        {one.Virsraksts1, oneRow, "Cena", "1.8000"},
        {one.Virsraksts1, oneRow, "Summa", "1.80"},
        {two.Virsraksts1, RindasTeksts(two.Rindas[0]), "Artikuls/Kods", "4750001000017"},
        {two.Virsraksts1, RindasTeksts(two.Rindas[0]), "Nosaukums", "Kafija ar pienu"},
        {two.Virsraksts2, RindasTeksts(two.Rindas[1]), "Daudzums", "1.000"},
        {two.Virsraksts2, RindasTeksts(two.Rindas[1]), "Cena", "1.8000"},
        {two.Virsraksts2, RindasTeksts(two.Rindas[1]), "Summa", "1.80"},
    };
    for (const auto& c : cases) {
        const QString word = QString::fromUtf8(c.word), value = QString::fromUtf8(c.value);
        // The heading word must end in the same column as the value. lastIndexOf is needed because
        // "1.80" also starts "1.8000"; the last match is the amount at the row's end.
        EXPECT_EQ(c.heading.indexOf(word) + word.size(), c.row.lastIndexOf(value) + value.size()) << c.word << " in " << c.heading.toStdString();
    }
    for (const QString& heading : {one.Virsraksts1, two.Virsraksts2}) EXPECT_TRUE(heading.startsWith("Mērvien. ")) << heading.toStdString();
    // One row a line: the name's heading within the name's field, the line no wider than a row.
    const qsizetype name = one.Virsraksts1.indexOf("Nosaukums");
    // 13 is the code's length, so the heading starts no earlier than the code's end.
    EXPECT_GE(name, oneRow.indexOf("4750001000017") + 13);
    // 9 and 15 are the lengths of "Nosaukums" and "Kafija ar pienu".
    EXPECT_LE(name + 9, oneRow.indexOf("Kafija ar pienu") + 15);
    EXPECT_LE(one.Virsraksts1.size(), oneRow.size());
}

}  // namespace
