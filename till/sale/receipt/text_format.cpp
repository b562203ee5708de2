/*
 * Formats texts and numbers into fixed-width lines. FormatC walks a printf-style format one
 * character at a time, consuming its arguments in order and throwing std::invalid_argument when
 * they run out or do not match. Every %f goes through FixedText, which prints in the C numeric
 * locale and drops the minus sign from a result that shows as zero. Dates and times are passed on
 * to the platform helpers.
 */
#include "text_format.h"

#include "regional.h"

#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>

QString FixedText(double value, int width, int decimals) {
    // printf's digits and rounding, with its decimal point whatever locale the program was given
    // (Qt takes it from the environment, and Latvian writes a comma).
    static const locale_t cNumbers = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const locale_t programs = ::uselocale(cNumbers);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    ::uselocale(programs);
    std::string text = buffer;
    // A value a hair below zero (0.30 paid for 0.1 + 0.2) prints as zero: "-0.00" is no amount.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    // rightJustified pads to the width but never cuts a longer number.
    return QString::fromLatin1(text.data(), qsizetype(text.size())).rightJustified(width, u' ');
}

QString FormatC(const QString& format, std::initializer_list<FormatArg> args) {
    QString out;
    auto next = args.begin();
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // "%%" writes one percent sign and consumes no argument.
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        ++i;
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < n && format[i].isDigit()) width = width * 10 + format[i++].digitValue();
        // -1 marks a missing precision, so a bare %f gets printf's 6 decimals.
        int precision = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            precision = 0;
            while (i < n && format[i].isDigit()) precision = precision * 10 + format[i++].digitValue();
        }
        // A format ending at "%7" or "%-" has no conversion letter.
        if (i >= n) throw std::invalid_argument("format ends inside a conversion");
        if (next == args.end()) throw std::invalid_argument("too few arguments for the format");
        const FormatArg& arg = *next++;
        QString field;
        switch (format[i].unicode()) {
        case u's':
            if (!std::holds_alternative<QString>(arg)) throw std::invalid_argument("%s needs a text");
            field = std::get<QString>(arg);
            break;
        case u'f':
            if (!std::holds_alternative<double>(arg)) throw std::invalid_argument("%f needs a number");
            field = FixedText(std::get<double>(arg), 0, precision < 0 ? 6 : precision);
            break;
        case u'i':
        case u'd':
            if (!std::holds_alternative<int>(arg)) throw std::invalid_argument("%i needs a whole number");
            field = QString::number(std::get<int>(arg));
            break;
        default:
            throw std::invalid_argument("unknown conversion in format");
        }
        // With the "-" flag, "%-5s" of "ab" gives "ab   ". A text wider than the field is kept
        // whole.
        out += left ? field.leftJustified(width, u' ') : field.rightJustified(width, u' ');
    }
    return out;
}

QString ShortDateText(const QDate& date) {
    // The date is handed over as year, month and day, and the std::string result is read as UTF-8.
    return QString::fromStdString(platform::shortDateText(date.year(), date.month(), date.day()));
}

QString TimeText(const QTime& time) {
    return QString::fromStdString(platform::timeText(time.hour(), time.minute(), time.second()));
}
