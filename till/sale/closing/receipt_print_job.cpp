/*
 * Helpers for a paid receipt's print job: telling whether a card paid part of it, and wording the
 * status line when printing stops.
 */
#include "receipt_print_job.h"

#include "payment_kinds.h"

#include <algorithm>

bool PaidByCard(const ClosingReceipt& receipt) {
    // Only a card row with a non-zero sum counts.
    return std::any_of(receipt.payments.begin(), receipt.payments.end(),
                       [](const TApmaksasRinda& row) { return row.Veids == kCardKind && row.Summa != 0; });
}

QString PrintStoppedStatus(int number, bool printerFailed, bool annulled) {
    const QString receipt = (annulled ? QStringLiteral("Anulētais čeks Nr ") : QStringLiteral("Čeks Nr ")) +
                            QString::number(number) + QStringLiteral(" nav izdrukāts līdz galam");
    // A printer failure adds its reason to the status text.
    return printerFailed ? receipt + QStringLiteral(": printeris nedrukā") : receipt;
}
