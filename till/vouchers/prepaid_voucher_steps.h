// Prepaid vouchers during payment with the outside distributor's object (kind 1) or the voucher
// web service (kind 2): reserving every voucher line before the receipt is printed, and buying
// and printing the vouchers after it; with the payment terminal (kind 0) a top-up per voucher line
// after the receipt.
#pragma once

#include "payment_entry.h"
#include "pending_vouchers.h"

#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class TPrintClass;
struct TCekasStavoklis;

struct VoucherSettings {
    int PrepaidServVeids = 0;  // 0 the payment terminal, 1 the distributor's object, 2 the web service
    QString ZudezoClientID, ZudezoPasword, ZudezoUserID;
    std::array<QString, 10> ZudezoLogo;  // logo names in the printer's logo order
    int EFT = 0;                         // the card-terminal kind; top-ups need the terminal control (1, 2)
};

// A top-up the terminal confirmed: its reference, and the values its slips show (kept as they are
// in the pending file, so that a start after a kill prints them).
struct IssuedTopUp {
    QString reference;
    QJsonObject slip;
};

// What the voucher steps need of the sale window.
class VoucherHost {
public:
    virtual ~VoucherHost() = default;
    virtual TCekasStavoklis& Ceks() = 0;
    virtual bool IsReturn() const = 0;
    virtual TPrintClass* Printer() = 0;
    virtual VoucherSettings Settings() const = 0;
    // A method of the distributor's object "SanitexCOM" by name; nothing when there is no object.
    virtual std::optional<QString> CallDistributor(const QString& method, const QStringList& arguments) = 0;
    // One top-up on the payment terminal for a voucher line of department `nodala` charging
    // `charge`: the terminal's reference and its slip's values when it approved it. `hooks.sending`
    // is called just before the request goes to the terminal (false, not on record, sends nothing);
    // `hooks.refused` the moment the terminal's refusal is read, before its message.
    virtual std::optional<IssuedTopUp> TopUpOnTerminal(int nodala, double charge, const CardRequestHooks& hooks) = 0;
    // A confirmed top-up's two voucher slips, each kept for the cashier's reprint whether or not
    // it printed; false when the printer failed.
    virtual bool PrintTopUpSlips(const QJsonObject& slip) = 0;
    // The printer failed after a voucher was bought or topped up: the receipt is paid and stays
    // marked, the program ends, and its next start finishes it and prints what was not printed.
    [[noreturn]] virtual void EndForPrinter() = 0;
};

// A voucher line: department 70 to 99.
bool IsVoucherLine(int nodala);

inline const QString kZudezoReserveFailed = QStringLiteral("ZUDEZO autorizācijas kļūda :\nČeku nobeigt nevar !!!");
inline const QString kZudezoBuyFailed = QStringLiteral("ZUDEZO autorizācijas kļūda !!!");
inline const QString kSanitexErrorLead = QStringLiteral("Sanitex autorizācijas kļūda :\n");
inline const QString kSanitexCannotClose = QStringLiteral("\nČeku nobeigt nevar !!!");
inline const QString kUnknownLogo = QStringLiteral("Nav piereģistrēts logo ");
inline const QString kVoucherPrinterFailed =
    QStringLiteral("Printeris nestrādā: čeks ir apmaksāts, to pabeigs un kodu izdrukās nākamajā palaišanā !!!");
// A voucher of the web service whose code never came: its purchase cancelled at the service, or
// left for the cashier to cancel there (by the reservation's reference).
QString VoucherPurchaseCancelled(const QString& reservation);
QString VoucherPurchaseNotCancelled(const QString& reservation);
// A top-up the terminal confirmed for a receipt that was annulled, and one asked for whose answer
// was lost (by its charge).
QString TopUpOfAnnulledReceipt(const QString& reference);
// A top-up the terminal confirmed whose confirmation could not be put on record.
QString TopUpAnswerNotRecorded(const QString& reference);
QString TopUpUnanswered(double amount);
// A return's voucher whose cancellation could not be put on record (not asked), and one the
// service did not cancel (its money stays); one of no receipt's is kVoucherOnlyByItsReceipt.
inline const QString kVoucherCancelNotRecorded =
    QStringLiteral("Nevarēju pierakstīt ZUDEZO kupona atcelšanu: kupons netika atcelts, nauda netiek atmaksāta !!!");
QString VoucherNotCancelled(const QString& reference);

class PrepaidVoucherSteps : public VoucherSteps {
public:
    explicit PrepaidVoucherSteps(VoucherHost& host) : host_(host) {}

    bool ReserveVouchers() override;
    void AfterPrinting() override;
    bool TopUpsIssued() override;
    // What the pending file keeps of the vouchers (pending_vouchers.h).
    QString FinishPending(bool receiptPaid) override;
    void ReleaseReservations() override;
    bool CancelReturnedVouchers(const std::function<bool()>& keepReturn) override;
    bool ReturnedVouchersCancelled() override;

private:
    bool ReserveWithDistributor();
    bool ReserveWithService();
    bool KeepTopUps();
    void TopUpEachLine();
    void PrintWithDistributor();
    void BuyFromService();
    bool BuyKept(std::vector<PendingVoucher>& kept, std::size_t i, QStringList& told);
    void PrintKept(std::vector<PendingVoucher>& kept, PendingVoucher& v);
    void ReleaseKept(std::vector<PendingVoucher>& kept);
    bool PrintServiceReceipt(const QString& reference, const QString& receipt);
    void PrintLines(const QString& text);
    bool FinishVoucherPrint();
    QString Distributor(const QString& method, const QStringList& arguments);

    VoucherHost& host_;
    VoucherSettings settings_;  // read afresh at each step
};
