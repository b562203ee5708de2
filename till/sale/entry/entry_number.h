// How a price, a quantity or a payment amount is read, whatever road it comes by: the item field,
// the payment dialog and its text, the command file's lines, a host's item programming.
#pragma once

#include <QString>

#include <optional>

// What the number is: it names the field in a refusal.
enum class NumberField {
    Quantity,
    Price,
    Amount,    // a payment row's money
    Discount,  // the discount field's percentage
    Department,   // a department (group) number: a whole number from 1
    PaymentKind,  // a payment kind's number: a whole number from 0
};

// The most a quantity, a price, an amount or a discount may be either way: what the pending receipt's file
// holds (pending_receipt.h), so whatever the entry takes the file writes.
inline constexpr double kMostEntryNumber = 1e9;

// A number as it is typed or sent: optional sign, "." as the decimal symbol, optional exponent,
// blanks around it allowed. Nothing else converts (no locale, no comma, no "inf", no hexadecimal).
std::optional<double> ParseEntryNumber(const QString& text);

// The number, or why it is refused.
struct EntryNumber {
    std::optional<double> value;
    QString refusal;  // empty when read
};

// ParseEntryNumber's number, at most `most` either way (what the records hold, kMostEntryNumber
// unless the record it goes to is narrower). Text that is not such a number is refused naming the
// field, never read as 0 or any other number; a decimal comma is told to be typed as ".". A
// department is a whole number from 1, a payment kind one from 0.
EntryNumber ReadEntryNumber(const QString& text, NumberField field, double most = kMostEntryNumber);
