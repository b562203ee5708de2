// The steps of entering a line, each on its own: a table of entries and the refusal (its text and
// how it is shown) or the value each step gives.
#include "line_entry_steps.h"
#include "receipt_return.h"
#include "sale_engine.h"

#include <gtest/gtest.h>

// A refusal as the failures name it: its text and how it is shown.
void PrintTo(const EntryRefusal& refusal, std::ostream* os) {
    *os << refusal.text.toStdString() << " (shown " << int(refusal.shown) << ")";
}

namespace {

using namespace sale_messages;
using Shown = EntryRefusal::Shown;

// Every entry in these tests is parsed with this one default-constructed label format, so no row
// depends on a weighed-label layout.
const WeighedLabelFormat kNoLabels{};

// The refusal a step gave, or none.
template <class T>
EntryCheck RefusalOf(const EntryStep<T>& step) {
    // `get_if` gives a pointer only when the step holds a refusal; the refusal is then copied into
    // the `EntryCheck` optional, so rows can compare a whole refusal, text and `shown` together.
    if (const auto* refused = std::get_if<EntryRefusal>(&step)) return *refused;
    // A step that produced its value reads as no refusal, which is what a row's `std::nullopt`
    // expects.
    return std::nullopt;
}

// This lets the check steps below take an already-parsed entry without going through `ReadEntry`
// and its own refusals.
ItemEntry Entry(const QString& text) { return ParseItemEntry(text, kNoLabels); }

// A line of the open receipt; `soldRow` the stored row a return by number brings it from.
TCekaRinda Line(const QString& artikuls, double price, double quantity, int department = 1, int soldRow = 0) {
    // `Iepakojums` is fixed at 1 and `Nodala` defaults to 1. The `CheckLine` rows pass department
    // 70 for the voucher cases and 0 for the refused department.
    TCekaRinda line;
    line.Artikuls = artikuls;
    line.Nosaukums = QStringLiteral("Piens");
    line.Cena = price;
    line.Daudzums = quantity;
    line.Iepakojums = 1;
    line.Nodala = department;
    // `AtgrIsn` stays 0 unless a row names a sold row. `service_voucher_by_its_receipt` passes 41
    // and is accepted, while the same line with 0 is refused.
    line.AtgrIsn = soldRow;
    return line;
}

// An open receipt of one line of milk, 2 at 1.50, with a card approval standing when `paidByCard`.
TCekasStavoklis ReceiptOfMilk(bool paidByCard = false, int returnedReceipt = 0) {
    TCekasStavoklis r;
    // Two units at 1.50 give a receipt total of 3.00, the same sum the standing card approval
    // below carries.
    r.CekaRindas[0] = Line(QStringLiteral("4750001000017"), 1.50, 2);
    r.RinduSkaits = 1;
    if (paidByCard) {
        ApprovedCard card;
        card.Summa = 3.00;
        r.approvedCards.push_back(card);
    }
    r.returnedReceipt = returnedReceipt;
    return r;
}

// `kind` is checked only for rows whose read succeeded. The refused row's `EntryKind::Nothing` is
// never examined.
struct ReadRow {
    const char* name;
    QString text;
    EntryCheck refusal;
    EntryKind kind;
};

// Only the "*-" opening is refused, and it is shown as a dialog. The quantity item, payment, "--"
// and "-" are each read to their own kind.
TEST(LineEntrySteps, ReadEntry) {
    const ReadRow rows[] = {
        {"item", "2*4750001000017", std::nullopt, EntryKind::Item},
        {"star_minus", "*-4750001000017", EntryRefusal{kZvaigzneMinuss, Shown::Dialog}, EntryKind::Nothing},
        {"payment", "/0=5.00", std::nullopt, EntryKind::Payment},
        {"annulment", "--", std::nullopt, EntryKind::Annul},
        {"void_last", "-", std::nullopt, EntryKind::VoidLast},
    };
    for (const ReadRow& row : rows) {
        const EntryStep<ItemEntry> read = ReadEntry(row.text, kNoLabels);
        EXPECT_EQ(RefusalOf(read), row.refusal) << row.name;
        if (const auto* entry = std::get_if<ItemEntry>(&read)) {
            EXPECT_EQ(entry->Kind, row.kind) << row.name;
        }
    }
}

struct StateRow {
    const char* name;
    TCekasStavoklis receipt;
    QString text;
    EntryCheck refusal;
};

// A standing card approval refuses both a new item and a void of the last line, yet a payment
// entry still passes, so the receipt can be paid.
TEST(LineEntrySteps, CheckReceiptState) {
    const StateRow rows[] = {
        {"open_receipt", ReceiptOfMilk(), "4750001000024", std::nullopt},
        {"card_money_standing", ReceiptOfMilk(true), "4750001000024", EntryRefusal{kRindasNemainamas}},
        {"card_money_standing_void", ReceiptOfMilk(true), "-", EntryRefusal{kRindasNemainamas}},
        {"card_money_standing_payment", ReceiptOfMilk(true), "/0=5.00", std::nullopt},
        {"return_by_number_other_goods", ReceiptOfMilk(false, 7), "4750001000024", EntryRefusal{kCitasPreces}},
        {"return_by_number_take_back", ReceiptOfMilk(false, 7), "-1*4750001000017", std::nullopt},
    };
    for (const StateRow& row : rows) EXPECT_EQ(CheckReceiptState(row.receipt, Entry(row.text)), row.refusal) << row.name;
}

// `discount` is the discount field's text and `maxDiscount` the cashier's limit. `read` is the
// value expected when the step passes.
struct NumbersRow {
    const char* name;
    QString text;
    QString discount;
    double maxDiscount;
    EntryCheck refusal;
    double read;
};

// The rows show two separate limits. With a limit of 10, a discount of "15" is refused at the
// discount field. With a limit of 200, "150" is still refused by the 100 bound. An empty field
// reads as 0.
TEST(LineEntrySteps, ReadEntryNumbers) {
    const NumbersRow rows[] = {
        {"no_discount", "4750001000017", "", 10, std::nullopt, 0},
        {"discount", "4750001000017", "5", 10, std::nullopt, 5},
        {"above_the_cashiers", "4750001000017", "15", 10, EntryRefusal{kAtlaideKasierim, Shown::ReplyAtDiscount}, 0},
        {"above_100", "4750001000017", "150", 200, EntryRefusal{kAtlaidesRobezas}, 0},
        {"semicolon", ";4750001000017", "", 10, EntryRefusal{kSemikols}, 0},
    };
    for (const NumbersRow& row : rows) {
        const EntryStep<double> read = ReadEntryNumbers(Entry(row.text), row.discount, row.maxDiscount);
        EXPECT_EQ(RefusalOf(read), row.refusal) << row.name;
        if (const double* value = std::get_if<double>(&read)) {
            EXPECT_EQ(*value, row.read) << row.name;
        }
    }
    // A discount that is no number is mended in its field.
    const EntryCheck notANumber = RefusalOf(ReadEntryNumbers(Entry("4750001000017"), "nan", 10));
    ASSERT_TRUE(notANumber);
    EXPECT_EQ(notANumber->shown, Shown::ReplyAtDiscount);
}

struct RightsRow {
    const char* name;
    HeldRights rights;
    QString text;
    int saleMode;
    int lines;
    EntryCheck refusal;
};

TEST(LineEntrySteps, CheckRights) {
    // Expected texts are built by `RightRefusal` itself from empty rights, so the rows do not
    // restate the message wording.
    const QString noReturns = RightRefusal({}, CashierRight::Returns);
    const QString noDelete = RightRefusal({}, CashierRight::Delete);
    // All four held rights are set, the case where a take-back passes in sale mode.
    const HeldRights all{true, true, true, true};
    // A void needs the delete right only when a line exists: with 0 lines it passes. A take-back
    // inside return mode (`saleMode` 1) needs the delete right, not the returns right.
    const RightsRow rows[] = {
        {"sale", {}, "4750001000017", 0, 1, std::nullopt},
        {"take_back_without_returns", {}, "-1*4750001000017", 0, 1, EntryRefusal{noReturns, Shown::Dialog}},
        {"return_mode_without_returns", {}, "4750001000017", 1, 0, EntryRefusal{noReturns}},
        {"void_without_delete", {.returns = true}, "-", 0, 1, EntryRefusal{noDelete}},
        {"void_of_nothing", {.returns = true}, "-", 0, 0, std::nullopt},
        {"annul_without_delete", {.returns = true}, "--", 0, 1, EntryRefusal{noDelete}},
        {"take_back_in_a_return_without_delete", {.returns = true}, "-1*4750001000017", 1, 1, EntryRefusal{noDelete}},
        {"take_back_with_every_right", all, "-1*4750001000017", 0, 1, std::nullopt},
    };
    for (const RightsRow& row : rows)
        EXPECT_EQ(CheckRights(row.rights, Entry(row.text), row.saleMode, row.lines), row.refusal) << row.name;
}

struct ItemRow {
    const char* name;
    QString text;
    int saleMode;
    EntryCheck refusal;
};

// The expected refusal for an unreadable price is whatever the parse stored in `PriceError`, so
// this row follows the parser's own text.
TEST(LineEntrySteps, CheckItemEntry) {
    const ItemRow rows[] = {
        {"typed_price", "4750001000017=1.20", 0, std::nullopt},
        {"negative_price", "4750001000017=-1.20", 0, EntryRefusal{kNegativaCena}},
        {"negative_price_in_a_return", "4750001000017=-1.20", 1, EntryRefusal{kNegativaCenaAtgriesana}},
        {"price_no_number", "4750001000017=abc", 0, EntryRefusal{Entry("4750001000017=abc").PriceError}},
    };
    for (const ItemRow& row : rows) EXPECT_EQ(CheckItemEntry(Entry(row.text), row.saleMode), row.refusal) << row.name;
}

// The item table of the rows below: milk at 1.50, bread priced 0.00 and with a warning.
std::optional<TAtrastaPrece> ItemTable(const QString& code, double) {
    if (code == "4750001000017") return TAtrastaPrece{"4750001000017", "Piens", " ", "", "", 1.50, 1.0, 1, false, {}};
    if (code == "4750001000024") return TAtrastaPrece{"4750001000024", "Maize", " ", "", "Svaigs?", 0.0, 1.0, 2, false, {}};
    // `FindGoods` turns this exception into a dialog refusal carrying the exception's text, as the
    // `lookup_fails` row expects.
    if (code == "broken") throw ItemLookupError("lookup failed");
    // An unknown code is refused as not found, unless the entry types its own price: "123=2.00"
    // passes at 2.00 with quantity 1.
    return std::nullopt;
}

struct GoodsRow {
    const char* name;
    QString text;
    EntryCheck refusal;
    double price;
    double quantity;
};

TEST(LineEntrySteps, FindGoods) {
    // The receipt holds 2 milk at 1.50. Taking back 1 therefore passes with quantity -1, while 3
    // exceeds the 2 sold and is refused, and so is a take-back at 1.00 instead of 1.50.
    const TCekasStavoklis receipt = ReceiptOfMilk();
    const GoodsRow rows[] = {
        {"item", "2*4750001000017", std::nullopt, 1.50, 2},
        {"typed_price_of_no_item", "123=2.00", std::nullopt, 2.00, 1},
        {"not_found", "123", EntryRefusal{ArtikulsNavAtrasts("123"), Shown::NotFound}, 0, 0},
        {"lookup_fails", "broken", EntryRefusal{"lookup failed", Shown::Dialog}, 0, 0},
        {"typed_price_0", "4750001000017=0", EntryRefusal{kRindaBezSummas}, 0, 0},
        {"take_back", "-1*4750001000017", std::nullopt, 1.50, -1},
        {"take_back_more_than_sold", "-3*4750001000017", EntryRefusal{kAtgrieztNedrikst, Shown::Dialog}, 0, 0},
        {"take_back_at_another_price", "-1*4750001000017=1.00", EntryRefusal{kAtgrieztCitaCena}, 0, 0},
    };
    for (const GoodsRow& row : rows) {
        const EntryStep<FoundGoods> found = FindGoods(Entry(row.text), 0, receipt, 0, {}, ItemTable);
        EXPECT_EQ(RefusalOf(found), row.refusal) << row.name;
        if (const auto* goods = std::get_if<FoundGoods>(&found)) {
            EXPECT_EQ(goods->goods.Cena, row.price) << row.name;
            EXPECT_EQ(goods->quantity, row.quantity) << row.name;
        }
    }
    // A found item's warning travels with it, for the cashier to see before the line is built.
    const EntryStep<FoundGoods> bread = FindGoods(Entry("4750001000024"), 0, receipt, 0, {}, ItemTable);
    ASSERT_TRUE(std::holds_alternative<FoundGoods>(bread));
    EXPECT_EQ(std::get<FoundGoods>(bread).goods.Warning, "Svaigs?");
}

TEST(LineEntrySteps, BuildLine) {
    // Going by the expectations below, the 2, 10, 150 and 4 reach the line as quantity, discount,
    // `TakenBackCents` and `AtgrIsn`.
    FoundGoods found{TAtrastaPrece{"4750001000017", "Piens", " ", "", "", 1.50, 1.0, 1, false, {}}, 2, 10, false, 150, 4};
    const EntryStep<TCekaRinda> built = BuildLine(found, 2);
    ASSERT_TRUE(std::holds_alternative<TCekaRinda>(built));
    const TCekaRinda& line = std::get<TCekaRinda>(built);
    EXPECT_EQ(line.Artikuls, "4750001000017");
    EXPECT_EQ(line.Daudzums, 2);
    EXPECT_EQ(line.Atlaide, 10);
    EXPECT_EQ(line.TakenBackCents, 150);
    EXPECT_EQ(line.AtgrIsn, 4);
    EXPECT_EQ(line.ApmVeids, 3);
    // `found` is changed in place, so each pass rebuilds the same line with only the discount
    // changed. Both -1 and 101 fall outside 0 to 100 and are refused.
    for (const double discount : {-1.0, 101.0}) {
        found.discount = discount;
        EXPECT_EQ(RefusalOf(BuildLine(found, 2)), EntryRefusal{kAtlaidesRobezas}) << discount;
    }
}

struct LineRow {
    const char* name;
    TCekaRinda line;
    int saleMode;
    VoucherSale vouchers;
    int lines;
    EntryCheck refusal;
};

TEST(LineEntrySteps, CheckLine) {
    // At 9999.99 each, two units sum to 19999.98 and are refused as too large. One unit at 0.001
    // rounds to no amount. A department-70 line of quantity 2 is refused in a dialog.
    const LineRow rows[] = {
        {"line", Line("1", 1.50, 2), 0, {}, 1, std::nullopt},
        {"amount_too_large", Line("1", 9999.99, 2), 0, {}, 1, EntryRefusal{SummaParLielu("EUR")}},
        {"rounds_to_nothing", Line("1", 0.001, 1), 0, {}, 1, EntryRefusal{kRindaBezSummas}},
        {"voucher_of_two", Line("1", 5.00, 2, 70), 0, {}, 1, EntryRefusal{kPrepaidDaudzums, Shown::Dialog}},
        {"department_0", Line("1", 1.50, 1, 0), 0, {}, 1, EntryRefusal{kNodalasNr}},
        {"top_up_returned", Line("1", 5.00, 1, 70), 1, {.topUpsOnTerminal = true}, 1, EntryRefusal{kTopUpNotReturned}},
        {"top_up_returned_without_terminal", Line("1", 5.00, 1, 70), 1, {}, 1, std::nullopt},
        // A voucher of the service comes back by its receipt's number only, refused at its line.
        {"service_voucher_without_receipt", Line("1", 5.00, 1, 70), 1, {.byService = true}, 1,
         EntryRefusal{kVoucherOnlyByItsReceipt}},
        {"service_voucher_by_its_receipt", Line("1", 5.00, 1, 70, 41), 1, {.byService = true}, 1, std::nullopt},
        {"service_voucher_sold", Line("1", 5.00, 1, 70), 0, {.byService = true}, 1, std::nullopt},
        {"receipt_full", Line("1", 1.50, 1), 0, {}, MaxCekaRindas, EntryRefusal{kPilnsCeks}},
    };
    // The currency passed here is the same "EUR" the expected `SummaParLielu` text is built with,
    // so the refusal texts match.
    for (const LineRow& row : rows)
        EXPECT_EQ(CheckLine(row.line, "EUR", row.saleMode, row.vouchers, row.lines), row.refusal) << row.name;
}

}  // namespace
