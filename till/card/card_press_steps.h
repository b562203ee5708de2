// The deciding steps of one press of "Veikt operāciju" in the card dialog: whether the press is
// refused before the terminal is asked, what the request is set up with, and what its answer says.
#pragma once

#include "card_operation.h"

#include <QString>

#include <optional>

// The terminal's ECR-input switch as a card payment sets it.
inline constexpr int kEcrInputOn = 100;

// A press refused before the terminal is asked: the message, and whether the cashier is sent back
// to the amount to type one.
struct CardPressRefusal {
    QString message;
    bool focusAmount = false;
    bool operator==(const CardPressRefusal&) const = default;
};
// A purchase or a return of no amount; any press on the chip reader's terminal kind (`eft` 1); a
// return to a card, which the terminal cannot do (a prepaid line's `department` aside).
std::optional<CardPressRefusal> RefusalBeforeTerminal(KartesOperacija operacija, double cents, int eft, int department);

// What the control is set up with for a request: a prepaid line's top-up by its department, or a
// card payment of the chosen operation (none chosen leaves the control's type as it is).
struct TransactionSetup {
    int prePaidCode = 0;
    std::optional<int> transactionType;
    int ecrInput = 0;
    bool operator==(const TransactionSetup&) const = default;
};
TransactionSetup TransactionSetupOf(KartesOperacija operacija, int department);

// What a request's answer says, read from the control after it (StatusCode zeroed before it): the
// approval, an answer lost (AnswerLost), or a cancellation's answer that the terminal made no
// payment with the TransactionID named.
struct CardAnswer {
    bool approved = false;
    bool answerLost = false;
    bool unknownCharge = false;
    bool operator==(const CardAnswer&) const = default;
};
CardAnswer ReadCardAnswer(KartesOperacija operacija, int transactionReturn, int statusCode, bool requestAcknowledged);
