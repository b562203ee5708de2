// What a payment text is read against (the receipt, the payment kinds, the card step) and what
// reading it gives.
#pragma once

#include "payment_kinds.h"
#include "receipt.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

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
