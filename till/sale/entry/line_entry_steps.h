// The steps of entering a line, in the order the item field takes them: read the entry; check what
// the receipt's state and the cashier's rights allow; find the goods (a take-back's line or the
// item table's); build the line; check the line; put it (SaleEngine). Each gives the value it
// found, or a refusal: its text and how it is shown. Every road that enters a line (the item
// field, the keypad, a host's lines, the orders window, a return by number's stored lines) goes
// through them from where its text or its line begins.
#pragma once

#include "cashier_rights.h"
#include "item_entry.h"
#include "item_lookup.h"
#include "receipt_state.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Why a line may not go onto a receipt, whatever road it comes by (typed, a return by number, an
// order's line): its amount or one of its numbers out of bounds, a line of nothing, a prepaid
// voucher of another quantity than 1, a department below 1. Empty message: it may.
struct LineRefusal {
    QString message;
    bool plainDialog = false;  // shown as a plain dialog, not through the command-file reply
};
LineRefusal RefusedLineReason(const TCekaRinda& line, const QString& currency);

// Why a line may not take `percent` off under the cashier at work, whoever gave the discount
// (typed, a customer's, an order's): outside 0 .. 100 (DiscountBoundsRefusal, whoever the cashier),
// or above the cashier's maximum. Empty: it may.
QString DiscountRefusal(double percent, double maxAtlaide);
QString DiscountBoundsRefusal(double percent);

// Why a step stops the entry, and how the cashier is told.
struct EntryRefusal {
    enum class Shown {
        Reply,          // through the command-file reply in that mode, else a box
        Dialog,         // a plain box in every mode
        ReplyAtDiscount,  // as Reply, and the discount field takes the focus to be mended
        NotFound,       // beeps, the "did you check" box, and the item field emptied
    };
    QString text;
    Shown shown = Shown::Reply;
    bool operator==(const EntryRefusal&) const = default;
};

// A step's result: the value it found, or its refusal.
template <class T>
using EntryStep = std::variant<T, EntryRefusal>;

// A step that only checks: its refusal, or none.
using EntryCheck = std::optional<EntryRefusal>;

// Read the entry: the item field's text as the command language reads it ("*-" refused).
EntryStep<ItemEntry> ReadEntry(const QString& text, const WeighedLabelFormat& labels);

// What the receipt's state allows the entry: no line changes while card money stands on it, no
// other goods on a return by number, no take-back by a label.
EntryCheck CheckReceiptState(const TCekasStavoklis& receipt, const ItemEntry& entry);

// A discount field's percentage, whichever field the cashier typed it in (the sale window's, the
// payment dialog's summary discount): empty is none, anything else a number within 0 .. 100 and
// the cashier's maximum, or refused in the item field's words.
EntryStep<double> ReadDiscount(const QString& text, double maxAtlaide);

// Read the entry's own numbers: the discount field's percentage (ReadDiscount), a code not
// beginning with ";", a quantity that reads. The discount read.
EntryStep<double> ReadEntryNumbers(const ItemEntry& entry, const QString& discountText, double maxAtlaide);

// What the cashier's rights allow the entry: returns, and taking anything off the receipt.
// `saleMode` 0 sale, 1 return.
EntryCheck CheckRights(const HeldRights& rights, const ItemEntry& entry, int saleMode, int lines);

// An item entry's typed parts: its label, its typed price (never below 0).
EntryCheck CheckItemEntry(const ItemEntry& entry, int saleMode);

// The goods a line is built of, and what their finding fixed of the line.
struct FoundGoods {
    TAtrastaPrece goods;
    double quantity = 0;
    double discount = 0;
    bool noDiscount = false;
    std::optional<long long> takenBackCents;
    int takenBackRow = 0;  // a return by number's row the line takes back
};

// The item table's look-up of a code (the quantity of the line being entered): throws
// ItemLookupError.
using GoodsLookup = std::function<std::optional<TAtrastaPrece>(const QString& code, double quantity)>;

// What finding the goods reads of the till's settings.
struct GoodsSettings {
    int notFoundDepartment = 1;
    bool labelIsSum = false;
};

// Find the goods: a take-back's line on the receipt (a negative quantity), or the item table's,
// at the discount read.
EntryStep<FoundGoods> FindGoods(const ItemEntry& entry, double discount, const TCekasStavoklis& receipt, int saleMode,
                                const GoodsSettings& settings, const GoodsLookup& lookup);

// Build the line of the goods found, paid as payment kind `paymentKind` (the number its text
// starts with): its discount within 0 .. 100.
EntryStep<TCekaRinda> BuildLine(const FoundGoods& found, int paymentKind);

// How the till sells prepaid vouchers, which decides the road a voucher's line comes back by.
struct VoucherSale {
    bool topUpsOnTerminal = false;  // prepaid cards topped up on the payment terminal (TopsUpOnTerminal)
    bool byService = false;         // vouchers of the voucher service (PrepaidServVeids 2)
};

// Check the line: its bounds whatever road it came by (LineRefusal), no top-up back on a return
// when the terminal issued it, no voucher of the service back on a return but by its receipt's
// number, room on the receipt.
EntryCheck CheckLine(const TCekaRinda& line, const QString& currency, int saleMode, VoucherSale vouchers, int lines);
