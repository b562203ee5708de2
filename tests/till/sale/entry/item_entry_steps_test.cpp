// The item field's text read step by step: what a line commands, the goods' code and what follows
// it, a weighed-goods label's amount, the typed price.
#include "item_entry.h"

#include <gtest/gtest.h>

namespace {

// Builds a label format with prefix "21", a five-character article from position 2 and a
// five-character weight field from position 8, with positions counted from 1; sum makes the weight
// field read as a sum. For example, in "2112345012345" the article is "11234" and the weight field
// is "01234".
WeighedLabelFormat Labels(bool sum = false) {
    WeighedLabelFormat labels;
    labels.SvaruPrefix = "21";
    labels.ArtikulaStart = 2;
    labels.ArtikulaGarums = 5;
    labels.SvaraStart = 8;
    labels.SvaraGarums = 5;
    labels.UzlimeIrSumma = sum;
    return labels;
}

// Only lower-case "vv" annuls, and only the whole line "vv" does. A line that starts with "--"
// annuls whatever follows. A line that starts with a single "-" voids the last line. A leading
// blank turns the line into an item code.
TEST(ItemEntrySteps, WhatALineCommands) {
    const struct {
        const char* line;
        EntryKind kind;
    } cases[] = {
        {"/0=1", EntryKind::Payment}, {"--", EntryKind::Annul},     {"--x", EntryKind::Annul},
        {"vv", EntryKind::Annul},     {"v", EntryKind::Item},       {"-", EntryKind::VoidLast},
        {"-abc", EntryKind::VoidLast}, {"555", EntryKind::Item},    {"", EntryKind::Item},
        {" -", EntryKind::Item},      {"VV", EntryKind::Item},
    };
    for (const auto& c : cases) EXPECT_EQ(LineCommand(c.line), c.kind) << c.line;
}

// A label is text of exactly 13 characters that starts with the prefix. The weight field is not
// checked here, so "0x" still passes.
TEST(ItemEntrySteps, WhichGoodsTextIsALabel) {
    const struct {
        const char* item;
        bool noLabels;
        bool label;
    } cases[] = {
        {"2112345012345", false, true},  {"2112345012345", true, false}, {"211234501234", false, false},
        {"21123450123456", false, false}, {"2012345012345", false, false}, {"21123450x2345", false, true},
    };
    // An empty WeighedLabelFormat stands for a till with no labels, so no text counts as a label.
    for (const auto& c : cases)
        EXPECT_EQ(IsWeighedLabel(c.item, c.noLabels ? WeighedLabelFormat{} : Labels()), c.label) << c.item;
}

// The code ends at the first "=" and loses the blanks on either side. The rest keeps everything
// from that "=" on, later "=" signs included.
TEST(ItemEntrySteps, TheGoodsCode) {
    const struct {
        const char* item;
        GoodsCode code;
    } cases[] = {
        {"555", {"555", ""}},
        {"555 ", {"555", ""}},
        {"ABC= 2.25", {"ABC", "= 2.25"}},
        {"ABC  = 2.25", {"ABC", "= 2.25"}},
        {"=5", {"", "=5"}},
        {"A=1=2", {"A", "=1=2"}},
        {"", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedCode(c.item), c.code) << c.item;
    EXPECT_EQ(LabelCode("2112345012345", Labels()), (GoodsCode{"11234", "5012345"}));
    // Label characters are taken as they stand, blanks included, and the text after the article
    // becomes the rest.
    EXPECT_EQ(LabelCode("21 1 34012345", Labels()), (GoodsCode{"1 1 3", "4012345"}));
}

// Without a sum, "01234" divided by 1000 gives a quantity of 1.234. With a sum, it is divided by
// 100 into a sum of 12.34 at quantity 1. Any character other than a digit refuses the label with a
// message that quotes the five-character field, and a text too short for the field quotes an empty
// field.
TEST(ItemEntrySteps, ALabelsAmount) {
    const struct {
        const char* label;
        bool sum;
        std::variant<LabelAmount, QString> amount;
    } cases[] = {
        {"2112345012345", false, LabelAmount{1.234, 0}},
        {"2112345001234", false, LabelAmount{0.123, 0}},
        {"2112345012345", true, LabelAmount{1.0, 12.34}},
        {"2112345000000", false, LabelAmount{0, 0}},
        {"21123450x2345", false, NumberConversionMessage("0x234")},
        {"2112345-12345", false, NumberConversionMessage("-1234")},
        {"2112345+12345", true, NumberConversionMessage("+1234")},
        {"2112345 1234 ", false, NumberConversionMessage(" 1234")},
        {"211234501.234", false, NumberConversionMessage("01.23")},
        {"2112345001e1 ", false, NumberConversionMessage("001e1")},
        {"21123", false, NumberConversionMessage("")},
    };
    for (const auto& c : cases) {
        const auto amount = ReadLabelAmount(c.label, Labels(c.sum));
        // The alternatives are compared first, so the std::get calls below cannot throw.
        ASSERT_EQ(amount.index(), c.amount.index()) << c.label;
        if (const auto* read = std::get_if<LabelAmount>(&amount)) {
            EXPECT_DOUBLE_EQ(read->quantity, std::get<LabelAmount>(c.amount).quantity) << c.label;
            EXPECT_DOUBLE_EQ(read->sum, std::get<LabelAmount>(c.amount).sum) << c.label;
        } else {
            EXPECT_EQ(std::get<QString>(amount), std::get<QString>(c.amount)) << c.label;
        }
    }
}

// A price counts as typed only when the rest starts with "=". If it was typed, it either carries a
// value or a refusal: a comma, a second "=", nothing after "=" and 1e10 are refused. A negative
// value is read as typed.
TEST(ItemEntrySteps, TheTypedPrice) {
    const struct {
        const char* rest;
        bool typed;
        std::optional<double> value;
        bool refused;
    } cases[] = {
        {"", false, {}, false},          {"5012345", false, {}, false}, {"= 2.25 ", true, 2.25, false},
        {"=", true, {}, true},           {"=abc", true, {}, true},      {"=1,5", true, {}, true},
        {"=-1", true, -1.0, false},      {"=1=2", true, {}, true},      {"=1e10", true, {}, true},
    };
    for (const auto& c : cases) {
        const std::optional<EntryNumber> price = ReadTypedPrice(c.rest);
        ASSERT_EQ(price.has_value(), c.typed) << c.rest;
        // A rest with no "=" has no value and no refusal to compare.
        if (!price) continue;
        EXPECT_EQ(price->value, c.value) << c.rest;
        EXPECT_EQ(!price->refusal.isEmpty(), c.refused) << c.rest;
    }
}

}  // namespace
