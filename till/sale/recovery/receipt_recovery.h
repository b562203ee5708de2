// Finishing at a start the receipt whose close was cut short, from its record (pending_receipt.h).
// RecoverPendingReceipt finishes a receipt whose marker is still set, exactly once: counted if it
// was not, stored if it was not, its stock moved for the lines not yet moved; a receipt cut before
// it was wholly printed is annulled under its own number, unless a card paid it: that one is
// printed again in full and finished. A receipt with a top-up the terminal never confirmed is
// annulled all the same (pending_vouchers.h). A marker or a file left standing for a receipt
// REALIZ already holds is only cleared away.
//
// A request whose answer was never read is first settled from the terminal's record: a payment it
// holds whole is an approval, one it never made is as if never sent. A receipt the till never
// numbered has its approvals, and a payment the terminal cannot tell of, cancelled on the
// terminal at the next start; a refund is never taken back (that would be a new
// charge): a return whose every card row the terminal refunded takes its number at the next start,
// or when the running till would annul it, and is finished as a numbered one. A return the terminal
// refunded only part of comes back open, as it was, for the rest to be paid; of a refund
// unanswered the cashier is told, the return not stored.
// Each cancellation is kept as asked for before it is sent (one that cannot be kept is not sent):
// a start that finds one asked with no answer settles it from the terminal's record of its charge
// (given back; not given back, so the charge is cancelled with the others); one the terminal cannot
// tell of, or whose own answer is lost again, is not sent twice and the cashier checks the terminal.
#pragma once

#include "card_request.h"
#include "closing_receipt.h"
#include "pending_receipt.h"
#include "receipt_print.h"
#include "receipt_state.h"
#include "stock_link.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

class TFMProc;
class TPrintClass;

// Cancels an approved card charge on the terminal, calling `hooks.sending` just before the
// cancellation goes out (nothing is sent when it returns false: the cancellation not on record) and
// `hooks.refused` the moment the terminal's refusal is read, before its message waits for anyone.
using CardCanceller = std::function<CardCancellation(const ApprovedCard&, const CardRequestHooks& hooks)>;

// The card money of an unfinished receipt once settled without it, in amounts. What of it is left
// to a person (a charge not given back, a cancellation or a refund unanswered, a refund paid out)
// is kept on record for the person (untold_messages.h) before the pending file drops it.
struct SettledCards {
    double cancelled = 0;     // charges the terminal gave back
    double notCancelled = 0;  // approved charges it did not give back
};

// What a start-up's recovery did.
struct ReceiptRecovery {
    // CardsCancelled: a receipt never numbered had its approved card rows cancelled, or its refunds
    // left paid out (number 0).
    // NotRegistered: a receipt whose number was never taken (its file written, its marker not):
    // nothing of it printed or counted, it is gone (number 0).
    // Unsettled: the pending file could not be read, so what it stood for is left to the cashier,
    // whom the message tells what to check; the marker, if any, is cleared (its number, or 0).
    // Reopened: a return the terminal refunded part of, or one a voucher of which its service was
    // asked to cancel, open when the till ended (or numbered and cut before it was wholly printed,
    // that number annulled): it is open again (`reopened`), its refunds and vouchers standing, for
    // the rest to be paid; its file stays (number 0).
    enum Outcome { Nothing, Finished, Annulled, Failed, CardsCancelled, NotRegistered, Unsettled, Reopened } outcome = Nothing;
    int number = 0;
    QString message;  // for the cashier (and the command file's answer); empty when Nothing
    // What the message says beside the outcome itself (card money, vouchers), for an annulment the
    // running till finishes, which needs no word of an interruption.
    QString notes = {};
    // Failed because the database refused the rows (its text): the receipt stays pending, its
    // marker and file kept, for the next receipt or the next start to store it; refusedAs says
    // what it is settled as on paper and in the fiscal memory (Finished or Annulled).
    QString storeRefusal = {};
    Outcome refusedAs = Nothing;
    // Unsettled: its marker said it was counted, so its sale is in the day's counters.
    bool counted = false;
    std::optional<PendingReceipt> reopened = {};
    // Finished with goods whose balance the start could not tell moved or not (StockToCheckMessage):
    // for the cashier, in a box of its own; empty when none.
    QString stockToCheck = {};
};

// What recovery works with: the till's devices, database and folder, and how annulled receipts
// are printed.
struct RecoveryContext {
    TFMProc& fm;
    TPrintClass& print;
    QSqlDatabase posDb;
    std::filesystem::path folder;
    LinePrintSettings druka;
    bool printAnnulled = true;  // false with NedrukatAnuletosCekus
    QDate today;
    std::optional<StockLink> stock = {};  // the stock link, when it is on
    std::function<void(const QString&)> tell = [](const QString&) {};  // a stock change or order marking refused
    // Printing a card-paid receipt again in full: the closing settings and the card cancellation
    // on the terminal (CardCanceller).
    ClosingSettings closing = {};
    CardCanceller cancelCard = [](const ApprovedCard&, const CardRequestHooks&) { return CardCancellation::NotCancelled; };
    // The running close knows the receipt was wholly printed although its marker may not say so
    // (the module did not take the mark): it is finished as paid all the same.
    bool whollyPrinted = false;
    // One copy of an approval's card slip (2 the customer's, below the receipt; 1 the merchant's),
    // followed by the next receipt's header, as the close prints it.
    std::function<void(int copy, const ApprovedCard&)> printCardSlip = [](int, const ApprovedCard&) {};
    // The terminal's own record of the payment a TransactionID names (none: it cannot be asked or
    // cannot tell): a refund in flight is settled from it before anything is left to a person.
    std::function<std::optional<CardRecord>(const QString& transactionId)> cardRecord = [](const QString&) {
        return std::optional<CardRecord>{};
    };
    // A person's answer for a refund in flight the terminal's record cannot tell of (`amount` below
    // 0): given back or not. None when nobody is there to ask (a till a program drives): the
    // refund is then left to a person through the message that tells of it.
    std::function<std::optional<bool>(double amount)> askRefundGiven = [](double) { return std::optional<bool>{}; };
};

ReceiptRecovery RecoverPendingReceipt(RecoveryContext& ctx);
// The card request `open` keeps in flight whose answer was never read (a kill before it was read,
// or an answer lost on the way) settled, once, by a start as by the running till: a charge is
// cancelled on the terminal, the cancellation on record in its place the moment it may go out and
// settled as one asked with no answer when its own answer is lost; a refund is never asked again
// nor taken back (that would be a new charge). Either way the request leaves the record, what
// became of it added to `settled`, and what is left to a person kept for the person first;
// `steps` names the closing steps it reaches.
void SettleCardRequest(PendingReceipt& open, const std::filesystem::path& file, const CardCanceller& cancelCard,
                       std::string_view steps, SettledCards& settled);
// A cancellation the record keeps as asked for with no answer read (a kill before its answer, or
// an answer lost): the terminal may have given the charge back or not, so it is neither asked again
// nor booked. It leaves the record (its charge left the approvals when it was asked for), with
// CancellationUnansweredMessage kept for a person to check the terminal. Nothing when the record
// keeps none.
void SettleUnansweredCancellation(PendingReceipt& open, const std::filesystem::path& file);
// Whether the next RecoverPendingReceipt finishes the file's receipt as paid (by the rule it
// follows itself), for the vouchers it reserved; empty when the marker cannot be read.
std::optional<bool> PendingReceiptIsPaid(TFMProc& fm, const std::filesystem::path& file, bool whollyPrinted = false);
// A reopened receipt as the sale window holds it: its lines, its order lines and its refunds, in
// return mode. The window's own fields (the mode switch, the customer) follow from the record.
void ReopenReceipt(const PendingReceipt& reopened, TCekasStavoklis& open);
// The file keeps an open return whose every card row the terminal refunded (numbered or not):
// finished, it is registered as that return, never annulled.
bool RefundedReturnOnRecord(const std::filesystem::path& file);
