// The card dialog's press one step at a time: the refusals before the terminal is asked, what the
// request is set up with, and what the control's numbers after it say.
#include "card_press_steps.h"
#include "card_request.h"

#include <gtest/gtest.h>

namespace {

using enum KartesOperacija;

// The rows show the order of the checks. A zero amount is refused with kNoCardAmountMessage before
// the chip reader's kind (eft 1) is checked. A cancellation passes with no amount. A return is
// refused unless the department is nonzero.
TEST(CardPressSteps, RefusedBeforeTheTerminal) {
    struct Case {
        const char* name;
        KartesOperacija operacija;
        double cents;
        int eft, department;
        // std::nullopt when the press may go on to the terminal.
        std::optional<CardPressRefusal> refusal;
    };
    const Case cases[] = {
        {"a purchase", Apmaksa, 1230, 2, 0, std::nullopt},
        {"a purchase of nothing", Apmaksa, 0, 2, 0, CardPressRefusal{kNoCardAmountMessage, true}},
        {"no operation chosen, no amount", Nav, 0, 2, 0, CardPressRefusal{kNoCardAmountMessage, true}},
        {"a cancellation needs no amount", Atcelsana, 0, 2, 0, std::nullopt},
        {"the chip reader's kind", Atcelsana, 500, 1, 0, CardPressRefusal{kChipTerminalMessage}},
        {"no amount before the kind", Apmaksa, 0, 1, 0, CardPressRefusal{kNoCardAmountMessage, true}},
        {"a return to a card", Atgriesana, 500, 2, 0, CardPressRefusal{kReturnNotOnTerminalMessage}},
        {"a prepaid line's return", Atgriesana, 500, 2, 3, std::nullopt},
        {"a prepaid top-up", Apmaksa, 500, 2, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        // Puts the row's name on any failure inside this loop iteration, so a failing row is named
        // in the output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefusalBeforeTerminal(c.operacija, c.cents, c.eft, c.department), c.refusal);
    }
}

// A nonzero department makes the request a prepaid one with that department and ECR input 0,
// whatever operation was chosen. Department 0 keeps the chosen operation's type with ECR input on,
// and Nav leaves the type unset.
TEST(CardPressSteps, WhatTheRequestIsSetUpWith) {
    struct Case {
        const char* name;
        KartesOperacija operacija;
        int department;
        TransactionSetup setup;
    };
    const Case cases[] = {
        {"a purchase", Apmaksa, 0, {0, kTypePurchase, kEcrInputOn}},
        {"a cancellation", Atcelsana, 0, {0, kTypeCancel, kEcrInputOn}},
        {"none chosen keeps the type", Nav, 0, {0, std::nullopt, kEcrInputOn}},
        {"a top-up by its department", Apmaksa, 7, {7, kTypePrepaid, 0}},
        {"a top-up whatever was chosen", Atcelsana, 2, {2, kTypePrepaid, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TransactionSetupOf(c.operacija, c.department), c.setup);
    }
}

// Three flags come from the return, the status code and the acknowledgement. The first is set only
// on return 0. The second is set when an acknowledged request got no status. The third is set only
// for a cancellation answered kUnknownChargeCode, never for a purchase with that code.
TEST(CardPressSteps, WhatTheAnswerSays) {
    struct Case {
        const char* name;
        KartesOperacija operacija;
        int transactionReturn, statusCode;
        bool acknowledged;
        CardAnswer answer;
    };
    const Case cases[] = {
        {"approved", Apmaksa, 0, 0, true, {true, false, false}},
        {"declined", Apmaksa, 5, 51, true, {false, false, false}},
        {"no answer read", Apmaksa, 1, 0, true, {false, true, false}},
        {"never taken", Apmaksa, 1, 2104, false, {false, false, false}},
        {"a cancellation of no charge", Atcelsana, 5, kUnknownChargeCode, true, {false, false, true}},
        {"the same code on a purchase", Apmaksa, 5, kUnknownChargeCode, true, {false, false, false}},
        {"a cancellation declined otherwise", Atcelsana, 5, 51, true, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole CardAnswer, so every flag must match and not just the approval.
        EXPECT_EQ(ReadCardAnswer(c.operacija, c.transactionReturn, c.statusCode, c.acknowledged), c.answer);
    }
}

}  // namespace
