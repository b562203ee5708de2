// The steps of reading a payment text, in the order ParsePaymentText takes them: read its head (an
// amount at all, a currency code); what the receipt has left to pay; split the rows; read each
// row's kind and amount by the one number reader; put a sale's standing charge among them; check
// the bounds (a sale's, a return's, the most a payment may bring); write the payment as it is kept;
// charge the card rows. Each step that decides gives the value it found, or a refusal: its text
// and whether it empties the item field.
#pragma once

#include "payment_text.h"

#include <QString>

#include <array>
#include <optional>
#include <variant>
#include <vector>

// Why a payment text is refused: a refused payment check empties the item field, a text error
// keeps it for the cashier to mend.
struct PaymentRefusal {
    QString message;
    bool clearField = false;
    bool operator==(const PaymentRefusal&) const = default;
};

// A step's result: the value it found, or its refusal.
template <class T>
using PaymentStep = std::variant<T, PaymentRefusal>;

// A step that only checks: its refusal, or none.
using PaymentCheck = std::optional<PaymentRefusal>;

// A step's refusal, or none when it found its value.
template <class T>
const PaymentRefusal* RefusalOf(const PaymentStep<T>& step) {
    return std::get_if<PaymentRefusal>(&step);
}

// The head of a payment text: its currency code ("/USD20": foreign money, one row of cash in that
// currency; empty: the receipt's currency) and the text its rows are read from ("0.00" for a text
// of "/" alone, a return's whole rest).
struct PaymentTextHead {
    QString currency;
    QString text;
    bool operator==(const PaymentTextHead&) const = default;
};
// Read the head: a sale's "/" alone brings no amount, and a return is never paid out in a currency.
PaymentStep<PaymentTextHead> ReadPaymentHead(const PaymentEntry& entry);

// A receipt with no lines yet takes the customer's deposit: the amount after the "/" of `text`,
// a number from 0 within the most a payment may bring, once a customer is chosen.
PaymentStep<double> ReadDeposit(const PaymentEntry& entry, const QString& text);

// What the receipt has left to pay, and the card money standing on it that the text does not pay.
struct PaymentDue {
    long long refundedCents = 0;  // a return's refunds, its first card row
    long long standingCents = 0;  // a sale's standing charge, paid beside the text
    double due = 0;               // the total less the refunds: what the text pays
    bool operator==(const PaymentDue&) const = default;
};
PaymentDue DueOf(const PaymentEntry& entry);

// The rows the text may hold beside the card money standing on the receipt: a return's refunds
// and a sale's standing charge each take a row.
int MostTextRows(const PaymentDue& due);
// Split the rows: at most `most` rows off the text's front, each with its kind and amount as
// written; a currency's text is one row, of the amount after its code.
std::vector<PaymentTextPart> SplitPaymentRows(const PaymentTextHead& head, int most);

// A row's kind and its text in the list: a currency's row is cash whatever the list shows, a row
// written without a kind is of the list's (one in use), a kind written is read as a host's PAYM
// reads its MEDIA and must be one in use (lats always are).
PaymentStep<TApmaksasRinda> ReadRowKind(const PaymentTextPart& part, const PaymentEntry& entry, bool currency);
// A row's amount by the one number reader, which the receipt's mode gives its sign: never below 0
// as typed.
PaymentStep<double> ReadRowAmount(const QString& amountText, bool isReturn);
// The rate a currency's row is taken at: 1 for the receipt's currency; a code the currency table
// does not know is refused, not taken at 1:1.
PaymentStep<double> CurrencyRate(const PaymentEntry& entry, const QString& currency);

// One row as taken: booked in whole cents (a return's paying out), the money as given for the
// check that it pays the total and the whole cents it counts as (a return's row of 0 counting
// nothing), a lats row's amount in lats as the kept text writes it, and the rate it was taken at.
struct TakenRow {
    TApmaksasRinda row;
    double given = 0;
    long long cents = 0;
    double lats = 0;
    double rate = 1.0;
};
// Read one row: its kind (ReadRowKind), its amount (ReadRowAmount), a currency's rate
// (CurrencyRate) and its money (RowMoney).
PaymentStep<TakenRow> ReadPaymentRow(const PaymentTextPart& part, const PaymentEntry& entry, const QString& currency,
                                     double due);
// A row's money in the receipt currency (`amount` at `rate`, lats as kept at the lats rate, only
// while receipts are in euros), each row within the most a payment may bring before any sum:
// rows far above it would overflow the whole cents they are summed in. A return's row pays out,
// one of 0 the whole `due`.
PaymentStep<TakenRow> RowMoney(TApmaksasRinda row, double amount, double rate, const PaymentEntry& entry, double due);

// The payment's rows as taken, with the money they bring.
struct TakenPayment {
    TApmaksas rows;  // Veids -1 marks a row not in use
    int rowCount = 0;
    std::array<double, MaxApmaksas> lats{};  // each lats row's lats as kept, 0 for other rows
    double given = 0;                        // the money as given
    long long cents = 0;                     // the money in the whole cents each row is taken as
    double valutasKurss = 1.0;
};
// Read the rows, a return's refunds standing first as its first card row.
PaymentStep<TakenPayment> ReadPaymentRows(const PaymentEntry& entry, const PaymentTextHead& head, const PaymentDue& due);
// A sale's standing charge, when the text pays less than the total (StandingChargePaidBeside),
// becomes the payment's first card row.
void PutStandingCharge(TakenPayment& taken, const PaymentEntry& entry, const PaymentDue& due);

// A sale's rows against its total: money short of the total as given is refused (1.005 does not
// pay 1.01) as are rows finer than a cent whose whole cents fall short; one row of a kind that
// gives no change pays it exactly; no card row of several above it; and the kinds other than cash
// together within it, since change comes out of the drawer.
PaymentCheck CheckSaleRows(const PaymentEntry& entry, const TakenPayment& taken, double due);

// What the bounds say of a payment: its refusal, or whether a return's card rows give back part
// of it with the rest left open.
struct BoundsCheck {
    PaymentCheck refusal;
    bool restOpen = false;
};
// A return's rows against what it has left to pay (`due`), in whole cents as they will be sent and
// booked. Never more than that, whatever kind the list shows; a return by receipt number pays each
// kind at most what the receipt has left of it, and rows short of the rest there are card rows
// alone, refunded, with the rest left open. A plain return's rest is paid out in cash as a row of
// its own (added to `taken`); one cash row typed short is refused. The money given back is then the
// whole return, however the rest was written.
BoundsCheck CheckReturnRows(const PaymentEntry& entry, TakenPayment& taken, const PaymentDue& due);

// The money a payment brings in all, within the most it may (10000 in the receipt currency).
PaymentCheck CheckMostReceived(long long cents, const QString& currency);

// Check the bounds: a sale's rows (CheckSaleRows) or a return's (CheckReturnRows), then the most a
// payment may bring.
BoundsCheck CheckPaymentBounds(const PaymentEntry& entry, TakenPayment& taken, const PaymentDue& due);

// The payment as it is kept: each row's kind and amount written out as the dialog writes them,
// lats as lats, a return's row of 0 as the rest it pays.
QString KeptPaymentText(const TakenPayment& taken);

// Charges each card row of an accepted payment its own amount, in row order, from `first` (a
// return's refunds standing first are never sent again). False at the first declined.
bool ChargeCardRows(const PaymentEntry& entry, const PaymentResult& payment, int first);
