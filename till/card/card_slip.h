// The bank-card slip the till composes from the terminal control's values after a transaction:
// the merchant's copy (1), the customer's copy (2) and the declined-purchase slip (3), printed on
// both stations and kept as "LastCC_Ceks1.rep" (copy 1) and "LastCC_Ceks2.rep" (copies 2 and 3).
#pragma once

#include "card_operation.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class TPayvo;
class TPrintClass;

// The slip of a purchase the terminal declined: no card was charged.
inline constexpr int kDeclinedSlipCopy = 3;

// What a slip shows: the control's values as the terminal formats them, the dialog's chosen
// operation and amount text, and the till number.
struct KartesCeksDati {
    int TerminalState = 0;
    QString TerminalID, MerchantID, TransactionDate, CardName, TransIndicator, MerchTicketCardNumber, AppLabel,
        CardNumber, ValidDate, AID;
    int TransactionType = 0;
    QString CardEntryType, TVR, TSI, AuthCode, API, AData, TicketNumber;
    int TransactionReturn = 0;
    int StatusCode = 0;
    QString StatusDisplayMsg, CHVM;

    KartesOperacija operacija = KartesOperacija::Nav;
    QString summa;    // the dialog's amount field, in cents
    // The terminal may have taken the request and its answer was not read: the slip does not say
    // it was declined.
    bool iznakumsNezinams = false;
    QString KasesNr;  // the till number
};

// The control's values of a slip (the dialog's operation, amount and the till number are the
// caller's).
KartesCeksDati ReadKartesCeksDati(const TPayvo& control);
// The values, the till number aside, as a pending receipt keeps them with their approval until the
// slip is printed, each as text by its name (the amount, in cents, under kApprovedSlipAmount), and
// back.
QJsonObject KartesCeksJson(const KartesCeksDati& dati);
KartesCeksDati ReadKartesCeksJson(const QJsonObject& json);

// A label-and-value text ("Kases Nr: 12") spread over 31 characters: the label up to and with the
// first ":" at the left, the value at the right; unchanged without a ":" or when both together
// are 31 characters or more.
QString TwoColumnLine(const QString& text);

// The lines of slip `copy`: those above its blank line, and those below it (none when the terminal
// did not answer), as printed.
struct SlipLines {
    QStringList head, body;
};
SlipLines KartesCeksRindas(int copy, const KartesCeksDati& dati);

// The slip's parts, in their order. Its title: the operation, or on the declined-purchase slip a
// banner of what is known (declined, or the outcome unknown).
QStringList SlipTitle(int copy, const KartesCeksDati& dati);
// The terminal, the merchant and the till.
QStringList SlipTerminalLines(const KartesCeksDati& dati);
// The card: its kind, its number (the merchant's own on the merchant's copy of a "T:3"
// transaction, with the card's validity), its application.
QStringList SlipCardLines(int copy, const KartesCeksDati& dati);
// The amount in euros, a cancellation's below zero.
QString SlipAmountLine(const KartesCeksDati& dati);
// On the merchant's copy of a payment (no cancellation, no return: transaction type 9) whose card
// entry type holds a 2: the lines for the customer's identity document.
QStringList SlipDocumentLines(int copy, const KartesCeksDati& dati);
// The terminal's transaction values, the authorisation code of a "T:1" transaction among them.
QStringList SlipTransactionLines(const KartesCeksDati& dati);
// The outcome: why a purchase was declined (or that no answer came), the PIN entered, and on the
// customer's copy to keep the slip.
QStringList SlipOutcomeLines(int copy, const KartesCeksDati& dati);

// Prints slip `copy` line by line on both stations and returns its lines as kept (the closing
// feed of five line feeds the last). Its date is the terminal's, or the till's own time when the
// terminal gave none (a request it never answered).
QStringList MakeKartesCeks(int copy, const KartesCeksDati& dati, TPrintClass& print);

// The kept copy of slip `copy`.
QString KartesCeksFile(int copy);

// Prints slip `copy`, keeps it, and starts the next receipt's header: returns the header's result
// (below 0 is fatal to the caller).
int PrintKartesCeks(int copy, const KartesCeksDati& dati, TPrintClass& print);
