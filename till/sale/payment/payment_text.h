// The payment text of the item field ("/0=10.00/1=5.50", "/12.50", "/USD20", "/" on a return):
// its rows, the money received, and the checks a payment must pass before the receipt closes.
#pragma once

#include "entry_number.h"
#include "payment_kinds.h"
#include "receipt.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The 1-based position of the n-th occurrence of `sub` in `text` (occurrences that do not
// overlap, from the left); 0 when there are fewer.
int PosN(const QString& sub, const QString& text, int n);

// One row of the payment text the payment dialog builds: "/", the kind, "=" and the amount in
// cents' precision ("/0=20.00").
QString PaymentTextRow(int kind, double amount);

// One row of a payment text as the payment entry takes it off the front of the text (`rest`, after
// its leading "/"; what follows the row is left in it): its kind as written (none: a row written
// without one, of the kind the list shows) and its amount as written.
struct PaymentTextPart {
    std::optional<QString> kind;
    QString amount;
};
PaymentTextPart TakePaymentRow(QString& rest);
// A lats amount as a payment text keeps it, in whole santīmi: what it counts as on every road (the
// text typed, the payment dialog, a text read back), so the money taken is the money read back.
double LatsAsKept(double lats);
// Lats in the receipt currency as the drawer takes them: as kept (LatsAsKept), then at EUR_Kurss
// rounded to cents.
double LatsInReceiptCurrency(double lats, double eurKurss);
// A stored payment text read back by the payment entry's rule: each row's kind (`listKind` for a
// row written without one, as a text stored before each row named its kind) and its money in the
// receipt currency in whole cents (lats at `eurKurss`), in the text's order. None when a row is
// not one the entry takes.
std::optional<std::vector<KindCents>> StoredPaymentRows(const QString& text, int listKind, double eurKurss);

// The payment dialog's amount fields, kinds 0 to 12 in order.
using PaymentFields = std::array<QString, 13>;
// The dialog's payment text: one row for every field holding a number other than 0, in kind
// order, and the last kind written (0 when none).
std::pair<QString, int> PaymentDialogText(const PaymentFields& fields);
// What the fields add up to in the receipt currency: kind 12 (lats) at the lats rate; a field
// that is not a number adds nothing.
double PaymentDialogSum(const PaymentFields& fields, double eurKurss);

struct PaymentResult;

struct PaymentEntry {
    QString text;           // the item field's text, beginning with "/"
    bool isReturn = false;  // the sale / return switch on return
    double CekaSumma = 0;
    int lineCount = 0;
    bool customerChosen = false;  // a customer to take a deposit from
    const PaymentKindList* kinds = nullptr;
    int selectedKind = kCashKind;  // number of the kind selected in the payment-kind list
    int CekaValuta = 0;
    double EUR_Kurss = 0;
    QString CekaValutaKods = QStringLiteral("LVL");
    // A return's card money the terminal has refunded already (positive): it stands as the first
    // card row, as it is, never charged again, and the text pays the rest (a row of 0 is the whole
    // rest).
    double refunded = 0;
    // A sale's card money the terminal charged already and still holds (positive): paid beside the
    // text by StandingChargePaidBeside's rule, never charged again.
    double standing = 0;
    // A return by receipt number: what each kind may pay back (the kinds its receipt was paid in,
    // less what earlier returns of it paid back; cash and lats as cash). None: any kind.
    std::optional<std::vector<KindCents>> kindsLeft;
    // The rate of a currency code (N_VALUTAS), empty when the table has none.
    std::function<std::optional<double>(const QString&)> rate;
    // Charges one card row its own amount, once the payment has passed its checks; false when
    // declined (the charge step told the cashier). `payment` is the payment as it is accepted
    // once every card row goes through.
    std::function<bool(const TApmaksasRinda& row, const PaymentResult& payment)> chargeCard;
};

struct PaymentResult {
    enum Verdict {
        Accepted,
        Refused,
        // No lines yet: add the customer's deposit line of depositAmount and enter the text again.
        DepositLine,
    };
    Verdict verdict = Refused;
    QString message;          // why it was refused (empty when a card step already told)
    bool clearField = false;  // a refused payment check empties the item field; a text error keeps it
    TApmaksas rows;           // Veids -1 marks a row not in use; amounts in whole cents
    int rowCount = 0;
    double Sanemts = 0;       // in whole cents; 0 after a refusal
    QString ApmValuta;
    double valutasKurss = 1.0;
    double depositAmount = 0;
    // The payment as taken, the form it is stored in and read back by StoredPaymentRows: each row
    // written out with its kind and amount as the dialog writes them, lats as lats
    // ("/1=10.00/0=4.30" for "/1=10.00/4.30" with cash in the list). Accepted payments only.
    QString text;
};

// The one rule for a sale's card charge standing on the receipt (approved in an earlier try and
// kept), whatever road the payment comes by (typed, the payment dialog, a driving program's PAYM):
// a text that pays less than the total pays the rest, the charge counting as paid as its first
// card row. A text that pays the whole total itself is a payment of the whole receipt (the same
// payment sent again after a card row was declined): its card rows take the charge up, and one
// whose card rows hold less than the charge is refused by the payment entry, so the terminal is
// never asked for the charge twice nor is it booked beside a payment that ignores it. In whole
// cents: the receipt total and the text's money.
bool StandingChargePaidBeside(long long total, long long paid);

// Parses and checks a payment text. Never changes the receipt; the caller applies the result.
// Money short of the total is judged on the amounts as typed; an accepted payment's rows and
// received money are the whole cents they round to, as printed, counted and stored.
PaymentResult ParsePaymentText(const PaymentEntry& entry);

// The customer's money deposit, the one line of a receipt paid with no goods on it.
TCekaRinda KlientaIemaksasRinda(double amount);

// The customer display's two lines after an accepted payment.
std::pair<QString, QString> PaymentDisplayLines(bool isReturn, double cekaSumma, double sanemts);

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
