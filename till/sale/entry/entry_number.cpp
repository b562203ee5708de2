/*
 * Turns typed or sent text into a number for one field, or into a refusal text that names the
 * field. ParseEntryNumber checks the text against a strict grammar and converts it.
 * ReadEntryNumber builds on it, adding the bound and the whole-number rules for departments and
 * payment kinds. Each refusal comes from refused(), which joins the field's name from wrongField,
 * the text in quotes and the reason. A refusal never carries a value, so callers can test `value`
 * alone.
 */
#include "entry_number.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// "Nepareizs daudzums", "Nepareiza cena", "Nepareiza summa", "Nepareiza atlaide": the field's name
// agrees with its gender.
QString wrongField(NumberField field) {
    // Amount breaks out to the shared return below, so Amount and any value outside the listed
    // enumerators get the sum text.
    switch (field) {
    case NumberField::Quantity:
        return QStringLiteral("Nepareizs daudzums");
    case NumberField::Price:
        return QStringLiteral("Nepareiza cena");
    case NumberField::Discount:
        return QStringLiteral("Nepareiza atlaide");
    case NumberField::Department:
        return QStringLiteral("Nepareiza nodaļa");
    case NumberField::PaymentKind:
        return QStringLiteral("Nepareizs apmaksas veids");
    case NumberField::Amount:
        break;
    }
    return QStringLiteral("Nepareiza summa");
}

EntryNumber refused(const QString& text, NumberField field, const QString& why) {
    // The text is quoted exactly as the caller passed it, untrimmed, so blanks the cashier typed
    // show inside the quotes.
    return {std::nullopt, wrongField(field) + QStringLiteral(" '") + text + QStringLiteral("': ") + why + QStringLiteral(" !!!")};
}

// The bound as the cashier reads it: thousands apart by blanks, cents only when there are any
// (1e9 as "1 000 000 000", 999999.99 as "999 999.99").
QString boundText(double most) {
    // Example: 1e9 gives "1000000000.00", chopped to "1000000000"; with no point, insertion starts
    // at 10-3=7, then 4, then 1, giving "1 000 000 000".
    QString text = QString::number(most, 'f', 2);
    if (text.endsWith(QStringLiteral(".00"))) text.chop(3);
    const qsizetype point = text.indexOf(u'.');
    // Blanks go in from the right end leftward, so earlier positions stay valid, and `at > 0`
    // keeps a blank off the front: 999999.99 has its point at 6, so one blank goes in at 3, giving
    // "999 999.99".
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > 0; at -= 3) text.insert(at, u' ');
    return text;
}

}  // namespace

std::optional<double> ParseEntryNumber(const QString& text) {
    // At least one digit must stand before or after the point, so "5." and ".5" match while "."
    // and "" do not; the trimmed text must match whole. The pattern is compiled once, on first
    // call.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    // QString::toDouble is the C locale's, whatever the machine's: "." only.
    const double value = trimmed.toDouble(&ok);
    // The pattern lets a huge exponent such as "1e999" through; a failed or non-finite conversion
    // still ends as no number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

EntryNumber ReadEntryNumber(const QString& text, NumberField field, double most) {
    // Consulted only after parsing fails, to pick the reason: "3,5" or ",5" gets the decimal-point
    // hint, "3,5,1" or "abc" the generic one.
    static const QRegularExpression commaNumber(QStringLiteral(R"(^[+-]?\d*,\d+$)"));
    const std::optional<double> value = ParseEntryNumber(text);
    if (!value) {
        if (commaNumber.match(text.trimmed()).hasMatch())
            return refused(text, field, QStringLiteral("decimāldaļu atdala ar punktu \".\", nevis ar komatu"));
        return refused(text, field, QStringLiteral("tas nav skaitlis"));
    }
    // The bound holds both ways and is inclusive: with the default, -1e9 and 1e9 pass and
    // 1000000001 is refused.
    if (std::fabs(*value) > most) return refused(text, field, QStringLiteral("skaitlis nedrīkst pārsniegt ") + boundText(most));
    // 3.0 is taken as department 3; 1.5 and 0 are refused. The payment-kind check below accepts 0.
    if (field == NumberField::Department && (*value < 1 || *value != std::floor(*value)))
        return refused(text, field, QStringLiteral("nodaļas numurs ir vesels skaitlis, ne mazāks par 1"));
    if (field == NumberField::PaymentKind && (*value < 0 || *value != std::floor(*value)))
        return refused(text, field, QStringLiteral("apmaksas veida numurs ir vesels skaitlis, ne mazāks par 0"));
    return {value, QString()};
}
