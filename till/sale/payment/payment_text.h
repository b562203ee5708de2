// The payment text of the item field ("/0=10.00/1=5.50", "/12.50", "/USD20", "/" on a return):
// its rows, the money received, and the checks a payment must pass before the receipt closes.
#pragma once

#include "entry_number.h"
#include "payment_bounds.h"
#include "payment_kinds.h"
#include "payment_text_entry.h"
#include "payment_text_rows.h"
#include "receipt.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The 1-based position of the n-th occurrence of `sub` in `text` (occurrences that do not
// overlap, from the left); 0 when there are fewer.
int PosN(const QString& sub, const QString& text, int n);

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

// Parses and checks a payment text. Never changes the receipt; the caller applies the result.
// Money short of the total is judged on the amounts as typed; an accepted payment's rows and
// received money are the whole cents they round to, as printed, counted and stored.
PaymentResult ParsePaymentText(const PaymentEntry& entry);

// The customer's money deposit, the one line of a receipt paid with no goods on it.
TCekaRinda KlientaIemaksasRinda(double amount);

// The customer display's two lines after an accepted payment.
std::pair<QString, QString> PaymentDisplayLines(bool isReturn, double cekaSumma, double sanemts);

