// The payment command's pairs one case at a time: the payment dialog's text they make, the kind
// chosen first, the reasons told and the answer refusing the payment.
#include "payment_pairs.h"

#include "command_file_messages.h"
#include "entry_number.h"

#include <gtest/gtest.h>

using namespace command_file;

namespace {

// Builds the pairs of a payment read in full, with no reasons and an empty answer, so only the
// dialog text, the first kind and the amount matter. For example,
// "MEDIA=0;AMOUNT=3;MEDIA=2;AMOUNT=2.5;" gives "/0=3/2=2.5" with first kind 0 and amount 2.5.
PaymentPairs Paid(const QString& text, int firstKind, double lastAmount) { return {text, firstKind, lastAmount, {}, {}}; }

// Refused pairs always carry amount 0. The first kind is empty when no kind was read before the
// refusal.
PaymentPairs Refused(const QString& text, std::optional<int> firstKind, QStringList reasons, const QString& answer) {
    return {text, firstKind, 0, reasons, answer};
}

// Takes the expected reason from ReadEntryNumber itself, so these cases follow that reader's
// wording for the same field.
QString Refusal(const QString& text, NumberField field) { return ReadEntryNumber(text, field).refusal; }

TEST(PaymentPairs, WhatThePairsComeTo) {
    // In the case of two rows without AMOUNT, this reason is expected only once.
    const QString amountMissing = messages::KeyMissing(QStringLiteral("AMOUNT"));
    struct Case {
        const char* name;
        QString arguments;
        PaymentPairs pairs;
    } const cases[] = {
        {"one row", "MEDIA=1;AMOUNT=5.00;", Paid("/1=5.00", 1, 5)},
        {"rows in their order, the amounts as written", "MEDIA=0;AMOUNT=3;MEDIA=2;AMOUNT=2.5;", Paid("/0=3/2=2.5", 0, 2.5)},
        {"an amount of 0 is for the caller to weigh", "MEDIA=0;AMOUNT=0;", Paid("/0=0", 0, 0)},
        {"no kind named", "MEDIA1;AMOUNT=5;",
         Refused("", std::nullopt, {messages::KeyMissing(QStringLiteral("MEDIA"))}, messages::kNavSummas)},
        {"a pair not closed", "MEDIA=1", Refused("", std::nullopt, {}, messages::kNepabeigtaApmaksa)},
        {"a kind that is no number", "MEDIA=x;AMOUNT=1;",
         Refused("", std::nullopt, {Refusal("x", NumberField::PaymentKind)}, messages::kNavSummas)},
        {"a second kind that is no number, the first chosen", "MEDIA=1;AMOUNT=1;MEDIA=x;AMOUNT=1;",
         {"/1=1", 1, 1, {Refusal("x", NumberField::PaymentKind)}, messages::kNavSummas}},
        {"an amount that is no number", "MEDIA=1;AMOUNT=abc;",
         Refused("/1", 1, {Refusal("abc", NumberField::Amount)}, messages::kNavSummas)},
        {"rows with no amount, told once", "MEDIA=1;MEDIA=2;", Refused("/1/2", 1, {amountMissing}, messages::kNavSummas)},
        {"a row with no amount among others", "MEDIA=0;AMOUNT=3;MEDIA=2;",
         {"/0=3/2", 0, 3, {amountMissing}, messages::kNavSummas}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole PaymentPairs values, so the type's equality decides which fields a case
        // checks.
        EXPECT_EQ(ReadPaymentPairs(c.arguments), c.pairs);
    }
}

}  // namespace
