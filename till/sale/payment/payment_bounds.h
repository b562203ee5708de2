// The bounds a payment is checked against, the rule for a card charge standing on a sale, and what
// the cashier is told of a payment refused or paid in part.
#pragma once

#include "payment_kinds.h"
#include "receipt.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

// The one rule for a sale's card charge standing on the receipt (approved in an earlier try and
// kept), whatever road the payment comes by (typed, the payment dialog, a driving program's PAYM):
// a text that pays less than the total pays the rest, the charge counting as paid as its first
// card row. A text that pays the whole total itself is a payment of the whole receipt (the same
// payment sent again after a card row was declined): its card rows take the charge up, and one
// whose card rows hold less than the charge is refused by the payment entry, so the terminal is
// never asked for the charge twice nor is it booked beside a payment that ignores it. In whole
// cents: the receipt total and the text's money.
bool StandingChargePaidBeside(long long total, long long paid);

// Messages.
inline const QString kGuardMessage =
    QStringLiteral("Lietots nepareizs komata atdalītājs, vai iavdīts nepareiza saņemtā summa !!!");
inline const QString kNoAmountMessage = QStringLiteral("Obligāti jāievada saņemtās naudas summa !!!");
inline const QString kReturnInCurrencyMessage = QStringLiteral("Atgriešanu nevar veikt valūtā !!!");
inline const QString kChooseCustomerMessage = QStringLiteral("Jāizvēlas klients, no kura saņemt apamaksu !!!");
inline const QString kWrongKindMessage =
    QStringLiteral("Ievadīts nepareizs apmaksas veids, ievadiet lūdzu korektu !!!");
inline const QString kNotEnoughMessage =
    QStringLiteral("Ar šo naudu nevar apmaksāt visu čeka summu, izvēlaties nākošo apmaksas veidu !!!");
inline const QString kReturnCashMessage = QStringLiteral("Atgriešanā nevar likt apmaksu skaidrai naudai !!!");
inline const QString kCardEqualMessage =
    QStringLiteral("Bezskaidras naudas norēķinos apmaksas summai jābūt vienādai ar čeka summu !!!");
inline const QString kCardBelowMessage =
    QStringLiteral("Bezskaidras naudas norēķinos apmaksas summai jābūt mazākai par čeka summu. !!!");
inline const QString kNegativeAmountMessage =
    QStringLiteral("Apmaksas summa nedrīkst būt negatīva, zīmi nosaka pirkums vai atgriešana !!!");
// The payment's bounds, which a payment text is checked against before anything is sent, and a
// kept receipt's payment rows when they are read back.
// A receipt whose total is below a cent, a sale's or a return's: nothing to pay or to give back,
// only money to move the wrong way (change handed out of a sale, a return's refund booked as money
// taken in).
bool BelowMinimumTotal(double cekaSumma);
// A payment row against the receipt's mode: booked, a sale's rows take money in and a return's pay
// it out, so this is an amount below 0 as typed, which would turn a charge into a payout.
bool AgainstTheMode(double booked, bool isReturn);
// What a return's rows pay out, in whole cents (booked, they are negative).
long long PaidOutCents(std::span<const TApmaksasRinda> rows);
// A return's rows that pay out more than it has left to pay: neither the card nor the drawer hands
// out money no line of the receipt books.
bool PaysOutAboveLeft(long long paidOutCents, double left);
QString MinimumTotalMessage(const QString& currency, bool isReturn = false);
// A return's rows that would pay out more than it has left to pay (`left`).
QString ReturnAboveLeftMessage(double left);
// A return by receipt number's rows that pay a kind more than it has left (`left`, by kind).
QString ReturnKindsMessage(const std::vector<KindCents>& left, const PaymentKindList* kinds);
// What each kind has left to pay back of a receipt returned by its number (`left`) once the
// refunds standing on the open return (`refundedCents`, positive) are off its card.
std::vector<KindCents> KindsLeftBesideRefunds(std::vector<KindCents> left, long long refundedCents);
// A return by receipt number's rows that give back less than what it has left to pay (`rest`)
// while holding a row other than a card's: only a card's refund stands on an open return, so any
// other kind pays the whole rest.
QString ReturnShortMessage(double rest);
// A sale's rows other than cash that together take more than its total.
QString NonCashAboveTotalMessage(double total);
// A currency code N_VALUTAS does not know, and lats taken without a lats rate.
QString UnknownCurrencyMessage(const QString& code);
// A return the terminal refunded part of: what it paid out and what the next payment pays.
QString ReturnRestMessage(double refunded, double rest);
// The same in the sale window's status line while the return waits for its rest (short enough for
// the line on the smallest screen).
QString ReturnRestStatus(double refunded, double rest);
// A sale the terminal charged part of, in the status line while the charge stands on it.
QString StandingChargeStatus(double charged, double rest);
// The charge of a sale the customer walked away from, which the terminal did not cancel: the
// receipt stays open with it, and the cashier either cancels it again or takes the rest.
QString ChargeNotCancelledMessage(double charged, double rest);
// An open return the terminal refunded part of: the card money it paid out and what is left to
// pay, in the receipt currency.
struct PartRefund {
    double refunded = 0;
    double rest = 0;
};
// A return of `total` and the refunds the terminal paid out for it (`cards`, negative amounts):
// none when nothing was refunded or nothing is left to pay.
std::optional<PartRefund> PartRefunded(double total, const std::vector<ApprovedCard>& cards);
inline const QString kNoSecondCurrencyRateMessage =
    QStringLiteral("Nav iestādīts LVL kurss, apmaksu latos pieņemt nevar !!!");
