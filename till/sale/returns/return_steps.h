// The steps of a return by receipt number that decide something: what is left of each sold row to
// give back, and the road the return's money goes back by.
#pragma once

#include "payment_kinds.h"
#include "sold_receipt.h"

#include <vector>

// Units left after taking some off: quantities carry at most a few decimals, so a difference of
// doubles is kept to six and what is left of 1.0005 - 1.0005 is 0, not a hair.
double UnitsLeft(double units);
// A row's amount as the receipt took it, in whole cents of its currency.
long long RowCents(const ReturnRow& row);

// What is left of a row to give back: units, and money in whole cents.
struct RowLeft {
    double units = 0;
    long long cents = 0;
    bool operator==(const RowLeft&) const = default;
};
// What each row sold (a row of a negative quantity, none), less the receipt's own take-backs,
// which come off the rows that sold their article: the row a take-back names first, then the rows
// at its price after discount; a take-back stored before it named its row, off the rows at the
// price after discount nearest its own (its row keeps its amount, not its line's price and
// discount); first rows first. In the receipt's currency.
std::vector<RowLeft> SoldLessTakeBacks(const std::vector<ReturnRow>& rows);
// Takes off what earlier returns took back, `left` in the return's currency (`divisor` lats a
// euro): of each row what the returns that named it took, then of each article what returns that
// named no row took, first rows first. True when an earlier return took anything back.
bool TakeOffEarlierReturns(const StoredReceipt& receipt, double divisor, std::vector<RowLeft>& left);

// How a receipt returned whole is paid back, once its lines are on the return.
enum class PayBackRoad {
    PaymentText,  // two kinds or more: their rows as the payment text, each card row refunded
    Enter,        // the outside terminal (kind 3): the item field's Enter, in the kind chosen
    Card,         // card money on the till's terminal (kinds 1, 2): the cashier is asked first
    Rest,         // "/" pays the return back in the kind chosen
};
PayBackRoad PayBackRoadOf(const std::vector<KindCents>& payBack, int eft);
