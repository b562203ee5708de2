// The orders window's entry line decoded ("qty*code=price", "code=AP", "/..." to pay, ">code" for
// the customer), the discount field's sign rule, the service charge's base and the insert of a
// new order line.
#pragma once

#include "order_list.h"
#include "order_payment.h"

#include "cashier_rights.h"
#include "item_entry.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

struct OrderEntry {
    enum Kind { Item, Pay, Customer } kind = Item;
    QString klKods;                 // Customer: the text after ">", untrimmed
    // Item: the text before the first "*" (1 without one).
    double daudzums = 1.0;
    QString artikuls;               // up to the first "=", untrimmed
    bool typedPrice = false;        // "=" follows the code
    bool serviceCharge = false;     // the price text reads "AP"
    std::optional<double> cena;     // the price text as a number
    // Why the quantity or the typed price is refused, read as the sale window reads them: the
    // line is not entered.
    QString refusal;
};

OrderEntry ParseOrderEntry(const QString& text);

// Why the sale window's item field would not take the text typed as the item line the order
// stores, which the order's payment hands to it: a "*-" or a leading ";" it refuses, or a text it
// reads as a payment, an annulment, a void of the last line or nothing. Empty: an item line.
QString NotAnItemLine(const QString& text, const WeighedLabelFormat& labels);

// The discount field as stored on a line: a typed discount of 10 is -10, an empty field 0. It is
// read by the sale window's number reader: what that refuses is refused with its reason, never
// taken as no discount.
struct OrderDiscountField {
    double atlaide = 0;
    QString refusal;  // empty when read
};
OrderDiscountField OrderDiscount(const QString& field);
// Why the cashier at work may not give a line or a whole order this discount (as stored), by the
// sale window's rule and in its words: above 100 % or a surcharge (above 0 stored), which the sale
// window takes on no line, a discount without the discount right or above the cashier's maximum.
// None given is taken under any cashier. Empty: taken.
QString OrderDiscountRefusal(double atlaide, const HeldRights& rights, double maxAtlaide);

// The discounted sum of the order's live lines (0 for none), the lines of `serviceArticle` left
// out: the service charge is figured on the goods alone, never on a charge added before.
double OrderLinesSum(const QSqlDatabase& db, int pasutNr, const QString& serviceArticle);

// A take-back typed into an order ("-q*code"): `units` (q times the code's pack factor) of the
// article off the order's lines that its next payment hands to the sale window, at such a line's
// own price and discount, bounded as the sale window bounds a take-back within its receipt and
// refused in its words. `typedDiscount` is the discount field's percentage as the sale window
// reads it (a discount positive).
struct OrderTakeBack {
    QString refusal;               // empty: taken back
    double cena = 0, atlaide = 0;  // the line's, the discount as the order stores it
};
OrderTakeBack TakeBackFromOrder(double units, const QString& artikuls, std::optional<double> typedPrice,
                                double typedDiscount, const std::vector<PayLine>& lines);

// Whether reshaping orders (a line deleted, lines moved or joined) would leave a take-back (a line
// of a negative quantity, a joined one too) that the lines before it do not hold where they held
// it or it was none, so that the order's payment would refuse it:
// `before` and `after` are the orders' lines as their payment hands them, each order's by key.
bool LeavesTakeBackBare(const std::vector<std::vector<PayLine>>& before, const std::vector<std::vector<PayLine>>& after);

struct NewOrderLine {
    QDate datums;
    QString barmenis;
    int pasutNr = 0;
    QString galds, vieta, artikuls;
    double cena = 0, atlaide = 0, daudzums = 0;
};
// Inserts the line (unpaid) and returns the key the database gave it.
int InsertOrderLine(const QSqlDatabase& db, const NewOrderLine& line);

