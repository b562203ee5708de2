/*
 * Writes one payment row, takes rows off the front of a payment text one at a time, and converts
 * lats. The text is consumed in place, so callers repeat TakePaymentRow until `rest` is empty.
 */
#include "payment_text_rows.h"

#include "receipt.h"

#include <algorithm>

QString PaymentTextRow(int kind, double amount) {
    return "/" + QString::number(kind) + "=" + QString::number(double(RoundSumma(amount, 2)), 'f', 2);
}

PaymentTextPart TakePaymentRow(QString& rest) {
    PaymentTextPart part;
    const qsizetype eq = rest.indexOf('=');
    if (eq < 0) {
        // A row with no "=" has no kind. Its amount is whatever follows a "/", and it ends the
        // text.
        part.amount = rest.contains('/') ? rest.mid(rest.indexOf('/') + 1) : rest;
        rest.clear();
        return part;
    }
    part.kind = rest.left(eq);
    const qsizetype slash = rest.indexOf('/');
    if (slash >= 0) {
        // For example, "0=20.00/1=5" gives kind "0", amount "20.00", and leaves "1=5". The clamp
        // keeps the amount empty when "/" comes before "=".
        part.amount = rest.mid(eq + 1, std::max<qsizetype>(0, slash - eq - 1));
        rest = rest.mid(slash + 1);
    } else {
        part.amount = rest.mid(eq + 1);
        rest.clear();
    }
    return part;
}

double LatsAsKept(double lats) { return WholeCents(lats); }

double LatsInReceiptCurrency(double lats, double eurKurss) { return double(RoundSumma(LatsAsKept(lats) * eurKurss, 2)); }
