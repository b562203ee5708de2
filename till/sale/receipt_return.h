// Taking back a stored receipt by its number: its journal rows and what earlier returns of it
// took back, the lats-to-euro divisor of a receipt stored before the euro, the question, the
// return lines made of the rows, and the payment kind it is paid back with.
#pragma once

#include "payment_kinds.h"
#include "receipt.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <map>
#include <optional>
#include <vector>

inline const QString kIepriekshejaisCeks = QStringLiteral("Sākumā jānobeidz iepriekšējais čeks !!!");
inline const QString kAtgriesanasCaption = QStringLiteral("TOVEL Tillora 2013");
inline const QString kUzliktUzKartes = QStringLiteral("Vai atgriezto summu uzlikt uz kartes ?");
// Said when no card terminal can take the refund; the return stays open.
inline const QString kKartesAtgriesanaNav = QStringLiteral("Atgriešana uz karti nav iespējama !!!");

// Lats per euro: a receipt dated before 1 January 2014 is in lats.
inline constexpr double kLatiParEiro = 0.702804;
double ReturnDivisor(const QDate& datums);

// Said instead of the question when nothing of the receipt is left to return by its number.
QString AlreadyReturnedMessage(int cekaNr);
// Said instead of the question for a receipt holding a row at a negative price (stored by an
// earlier version): its return would pay out more than the receipt took.
QString NegativePriceRowMessage(int cekaNr);
// Said instead of the question when the fiscal memory no longer has a department at the rate the
// receipt printed a line at.
QString RateGoneMessage(int cekaNr, int rate);

// One journal row of the receipt, as the return reads it: the line as the receipt sold it.
struct ReturnRow {
    QString artikuls;
    double cena = 0;      // CENA, in the receipt's currency
    double daudzums = 0;  // units, negative on a line taken back within the receipt
    double atlaide = 0;
    int nodoklis = 0;     // the line's department
    std::optional<int> pvnLikme;  // the rate its receipt printed it at, when the row keeps it
    QString klKods;
    QString klNosaukums;
    QString klRegNr;
    QString apmRinda;
    QString citasZinas;
    int apmVeids = 0;  // the payment kind's number plus 1
};

// The stored receipt: the date of its first row, its total (each row rounded to cents) and its
// rows, all rows with that number that are not annulled; and the units of each article that the
// stored returns of this receipt by its number took back (their rows' ATGR_CEKA_NR). Throws
// platform::DatabaseError.
struct StoredReceipt {
    QDate datums;
    double total = 0;
    std::vector<ReturnRow> rows;
    std::map<QString, double> returned;
};
StoredReceipt ReadStoredReceipt(const QSqlDatabase& posDb, int cekaNr);

// What a return by the receipt's number takes back: each row as a line of its own (its price in
// the receipt currency, discount, department and units as sold, so each line's amount is the
// row's), less what earlier returns by its number took back of each article. Empty lines and a
// message when refused.
// A line stays in its department while the fiscal memory's rate for that department is the rate
// the receipt printed it at; after a rate change it is counted in the first department that has
// the printed rate now (refused when none has).
struct ReturnLines {
    std::vector<TCekaRinda> lines;  // without names, units of measure or payment kinds
    bool whole = false;             // nothing of it returned before: paid back with its own payment text
    QString refusal;
};
// The fiscal memory's department rates as they are now (NOD_D_SUM; empty: not known, each line
// stays in its department) and the department slot of vouchers.
struct DepartmentRates {
    QString taxRates;
    int prepaidNodala = 0;
};
ReturnLines LinesToReturn(const StoredReceipt& receipt, int cekaNr, double divisor, const DepartmentRates& rates = {});

// The receipt number typed into the return field; 0 when it is not a number.
int ReturnNumber(const QString& text);
// "Čeka summa %7.2f \n Vai veikt čeka atgriešanu ?" with the total in the receipt currency.
QString ReturnQuestion(double total, double divisor);

// The payment-kind number a receipt is paid back with: the stored kind (APM_VEIDS less 1), found
// by its number; cash when that kind is no longer in the list or is the lats cash kind.
int ReturnPaymentKind(const PaymentKindList& kinds, int apmVeids);
