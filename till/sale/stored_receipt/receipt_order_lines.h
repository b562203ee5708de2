// The restaurant order lines a receipt carries (handed over by the orders window): kept with the
// receipt's pending close and marked paid once its rows are stored, by the close or by the next
// start that finishes the receipt. Marking is idempotent, so a start after a kill marks again
// what may already be marked and nothing is charged twice.
#pragma once

#include "receipt.h"

#include <QJsonArray>
#include <QSqlDatabase>

#include <span>
#include <vector>

struct OrderLineOnReceipt {
    int pasutNr = 0;
    int isn = 0;
    // The position of the receipt line that charges it (-1: a line of nothing, which has none and
    // is settled with the rest of its order).
    int line = -1;
};

// The receipt line at `index` left the open receipt unstored (the cashier deleted it): the order
// line it charged is no longer paid by this receipt and stays open on its order, the later lines'
// positions move up one, and an order none of whose charged lines is left takes its lines of
// nothing back too.
void ReceiptLineDeleted(std::vector<OrderLineOnReceipt>& lines, int index);

// What share of each order line (one a line of `lines`) the receipt's lines `receipt` pay: 1 the
// whole, 0 nothing. A line's void or a take-back of it leaves it paid for what is left of its
// receipt line (a take-back comes off the receipt's other lines of its goods first, then off the
// order's, the latest first); a line of nothing is paid whole unless its order has lines charged
// on the receipt none of which is paid.
std::vector<double> PaidShares(std::span<const OrderLineOnReceipt> lines, std::span<const TCekaRinda> receipt);

// Marks the lines paid for the share the receipt `receipt` pays of each, and with them their
// orders' deleted lines, in one transaction: a line paid whole is marked paid, one paid in part
// keeps the quantity paid, marked paid, and what was not paid becomes a new unpaid line of its
// order; a line not paid at all stays as it was. Marking again marks nothing twice. Throws
// ReceiptStoreError with the database's text when it cannot.
void MarkOrderLinesPaid(const QSqlDatabase& db, std::span<const OrderLineOnReceipt> lines,
                        std::span<const TCekaRinda> receipt);

// The lines as the pending file keeps them, and back.
QJsonArray OrderLinesJson(std::span<const OrderLineOnReceipt> lines);
std::vector<OrderLineOnReceipt> OrderLinesFrom(const QJsonArray& json);
