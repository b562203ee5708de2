// The payment half of the item field: the "/" key (total, add-on offer, the payment dialog) and
// the payment text that closes the receipt: printing, fiscal registration, storing, the drawer
// limit, with the fatal rule for the fiscal memory.
#pragma once

#include "card_request.h"
#include "closing_receipt.h"
#include "head_lines.h"
#include "marked_closing.h"
#include "payment_kinds.h"
#include "payment_text.h"
#include "pending_receipt.h"
#include "voucher_steps.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class SaleEngine;
class SaleWindow;
struct ReceiptPrintJob;

// Card charges during payment, by the configured terminal. The defaults are a till without one:
// nothing to charge, no slip.
class CardSteps {
public:
    virtual ~CardSteps() = default;
    // Charges one card row at once, a return's row refunded (its amount negative); false when
    // declined (the step has told the cashier).
    // `hooks.sending` is called the moment the request may leave the till for a terminal (never
    // without one), `hooks.approved` the moment the terminal's approval is read, when that comes
    // before the step ends (a slip printed after it).
    virtual bool ChargeCardRow(const TApmaksasRinda&, const CardRequestHooks& /*hooks*/) { return true; }
    // Whether the terminal gives a cancellation back off the charge its TransactionID names, so
    // that a return by receipt number sends one cancellation per charge (the outside library
    // refunds by amount alone).
    virtual bool CancelsNamedCharges() const { return false; }
    // After a charge that went through: the terminal's reference and slip when a terminal approved
    // it (money taken), none when no terminal was asked.
    virtual std::optional<CardApproval> LastApproval() const { return std::nullopt; }
    // After a charge or refund that did not go through: its request went out and no answer of the
    // terminal was read, so the terminal may have moved the money or not.
    virtual bool AnswerLost() const { return false; }
    // Asked only for a receipt that holds terminal approvals (`approvals`), made in this payment or
    // kept from earlier, refused tries or a run the till did not outlive: true when their card slips
    // follow the receipt on its paper (the approved payments have been settled).
    virtual bool CardSlipFollows(const QString& /*paymentText*/, const std::vector<ApprovedCard>& /*approvals*/) {
        return false;
    }
    // Prints this copy of the card slip of each of those approvals that keeps one.
    virtual void PrintCardSlip(int /*copy*/) {}
};

// What the payment entry needs of the sale window besides SaleWindow.
class PaymentWindow {
public:
    virtual ~PaymentWindow() = default;
    virtual const PaymentKindList& PaymentKinds() const = 0;
    // Number of the kind selected in the payment-kind list; SelectPaymentKind selects the entry
    // of a kind (the first entry when the kind is not in the list).
    virtual int SelectedPaymentKind() const = 0;
    virtual void SelectPaymentKind(int number) = 0;
    // The payment dialog, modal: its payment text (empty when left without paying) and the last
    // kind written into it.
    virtual std::pair<QString, int> RunPaymentDialog() = 0;
    // A yes/no question (the add-on offer); true for yes.
    virtual bool AskYesNo(const QString& question) = 0;
    virtual void CheckNaudasLadi() = 0;
    // Whether the text copy of this receipt was asked for (the menu tick).
    virtual bool TextCopyWanted() const = 0;
    // After a stored receipt, once the sale screen is cleared (the gift-card form's reset).
    virtual void ReceiptStored() {}

    struct Settings {
        ClosingSettings closing;
        QString KasierisFullName;
        QString CekaKopijaPath;
        QString KasesNr;
    };
    virtual Settings ClosingIestatijumi() const = 0;
    virtual CardSteps& Card() = 0;
    virtual VoucherSteps& Vouchers() = 0;
};

inline const QString kFiscalFailureMessage =
    QStringLiteral("Problēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!");
// The card rows approved in an earlier try of the receipt that its payment text does not take up.
QString ApprovedCardsLeftMessage(double amount);
// Said with the annulment of a printed receipt whose top-up the terminal refused.
inline const QString kTopUpNotIssuedMessage = QStringLiteral(
    "Priekšapmaksas karte netika izsniegta: čeks anulēts, nositiet pirkumu vēlreiz bez tās !!!");

class PaymentEntryFlow : private ClosingHost {
public:
    PaymentEntryFlow(SaleWindow& window, SaleEngine& engine, PaymentWindow& payment);

    // The "/" key while the receipt has lines; key becomes 13 when the dialog's text is in the
    // field, 0 when the dialog was left, and stays "/" when the key goes into the field.
    void PaymentKey(int& key);
    // A line text beginning with "/"; true when the item field's common tail follows.
    bool EnterPayment(const QString& lineText);

    // The receipt number the last closed receipt was stored under (0 before any).
    int LastStoredNumber() const;
    // Whether a card row of the last payment text moved no money: refused by the terminal or the
    // cashier.
    bool CardRowRefused() const { return cardRowRefused_; }

    // Copies of the last closed receipt and of the kept card or prepaid slips (refused while a
    // receipt is open or when there is nothing to copy).
    void PrintLastReceiptCopy();
    void PrintSlipCopy(SlipKind kind);

private:
    ClosingReceipt Receipt() const;
    // A return by receipt number's payment: what each kind may still pay back, read from the
    // journal, and "/" alone made the rows that give the rest back in those kinds; `charges` the
    // receipt's card charges with what each has left. False (the cashier told) when the journal
    // cannot be read.
    bool ReturnKindsLeft(PaymentEntry& entry, std::vector<ApprovedCard>& charges);
    // The steps of a payment text, in the order EnterPayment takes them: the entry of the open
    // receipt (its approvals standing as a sale's charge or a return's refunds); a return made
    // ready to pay back (what each kind may pay back, the vouchers cancelled at their service);
    // the text read (a deposit line put first on a receipt of none); a refusal shown, or the
    // payment taken and the receipt closed.
    PaymentEntry EntryOfReceipt(const QString& lineText) const;
    bool ReadyToPayBack(PaymentEntry& entry, std::vector<ApprovedCard>& charges);
    // `depositLine`: the customer's deposit line was put on the receipt for it.
    PaymentResult ReadPayment(PaymentEntry& entry, bool& depositLine);
    // Shows the refusal and empties the field when it says so; `dropDepositLine` takes off the
    // deposit line put for it. False.
    bool RefusePayment(const PaymentResult& result, bool dropDepositLine);
    // Books the accepted payment on the receipt, shows it, reserves its vouchers and closes the
    // receipt. True when it was closed.
    bool TakePayment(const PaymentResult& result, bool isReturn);
    bool Close();
    // The printing of the receipt under `marked`, each step of it kept by the marker.
    ReceiptPrintJob PrintJob(MarkedClosing& marked, const QString& kasierisFullName);
    // A receipt paid and wholly printed: marked printed, its card slip (`cardSlip`) and vouchers
    // done, counted and stored. False when it had to be finished another way.
    bool FinishPrinted(MarkedClosing& marked, bool cardSlip);
    // The one way out of a close that stops once its receipt number is taken (a line the printer
    // did not print, a top-up the terminal refused, a fiscal-memory failure): the receipt is
    // finished now by the rule a start after a kill follows, counted and stored or annulled under
    // its number, before the till takes another key or command; `cause` is said with an
    // annulment; `whollyPrinted` when the close saw it wholly printed. Ends the program when even
    // that cannot be done. True when it was stored.
    bool FinishInterrupted(const QString& cause, bool whollyPrinted);
    // The sale screen emptied for the next receipt once the last one is stored or annulled.
    void ClearClosedReceipt();
    // The journal rows' values of the receipt being closed under `number`.
    ReceiptRows ClosingRows(int number) const;
    void SaveCeku(MarkedClosing& marked);
    // Charges a card row of `payment`, less what earlier approvals of this receipt still cover
    // (`covered`, taken up as the rows use it); a return by receipt number's row is given back as
    // a cancellation of each of its receipt's `charges` it takes. An approval is kept in the
    // pending file at once.
    bool ChargeCardRow(const TApmaksasRinda& row, const PaymentResult& payment, double& covered,
                       const std::vector<ApprovedCard>& charges);
    // Sends one card request of `row`'s amount (a refund: negative) carrying `transactionId` (a
    // cancellation's, of a charge that holds `chargeHolds` cents; -1 for others): on record before
    // it may leave, its answer the moment it arrives, a lost answer settled at once.
    // `cancelsCharge`: a return's cancellation of a charge of the receipt it returns, on record by
    // that charge (charge_ledger.h) from before it may leave the till.
    bool SendCardRequest(const TApmaksasRinda& row, const QString& transactionId, long long chargeHolds,
                         const PaymentResult& payment, bool cancelsCharge = false);
    // Whether the open receipt paid as `payment` would carry a day counter past its width. Asked
    // before the terminal moves money for it: the close would refuse the receipt with the money
    // moved (a refund paid out, a charge taken) and nothing to book it on. False when the counters
    // cannot be read: the close reads them again and decides.
    bool CountersOverflow(const PaymentResult& payment);
    // Adds the request the terminal approved to the open receipt's rows, with its reference.
    void AddApproval(const ApprovedCard& request);
    // The open receipt's approvals and its card request in flight (none: its answer is read),
    // kept in the pending file with what its close needs of `payment` and the sale screen: a
    // return the terminal refunded is finished from it at the next start. False when it could not
    // be written.
    bool KeepOpenCards(const std::optional<ApprovedCard>& request, const PaymentResult& payment);
    // The open receipt's record as KeepOpenCards writes it.
    PendingReceipt OpenCards(const std::optional<ApprovedCard>& request, const PaymentResult& payment) const;
    // A card row's request whose answer was lost, settled at once as a start settles one it finds
    // in flight: the row is not paid, and the cashier is told what became of the money.
    void SettleLostAnswer(const ApprovedCard& request, const PaymentResult& payment);
    [[noreturn]] void FiscalFailure();

    // ClosingHost
    int PrintCekaRinda(const TCekaRinda& line) override;
    QStringList MaksatajaRindas() override;
    void AnuletCeku() override;
    void SetStatusText(const QString& text) override;
    void ShowPazinojums(const QString& text) override;

    SaleWindow& w_;
    SaleEngine& engine_;
    PaymentWindow& p_;
    QString ApmValuta_;
    double valutasKurss_ = 1.0;
    bool cardRowRefused_ = false;
};
