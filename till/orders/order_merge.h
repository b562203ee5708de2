// Reshaping orders in O_PASUT: one whole order merged into another (the "Apvienot" button) and
// the lines marked in the list moved into a new order ("Iezīmētos - jaunā pasūtījumā").
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <set>
#include <vector>

inline const QString kNoMergeSource = QStringLiteral("Nav ievadīts pasūtījuma numurs no kura apvienot !!!");
inline const QString kNoMergeTarget = QStringLiteral("Nav ievadīts pasūtījuma numurs kuram pievienot !!!");
// A line on a receipt not yet stored is that receipt's until it is stored or annulled: another
// order paid with it would charge it twice.
inline const QString kMergeLinesOnReceipt =
    QStringLiteral("Pasūtījuma rindas ir nepabeigtā čekā, to nevar apvienot, kamēr čeks nav saglabāts vai anulēts !!!");
inline const QString kMoveLinesOnReceipt =
    QStringLiteral("Iezīmētās rindas ir nepabeigtā čekā, tās nevar pārvietot, kamēr čeks nav saglabāts vai anulēts !!!");
// Lines moved apart from the goods a take-back counts on, or a take-back moved without them.
inline const QString kMoveLinesTakenBack = QStringLiteral(
    "Iezīmētās rindas pārvietot nedrīkst: pasūtījuma atgriešanas rinda paliktu bez preces, no kuras tā atgriež; "
    "pārvietojiet tās kopā !!!");
// A number field that holds no integer, as the conversion of the number reports it.
QString NotAnIntegerMessage(const QString& text);

// BitBtn3Click: every row of the order typed in `from` (deleted and paid rows too) takes the
// number typed in `to` and a table: the target's table, which also goes into `galds` (the form's
// table box), or `galds` as it was when the target has none. Returns the message to show when it
// refused (an empty field, a number that is no integer, a source order with a line in
// `onReceipts`), empty when the rows moved. Only the number and table change. Throws OrderError.
QString MergeOrders(const QSqlDatabase& db, const QString& from, const QString& to, QString& galds,
                    const std::set<int>& onReceipts);

// BitBtn2Click: the lines with these keys go into one new order, each keeping its table, waiter
// and flags. Returns the new order's number, 0 when no line was given or one of them is in
// `onReceipts` (nothing is written). Throws OrderError.
int MoveLinesToNewOrder(const QSqlDatabase& db, const std::vector<int>& isns, const std::set<int>& onReceipts);
