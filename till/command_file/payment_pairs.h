// The payment command's pairs "MEDIA=kind;AMOUNT=amount;" read into the payment dialog's text.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace command_file {

// What a payment command's pairs come to: the text "/kind=amount" per row, in their order, or the
// answer that refuses the payment whole. The reasons are told before the answer, in their order:
// a kind or an amount that is not a number, a key missing.
struct PaymentPairs {
    QString text;
    std::optional<int> firstKind;  // chosen in the payment dialog as soon as it is read
    double lastAmount = 0;         // the last row's amount
    QStringList reasons;
    QString refusal;  // empty: the text is to be paid
    bool operator==(const PaymentPairs&) const = default;
};
// A row left out would pay the receipt by the other rows alone, and a row without a readable
// amount would be the bare "/kind", which the payment reads as an amount of the kind's number: a
// kind or an amount that is not a number, a pair not closed by ';' and a kind with no amount
// refuse the payment whole. A payment naming no kind (its key misspelt) is refused naming the key
// it lacks.
PaymentPairs ReadPaymentPairs(const QString& arguments);

}  // namespace command_file
