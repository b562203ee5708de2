// The item field's small command language: quantities, returns, typed prices, weighed-goods
// labels, voiding the last line and annulling the receipt, decoded from the text as typed.
#pragma once

#include "entry_number.h"
#include "receipt.h"
#include "take_back.h"

#include <QString>

#include <optional>
#include <span>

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

// The item field's return check on a text "-q*code": whether the lines hold q of the code's
// article as FindTakeBack bounds it (q 0 when not a number: nothing to bound). False for a text
// that does not begin with "-" or names no article.
bool CheckAtgriezDaudzums(const QString& text, std::span<const TCekaRinda> lines);
