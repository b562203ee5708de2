/*
 * Splits a command file's text into lines and each line into keyword and arguments, decides which
 * blank lines get an answer, looks up key=value arguments, reads 64-bit integers and writes
 * numbers and cent amounts without locale. Before std::from_chars reads a number, the text is
 * limited to printable ASCII and a leading '+' is handled.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <string>

namespace command_file {

namespace {

// Space and every C0 control character are trimmed; DEL and non-ASCII blanks are kept.
bool isTrimmed(QChar c) { return c.unicode() <= 0x20; }

QString trimControl(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return text.sliced(begin, end - begin).toString();
}

// Numbers are plain ASCII; a single '+' may lead (the number must follow it directly).
std::optional<std::string> numberText(const QString& text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (QChar c : text) {
        // One character outside printable ASCII rejects the whole text, so from_chars only ever
        // sees ASCII.
        if (c.unicode() > 0x7e || c.unicode() < 0x20) return std::nullopt;
        out.push_back(char(c.unicode()));
    }
    // from_chars takes no leading '+', so one is dropped: "+12" reads as "12", while "+", "+-5"
    // and "++1" give nullopt.
    if (!out.empty() && out.front() == '+') {
        out.erase(0, 1);
        if (out.empty() || !(std::isdigit(static_cast<unsigned char>(out.front())) || out.front() == '.')) return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

CommandLine SplitCommandLine(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) return {QString(), line};
    return {line.left(colon), line.mid(colon + 1)};
}

QStringList SplitFileLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one terminator: "a\r\nb" gives "a","b", but "a\r\rb" gives
            // "a","","b".
            i += (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last terminator is a line of its own; a terminator at the very end adds no
    // empty line.
    if (start < size) lines.append(text.mid(start));
    return lines;
}

bool IsBlankLine(const QString& line) { return trimControl(line).isEmpty(); }

bool AnswersLine(const QStringList& lines, qsizetype line) {
    // A blank line is answered only when every line of the file is blank.
    return !IsBlankLine(lines[line]) || std::all_of(lines.begin(), lines.end(), IsBlankLine);
}

QStringList AnswerEachLine(const QStringList& lines, qsizetype from, const QString& answer) {
    QStringList answers;
    for (qsizetype line = std::max<qsizetype>(from, 0); line < lines.size(); ++line)
        if (AnswersLine(lines, line)) answers << answer;
    return answers;
}

std::optional<QString> KeyValue(const QString& arguments, QStringView key) {
    const QString pattern = key.toString() + u'=';
    const qsizetype at = arguments.indexOf(pattern);
    if (at < 0) return std::nullopt;
    const qsizetype valueStart = at + pattern.size();
    const qsizetype end = arguments.indexOf(u';', valueStart);
    // A key with no ';' after it reads as empty even when text follows: "A=5" gives "".
    if (end < 0) return QString();
    return trimControl(QStringView(arguments).sliced(valueStart, end - valueStart));
}

std::optional<std::int64_t> ParseInteger64(const QString& text) {
    const auto digits = numberText(text);
    if (!digits) return std::nullopt;
    const char* const last = digits->data() + digits->size();
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits->data(), last, value);
    // Trailing characters such as "12a" or "1.5" fail here, as does a value outside the int64
    // range.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

QString FormatGeneral(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc()) return QString();
    return QString::fromLatin1(buffer, end - buffer);
}

QString FormatCents(std::int64_t cents) {
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing: -5 gives "0.05", then
    // "-0.05".
    const std::uint64_t magnitude = cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
    QString text = QString::number(magnitude / 100) + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0'));
    return cents < 0 ? u'-' + text : text;
}

// The text is padded on the left but never cut when it is longer than `width`.
QString FormatCentsWidth(std::int64_t cents, int width) { return FormatCents(cents).rightJustified(width, u' '); }

}  // namespace command_file
