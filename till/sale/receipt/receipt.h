// The open receipt's records and the money rules every reader of a line applies.
#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>
#include <span>

// One receipt line. A new line has empty texts, zero numbers and the flag off.
struct TCekaRinda {
    double Cena = 0;        // unit price before discount
    double Daudzums = 0;    // quantity in article units (packs when a pack code was scanned); negative on return and void lines
    double Atlaide = 0;     // discount per cent
    double Iepakojums = 0;  // units per scanned code
    QString Artikuls;
    QString Nosaukums;
    QString Mervieniba;
    QString Pazinojums{};     // the item's notice
    QString PrepaidRef{};
    QString PrepaidAtbilde{};
    int Bonuss = 0;
    int ApmVeids = 0;       // payment-kind list position when the line was entered, plus 1
    int Nodala = 0;         // department
    bool Tara = false;      // returnable packaging
    // No discount may be given on the line: the item is marked so (NEDOT_ATL), or it is a voucher,
    // which the service issues at its full value whatever the receipt charged.
    bool NedotAtlaidi = false;
    // A take-back's amount in cents, negative: what the part of the lines it takes back brought in
    // as the receipt rounded them, never its price times its quantity rounded anew (a void of such
    // a line carries it positive). Empty on every other line.
    std::optional<long long> TakenBackCents{};
    // On a return by receipt number: the ISN of the REALIZ row of that receipt the line takes back
    // (its void and take-back lines name the same row); 0 on every other line.
    int AtgrIsn = 0;
    // On a return: a voucher line whose cancellation was asked of its service (answered or not).
    // The voucher may be cancelled there, so the return stays as it is until its money is paid.
    bool VoucherCancelAsked = false;
};

// One payment row; Veids -1 marks a row not in use.
struct TApmaksasRinda {
    double Summa = 0;
    QString Teksts;
    int Veids = -1;
};

// A card row the terminal approved for the open receipt: money taken from the card, until the
// receipt is stored with it or the approval is cancelled on the terminal.
struct ApprovedCard {
    double Summa = 0;   // negative for a refund
    int Veids = 1;      // the payment kind of the row
    QString reference;  // the terminal's ticket number
    // Its card slip's values as the card steps keep them, texts by name, kApprovedSlipAmount among
    // them: kept with the approval, so that a receipt brought back after a kill prints the slip as
    // one never interrupted does. Empty when no slip of the till's follows it (the outside library
    // prints its own; a record written before slips were kept with their approvals), and once the
    // receipt's slips are all on paper.
    QJsonObject slip{};
    // The TransactionID the till gave the charge's request (NewTransactionId): a cancellation of it
    // names it, so the terminal gives back this charge and no other. A refund's is the charge's it
    // cancelled (its request carried it). Empty for a refund that named none, and in a record
    // written before they were kept.
    QString transactionId{};
    // Kept with a cancellation asked of the terminal: what the charge it cancels held on the card
    // before it, in cents, as the till counted it, so that a lost answer is settled by what the
    // terminal says that charge holds now (SettledByRecord). -1: not known.
    long long chargeHolds = -1;
};
// The slip's amount in cents, the approval's own.
inline const QString kApprovedSlipAmount = QStringLiteral("summa");

inline constexpr int MaxCekaRindas = 500;

// Departments 70 to 99 hold vouchers.
inline bool IsVoucherDepartment(int nodala) { return nodala >= 70 && nodala <= 99; }
// A sold voucher line keeps the reference its service (or the terminal) gave it in REALIZ
// (PREPAID_REF, this wide), which a return of the line by receipt number reads back into the
// return line's PrepaidAtbilde.
inline constexpr int kPrepaidRefWidth = 60;
inline bool KeepsVoucherReference(const TCekaRinda& line, bool isReturn) {
    return !isReturn && IsVoucherDepartment(line.Nodala) && !line.PrepaidAtbilde.isEmpty();
}
inline constexpr int MaxApmaksas = 20;

using TCekaRindas = std::array<TCekaRinda, MaxCekaRindas>;
using TApmaksas = std::array<TApmaksasRinda, MaxApmaksas>;

// Money rounding: half away from zero, a scaled fraction from 0.49999999 up counting as a half,
// so a double that lies a hair below a half (1.005) still rounds up.
long double RoundSumma(double value, int digits);

// Money as the whole cents RoundSumma makes of it: a total summed from lines (0.70 + 0.10 =
// 0.7999999999999999) is the 0.80 it shows. Amounts are compared in these, never as doubles.
long long Cents(double amount);
// Whether `amount` is more money than `limit`, both in whole cents.
bool ExceedsInCents(double amount, double limit);
// `amount` as those whole cents, in currency units: what a payment row and the money received
// are once a payment is taken, so the paper, the counters and REALIZ carry the same cents.
double WholeCents(double amount);
// The change: money received less the receipt total, in whole cents. A total summed from lines
// (0.1 + 0.2) paid with its own amount leaves exactly 0, not a hair below it.
double ChangeGiven(double sanemts, double cekaSumma);

// The line amount: RoundSumma((1 - 0.01 * Atlaide) * Cena * Daudzums * Iepakojums, 2), or a
// take-back's own amount.
double RindasSumma(const TCekaRinda& line);
// What the line gives off in discount, in cents: its goods (Cena * Daudzums * Iepakojums) less its
// amount, each rounded to cents, so that a day's discounts are what the receipts took off.
long long LineDiscountCents(const TCekaRinda& line);
// Whether a line of `units` (quantity times pack factor) at `cena` would be nothing: no quantity
// at the three decimals the receipt prints, or a priced line whose amount rounds to 0.00.
bool RoundsToNothing(double cena, double units);
// The most a line's amount may be either way, in the receipt currency.
inline constexpr double kMaxRindasSumma = 10000.0;
// Whether the line's amount before rounding is within kMaxRindasSumma either way (an amount of
// exactly 10000 is taken).
bool LineAmountWithinBounds(const TCekaRinda& line);
// The receipt total: the line amounts summed in line order from 0, as the sale window shows it
// and every record of the receipt keeps it.
double ReceiptTotal(std::span<const TCekaRinda> lines);
