#include "line_entry_steps.h"

#include "pending_receipt.h"
#include "receipt_return.h"
#include "sale_messages.h"
#include "voucher_steps.h"

using namespace sale_messages;

namespace {

using Shown = EntryRefusal::Shown;

bool PrepaidNodala(int nodala) { return nodala >= 70 && nodala <= 79; }

// The goods of a receipt line, as a take-back of it by a code of `iepakojums` units books them.
TAtrastaPrece TakenBackGoods(const TCekaRinda& line, double iepakojums) {
    TAtrastaPrece p;
    p.Artikuls = line.Artikuls;
    p.Nosaukums = line.Nosaukums;
    p.Mervieniba = line.Mervieniba;
    p.Cena = line.Cena;
    p.Iepakojums = iepakojums;
    p.Nodala = line.Nodala;
    p.Tara = line.Tara;
    return p;
}

// The entry takes something off the open receipt: its last line voided, the receipt annulled, or
// a line taken back, in a sale or a return (a return by number's line left out is one).
bool TakesOff(const ItemEntry& e, double quantity, int lines) {
    if (lines == 0) return false;
    if (e.Kind == EntryKind::VoidLast || e.Kind == EntryKind::Annul) return true;
    return e.Kind == EntryKind::Item && quantity < 0;
}

QString NegativePriceMessage(int saleMode) { return saleMode == 1 ? kNegativaCenaAtgriesana : kNegativaCena; }

// The item table's look-up, its error a refusal: what the application's error handler would show;
// the receipt and the field stay.
EntryStep<std::optional<TAtrastaPrece>> LookUp(const GoodsLookup& lookup, const QString& code, double quantity) {
    try {
        return lookup(code, quantity);
    } catch (const ItemLookupError& error) {
        return EntryRefusal{QString::fromStdString(error.what()), Shown::Dialog};
    }
}

// A take-back takes back what the receipt sold, at that line's own price and discount: a typed
// price or discount other than the line's would pay out what the receipt never took.
EntryStep<FoundGoods> FindTakenBack(const ItemEntry& e, double discount, const TCekasStavoklis& r,
                                    const GoodsLookup& lookup) {
    // The code typed says what comes back: a box's code boxes, the unit's code units, of the
    // goods the lines hold. A code no item has is a line's own ("---" at a typed price).
    const auto looked = LookUp(lookup, e.Artikuls, e.Daudzums);
    if (const auto* refused = std::get_if<EntryRefusal>(&looked)) return *refused;
    const std::optional<TAtrastaPrece>& typed = std::get<0>(looked);
    const double iepakojums = typed ? typed->Iepakojums : 1.0;
    const TakeBack back = FindTakeBack(-e.Daudzums * iepakojums, typed ? typed->Artikuls : e.Artikuls,
                                       e.TypedPrice ? std::optional(e.Cena) : std::nullopt, discount, r.OpenLines());
    if (back.refusal == TakeBackRefusal::Quantity) return EntryRefusal{kAtgrieztNedrikst, Shown::Dialog};
    if (back.refusal == TakeBackRefusal::PriceOrDiscount) return EntryRefusal{kAtgrieztCitaCena};
    FoundGoods found{TakenBackGoods(back.line, iepakojums), e.Daudzums, back.line.Atlaide, back.line.NedotAtlaidi,
                     back.cents};
    // On a return by receipt number each take-back names the receipt's row it takes back, and
    // takes back no more than that row's lines hold.
    if (r.returnedReceipt > 0) {
        const std::optional<int> row = RowTakenBack(-e.Daudzums * iepakojums, back.line, r.OpenLines());
        if (!row) return EntryRefusal{kAtgrieztNedrikst, Shown::Dialog};
        found.takenBackRow = *row;
    }
    return found;
}

// The item table's goods, or a line's own at a typed price ("---", the not-found department).
EntryStep<FoundGoods> FindItem(const ItemEntry& e, double discount, int saleMode, const GoodsSettings& s,
                               const GoodsLookup& lookup) {
    const auto looked = LookUp(lookup, e.Artikuls, e.Daudzums);
    if (const auto* refused = std::get_if<EntryRefusal>(&looked)) return *refused;
    const std::optional<TAtrastaPrece>& prece = std::get<0>(looked);
    if (!prece && !e.TypedPrice) return EntryRefusal{ArtikulsNavAtrasts(e.Artikuls), Shown::NotFound};
    TAtrastaPrece p;
    if (prece) {
        p = *prece;
    } else {
        p.Artikuls = e.Artikuls;
        p.Nodala = s.notFoundDepartment;
        p.Iepakojums = 1.0;
        p.Mervieniba = QStringLiteral(" ");
        p.Nosaukums = QStringLiteral("---");
    }
    if (e.TypedPrice) p.Cena = e.Cena;
    // A typed price of 0 (or -0) makes a line of 0.00 as 0.004 does: goods leave for nothing
    // by a slip of the keys. An item the table prices 0.00 is sold as it is.
    if (e.TypedPrice && p.Cena == 0) return EntryRefusal{kRindaBezSummas};
    if (p.Cena < 0) return EntryRefusal{NegativePriceMessage(saleMode)};
    double quantity = e.Daudzums;
    if (e.Label && s.labelIsSum) {
        // The label's sum is what is charged: it becomes the quantity at the item's price. An
        // item without a price cannot say how much that is.
        if (p.Cena == 0) return EntryRefusal{kUzlimesSummaBezCenas};
        quantity = e.LabelSumma / p.Cena;
    }
    return FoundGoods{p, quantity, ItemLineDiscount(p, discount), TakesNoDiscount(p), std::nullopt};
}

}  // namespace

QString DiscountBoundsRefusal(double percent) { return percent > 100 || percent < 0 ? kAtlaidesRobezas : QString(); }

QString DiscountRefusal(double percent, double maxAtlaide) {
    if (const QString outside = DiscountBoundsRefusal(percent); !outside.isEmpty()) return outside;
    if (percent > maxAtlaide) return kAtlaideKasierim;
    return {};
}

LineRefusal RefusedLineReason(const TCekaRinda& line, const QString& currency) {
    // A line's amount is bounded either way, a take-back's as a sale's, and the line as a whole
    // (before its discount too) is one the pending receipt's file holds: a line the file refused
    // would leave card money taken for it with nothing on record.
    if (!LineAmountWithinBounds(line) || !LineWithinRecordBounds(line)) return {SummaParLielu(currency)};
    if (RoundsToNothing(line.Cena, line.Daudzums * line.Iepakojums)) return {kRindaBezSummas};
    if (PrepaidNodala(line.Nodala) && line.Daudzums != 1.0) return {kPrepaidDaudzums, true};
    // A line below department 1 could be neither printed nor annulled.
    if (line.Nodala < 1) return {kNodalasNr};
    return {};
}

EntryStep<ItemEntry> ReadEntry(const QString& text, const WeighedLabelFormat& labels) {
    ItemEntry e = ParseItemEntry(text, labels);
    if (e.StarMinus) return EntryRefusal{kZvaigzneMinuss, Shown::Dialog};
    return e;
}

EntryCheck CheckReceiptState(const TCekasStavoklis& r, const ItemEntry& e) {
    if (r.LinesFixed() && (e.Kind == EntryKind::Item || e.Kind == EntryKind::VoidLast)) return EntryRefusal{RindasNemainamas(r)};
    // A return by receipt number holds that receipt's goods alone: its lines may be taken back or
    // voided, but nothing it did not sell goes onto it.
    if (r.returnedReceipt > 0 && e.Kind == EntryKind::Item && e.TakenBack <= 0) return EntryRefusal{kCitasPreces};
    // A label's weight replaces a typed quantity: a take-back typed before one names no goods the
    // lines hold.
    if (e.TakenBack > 0 && e.Label) return EntryRefusal{kAtgrieztNedrikst, Shown::Dialog};
    return std::nullopt;
}

EntryStep<double> ReadDiscount(const QString& text, double maxAtlaide) {
    // An empty field is no discount; anything else is a number, or refused: "nan" or "0x10" taken
    // as none would sell at a price the cashier did not mean.
    double atlaide = 0;
    if (!text.trimmed().isEmpty()) {
        const EntryNumber read = ReadEntryNumber(text, NumberField::Discount);
        if (!read.value) return EntryRefusal{read.refusal, Shown::ReplyAtDiscount};
        atlaide = *read.value;
    }
    // Above the cashier's maximum the cashier mends the field.
    if (const QString refused = DiscountRefusal(atlaide, maxAtlaide); !refused.isEmpty())
        return EntryRefusal{refused, refused == kAtlaideKasierim ? Shown::ReplyAtDiscount : Shown::Reply};
    return atlaide;
}

EntryStep<double> ReadEntryNumbers(const ItemEntry& e, const QString& discountText, double maxAtlaide) {
    const EntryStep<double> atlaide = ReadDiscount(discountText, maxAtlaide);
    if (std::holds_alternative<EntryRefusal>(atlaide)) return atlaide;
    if (e.Semicolon) return EntryRefusal{kSemikols};
    // A quantity that is not a number is refused, never taken as 1.
    if (!e.QuantityError.isEmpty()) return EntryRefusal{e.QuantityError};
    return atlaide;
}

EntryCheck CheckRights(const HeldRights& rights, const ItemEntry& e, int saleMode, int lines) {
    // The rights guard the item field whatever road its text came by (the keys, the keypad, a
    // return by number, a driving program's lines).
    if (const QString refused = RightRefusal(rights, CashierRight::Returns); !refused.isEmpty()) {
        if (e.Daudzums < 0) return EntryRefusal{refused, Shown::Dialog};
        if (e.Kind == EntryKind::Item && saleMode == 1) return EntryRefusal{refused};
    }
    if (const QString refused = RightRefusal(rights, CashierRight::Delete);
        !refused.isEmpty() && TakesOff(e, e.Daudzums, lines))
        return EntryRefusal{refused};
    return std::nullopt;
}

EntryCheck CheckItemEntry(const ItemEntry& e, int saleMode) {
    if (e.Label && !e.LabelError.isEmpty()) return EntryRefusal{e.LabelError, Shown::Dialog};
    // A typed price that is not a number is refused, never taken as 0.01 or the item's own.
    if (!e.PriceError.isEmpty()) return EntryRefusal{e.PriceError};
    // Whatever road the line came by (typed, a driving program's, an order's, the item table's own
    // price): money comes off a receipt only as a take-back quantity, which the return check
    // bounds, or as a discount. A negative price would pay out what the receipt never took in.
    if (e.TypedPrice && e.Cena < 0) return EntryRefusal{NegativePriceMessage(saleMode)};
    return std::nullopt;
}

EntryStep<FoundGoods> FindGoods(const ItemEntry& e, double discount, const TCekasStavoklis& r, int saleMode,
                                const GoodsSettings& s, const GoodsLookup& lookup) {
    if (e.Daudzums < 0) return FindTakenBack(e, discount, r, lookup);
    return FindItem(e, discount, saleMode, s, lookup);
}

EntryStep<TCekaRinda> BuildLine(const FoundGoods& found, int paymentKind) {
    // A promotion's percentage is a discount like a typed one: above 100 it would pay out.
    if (found.discount > 100 || found.discount < 0) return EntryRefusal{kAtlaidesRobezas};
    TCekaRinda line;
    line.Cena = found.goods.Cena;
    line.Daudzums = found.quantity;
    line.Iepakojums = found.goods.Iepakojums;
    line.Artikuls = found.goods.Artikuls;
    line.Atlaide = found.discount;
    line.Nosaukums = found.goods.Nosaukums;
    line.Mervieniba = found.goods.Mervieniba;
    line.Nodala = found.goods.Nodala;
    line.Tara = found.goods.Tara;
    line.NedotAtlaidi = found.noDiscount;
    line.TakenBackCents = found.takenBackCents;
    line.AtgrIsn = found.takenBackRow;
    line.ApmVeids = paymentKind + 1;
    return line;
}

EntryCheck CheckLine(const TCekaRinda& line, const QString& currency, int saleMode, VoucherSale vouchers, int lines) {
    const LineRefusal refused = RefusedLineReason(line, currency);
    if (!refused.message.isEmpty()) return EntryRefusal{refused.message, refused.plainDialog ? Shown::Dialog : Shown::Reply};
    const bool voucherBack = saleMode == 1 && line.Daudzums > 0 && IsVoucherDepartment(line.Nodala);
    // A top-up the terminal issued comes back only by its cancellation there, which the till
    // cannot ask for: no money goes back for it.
    if (voucherBack && vouchers.topUpsOnTerminal) return EntryRefusal{kTopUpNotReturned};
    // A voucher of the service is cancelled there by the reference its receipt sold it under: a
    // line of no receipt's (a return without a number) has none, and is refused here rather than
    // when its money is to go back.
    if (voucherBack && vouchers.byService && line.AtgrIsn == 0) return EntryRefusal{kVoucherOnlyByItsReceipt};
    if (lines >= MaxCekaRindas) return EntryRefusal{kPilnsCeks};
    return std::nullopt;
}
