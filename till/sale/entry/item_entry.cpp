/*
 * Decodes one item-field text into an ItemEntry in a fixed order. First the quantity is split off
 * at the first "*", then the line command is read. For goods, the code is cut from a weighed-goods
 * label at its configured positions or taken from the typed text before "=", followed by the
 * label's weight or sum and a typed price after "=". Nothing is thrown: each problem is stored on
 * the entry (QuantityError, LabelError, PriceError) for the caller to act on, and a failed number
 * leaves a default (quantity 1, price 0). CheckAtgriezDaudzums is separate and checks a "-q*code"
 * return against the receipt's lines through FindTakeBack.
 */
#include "item_entry.h"

#include <algorithm>

QString NumberConversionMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

namespace {

QString withoutLeadingBlanks(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace()) ++first;
    return text.mid(first);
}

}  // namespace

ItemEntry ParseItemEntry(const QString& text, const WeighedLabelFormat& labels) {
    ItemEntry e;
    e.Teksts = text;
    // Both flags are only recorded here; refusing the entry is left to the caller.
    e.StarMinus = text.contains(QStringLiteral("*-"));
    e.Semicolon = text.startsWith(u';');
    const qsizetype star = text.indexOf(u'*');
    // "2*123" gives LineText "123"; "123" with no "*" is its own line text.
    e.LineText = star < 0 ? text : text.mid(star + 1);
    if (star >= 0) {
        const EntryNumber quantity = ReadEntryNumber(text.left(star), NumberField::Quantity);
        // A refused quantity falls back to 1.0 with QuantityError set, so "abc*123" carries
        // Daudzums 1 and the error.
        e.Daudzums = quantity.value.value_or(1.0);
        // Read from the number, not the text: an order's line "  -3.000*..." takes back as much
        // as a typed "-3*...".
        if (e.Daudzums < 0) e.TakenBack = -e.Daudzums;
        e.QuantityError = quantity.refusal;
    }
    // The command is read after the quantity, from LineText, so "2*--" is an annulment just as
    // "--" is.
    e.Kind = LineCommand(e.LineText);
    // Commands return here with Artikuls empty and no label or price read.
    if (e.Kind != EntryKind::Item) return e;

    // A code with blanks before it (a key pressed before the scan, a pasted code) is the code; the
    // blanks after it are cut (a scale's label keeps its own length and fields).
    const QString item = withoutLeadingBlanks(e.LineText);
    e.Label = IsWeighedLabel(item, labels);
    const GoodsCode code = e.Label ? LabelCode(item, labels) : TypedCode(item);
    e.Artikuls = code.code;
    if (e.Label) {
        // A label's weight or sum replaces the typed quantity, so in "2*<label>" the 2 is
        // overwritten.
        const std::variant<LabelAmount, QString> amount = ReadLabelAmount(item, labels);
        if (const LabelAmount* read = std::get_if<LabelAmount>(&amount)) {
            e.Daudzums = read->quantity;
            e.LabelSumma = read->sum;
        } else {
            e.LabelError = std::get<QString>(amount);
        }
    }
    // An empty code, such as "3*" or blanks only, becomes Nothing before any typed price is read.
    if (e.Artikuls.isEmpty()) {
        e.Kind = EntryKind::Nothing;
        return e;
    }
    if (const std::optional<EntryNumber> price = ReadTypedPrice(code.rest)) {
        e.TypedPrice = true;
        // A refused price still sets TypedPrice, with Cena 0 and PriceError saying why.
        e.Cena = price->value.value_or(0.0);
        e.PriceError = price->refusal;
    }
    return e;
}

EntryKind LineCommand(const QString& line) {
    if (line.startsWith(u'/')) return EntryKind::Payment;
    // "--" and "vv" are tested before the single "-", otherwise "--" would be read as voiding the
    // last line.
    if (line.startsWith(QStringLiteral("--")) || line.startsWith(QStringLiteral("vv"))) return EntryKind::Annul;
    if (line.startsWith(u'-')) return EntryKind::VoidLast;
    return EntryKind::Item;
}

bool IsWeighedLabel(const QString& item, const WeighedLabelFormat& labels) {
    // The emptiness test is needed because every text starts with an empty prefix; without it,
    // every 13-character code would be taken for a label.
    return !labels.SvaruPrefix.isEmpty() && item.size() == kWeighedLabelLength && item.startsWith(labels.SvaruPrefix);
}

GoodsCode LabelCode(const QString& label, const WeighedLabelFormat& labels) {
    // Positions are 1-based: with the defaults (start 3, length 6), the code is indices 2 to 7 and
    // the rest begins at index 8.
    return {label.mid(labels.ArtikulaStart - 1, labels.ArtikulaGarums),
            label.mid(labels.ArtikulaStart - 1 + labels.ArtikulaGarums)};
}

GoodsCode TypedCode(const QString& item) {
    const qsizetype equals = item.indexOf(u'=');
    const QString code = equals < 0 ? item : item.left(equals);
    // The rest starts after the untrimmed code, that is at "=": "123 =5" gives code "123" and rest
    // "=5".
    return {code.trimmed(), item.mid(code.size())};
}

std::variant<LabelAmount, QString> ReadLabelAmount(const QString& label, const WeighedLabelFormat& labels) {
    const QString digits = label.mid(labels.SvaraStart - 1, labels.SvaraGarums);
    // Only ASCII digits pass, so a sign, blank or empty field is refused before conversion.
    const bool bare =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const std::optional<double> value = bare ? ParseEntryNumber(digits) : std::nullopt;
    if (!value) return NumberConversionMessage(digits);
    // Digits "1234" give a sum of 12.34 with quantity 1 in sum mode, or a quantity of 1.234 with
    // sum 0 in weight mode.
    if (labels.UzlimeIrSumma) return LabelAmount{1.0, *value * 0.01};
    return LabelAmount{*value * 0.001, 0};
}

std::optional<EntryNumber> ReadTypedPrice(const QString& rest) {
    const qsizetype equals = rest.indexOf(u'=');
    if (equals < 0) return std::nullopt;
    // Everything after the first "=" is the price: "=2.50" gives 2.5, and a bare "=" is refused as
    // not a number.
    return ReadEntryNumber(rest.mid(equals + 1), NumberField::Price);
}

bool CheckAtgriezDaudzums(const QString& text, std::span<const TCekaRinda> lines) {
    if (!text.startsWith(u'-')) return false;
    const qsizetype star = text.indexOf(u'*');
    // "-2*123" reads "2" between the "-" and the "*". With no "*", the quantity is 0 and the
    // article below is the whole text.
    const double quantity = star < 0 ? 0.0 : ParseEntryNumber(text.mid(1, star - 1)).value_or(0.0);
    const QString article = text.mid(star + 1);
    if (article.isEmpty()) return false;
    // A quantity of 0 or less (unparsable, zero, or a second minus as in "--2*x") skips
    // FindTakeBack and passes.
    return quantity <= 0 || FindTakeBack(quantity, article, std::nullopt, 0, lines).refusal == TakeBackRefusal::None;
}
