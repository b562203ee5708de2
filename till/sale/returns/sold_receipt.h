// A sold receipt as a return reads it from the journal: its rows, what its payment took in each
// kind and card charge, and what earlier returns of it took back.
#pragma once

#include "payment_kinds.h"
#include "receipt.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// One journal row of the receipt, as the return reads it: the line as the receipt sold it.
struct ReturnRow {
    int isn = 0;          // the row's key, which a return's line names
    QString artikuls;
    double cena = 0;      // CENA, in the receipt's currency
    std::optional<double> pardCena;  // PARD_CENA: the price it was sold and printed at, when kept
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
    int nodala = 0;    // NODALA: the kind the list showed plus 1
    int atgrIsn = 0;   // a take-back's: the row it takes back (0: none named)
    QString prepaidRef{};  // PREPAID_REF: the reference of the voucher the row sold
};

// The stored receipt: the date of its first row, its total (each row rounded to cents) and its
// rows (in the order they were stored), all rows with that number that are not annulled; what
// each kind paid of it; and what the stored returns of it by its number took back: the units of
// each of its rows (their rows' ATGR_ISN), the units of each article by a return stored before
// returns named the row (ATGR_CEKA_NR alone), and what they paid back in each kind (lats at
// `eurKurss`).
struct StoredReceipt {
    QDate datums;
    double total = 0;
    std::vector<ReturnRow> rows;
    // What earlier returns took back of a row or an article: its units and, of a row, the money.
    struct Taken {
        double units = 0;
        long long cents = 0;
    };
    std::map<int, Taken> returnedRows;
    std::map<QString, double> returned;
    std::vector<KindCents> paid;
    std::vector<KindCents> paidBack;
    // Each card charge the terminal took for it (KARTES_DARIJUMI), in the order it took them, its
    // Summa what the till's books leave it once the refunds its stored returns booked are off: each
    // off the charge it names, one that named none (stored before they did) off the first charges
    // first. What the terminal still holds of it counts the cancellations on record as well
    // (ChargesHeld). Empty for a receipt stored before its charges were kept.
    std::vector<ApprovedCard> charges;
    std::vector<ApprovedCard> sold;  // the same charges as the terminal took them
    bool annulled = false;  // the number names only rows of an annulled receipt
    bool isReturn = false;  // the number names a return (its rows name the receipt they return, or it paid out)
};
