#include "item_entry.h"

#include <QRegularExpression>


QString NumberConversionMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

namespace {

bool IsLabel(const QString& text, const WeighedLabelFormat& labels) {
    return !labels.SvaruPrefix.isEmpty() && text.size() == kWeighedLabelLength && text.startsWith(labels.SvaruPrefix);
}

// A scale prints the weight or the sum as bare digits. Anything else (a sign above all: "-500"
// would take back goods the receipt may never have held, unchecked) is no weight.
std::optional<double> LabelDigits(const QString& digits) {
    if (digits.isEmpty()) return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    return ParseEntryNumber(digits);
}

}  // namespace

ItemEntry ParseItemEntry(const QString& text, const WeighedLabelFormat& labels) {
    ItemEntry e;
    e.Teksts = text;
    e.StarMinus = text.contains(QStringLiteral("*-"));
    e.Semicolon = text.startsWith(u';');

    e.LineText = text;
    if (const qsizetype star = text.indexOf(u'*'); star >= 0) {
        const QString quantity = text.left(star);
        if (const EntryNumber read = ReadEntryNumber(quantity, NumberField::Quantity); read.value) {
            e.Daudzums = *read.value;
            // Read from the number, not the text: an order's line "  -3.000*..." takes back as
            // much as a typed "-3*...".
            if (*read.value < 0) e.TakenBack = -*read.value;
        } else {
            e.QuantityError = read.refusal;
        }
        e.LineText = text.mid(star + 1);
    }
    const QString& line = e.LineText;

    if (line.startsWith(u'/')) {
        e.Kind = EntryKind::Payment;
        return e;
    }
    if (line.startsWith(QStringLiteral("--")) || line.startsWith(QStringLiteral("vv"))) {
        e.Kind = EntryKind::Annul;
        return e;
    }
    if (line.startsWith(u'-')) {
        e.Kind = EntryKind::VoidLast;
        return e;
    }

    // A code with blanks before it (a key pressed before the scan, a pasted code) is the code; the
    // blanks after it are cut below (a scale's label keeps its own length and fields).
    qsizetype first = 0;
    while (first < line.size() && line[first].isSpace()) ++first;
    const QString item = line.mid(first);
    QString rest;
    if (IsLabel(item, labels)) {
        e.Label = true;
        e.Artikuls = item.mid(labels.ArtikulaStart - 1, labels.ArtikulaGarums);
        const QString digits = item.mid(labels.SvaraStart - 1, labels.SvaraGarums);
        const auto value = LabelDigits(digits);
        if (!value) {
            e.LabelError = NumberConversionMessage(digits);
        } else if (labels.UzlimeIrSumma) {
            e.LabelSumma = *value * 0.01;
            e.Daudzums = 1.0;
        } else {
            e.Daudzums = *value * 0.001;
        }
        rest = item.mid(labels.ArtikulaStart - 1 + labels.ArtikulaGarums);
    } else {
        const qsizetype equals = item.indexOf(u'=');
        e.Artikuls = equals < 0 ? item : item.left(equals);
        rest = item.mid(e.Artikuls.size());
        e.Artikuls = e.Artikuls.trimmed();
    }
    if (e.Artikuls.isEmpty()) {
        e.Kind = EntryKind::Nothing;
        return e;
    }
    e.Kind = EntryKind::Item;
    if (const qsizetype equals = rest.indexOf(u'='); equals >= 0) {
        e.TypedPrice = true;
        const EntryNumber read = ReadEntryNumber(rest.mid(equals + 1), NumberField::Price);
        e.Cena = read.value.value_or(0.0);
        e.PriceError = read.refusal;
    }
    return e;
}

bool CheckAtgriezDaudzums(const QString& text, std::span<const TCekaRinda> lines) {
    if (!text.startsWith(u'-')) return false;
    const qsizetype star = text.indexOf(u'*');
    const double quantity = star < 0 ? 0.0 : ParseEntryNumber(text.mid(1, star - 1)).value_or(0.0);
    const QString article = text.mid(star + 1);
    if (article.isEmpty()) return false;
    return quantity <= 0 || FindTakeBack(quantity, article, std::nullopt, 0, lines).refusal == TakeBackRefusal::None;
}
