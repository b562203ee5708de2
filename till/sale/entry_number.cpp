/*
 * Turns a field's typed text into a number. ParseEntryNumber accepts only a plain decimal with a
 * dot. ReadEntryNumber wraps it with a refusal text that names the field and says why: a comma
 * decimal, any other non-number, or a magnitude above kMostEntryNumber.
 */
#include "entry_number.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// "Nepareizs daudzums", "Nepareiza cena", "Nepareiza summa", "Nepareiza atlaide": the field's name
// agrees with its gender.
QString wrongField(NumberField field) {
    // Amount has no case text of its own: it breaks out and takes the feminine "summa" below.
    switch (field) {
    case NumberField::Quantity:
        return QStringLiteral("Nepareizs daudzums");
    case NumberField::Price:
        return QStringLiteral("Nepareiza cena");
    case NumberField::Discount:
        return QStringLiteral("Nepareiza atlaide");
    case NumberField::Amount:
        break;
    }
    return QStringLiteral("Nepareiza summa");
}

// Example: "1,5" for Price gives "Nepareiza cena '1,5': " plus the reason and " !!!". The value is
// always empty.
EntryNumber refused(const QString& text, NumberField field, const QString& why) {
    return {std::nullopt, wrongField(field) + QStringLiteral(" '") + text + QStringLiteral("': ") + why + QStringLiteral(" !!!")};
}

}  // namespace

std::optional<double> ParseEntryNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    // QString::toDouble is the C locale's, whatever the machine's: "." only.
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

EntryNumber ReadEntryNumber(const QString& text, NumberField field) {
    // Used only to pick the reason: "2,5" or ",5" gets the comma hint, and any other non-number
    // gets the generic one.
    static const QRegularExpression commaNumber(QStringLiteral(R"(^[+-]?\d*,\d+$)"));
    const std::optional<double> value = ParseEntryNumber(text);
    if (!value) {
        if (commaNumber.match(text.trimmed()).hasMatch())
            return refused(text, field, QStringLiteral("decimāldaļu atdala ar punktu \".\", nevis ar komatu"));
        return refused(text, field, QStringLiteral("tas nav skaitlis"));
    }
    if (std::fabs(*value) > kMostEntryNumber) return refused(text, field, QStringLiteral("skaitlis nedrīkst pārsniegt 1 000 000 000"));
    return {value, QString()};
}
