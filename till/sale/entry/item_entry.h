// The item field's small command language: quantities, returns, typed prices, weighed-goods
// labels, voiding the last line and annulling the receipt, decoded from the text as typed.
#pragma once

#include "entry_number.h"
#include "receipt.h"
#include "take_back.h"

#include <QString>

#include <optional>
#include <span>
#include <variant>

// The run-time library's text for a text that does not convert.
QString NumberConversionMessage(const QString& text);

// Where a weighed-goods label keeps its parts (1-based positions) and what its digits mean.
struct WeighedLabelFormat {
    QString SvaruPrefix;       // empty: no labels
    int ArtikulaStart = 3;
    int ArtikulaGarums = 6;
    int SvaraStart = 9;
    int SvaraGarums = 4;
    bool UzlimeIrSumma = false;  // the digits are the sum in hundredths, not the weight in thousandths
};

inline constexpr int kWeighedLabelLength = 13;

enum class EntryKind {
    Nothing,   // empty code: only the common tail
    Payment,   // the line text begins with "/"
    Annul,     // "--" or "vv"
    VoidLast,  // "-" and anything but the above
    Item,
};

struct ItemEntry {
    QString Teksts;                 // the field's text as typed
    bool StarMinus = false;         // "*-" somewhere: refused
    // A negative typed quantity ("-q*c", blanks before it or not) as the quantity it takes back
    // (q); 0 for none.
    double TakenBack = 0;
    bool Semicolon = false;         // begins with ";": refused
    // Quantity: the text before the first "*" (1 without "*"); when that is refused (not a number,
    // or more than the records hold) QuantityError says why, and the entry stops.
    double Daudzums = 1.0;
    QString QuantityError;
    QString LineText;               // what follows the first "*" (the whole text without one)

    EntryKind Kind = EntryKind::Nothing;
    QString Artikuls;               // the code to look up
    bool TypedPrice = false;        // "=" after the code
    double Cena = 0;                // the typed price
    QString PriceError;             // why the typed price is refused: the entry stops
    // Weighed-goods label: the quantity (weight) or the label sum replaces a typed quantity.
    bool Label = false;
    double LabelSumma = 0;
    QString LabelError;             // the weight field holds more than digits: the entry stops
};

ItemEntry ParseItemEntry(const QString& text, const WeighedLabelFormat& labels);

// The steps ParseItemEntry reads an entry by, in its order.

// What a line text (the text after the first "*") commands before it names goods: a payment
// ("/"), annulling the receipt ("--", "vv"), voiding the last line ("-" and anything after it);
// Item for anything else.
EntryKind LineCommand(const QString& line);

// Whether the goods' text (its leading blanks cut) is a weighed-goods label: the labels' prefix
// and their length.
bool IsWeighedLabel(const QString& item, const WeighedLabelFormat& labels);

// The code of the goods, and what follows it (where a typed price may stand).
struct GoodsCode {
    QString code;
    QString rest;
    bool operator==(const GoodsCode&) const = default;
};
// A label's code at its place, whatever characters it holds; the rest after it.
GoodsCode LabelCode(const QString& label, const WeighedLabelFormat& labels);
// A typed code: the text before "=" without the blanks around it; the rest from "=" on.
GoodsCode TypedCode(const QString& item);

// What a label's digits say: the weight as the quantity, or the sum in hundredths (quantity 1).
struct LabelAmount {
    double quantity = 1.0;
    double sum = 0;
    bool operator==(const LabelAmount&) const = default;
};
// The label's amount, or why its digits are refused (a scale prints bare digits only: "-500"
// would take back goods the receipt may never have held, unchecked).
std::variant<LabelAmount, QString> ReadLabelAmount(const QString& label, const WeighedLabelFormat& labels);

// The price typed after "=" in what follows the code (its value or its refusal); none without "=".
std::optional<EntryNumber> ReadTypedPrice(const QString& rest);

// The item field's return check on a text "-q*code": whether the lines hold q of the code's
// article as FindTakeBack bounds it (q 0 when not a number: nothing to bound). False for a text
// that does not begin with "-" or names no article.
bool CheckAtgriezDaudzums(const QString& text, std::span<const TCekaRinda> lines);
