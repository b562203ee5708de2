// The payment-kind list the payment text's tests read their rows against.
#pragma once

#include "payment_kinds.h"

#include <QString>

// Cash, the bank card, the gift card, a transfer and lats; kind 3 is not in use, so kind 4 stands
// at place 3 of the list.
inline PaymentKindList PaymentTextKinds() {
    PaymentKindList kinds;
    kinds.add(0, QStringLiteral("0-Skaidra nauda EUR"));
    kinds.add(1, QStringLiteral("1-Bankas karte"));
    kinds.add(2, QStringLiteral("2-Dāvanu karte"));
    kinds.add(4, QStringLiteral("4-Pārskaitījums"));
    kinds.add(12, kSecondCurrencyText);
    return kinds;
}
