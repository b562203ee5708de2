// The item field's small command language: quantities, returns, typed prices, weighed-goods
// labels, voiding the last line and annulling the receipt, decoded from the text as typed.
#pragma once

#include "entry_number.h"
#include "receipt.h"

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

// Whether taking back `quantity` of `article` fits the open receipt: it must not exceed the
// quantity of that article already on it (returns included). False for no article.
bool TakeBackFits(double quantity, const QString& article, std::span<const TCekaRinda> lines);

// What a take-back within the receipt takes back: the receipt's own line of the article, at its
// price, discount and pack factor, never the item table's or the typed ones.
enum class TakeBackRefusal { None, Quantity, PriceOrDiscount };
struct TakeBack {
    TakeBackRefusal refusal = TakeBackRefusal::None;
    TCekaRinda line;  // the line taken back from; refusal None only
};
// `quantity` (above 0) of `article` taken back: the first of the receipt's lines of the article
// whose price equals a typed price (when one was typed) and whose discount equals the typed one
// (when one above 0 was typed and the line takes discounts), and of which the receipt, its earlier
// take-backs at the same price, discount and pack factor netted out, still holds `quantity`.
TakeBack FindTakeBack(double quantity, const QString& article, std::optional<double> typedPrice, double typedDiscount,
                      std::span<const TCekaRinda> lines);

// The same for a text "-q*article": q (0 when not a number) of the text after the "*". False for
// a text that does not begin with "-" or names no article.
bool CheckAtgriezDaudzums(const QString& text, std::span<const TCekaRinda> lines);
