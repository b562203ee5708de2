// The sale engine behind the item field: the entry interpreter, voiding the last line, annulling
// the receipt, the receipt list and sums, and the printed receipt lines. It works on the open
// receipt that the sale window holds and reaches the window's controls and devices through
// SaleWindow.
// Its parts: entering lines (line_entry.cpp, by the steps of line_entry_steps.h), annulling with
// money standing (closing/receipt_annulment.cpp), a return the terminal refunded
// (returns/refunded_return.cpp), finishing an interrupted receipt (recovery/interrupted_receipt.cpp),
// the list, sums and printed lines (sale_engine.cpp).
#pragma once

#include "cashier_rights.h"
#include "item_entry.h"
#include "item_lookup.h"
#include "line_entry_steps.h"
#include "payment_text.h"
#include "receipt_print.h"
#include "receipt_recovery.h"
#include "receipt_state.h"
#include "sale_messages.h"
#include "voucher_steps.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

class TFMProc;
class TPrintClass;
struct TPirkumuSaraksts;
struct PendingReceipt;

// The settings and cashier rights an entry reads, as the window holds them.
struct SaleSettings {
    WeighedLabelFormat Svari;
    LinePrintSettings Druka;
    int NeatrastaPreceNodala = 1;
    bool SilentMessage = false;
    bool NedrukatAnuletosCekus = false;
    bool EkrNosaukDivasRindas = false;
    // The cashier.
    QString Kasieris;
    HeldRights rights;
    double MaxAtlaide = 0;
    std::optional<StockLink> stock;  // the stock link, when it is on
    VoucherSale vouchers;            // how prepaid vouchers are sold
    ClosingSettings closing;         // for a receipt the next start prints again
};

// What the engine needs of the sale window.
class SaleWindow {
public:
    virtual ~SaleWindow() = default;

    virtual TCekasStavoklis& Ceks() = 0;
    virtual SaleSettings Iestatijumi() const = 0;

    // The two ways of telling the user: ShowPazinojums follows command-file mode and feeds its
    // reply (never forced here); a plain dialog is shown in every mode and never replied.
    virtual void ShowPazinojums(const QString& text) = 0;
    virtual void ShowDialog(const QString& text) = 0;
    // TVaiParbaudijat, modal: its caption and the text of lbArtikulaRinda.
    virtual void ShowVaiParbaudijat(const QString& caption, const QString& text) = 0;
    virtual void Beep() = 0;

    // Controls.
    virtual QString EntryText() const = 0;  // edArtikuls
    virtual void SetEntryText(const QString& text) = 0;
    virtual QString DiscountText() const = 0;  // edAtlaide
    virtual void FocusDiscount() = 0;
    virtual QString CustomerCode() const = 0;     // shKlKods
    virtual QString CustomerListKey() const = 0;  // the key value of dblKlientuSaraksts
    virtual CustomerBlock Customer() const = 0;   // the payer fields
    // The payment kind selected in cmbApmaksasVeids: the number its text starts with ("2-Čeks"),
    // -1 when the text names no kind. It equals the list position while no kind is left out.
    virtual int PaymentKindNumber() const = 0;
    virtual int SaleMode() const = 0;  // rdPirkumsStorno: 0 sale, 1 return
    virtual void SetStatusText(const QString& text) = 0;  // panel 0 of the status bar

    // Screens.
    virtual void ShowReceiptList(const TPirkumuSaraksts& list) = 0;
    virtual void ClearReceiptLists() = 0;  // both screens' lists emptied
    // The sums on screen; `returnFigures` when they are a return's (the captions say so).
    virtual void ShowSums(const QString& total, const QString& received, const QString& change, bool returnFigures) = 0;
    // After an annulment: customer fields, the text-copy tick, the customer list, the sale mode,
    // the return-number field, the discount field and the status text.
    virtual void ClearSaleScreen() = 0;

    // Devices and data; the printer may be absent before start-up made it.
    virtual TPrintClass* Printer() = 0;
    virtual TFMProc* FiscalMemory() = 0;
    virtual QSqlDatabase PosDb() = 0;

    // Payment entry, the part of the interpreter that takes "/" texts. The "/" key with lines on
    // the receipt: `key` becomes Enter when a payment text was put into the field. A line text
    // beginning with "/": returns whether the common tail follows.
    virtual void PaymentKey(int& key) = 0;
    virtual bool EnterPayment(const QString& lineText) = 0;

    // The terminal can cancel an approved card row at the till's request (see CancelCard).
    virtual bool CancelsCards() const { return false; }
    // Cancels an approved card row on the terminal (the payment's cancellation with its amount),
    // with the hooks of a CardCanceller (receipt_recovery.h). Without a terminal nothing can be
    // cancelled.
    virtual CardCancellation CancelCard(const ApprovedCard&, const CardRequestHooks& /*hooks*/) {
        return CardCancellation::NotCancelled;
    }
    // The terminal's own record of the payment a TransactionID names; none without a terminal that
    // keeps one, or when it cannot be asked.
    virtual std::optional<CardRecord> CardRecordOf(const QString& /*transactionId*/) { return std::nullopt; }
    // The cashier's answer whether a refund of `amount` (below 0) the terminal's record cannot tell
    // of was given back; none where nobody is there to ask.
    virtual std::optional<bool> RefundGivenOf(double /*amount*/) { return std::nullopt; }
    // Prints one copy of an approved card row's slip, as kept with the approval. Without a
    // terminal there is none.
    virtual void PrintCardSlip(int /*copy*/, const ApprovedCard&) {}
    // A return whose refund the terminal paid out is about to be registered instead of annulled: a
    // driving program's payment that left it open is done. Without a command file, nothing to do.
    virtual void RegisteringRefundedReturn() {}
    // The voucher steps that finish what a receipt being annulled reserved. Without a voucher
    // service or terminal there is nothing to finish.
    virtual VoucherSteps& Vouchers();
};

// The customer display's lower row for a line: quantity x discounted price = amount.
QString DisplejaRinda(double quantity, double price, double amount, int priceDecimals);


class SaleEngine {
public:
    explicit SaleEngine(SaleWindow& window);
    ~SaleEngine();

    // The item field's key handler: Enter (13) and the grave accent (96) enter the field's text
    // (the grave accent is swallowed: key becomes 0); "/" goes to the payment entry.
    void edArtikulsKeyPress(int& key);

    // The look-up of a code as the interpreter does it (quantity of the line being entered).
    // Throws ItemLookupError.
    std::optional<TAtrastaPrece> FindPrece(const QString& code, double quantity);

    // The open receipt is a return the terminal refunded part of (card rows of its payment left
    // unrefunded, money left to pay): it is never annulled, and stays open for the rest.
    std::optional<PartRefund> ReturnRefundedInPart() const;

    // Lines read from a stored receipt (a return by its number) put onto the open receipt as they
    // are, under the bounds every line keeps: none goes on when one is refused (the cashier told).
    bool EnterStoredLines(std::span<const TCekaRinda> lines);

    // Appends the negative copy of the last line; false (nothing added) when the receipt is full.
    bool AnuletRindinu();
    // Annuls the open receipt: a receipt number of its own, printed as annulled, its lines stored
    // in REALIZ flagged 'T', its card money given back, the sale screen emptied. The annulment is
    // kept as a receipt's close keeps itself (the pending file and the marker) from its number on,
    // and finished by the close's own finishing step: rows the database refuses stay kept for the
    // next receipt or the next start. A return whose every card row the terminal refunded is not
    // annulled but registered under its number (RegisterRefundedReturn); one it refunded part of
    // stays open, with what is left to pay said. The receipt stays open (with nothing taken) while
    // another program holds the fiscal memory's store, or while an earlier receipt cannot be
    // stored yet.
    // Ends the program when the fiscal memory, the printer or the next receipt's header fails.
    void AnuletCeku();
    // The customer walks away from a sale the terminal charged part of ("--", or the program's
    // end): each standing charge is cancelled on the terminal before the receipt is annulled, so
    // no number is given up while the card still holds money. False when one is not cancelled
    // (declined, its dialog closed): the receipt stays open with what still stands, and the
    // cashier is told how to go on.
    bool CancelStandingCharges();
    // The receipt an earlier close or annulment could not store, stored now, before another one
    // takes the pending file and the marker: false (the cashier told) while the database still
    // refuses it.
    bool StoreUnstoredReceipt(VoucherSteps& vouchers);
    bool StoreUnstoredReceipt() { return StoreUnstoredReceipt(w_.Vouchers()); }

    // Finishes a receipt whose closing was cut short (see receipt_recovery.h): at start-up, once
    // the printer has its first header, what an earlier run left; in the running till, what a
    // fault stopped the close at. The vouchers it reserved first, by the receipt's own rule (bought
    // and printed for a receipt finished as paid, else released), then the receipt itself: counted
    // and stored, or annulled under its number. What became of the vouchers is said with the
    // receipt's message, or alone when there was no receipt to finish.
    // `whollyPrinted`: the running close saw the receipt wholly printed.
    ReceiptRecovery FinishInterruptedReceipt(VoucherSteps& vouchers, bool whollyPrinted = false);

    void RefreshPirkumuSaraksts();
    void ShowSummas();

    // One receipt line on both stations; -1 (after the department message) for a department
    // below 1, else 1.
    int PrintCekaRinda(const PrintedLine& line);
    // The number block of a receipt: number, service date, the return banner on a return
    // receipt, the payer block and a rule; keeps the number and the texts for the copy.
    void PrintCekaSakums(int number);

private:
    // The item field's text entered, step by step (line_entry_steps.h).
    void EnterText();
    // An entry that is no item line: a payment, the receipt annulled, the last line voided, nothing.
    void EnterCommand(EntryKind kind, const QString& lineText);
    // A step's refusal shown as it says: true when there was one.
    bool Refused(const EntryCheck& refusal);
    template <class T>
    bool Refused(const EntryStep<T>& step) {
        const EntryRefusal* refusal = std::get_if<EntryRefusal>(&step);
        return refusal && Refused(EntryCheck(*refusal));
    }
    // The line checked for the open receipt, under the window's settings.
    EntryCheck CheckLine(const TCekaRinda& line) const;
    // The line appended, shown on the customer display and in the receipt list.
    void PutLine(const TCekaRinda& line);
    void Tail();
    void ClearPreviousReceipt();
    void EndProgram(const QString& reason);
    // The open receipt annulled under its number; false when it stays open.
    bool AnnulOpenReceipt();
    // The annulment of the open receipt on record with its number (the pending file, the marker,
    // the counter); none when it stays open or the program ends.
    std::optional<PendingReceipt> AnnulmentOnRecord(TFMProc& fm);
    // The annulment on record printed, its marker saying so; false when the program ends.
    bool PrintAnnulment(TPrintClass& printer, TFMProc& fm, PendingReceipt& annulment);
    // The annulment numbered `number` finished as a close finishes; false when the program ends.
    bool FinishAnnulment(int number, bool printed);
    // The charge at `index` of the open receipt's approvals cancelled on the terminal; false when
    // it stands.
    bool CancelStandingCharge(std::size_t index);
    // Instead of its annulment: an open return whose every card row the terminal refunded before
    // it got its number is registered under its number, as the next start would register it (the
    // customer has the money, which is never taken back). False while it stays open (the store
    // held by another program).
    bool RegisterRefundedReturn(TFMProc& fm);
    // An annulment the fiscal memory's store held back, finished before the receipt takes
    // anything more; false while it still cannot be.
    bool FinishWaitingAnnulment();

    static QDate Today();

    SaleWindow& w_;
    std::unique_ptr<TPrecuMekletajs> lookup_;
};
