/*
 * Computes the cents a card operation charges, from an item's payment text or a given amount. It
 * turns terminal, transaction and chip-reader codes into the cashier's messages, decides whether a
 * failed request's answer was lost, and reads the terminal's record of a transaction. It also
 * formats and appends card-log lines. For a terminal prompt, PromptFormOf picks the input form,
 * PromptInitialText fills its field, and PromptAnswer or RefusedAnswer turn the outcome into the
 * string sent back. No state is shared beyond the static message tables and one compiled pattern.
 */
#include "card_operation.h"

#include "codepage_1257.h"
#include "payment_text.h"
#include "payvo.h"
#include "regional.h"
#include "text_format.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

double KartesSummaCentos(const QString& itemText, int department, double amount, std::optional<double> rowAmount) {
    const qsizetype card = itemText.indexOf(u"/1=");
    double value = amount;
    // A row amount outranks the typed card text, and both apply only with no department; with a
    // department the given amount is used unchanged.
    if (department <= 0 && rowAmount) {
        value = *rowAmount;
    } else if (department <= 0 && card >= 0) {
        // Skips the three characters of "/1=", so "X/1=12.30/Y" keeps "12.30/Y" and the truncation
        // below leaves "12.30", which becomes 1230 cents.
        QString text = itemText.mid(card + 3);
        if (const qsizetype slash = text.indexOf('/'); slash >= 0) text.truncate(slash);
        // A text ParseEntryNumber cannot read gives 0 rather than failing.
        value = ParseEntryNumber(text).value_or(0);
    }
    // Amounts are in cents' precision: 12.30 x 100 is 1230, not 1229.9999.
    return std::round(value * 100);
}

QString KartesDisplejaSumma(const QString& currency, double summa) { return FormatC("%3s %7.2f", {currency, summa}); }

// Rounds the cents to an integer before comparing, so a double such as 1229.9999 counts as 1230.
bool ParsniedzCekaSummu(double cents, double cekaSumma) { return std::llround(cents) > Cents(cekaSumma); }

std::optional<double> ReadSumma(const QString& text) {
    const std::optional<double> value = ParseEntryNumber(text);
    if (!value) return std::nullopt;
    // Drops any fraction instead of rounding: a parsed 215.7 becomes 215.
    return std::trunc(*value);
}

QString TerminalStateText(int state) {
    static const char* const texts[] = {"Termināls ir aizņemts (1) !!!", "Nestrādā PinPad (2) !!!",
                                        "Tranzakciju fails ir pilns (3) !!!", "Nepareizi parametri (4) !!!",
                                        "Nav atbildes no termināla (5) !!!", "Aizmirsta karte (6) !!!",
                                        "Nezināma kļūda (7) !!!"};
    // The range check keeps the index inside the seven-entry table; state 1 maps to the first
    // text.
    return state >= 1 && state <= 7 ? QString::fromUtf8(texts[state - 1]) : QString();
}

QString TransactionResultText(int result) {
    static const char* const texts[] = {"Tranzakcija kancelēta (1) !!!", "Nav korekta summa (2) !!!",
                                        "Nav korekts tranzakcijas tips (3) !!!", "Procesa kļūda (4) !!!",
                                        "Autorizācijas kļūda (5) !!!"};
    // Same guard for the five-entry table; 0 or 6 yields an empty string.
    return result >= 1 && result <= 5 ? QString::fromUtf8(texts[result - 1]) : QString();
}

QString OutcomeMessage(const QString& text, int statusCode, const QString& statusMessage) {
    return text + "\n" + QString::number(statusCode) + "-" + statusMessage;
}

bool AnswerLost(int transactionReturn, int statusCode, bool requestAcknowledged) {
    constexpr int kFailedOrRefused = 1;
    constexpr int kRefusalCode = 888;
    // Only a failed exchange (1) can lose an answer, and a refusal code is an answer that was
    // read.
    if (transactionReturn != kFailedOrRefused || statusCode == kRefusalCode) return false;
    // With the failure known not to be a refusal, the answer counts as lost unless the request was
    // never taken.
    return !payvo::RequestNeverTaken(statusCode, requestAcknowledged);
}

std::optional<CardRecord> ReadCardRecord(int statusCode, const QString& amount, const QString& processingCode) {
    // Tested before the nonzero check below, because this code is itself nonzero yet means "no
    // such charge" rather than "no answer".
    if (statusCode == kUnknownChargeCode) return CardRecord{false, 0};
    if (statusCode != 0) return std::nullopt;
    // At most 12 digits and no sign or blanks, so toLongLong below always fits and never reads a
    // partial number.
    static const QRegularExpression cents(QStringLiteral("^[0-9]{1,12}$"));
    if (!cents.match(amount).hasMatch()) return std::nullopt;
    // ISO 8583: a processing code starting "20" is a refund (return) transaction.
    return CardRecord{true, amount.toLongLong(), processingCode.startsWith(QStringLiteral("20"))};
}

QString LostRefundQuestion(double amount) {
    return QStringLiteral("Termināļa atbilde par kartes atmaksu %1 netika saņemta, un terminālis nevar pateikt, vai tā "
                          "izmaksāta.\nPārbaudiet termināļa pēdējo darījumu: vai %1 atmaksāts uz kartes (Apmaksas "
                          "atcelšana) ?\nJā - atmaksāts, Nē - nav atmaksāts")
        .arg(std::fabs(amount), 0, 'f', 2);
}

QString RefundNotGivenBackMessage(double amount) {
    return QStringLiteral("Termināļa atbilde par kartes atmaksu %1 netika saņemta: terminālis to nav izmaksājis, "
                          "atmaksājiet vēlreiz !!!")
        .arg(std::fabs(amount), 0, 'f', 2);
}

QString ChipErrorText(int code) {
    switch (code) {
    case -1001:
    // Two status codes share one text; any code not listed here, such as -1008, falls to the
    // default and shows its number.
    case -1002: return QStringLiteral("seriālā porta statusa kļūda");
    case -1003: return QStringLiteral("seriāla porta atvēršanas kļūda-kļūdains seriālā porta numurs");
    case -1004: return QStringLiteral("PIN ievades ierīce neatbild(komunikācijas problēma)");
    case -1005: return QStringLiteral("datu lasīšanas kļūda");
    case -1006: return QStringLiteral("saņemta kļūdaina pakete");
    case -1007: return QStringLiteral("datu nosūtīšanas kļūda");
    case -1009: return QStringLiteral("kļūdaina summa");
    case -1010: return QStringLiteral("jāļauj izmantot magnētisko karti");
    case -1011: return QStringLiteral("saņemta kļūdaina pakete no EFT servera");
    default: return " Kļūda " + QString::number(code);
    }
}

QString TransactionLogText(int transactionType, int prePaidCode, const QString& ticketNumber, int amount) {
    return "Transaction Type=" + QString::number(transactionType) + "\t PrePaidCode=" + QString::number(prePaidCode) +
           "\t Ticket Number=" + ticketNumber + "\t Summa=" + QString::number(amount);
}

QString KartesLogLine(const platform::LocalTime& when, const QString& text) {
    return QString::fromStdString(platform::shortDateText(when.year, when.month, when.day)) + "-" +
           QString::fromStdString(platform::timeText(when.hour, when.minute, when.second)) + " " + text;
}

void AppendKartesLog(const QString& line) {
    QFile file(kKartesLogFile);
    // The file is opened per line in append mode, and QFile's destructor closes it when the
    // function returns.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // The line goes out in code page 1257 through toCp1257, not in UTF-8.
    file.write(QByteArray::fromStdString(toCp1257(line + "\r\n")));
}

namespace {

// The workstation's date separator: the first character of its short date that is no digit.
QString DateSeparator() {
    // Formats a fixed sample date and keeps its first non-digit; it is recomputed on each call, so
    // a changed workstation format is picked up.
    const QString sample = QString::fromStdString(platform::shortDateText(2026, 12, 8));
    for (const QChar c : sample)
        if (!c.isDigit()) return QString(c);
    // Used only when the short date has no separator at all.
    return QStringLiteral(".");
}

// The digit groups of a typed date or time (separators and the blanks of optional positions
// dropped).
QList<int> DigitGroups(const QString& typed) {
    QList<int> groups;
    // Any run of non-digits, including the mask's '_' blanks, splits the text, so "08.12.2026"
    // gives [8, 12, 2026] and "9_:30" gives [9, 30].
    for (const QString& part : typed.split(QRegularExpression("[^0-9]+"), Qt::SkipEmptyParts)) groups.append(part.toInt());
    return groups;
}

// Pads to at least two digits: 5 becomes "05", while 123 stays "123".
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace

std::optional<PromptForm> PromptFormOf(std::int32_t dispid) {
    // The terminal's masks, in the class library's notation, are four optional digits
    // ("9999"), a date "!90/90/0000" and a time "!90:00" (9 optional, 0 required); Qt marks an
    // optional digit 0 and a required one 9.
    PromptForm number{QStringLiteral("Gaidu numuru..."), true, QStringLiteral("0000;_")};
    switch (dispid) {
    // A copy of the number form that reports -3 when not answered; the other number prompts keep
    // the default -1.
    case payvo::kEnterReceiptNr: number.refusal = -3; return number;
    case payvo::kEnterLast4Digits:
    case payvo::kEnterSTAN:
    case payvo::kEnterMerchantPwd: return number;
    case payvo::kAskYesNo: {
        PromptForm yesNo{QString(), false, QStringLiteral("0000;_"), QStringLiteral("Yes"), QStringLiteral("No")};
        yesNo.answer = PromptForm::Answer::YesNo;
        return yesNo;
    }
    case payvo::kEnterDate: {
        const QString sep = DateSeparator();
        // Built with the same separator that PromptInitialText uses, so the prefilled date fits
        // the mask.
        PromptForm date{QStringLiteral("Gaidu datumu..."), true, "09" + sep + "09" + sep + "9999;_"};
        date.refusal = -3;
        date.answer = PromptForm::Answer::Date;
        return date;
    }
    case payvo::kEnterTime: {
        PromptForm time{QStringLiteral("Gaidu laiku..."), true, QStringLiteral("09:99;_")};
        time.answer = PromptForm::Answer::Time;
        return time;
    }
    default: return std::nullopt;
    }
}

QString PromptInitialText(const PromptForm& form, const platform::LocalTime& now) {
    switch (form.answer) {
    case PromptForm::Answer::Date: {
        const QString sep = DateSeparator();
        return TwoDigits(now.day) + sep + TwoDigits(now.month) + sep + QString::number(now.year);
    }
    case PromptForm::Answer::Time: return TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
    default: return QStringLiteral("0000");
    }
}

std::optional<QString> PromptAnswer(const PromptForm& form, const QString& typed) {
    switch (form.answer) {
    case PromptForm::Answer::YesNo: return QStringLiteral("1");
    case PromptForm::Answer::Text: return typed;
    case PromptForm::Answer::Date: {
        const QList<int> g = DigitGroups(typed);
        // The year test rejects two-digit years, and QDate rejects dates such as 31.02.
        if (g.size() != 3 || g[2] < 1000 || !QDate(g[2], g[1], g[0]).isValid()) return std::nullopt;
        // Day, month, year order: 8.12.2026 answers "08122026".
        return TwoDigits(g[0]) + TwoDigits(g[1]) + QString::number(g[2]);
    }
    case PromptForm::Answer::Time: {
        const QList<int> g = DigitGroups(typed);
        // QTime rejects an hour above 23 or a minute above 59.
        if (g.size() != 2 || !QTime(g[0], g[1]).isValid()) return std::nullopt;
        return TwoDigits(g[0]) + TwoDigits(g[1]);
    }
    }
    // Reached only for an answer value outside the four handled above.
    return std::nullopt;
}

std::optional<QString> RefusedAnswer(const PromptForm& form) {
    if (form.answer == PromptForm::Answer::YesNo) return QStringLiteral("2");
    return std::nullopt;
}
