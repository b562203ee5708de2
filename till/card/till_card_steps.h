// The card half of the payment on the sale window: each card row charged through the configured
// terminal, and the slips of an approved payment after the receipt.
#pragma once

#include "card_slip.h"
#include "outside_terminal.h"
#include "payment_entry.h"

#include <optional>
#include <vector>

class TPOSMain;

// The outside vendor's library of terminal kind 3 on the window: made on first use as a child of
// the window, which then holds it as TPOSMain::OutsideTerminalLib for the Z report's end of day.
ArccomTerminal& OutsideTerminalOf(TPOSMain& window);

// The window's terminal takes the till's cancellation of a card row it approved (kinds 1 and 2).
bool TerminalCancelsCards(const TPOSMain& window);
// Cancels an approved card row on the terminal control (kinds 1 and 2): the payment's
// cancellation with its amount, run through the card dialog. The outside library of kind 3 has no
// cancellation with an amount. `hooks.sending` is called just before the cancellation goes to the
// terminal and says whether it is on record (when not, nothing is sent); `hooks.refused` the moment
// the terminal's refusal is read, before its message.
CardCancellation CancelApprovedCard(TPOSMain& window, const ApprovedCard& card, const CardRequestHooks& hooks);

class TillCardSteps : public CardSteps {
public:
    explicit TillCardSteps(TPOSMain& window) : w_(window) {}
    bool ChargeCardRow(const TApmaksasRinda& row, const CardRequestHooks& hooks) override;
    bool CancelsNamedCharges() const override;
    std::optional<CardApproval> LastApproval() const override;
    bool AnswerLost() const override;
    bool CardSlipFollows(const QString& paymentText, const std::vector<ApprovedCard>& approvals) override;
    void PrintCardSlip(int copy) override;

private:
    OutsideTerminalSettings OutsideSettings() const;

    TPOSMain& w_;
    // The slips of the closing receipt's approvals, in the order the terminal gave them.
    std::vector<KartesCeksDati> slips_;
};
