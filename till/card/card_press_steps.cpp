/*
 * Pure decisions on the dialog's operation, amount, terminal kind and department, with no access
 * to the control, so the dialog only acts on what each returns.
 */
#include "card_press_steps.h"

#include "card_request.h"

std::optional<CardPressRefusal> RefusalBeforeTerminal(KartesOperacija operacija, double cents, int eft, int department) {
    // The zero-amount check comes first, so it wins even on the chip terminal; a cancellation of
    // zero passes it.
    if (operacija != KartesOperacija::Atcelsana && cents == 0) return CardPressRefusal{kNoCardAmountMessage, true};
    if (eft == 1) return CardPressRefusal{kChipTerminalMessage};
    if (department <= 0 && operacija == KartesOperacija::Atgriesana) return CardPressRefusal{kReturnNotOnTerminalMessage};
    return std::nullopt;
}

TransactionSetup TransactionSetupOf(KartesOperacija operacija, int department) {
    // A department above 0 takes precedence over any operation and leaves the ECR-input switch at
    // 0.
    if (department > 0) return {department, kTypePrepaid, 0};
    if (operacija == KartesOperacija::Nav) return {0, std::nullopt, kEcrInputOn};
    return {0, operacija == KartesOperacija::Atcelsana ? kTypeCancel : kTypePurchase, kEcrInputOn};
}

CardAnswer ReadCardAnswer(KartesOperacija operacija, int transactionReturn, int statusCode, bool requestAcknowledged) {
    CardAnswer answer;
    answer.approved = transactionReturn == 0;
    answer.answerLost = AnswerLost(transactionReturn, statusCode, requestAcknowledged);
    // Only a refused cancellation whose answer was not lost and whose status code is
    // kUnknownChargeCode sets this.
    answer.unknownCharge = !answer.approved && !answer.answerLost && operacija == KartesOperacija::Atcelsana &&
                           statusCode == kUnknownChargeCode;
    return answer;
}
