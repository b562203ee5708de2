/*
 * Builds the prepaid card's slip from the terminal control's texts, keeps those values as JSON
 * through one name-to-field table, and prints the slip. MakePrepaidCeks prints each line and
 * collects it in a list: copy 2 adds the code and the wrapped description on the receipt station
 * only. SellPrepaidKarte saves the list as that copy's file and then prints the next receipt's
 * header.
 */
#include "prepaid_slip.h"

#include "card_operation.h"
#include "head_lines.h"
#include "payvo_control.h"
#include "printclass.h"
#include "regional.h"
#include "report_file.h"

#include <utility>

namespace {

// The slip's values by their names in the pending file.
constexpr std::pair<const char*, QString PrepaidCeksDati::*> kSlipFields[] = {
    {"PrePaidName", &PrepaidCeksDati::PrePaidName},
    {"PrePaidNominal", &PrepaidCeksDati::PrePaidNominal},
    {"PrePaidDuration", &PrepaidCeksDati::PrePaidDuration},
    {"PrePaidExtDuration", &PrepaidCeksDati::PrePaidExtDuration},
    {"PrePaidSerial", &PrepaidCeksDati::PrePaidSerial},
    {"PrePaidValue", &PrepaidCeksDati::PrePaidValue},
    {"PrePaidDescription", &PrepaidCeksDati::PrePaidDescription},
    {"TerminalID", &PrepaidCeksDati::TerminalID},
    {"AuthCode", &PrepaidCeksDati::AuthCode},
    {"summa", &PrepaidCeksDati::summa},
};

// Five line feeds end the slip and are kept with it.
const QString kClosingFeed = QStringLiteral("\n\n\n\n\n");

// The nominal is whole cents as text; one that is no whole number is printed as it came.
QString NominalText(const QString& nominal) {
    // Trimmed text that parses as a whole number is cents: "1500" prints as "15.00". Any other
    // text is printed unchanged.
    bool ok = false;
    const qlonglong cents = nominal.trimmed().toLongLong(&ok);
    return ok ? QString::number(double(cents) * 0.01, 'f', 2) : nominal;
}

// Strips every character with a code up to the space, control characters included, from both ends.
QString Trimmed(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= ' ') ++from;
    while (to > from && text[to - 1].unicode() <= ' ') --to;
    return text.mid(from, to - from);
}

}  // namespace

PrepaidCeksDati ReadPrepaidCeksDati(const TPayvo& c, const QString& summa) {
    PrepaidCeksDati d;
    d.PrePaidName = c.Text("PrePaidName");
    d.PrePaidNominal = c.Text("PrePaidNominal");
    d.PrePaidDuration = c.Text("PrePaidDuration");
    d.PrePaidExtDuration = c.Text("PrePaidExtDuration");
    d.PrePaidSerial = c.Text("PrePaidSerial");
    d.PrePaidValue = c.Text("PrePaidValue");
    d.PrePaidDescription = c.Text("PrePaidDescription");
    d.TerminalID = c.Text("TerminalID");
    d.AuthCode = c.Text("AuthCode");
    d.summa = summa;
    return d;
}

QJsonObject PrepaidCeksJson(const PrepaidCeksDati& dati) {
    QJsonObject json;
    // Field names come from kSlipFields, so the JSON writer and reader always use the same keys.
    for (const auto& [name, field] : kSlipFields) json[QLatin1String(name)] = dati.*field;
    return json;
}

PrepaidCeksDati ReadPrepaidCeksJson(const QJsonObject& json) {
    PrepaidCeksDati dati;
    // A missing key reads as an empty string.
    for (const auto& [name, field] : kSlipFields) dati.*field = json[QLatin1String(name)].toString();
    return dati;
}

// Text that fits, or a width below 1, comes back whole with an empty rest. Otherwise the text
// breaks at the last blank at index width-2 or earlier. For "abc def ghi" with width 6, the blank
// at 3 gives "abc" and rest "def ghi". Without a blank the text is cut hard at width.
QString GetTekstaRinda(const QString& text, int width, QString& rest) {
    rest.clear();
    if (width < 1 || text.size() <= width) return text;
    const qsizetype blank = width >= 2 ? text.lastIndexOf(' ', width - 2) : -1;
    if (blank >= 0) {
        rest = text.mid(blank + 1);
        return text.left(blank);
    }
    rest = text.mid(width);
    return text.left(width);
}

QStringList MakePrepaidCeks(int copy, const PrepaidCeksDati& d, TPrintClass& print, const platform::LocalTime& now) {
    QStringList kept;
    const auto both = [&](const QString& text) {
        print.DrukaUzAbam(text, 1);
        kept.append(text);
    };
    const auto receipt = [&](const QString& text) {
        print.DrukaUzCeka(text, false, 1);
        kept.append(text);
    };
    both("Datums " + QString::fromStdString(platform::shortDateText(now.year, now.month, now.day)) + " Laiks " +
         QString::fromStdString(platform::timeText(now.hour, now.minute, now.second)));
    print.DrukaTuksasRindasUzAbam(1);
    // The printed empty line is kept as a line feed, so the saved file matches the paper.
    kept.append(QStringLiteral("\n"));
    both(QStringLiteral("       ATJAUNOŠANAS KARTE"));
    // Without a name only the warning lines print, and the empty list tells SellPrepaidKarte to
    // save nothing.
    if (d.PrePaidName.isEmpty()) {
        both(kPrepaidNoNameLine1);
        both(kPrepaidNoNameLine2);
        return {};
    }
    both(QString());
    both(d.PrePaidName);
    both("Atjaunošanas karte        " + NominalText(d.PrePaidNominal) + " ");
    both("Derīguma termiņš          " + d.PrePaidDuration + " ");
    both("Lietošanas termiņš        " + d.PrePaidExtDuration + " ");
    both("Sērijas Nr      " + d.PrePaidSerial + " ");
    if (copy == 2) receipt("KODS       " + d.PrePaidValue + " ");
    // summa is cents text; text that cannot be read prints as 0.00.
    both(QString::asprintf("Summa :                   %10.2f", ReadSumma(d.summa).value_or(0) * 0.01));
    if (copy == 2) {
        if (!d.PrePaidDescription.isEmpty()) receipt(QString(30, '-'));
        // Line feeds become blanks so the description wraps as one paragraph.
        QString description = Trimmed(QString(d.PrePaidDescription).replace('\n', ' '));
        print.SetCompressOn();
        const int width = print.RindasGarums - 1;
        for (;;) {
            QString rest;
            const QString piece = GetTekstaRinda(description, width, rest);
            // An empty piece means the description is used up.
            if (piece.isEmpty()) break;
            receipt(piece + " ");
            description = Trimmed(rest);
        }
        print.SetCompressOff();
    }
    both(d.TerminalID);
    both(d.AuthCode);
    print.DrukaUzCeka(kClosingFeed, true, 2);
    kept.append(kClosingFeed);
    return kept;
}

std::optional<int> SellPrepaidKarte(int copy, const PrepaidCeksDati& dati, TPrintClass& print, const platform::LocalTime& now) {
    const QStringList kept = MakePrepaidCeks(copy, dati, print, now);
    // A slip without a name writes no file and prints no header.
    if (kept.isEmpty()) return std::nullopt;
    const SlipFiles files = SlipCopyFiles(SlipKind::Prepaid);
    SaveReportFile(QString::fromStdString((copy == 1 ? files.first : files.second).string()), kept);
    return print.DrukaCekaGalvu();
}
