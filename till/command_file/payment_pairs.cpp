/*
 * Turns a payment command's "MEDIA=kind;AMOUNT=amount;" pairs into the payment text "/kind=amount"
 * per row. ReadPaymentPairs consumes the argument string one pair at a time through
 * dropThroughSemicolon. Any failure goes through refused, which attaches the answer to whatever
 * rows and reasons were gathered so far.
 */
#include "payment_pairs.h"

#include "command_file_messages.h"
#include "command_line.h"
#include "entry_number.h"

namespace command_file {

namespace {

// Drops the text up to and including its first ';'; nothing when there is none.
void dropThroughSemicolon(QString& text) {
    const qsizetype at = text.indexOf(u';');
    // The ';' goes too: in "MEDIA=1;AMOUNT=5;" at is 7, so 8 characters go and "AMOUNT=5;" is
    // left.
    if (at >= 0) text.remove(0, at + 1);
}

// Takes the pairs by value, so the text, firstKind and reasons read so far go out with the answer.
PaymentPairs refused(PaymentPairs pairs, const QString& answer) {
    pairs.refusal = answer;
    return pairs;
}

}  // namespace

PaymentPairs ReadPaymentPairs(const QString& arguments) {
    PaymentPairs pairs;
    QString rest = arguments;
    if (!rest.contains(u"MEDIA=")) {
        pairs.reasons << messages::KeyMissing(QStringLiteral("MEDIA"));
        return refused(pairs, messages::kNavSummas);
    }
    bool amountMissing = false;
    while (rest.contains(u"MEDIA=")) {
        const qsizetype before = rest.size();
        // A pair not closed by ';' can never be consumed.
        if (rest.indexOf(u';', rest.indexOf(u"MEDIA=")) < 0) return refused(pairs, messages::kNepabeigtaApmaksa);
        const EntryNumber kind = ReadEntryNumber(KeyValue(rest, u"MEDIA").value_or(QString()), NumberField::PaymentKind);
        if (!kind.value) {
            pairs.reasons << kind.refusal;
            return refused(pairs, messages::kNavSummas);
        }
        // Only the first row's kind is kept; later rows only add to the text.
        if (!pairs.firstKind) pairs.firstKind = int(*kind.value);
        pairs.text += u'/' + QString::number(int(*kind.value));
        dropThroughSemicolon(rest);
        if (rest.contains(u"AMOUNT=")) {
            const QString amountText = KeyValue(rest, u"AMOUNT").value_or(QString());
            const EntryNumber amount = ReadEntryNumber(amountText, NumberField::Amount);
            if (!amount.value) {
                pairs.reasons << amount.refusal;
                return refused(pairs, messages::kNavSummas);
            }
            pairs.lastAmount = *amount.value;
            // The amount is appended as it was written, not as its parsed value.
            pairs.text += u'=' + amountText;
            dropThroughSemicolon(rest);
        } else {
            // Told once, however many rows lack it.
            if (!amountMissing) pairs.reasons << messages::KeyMissing(QStringLiteral("AMOUNT"));
            amountMissing = true;
        }
        // A pass that consumed nothing would repeat forever, so it is refused instead.
        if (rest.size() == before) return refused(pairs, messages::kNepabeigtaApmaksa);
        if (rest.isEmpty()) break;
    }
    // For example, "MEDIA=1;AMOUNT=12.50;" gives text "/1=12.50", firstKind 1 and lastAmount 12.5.
    return amountMissing ? refused(pairs, messages::kNavSummas) : pairs;
}

}  // namespace command_file
