// Number fields of the paper, the displays and the screen: fixed-point as printf prints it, but a
// value that rounds to zero never shows a minus sign.
#include "text_format.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

struct Fixed {
    double value;
    int width, decimals;
    const char* text;
};

TEST(FixedText, AHairBelowZeroPrintsAsZero) {
    const Fixed cases[] = {
        {0.30 - (0.1 + 0.2), 9, 2, "     0.00"},  // 0.30 paid for lines of 0.10 and 0.20
        {-0.004, 7, 2, "   0.00"},
        {-0.0, 6, 2, "  0.00"},
        {-0.0004, 0, 3, "0.000"},
        {-0.01, 9, 2, "    -0.01"},
        {-0.006, 7, 2, "  -0.01"},
        {-12.5, 7, 2, " -12.50"},
        {4.9, 9, 2, "     4.90"},
        {1234567.891, 5, 2, "1234567.89"},  // a width is the least, never a cut
    };
    for (const Fixed& c : cases) EXPECT_EQ(FixedText(c.value, c.width, c.decimals), c.text) << c.value;
}

TEST(FormatC, MoneyFieldsShareTheFixedText) {
    const QString eur = QStringLiteral("EUR");
    EXPECT_EQ(FormatC(QStringLiteral("Saņ.%3s%9.2f Izd.%3s%9.2f"), {eur, 0.30, eur, -5.5e-17}),
              "Saņ.EUR     0.30 Izd.EUR     0.00");
    EXPECT_EQ(FormatC(QStringLiteral("%-8.1f|%i%%"), {-0.04, 7}), "0.0     |7%");
}

// Qt takes the C library's locale from the environment: on a till set up in Latvian the decimal
// point of that locale is a comma, and the paper, the fiscal texts and the command file's answers
// still need the point.
TEST(FixedText, PrintsThePointWhateverTheLocale) {
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const QByteArray made = (locales.path() + QStringLiteral("/lv_LV.UTF-8")).toLocal8Bit();
    const std::string command = "localedef -i lv_LV -f UTF-8 '" + made.toStdString() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef could not make lv_LV.UTF-8 (package locales)";
    ::setenv("LOCPATH", locales.path().toLocal8Bit().constData(), 1);
    struct BackToC {
        ~BackToC() {
            std::setlocale(LC_NUMERIC, "C");
            ::unsetenv("LOCPATH");
        }
    } backToC;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "lv_LV.UTF-8"), nullptr);
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));

    EXPECT_EQ(FixedText(1234.5, 9, 2), "  1234.50");
    EXPECT_EQ(FormatC(QStringLiteral("%6.3fx%6.2f"), {2.5, 0.1}), " 2.500x  0.10");
}

}  // namespace
