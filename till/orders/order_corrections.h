// Corrections of an order on O_PASUT: deleting a line (marked, or removed when never printed),
// one discount for every line of an order, and the order's customer with its discount.
#pragma once

#include "order_entry.h"
#include "order_list.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// A line on a receipt not yet stored is that receipt's until it is stored or annulled: deleted
// here, the receipt would still charge it and the order would lose it.
inline const QString kDeleteLineOnReceipt =
    QStringLiteral("Rinda ir nepabeigtā čekā, to nevar dzēst, kamēr čeks nav saglabāts vai anulēts !!!");

// A line whose goods a take-back in its order counts on: deleted, the take-back would have
// nothing to come off and the order's payment would refuse it.
inline const QString kDeleteLineTakenBack = QStringLiteral(
    "Šo rindu dzēst nedrīkst: tās preci pasūtījumā atgriež kāda no nākošajām rindām, vispirms jādzēš tā !!!");

void MarkLineDeleted(const QSqlDatabase& db, int isn);
void RemoveLine(const QSqlDatabase& db, int isn);
// The signed discount an item gives its line of its own, whatever discount is typed (a
// promotion's, or none on an item that takes none), by article and quantity; none when the line
// takes the typed one.
using ItemsOwnDiscount = std::function<std::optional<double>(const QString& artikuls, double daudzums)>;
// Every line of the order, deleted and paid ones included, takes this signed discount, or its
// item's own: the order sums what the sale window charges.
void SetOrderDiscount(const QSqlDatabase& db, int pasutNr, double atlaide, const ItemsOwnDiscount& itemsOwn);
// The stored discount of a customer of this code: its N_KLIENTI.ATLAIDE negated; 0 when no
// customer has the code.
double CustomerOrderDiscount(const QSqlDatabase& db, const QString& klKods);
// Every line of the order takes the customer code and the discount.
void SetOrderCustomer(const QSqlDatabase& db, int pasutNr, const QString& klKods, double atlaide);

// The whole-order discount field read as the button stores it: in single precision, as the
// order discount has always been kept.
OrderDiscountField WholeOrderDiscount(const QString& field);
