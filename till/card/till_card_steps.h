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
// A cancellation whose answer is lost is settled from the terminal's record of the charge (what it
// holds then against what it held): given back or not, and unanswered only when the terminal
// cannot tell.
CardCancellation CancelApprovedCard(TPOSMain& window, const ApprovedCard& card, const CardRequestHooks& hooks);
// The terminal's own record of the payment `transactionId` names (transaction 7), read without the
// dialog; none when the window's terminal takes no such request, no TransactionID is named, or
// the terminal could not be asked or could not tell.
std::optional<CardRecord> AskCardRecord(TPOSMain& window, const QString& transactionId);
// The cashier's answer whether a refund of `amount` whose answer was lost, and which the
// terminal's record cannot tell of, was given back (the Yes/No box LostRefundQuestion): none at a
// till nobody attends (a program drives it, or no one is there to answer boxes).
std::optional<bool> AskRefundGiven(TPOSMain& window, double amount);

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
    // A card row's request whose answer was lost, settled from the terminal's record: a charge the
    // terminal holds whole, or a return's refund (a cancellation of its receipt's charge) given
    // back, is true (then taken as the dialog's approval); one it never carried out is a refusal.
    // A refund the terminal cannot tell of is asked of the cashier when someone is at the till.
    // Unsettled, the dialog keeps its lost answer: the payment cancels such a charge, and leaves
    // such a refund to a person.
    bool SettleLostAnswer(const TApmaksasRinda& row, const CardRequestHooks& hooks);

    TPOSMain& w_;
    // The slips of the closing receipt's approvals, in the order the terminal gave them.
    std::vector<KartesCeksDati> slips_;
};
