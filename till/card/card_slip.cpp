/*
 * Builds the bank-card slip from the terminal control's values. ReadKartesCeksDati copies them
 * from the control by name, KartesCeksJson and ReadKartesCeksJson carry them through a pending
 * receipt as text, and KartesCeksRindas assembles the title, terminal, date, card, amount,
 * document, transaction and outcome parts. MakeKartesCeks prints the head, one blank line and the
 * body, then the closing feed; PrintKartesCeks saves those same lines to the copy's file and
 * starts the next receipt header. The two field tables serve reading, saving and restoring alike,
 * so a field added to a table is carried by all three.
 */
#include "card_slip.h"

#include "payment_text.h"
#include "payvo_control.h"
#include "printclass.h"
#include "receipt.h"
#include "report_file.h"

namespace {

// The width TwoColumnLine spreads a label and its value over.
constexpr int kColumnWidth = 31;
constexpr int kNoAnswerState = 5;  // the terminal did not answer
// Printed after the body by DrukaUzCeka and kept as the last line of the saved slip.
const QString kClosingFeed = QStringLiteral("\n\n\n\n\n");

// The slip's values by the control's names for them, which the pending file keeps them under.
constexpr std::pair<const char*, QString KartesCeksDati::*> kTextFields[] = {
    {"TerminalID", &KartesCeksDati::TerminalID},
    {"MerchantID", &KartesCeksDati::MerchantID},
    {"TransactionDate", &KartesCeksDati::TransactionDate},
    {"CardName", &KartesCeksDati::CardName},
    {"TransIndicator", &KartesCeksDati::TransIndicator},
    {"MerchTicketCardNumber", &KartesCeksDati::MerchTicketCardNumber},
    {"AppLabel", &KartesCeksDati::AppLabel},
    {"CardNumber", &KartesCeksDati::CardNumber},
    {"ValidDate", &KartesCeksDati::ValidDate},
    {"AID", &KartesCeksDati::AID},
    {"CardEntryType", &KartesCeksDati::CardEntryType},
    {"TVR", &KartesCeksDati::TVR},
    {"TSI", &KartesCeksDati::TSI},
    {"AuthCode", &KartesCeksDati::AuthCode},
    {"API", &KartesCeksDati::API},
    {"AData", &KartesCeksDati::AData},
    {"TicketNumber", &KartesCeksDati::TicketNumber},
    {"StatusDisplayMsg", &KartesCeksDati::StatusDisplayMsg},
    {"CHVM", &KartesCeksDati::CHVM},
};
// These are kept in JSON as decimal text and read back with toInt, so a missing or unreadable
// entry restores as 0.
constexpr std::pair<const char*, int KartesCeksDati::*> kNumberFields[] = {
    {"TerminalState", &KartesCeksDati::TerminalState},
    {"TransactionType", &KartesCeksDati::TransactionType},
    {"TransactionReturn", &KartesCeksDati::TransactionReturn},
    {"StatusCode", &KartesCeksDati::StatusCode},
};
const QString kOperationField = QStringLiteral("operacija");

// With no colon the whole text comes back; the part after a colon is not trimmed here.
QString AfterFirstColon(const QString& text) {
    const qsizetype colon = text.indexOf(':');
    return colon >= 0 ? text.mid(colon + 1) : text;
}

// "ddmmyyyyhhnnss" as the terminal sends it, laid out as a date and a time; a shorter text shows
// the digits it has. With none from the terminal, the till's own time now.
QString SlipDate(const QString& transactionDate) {
    // A prefix up to a colon is dropped, so only the digits remain to be cut into place.
    QString d = (transactionDate.contains(':') ? AfterFirstColon(transactionDate) : transactionDate).trimmed();
    if (d.isEmpty()) {
        const platform::LocalTime t = platform::localNow();
        // The same 14-digit day-month-year-hour-minute-second layout the terminal uses, so one
        // cutting step serves both.
        d = QString::asprintf("%02d%02d%04d%02d%02d%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
    }
    // QString::mid past the end gives an empty string, so a short text leaves empty places between
    // the separators instead of failing.
    return d.mid(0, 2) + "." + d.mid(2, 2) + "." + d.mid(4, 4) + " " + d.mid(8, 2) + ":" + d.mid(10, 2) + ":" + d.mid(12, 2);
}

QString OperationName(KartesOperacija operacija) {
    switch (operacija) {
    case KartesOperacija::Apmaksa: return QStringLiteral("Pirkuma apmaksa");
    case KartesOperacija::Atcelsana: return QStringLiteral("Atcelšana");
    case KartesOperacija::Atgriesana: return QStringLiteral("Pirkuma atgriešana");
    case KartesOperacija::Nav: break;
    }
    return {};
}

// Codes 1 to 5 have their own reason; any other code, a terminal-state refusal among them, gets
// the general one.
QString DeclineReason(int transactionReturn) {
    switch (transactionReturn) {
    case 1: return QStringLiteral("Tranzakcija Cancel");
    case 2: return QStringLiteral("Nav korekta summa");
    case 3: return QStringLiteral("Nav korekts tranzakcijas tips");
    case 4: return QStringLiteral("Procesa kļūda");
    case 5: return QStringLiteral("Autorizācijas kļūda");
    default: return QStringLiteral("Tranzakcija nav notikusi");  // a terminal state refused it, or an unknown result
    }
}

}  // namespace

// Every text and number field is read by its table name; operation, amount, lost-answer flag and
// till number stay at their defaults for the caller.
KartesCeksDati ReadKartesCeksDati(const TPayvo& c) {
    KartesCeksDati d;
    for (const auto& [name, field] : kTextFields) d.*field = c.Text(name);
    for (const auto& [name, field] : kNumberFields) d.*field = c.Number(name);
    return d;
}

QJsonObject KartesCeksJson(const KartesCeksDati& dati) {
    QJsonObject json;
    for (const auto& [name, field] : kTextFields) json[QLatin1String(name)] = dati.*field;
    for (const auto& [name, field] : kNumberFields) json[QLatin1String(name)] = QString::number(dati.*field);
    // The operation is kept as its integer value in text, like the number fields.
    json[kOperationField] = QString::number(int(dati.operacija));
    json[kApprovedSlipAmount] = dati.summa;
    return json;
}

KartesCeksDati ReadKartesCeksJson(const QJsonObject& json) {
    KartesCeksDati dati;
    for (const auto& [name, field] : kTextFields) dati.*field = json[QLatin1String(name)].toString();
    for (const auto& [name, field] : kNumberFields) dati.*field = json[QLatin1String(name)].toString().toInt();
    // A value outside Nav to Atgriesana leaves the default Nav, so a damaged record cannot produce
    // an out-of-range operation.
    const int operacija = json[kOperationField].toString().toInt();
    if (operacija >= int(KartesOperacija::Nav) && operacija <= int(KartesOperacija::Atgriesana))
        dati.operacija = KartesOperacija(operacija);
    // The till number and the lost-answer flag are not kept, so they restore at their defaults.
    dati.summa = json[kApprovedSlipAmount].toString();
    return dati;
}

// For "Kases Nr: 12" the label "Kases Nr:" has 9 characters and the value "12" has 2, so 20 spaces
// go between them to make 31.
QString TwoColumnLine(const QString& text) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) return text;
    const QString label = text.left(colon + 1).trimmed();
    const QString value = text.mid(colon + 1).trimmed();
    // At 31 or more the original text is returned, untrimmed.
    if (label.size() + value.size() >= kColumnWidth) return text;
    return label + QString(kColumnWidth - label.size() - value.size(), ' ') + value;
}

QStringList SlipTitle(int copy, const KartesCeksDati& d) {
    // Copies other than the declined slip carry only the operation's name, which is empty for Nav.
    if (copy != kDeclinedSlipCopy) return {OperationName(d.operacija)};
    // Each banner line is also 36 characters wide, so it lines up with the stars.
    const QString stars(36, '*');
    return {stars,
            d.iznakumsNezinams ? QStringLiteral("***      IZNĀKUMS NEZINĀMS       ***")
                               : QStringLiteral("***      PIRKUMS ATTEIKTS        ***"),
            stars};
}

QStringList SlipTerminalLines(const KartesCeksDati& d) {
    // The part up to and including "ID:" is replaced by the label, so "Merchant ID:123" prints as
    // "Tirgotāja ID:123"; with no "ID:" the value goes as it stands.
    const qsizetype id = d.MerchantID.indexOf(u"ID:");
    return {TwoColumnLine(d.TerminalID), TwoColumnLine(id >= 0 ? "Tirgotāja ID:" + d.MerchantID.mid(id + 3) : d.MerchantID),
            TwoColumnLine("Kases Nr: " + d.KasesNr)};
}

QStringList SlipCardLines(int copy, const KartesCeksDati& d) {
    QStringList lines{TwoColumnLine("Kartes veids: " + d.CardName)};
    // The merchant's copy of a "T:3" transaction shows the merchant's card number and its validity.
    if (copy == 1 && d.TransIndicator.contains(u"T:3"))
        lines << TwoColumnLine("Kartes Nr:" + AfterFirstColon(d.MerchTicketCardNumber)) << d.AppLabel.trimmed()
              << TwoColumnLine(d.ValidDate);
    else
        lines << TwoColumnLine("Kartes Nr : ****" + d.CardNumber.trimmed().right(4) + " " + d.AppLabel.trimmed());
    return lines << TwoColumnLine(d.AID.trimmed());
}

QString SlipAmountLine(const KartesCeksDati& d) {
    // The amount text is in cents, so "1250" prints as 12.50; a text ParseEntryNumber cannot read
    // prints as 0.00.
    double amount = 0.01 * ParseEntryNumber(d.summa).value_or(0);
    if (d.operacija == KartesOperacija::Atcelsana) amount = -amount;
    if (amount == 0) amount = 0;  // no "-0.00"
    return TwoColumnLine("Summa : " + QString::number(amount, 'f', 2) + " EUR");
}

QStringList SlipDocumentLines(int copy, const KartesCeksDati& d) {
    // Copies 2 and 3, cancellations, transaction type 9, and entry types with no "2" get no
    // document lines.
    if (copy != 1 || d.operacija == KartesOperacija::Atcelsana || d.TransactionType == 9 || !d.CardEntryType.contains('2'))
        return {};
    return {QStringLiteral("Dokuments :( )Pase    ( )ID karte"), "Nr: " + QString(30, '_')};
}

QStringList SlipTransactionLines(const KartesCeksDati& d) {
    // Every transaction line, the authorisation code included, is laid out by TwoColumnLine in the
    // loop below.
    QStringList lines{d.TVR, d.TSI};
    if (d.TransIndicator.contains(u"T:1")) lines << d.AuthCode.trimmed();
    lines << d.API.trimmed() << d.AData.trimmed() << d.TicketNumber << d.TransIndicator;
    for (QString& line : lines) line = TwoColumnLine(line);
    return lines;
}

QStringList SlipOutcomeLines(int copy, const KartesCeksDati& d) {
    QStringList lines;
    if (copy == kDeclinedSlipCopy) {
        // A lost answer replaces the decline reason, since the outcome is unknown; the status code
        // is still printed.
        const QString reason = d.iznakumsNezinams ? QStringLiteral("Atbilde nav saņemta") : DeclineReason(d.TransactionReturn);
        lines << reason + " Kods:" + QString::number(d.StatusCode) << d.StatusDisplayMsg;
    }
    // A value such as "CVM:P" is reduced to "P"; a value with no colon is compared untrimmed.
    const QString chvm = d.CHVM.contains(':') ? AfterFirstColon(d.CHVM).trimmed() : d.CHVM;
    if (chvm == QStringLiteral("P")) lines << QStringLiteral("PIN ievadīts");
    // Only the customer's copy asks for the slip to be kept; the merchant's copy ends with its
    // transaction lines.
    if (copy == 2) lines << QStringLiteral("Saglabājiet čeku informācijai !");
    return lines;
}

SlipLines KartesCeksRindas(int copy, const KartesCeksDati& d) {
    // A terminal that did not answer gave no transaction values to show.
    const bool answered = d.TerminalState != kNoAnswerState;
    SlipLines slip;
    slip.head = SlipTitle(copy, d);
    // The date line is always printed, so an unanswered request's slip still shows when it was
    // made.
    if (answered) slip.head += SlipTerminalLines(d);
    slip.head << "Datums  " + SlipDate(d.TransactionDate);
    if (answered)
        slip.body = SlipCardLines(copy, d) + QStringList{SlipAmountLine(d)} + SlipDocumentLines(copy, d) +
                    SlipTransactionLines(d) + SlipOutcomeLines(copy, d);
    return slip;
}

QStringList MakeKartesCeks(int copy, const KartesCeksDati& dati, TPrintClass& print) {
    const SlipLines slip = KartesCeksRindas(copy, dati);
    for (const QString& line : slip.head) print.DrukaUzAbam(line, 1);
    print.DrukaTuksasRindasUzAbam(1);
    for (const QString& line : slip.body) print.DrukaUzAbam(line, 1);
    print.DrukaUzCeka(kClosingFeed, true, 2);
    // The empty string stands for the blank line printed between head and body, so the saved lines
    // match the print.
    return slip.head + QStringList{QString()} + slip.body + QStringList{kClosingFeed};
}

// Every copy other than 1 goes to the second file, so a declined slip replaces the kept customer's
// copy.
QString KartesCeksFile(int copy) { return copy == 1 ? QStringLiteral("LastCC_Ceks1.rep") : QStringLiteral("LastCC_Ceks2.rep"); }

int PrintKartesCeks(int copy, const KartesCeksDati& dati, TPrintClass& print) {
    // The slip is saved before the header starts, so it is kept whatever the header's result.
    SaveReportFile(KartesCeksFile(copy), MakeKartesCeks(copy, dati, print));
    return print.DrukaCekaGalvu();
}
