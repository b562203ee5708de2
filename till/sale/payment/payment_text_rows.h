// The rows of a payment text one at a time: a row as the payment dialog writes it, a row taken off
// the front of a text, and lats as a payment text keeps them.
#pragma once

#include <QString>

#include <optional>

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
