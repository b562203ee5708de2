// The command file's line grammar: lines, keyword split, key=value rules and numbers.
#include "command_line.h"

#include <gtest/gtest.h>

using namespace command_file;

// A lone CR or lone LF each ends a line. A CR right after an LF starts a new break, so "A\n\rB"
// gives A, an empty line, then B. A final terminator adds no trailing empty line, but "\n" alone
// still yields one empty line.
TEST(CommandLine, FileLinesEndAtCrLfLoneCrOrLoneLf) {
    struct Case {
        QString text;
        QStringList lines;
    } const cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\n", {"A"}},
        {"A\r\nB", {"A", "B"}},
        {"A\rB\nC\r\n", {"A", "B", "C"}},
        {"A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"\n", {""}},
        {"A\n\rB", {"A", "", "B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitFileLines(c.text), c.lines) << c.text.toStdString();
}

// Only the first colon splits, and the keyword is not trimmed. So " SALE:A:B" keeps its leading
// space and leaves "A:B" as arguments. A line with no colon has an empty keyword, and the whole
// line becomes the arguments.
TEST(CommandLine, KeywordIsTheTextBeforeTheFirstColonUntouched) {
    EXPECT_EQ(SplitCommandLine("SALE:PLU=1;").keyword, "SALE");
    EXPECT_EQ(SplitCommandLine("SALE:PLU=1;").arguments, "PLU=1;");
    EXPECT_EQ(SplitCommandLine(" SALE:A:B").keyword, " SALE");
    EXPECT_EQ(SplitCommandLine(" SALE:A:B").arguments, "A:B");
    EXPECT_EQ(SplitCommandLine("OPENCASH").keyword, "");
    EXPECT_EQ(SplitCommandLine("OPENCASH").arguments, "OPENCASH");
}

// A file's lines not served are each answered, but for the blank ones beside a command.
TEST(CommandLine, EachLineAnsweredFromALine) {
    struct Case {
        const char* name;
        QStringList lines;
        // Index of the line already served; answering starts after it, so -1 answers from the very
        // first line.
        qsizetype from;
        qsizetype answers;
    } const cases[] = {
        {"no lines", {}, 0, 0},
        {"every command", {"SALE:PLU=1;", "PAYM:1=1;"}, 0, 2},
        {"those after the one ended", {"SALE:PLU=1;", "SALE:PLU=2;", "PAYM:1=1;"}, 1, 2},
        {"none after the last", {"SALE:PLU=1;"}, 1, 0},
        {"blank lines beside a command are not", {"SALE:PLU=1;", "", " \t", "PAYM:1=1;"}, 0, 2},
        {"a file of blank lines alone is", {"", " "}, 0, 2},
        {"from before the first", {"SALE:PLU=1;"}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnswerEachLine(c.lines, c.from, "X"), QStringList(c.answers, "X"));
    }
}

// The key is matched as plain case-sensitive text with no word boundary, so in "XPLU=7;PLU=8;" it
// matches inside XPLU and gives "7". The value runs to the next ';' and is trimmed. A value with
// no closing ';' reads as empty, and a missing key gives nullopt.
TEST(CommandLine, KeyValueRules) {
    struct Case {
        QString arguments;
        QString key;
        std::optional<QString> value;
    } const cases[] = {
        {"PLU=123;QNTY=2;", "PLU", "123"},
        {"QNTY=2;PLU=123;", "PLU", "123"},
        {"PLU= 12 3 \t;", "PLU", "12 3"},
        {"PLU=1;PLU=2;", "PLU", "1"},
        {"PLU=123;QNTY=2", "QNTY", ""},   // not closed by ';'
        {"PLU=123;", "QNTY", std::nullopt},
        {"plu=123;", "PLU", std::nullopt},  // case matters
        {"XPLU=7;PLU=8;", "PLU", "7"},      // no word boundaries
        {"PLU=;", "PLU", ""},
        {"LINE1=a=b;", "LINE1", "a=b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyValue(c.arguments, c.key), c.value) << c.arguments.toStdString() << " " << c.key.toStdString();
    }
}

TEST(CommandLine, WholeNumbersAreDigitsAndNothingElse) {
    EXPECT_EQ(ParseInteger64("12"), 12);
    EXPECT_EQ(ParseInteger64("-3"), -3);
    // A value past the 64-bit range is rejected rather than wrapped, while "99999999999", beyond
    // 32 bits, parses.
    for (const char* bad : {"", "1.0", "x", "99999999999999999999"}) EXPECT_FALSE(ParseInteger64(bad)) << bad;
    EXPECT_EQ(ParseInteger64("99999999999"), 99999999999LL);
}

// 0.1 + 0.2 is not exactly 0.3 as a double, but rounding to fifteen significant digits prints
// "0.3".
TEST(CommandLine, GeneralFormatIsShortestUpToFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {2, "2"}, {0.5, "0.5"}, {2.5, "2.5"}, {1.2, "1.2"}, {0.1 + 0.2, "0.3"}, {1234567.891, "1234567.891"}, {-3, "-3"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(CommandLine, CentsFormat) {
    EXPECT_EQ(FormatCents(0), "0.00");
    EXPECT_EQ(FormatCents(5), "0.05");
    EXPECT_EQ(FormatCents(2500), "25.00");
    EXPECT_EQ(FormatCents(-1250), "-12.50");
    // The width pads on the left with spaces: "12.50" is five characters, so five spaces make ten.
    EXPECT_EQ(FormatCentsWidth(1250, 10), "     12.50");
}
