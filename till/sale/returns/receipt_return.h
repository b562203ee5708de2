// Taking back a stored receipt by its number: its journal rows and what earlier returns of it
// took back, the lats-to-euro divisor of a receipt stored before the euro, the question, the
// return lines made of the rows, and the payment kinds it is paid back in.
#pragma once

#include "payment_kinds.h"
#include "receipt.h"
#include "sold_receipt.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

inline const QString kIepriekshejaisCeks = QStringLiteral("Sākumā jānobeidz iepriekšējais čeks !!!");
inline const QString kAtgriesanasCaption = QStringLiteral("TOVEL Tillora 2013");
// The buttons of the return question: the whole receipt back at once (Yes), its lines left on the
// return to pay back what stays on it (No), nothing (Cancel).
inline const QStringList kReturnChoices{QStringLiteral("Visu čeku uzreiz"), QStringLiteral("Pa rindām"),
                                        QStringLiteral("Atcelt")};
inline const QString kUzliktUzKartes = QStringLiteral("Vai atgriezto summu uzlikt uz kartes ?");
// Said when no card terminal can take the refund; the return stays open.
inline const QString kKartesAtgriesanaNav = QStringLiteral("Atgriešana uz karti nav iespējama !!!");

// Lats per euro: a receipt dated before 1 January 2014 is in lats.
inline constexpr double kLatiParEiro = 0.702804;
double ReturnDivisor(const QDate& datums);

// Said instead of the question when nothing of the receipt is left to return by its number.
QString AlreadyReturnedMessage(int cekaNr);
// Said for a number whose receipt has nothing left to give back (its rows net to nothing).
QString NothingToReturnMessage(int cekaNr);
// Said instead of the question for a receipt holding a row at a negative price (stored by an
// earlier version): its return would pay out more than the receipt took.
QString NegativePriceRowMessage(int cekaNr);
// Said instead of the question when the fiscal memory no longer has a department at the rate the
// receipt printed a line at.
QString RateGoneMessage(int cekaNr, int rate);

// What a receipt's payment took in each kind, in the order of each kind's first row, in the
// receipt currency: its payment text's rows (APM_RINDA, kept for two rows or more) read by the
// payment entry's rule (a row stored without a kind in `listKind`, the kind the list showed; lats
// at `eurKurss`), else its one kind (APM_VEIDS less 1) for the whole total; a sale's change taken
// off its cash (the receipt currency's, then lats). A return's rows are what it paid back, a row
// of 0 the rest of its total.
std::vector<KindCents> PaidInKinds(const QString& apmRinda, int apmVeids, long long totalCents, int listKind, double eurKurss);

// The stored receipt of number `cekaNr` (lats at `eurKurss`), as StoredReceipt tells. Throws
// platform::DatabaseError.
StoredReceipt ReadStoredReceipt(const QSqlDatabase& posDb, int cekaNr, double eurKurss);

// What a return by the receipt's number takes back: each row that sold goods as a line of its
// own (its price in the receipt currency, discount, department), at most the units it sold less
// the receipt's own take-backs of its article (netted into the rows that sold it, the row each
// names first, then rows at the same price and discount, first rows first) and less what earlier
// returns by its number took back of that row; its amount what the row brought in less those, in
// whole cents (a receipt of lats in euros rounded once over its rows, so they come to its total
// to the cent). A row with nothing left is left out. Empty lines and a message when refused.
// A line stays in its department while the fiscal memory's rate for that department is the rate
// the receipt printed it at; after a rate change it is counted in the first department that has
// the printed rate now (refused when none has).
struct ReturnLines {
    std::vector<TCekaRinda> lines;  // without names, units of measure or payment kinds
    bool whole = false;             // nothing of it returned before: asked about with the receipt's total
    QString refusal;
};
// The fiscal memory's department rates as they are now (NOD_D_SUM; empty: not known, each line
// stays in its department), the department slot of vouchers, and whether the till tops prepaid
// cards up on the payment terminal (their lines cannot come back: the terminal cancels card
// payments only).
struct DepartmentRates {
    QString taxRates;
    int prepaidNodala = 0;
    bool topUpsOnTerminal = false;
    // The voucher service sells the vouchers: a voucher row comes back only with the reference it
    // sold the voucher under (the return line's PrepaidAtbilde), which the return cancels there.
    bool vouchersByService = false;
};
ReturnLines LinesToReturn(const StoredReceipt& receipt, int cekaNr, double divisor, const DepartmentRates& rates = {});

// Why a number typed into the return field names no receipt the till can return (empty: it
// names one): not a whole number above 0, no rows, an annulled receipt's, a return's, a receipt
// of 0.00.
QString NotReturnableMessage(const QString& typed, const StoredReceipt& receipt);

// What each kind may still pay back of a receipt returned by its number, in the return's
// currency: what it paid in that kind (a kind no longer in the list, and lats, counted as cash)
// less what its earlier returns paid back in it. The kinds in the order the receipt paid them.
std::vector<KindCents> KindsLeftToPayBack(const StoredReceipt& receipt, const PaymentKindList& kinds);
// A return of `cents` paid back within those: kinds other than cash first, in the receipt's order,
// then cash; the rows in the receipt's order. Empty when they cannot pay it all.
std::vector<KindCents> PayBackRows(const std::vector<KindCents>& left, long long cents);
// The rows as a payment text ("/1=2.51/0=2.24").
QString PayBackText(const std::vector<KindCents>& rows);

// The cancellations that give `cents` back to the card of a return by its receipt's number, one
// per charge: of each charge of `held` (what each may still give back, ChargesHeld), in the
// receipt's order, at most what it holds. Each names its charge (its TransactionID) and is
// negative, as a refund is booked. Charges that hold less than `cents` give what they hold.
std::vector<ApprovedCard> CancellationsOfCharges(const std::vector<ApprovedCard>& held, long long cents);
// Said when a return's card money is more than the charges of its receipt have left: no
// cancellation can name a charge for the rest.
QString ChargesLeftMessage(long long leftCents);

// Said for a prepaid card's line on a return: the terminal cannot cancel a top-up, so its money
// never goes back.
inline const QString kTopUpNotReturned = QStringLiteral(
    "Priekšapmaksas karti atgriezt nevar: terminālis atceļ tikai karšu maksājumus, naudu par to neizmaksā !!!");
// The same for a receipt returned by its number that holds one.
QString TopUpOnReceiptMessage(int cekaNr);
// Said for a receipt returned by its number whose voucher of the service was stored without its
// reference (before the till kept it, or never bought): the till cannot cancel it.
QString VoucherWithoutReferenceMessage(int cekaNr);

// The row a take-back of `units` (quantity times pack factor) on an open return by receipt number
// takes back: of the return's lines of the goods the take-back found (`found`: article, price,
// discount), the first row whose lines still hold the units; none when no row holds them alone
// (each row is taken back on its own).
std::optional<int> RowTakenBack(double units, const TCekaRinda& found, std::span<const TCekaRinda> lines);

// The receipt number typed into the return field; 0 when it is not a whole number above 0.
int ReturnNumber(const QString& text);
// "Čeka summa %7.2f \n Vai veikt čeka atgriešanu ?" with the total in the receipt currency.
QString ReturnQuestion(double total, double divisor);

// The payment-kind number a receipt is paid back with: the stored kind (APM_VEIDS less 1), found
// by its number; cash when that kind is no longer in the list or is the lats cash kind.
int ReturnPaymentKind(const PaymentKindList& kinds, int apmVeids);
