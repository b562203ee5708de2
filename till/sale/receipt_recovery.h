// Closing a receipt so that a till that dies part way finishes it at its next start. Before the
// first byte of a receipt goes to the printer, a file beside the journal keeps what finishing it
// needs (its lines, payments, journal-row values and the counter texts it leaves) and the marker
// record CSLEGSANA in the fiscal memory names the receipt and how far its closing came; the marker
// moves with the closing's steps and is cleared last. RecoverPendingReceipt finishes a receipt
// whose marker is still set, exactly once: counted if it was not, stored if it was not, its stock
// moved for the lines not yet moved; a receipt cut before it was wholly printed is annulled under
// its own number, unless a card paid it: that one is printed again in full and finished. A
// receipt with a top-up the terminal never confirmed is annulled all the same (pending_vouchers.h).
// A marker or a file left standing for a receipt REALIZ already holds is only cleared away.
//
// The file also keeps the card rows the terminal approved for the open receipt, from the moment
// of the approval (the receipt's number is 0 until it is taken), and the card request on its way
// to the terminal, from before it is sent until its answer is read; a return's refund is such a
// request, made before the return is numbered. A receipt the till never numbered has its
// approvals, and a payment whose answer was lost, cancelled on the terminal at the next start; a
// refund is never taken back (that would be a new charge): a return whose every card row the
// terminal refunded takes its number at the next start, or when the running till would annul it,
// and is finished as a numbered one, and of a refund unanswered, or of only part of a return's
// refunds, the cashier is told, the return not stored. Each cancellation is kept as asked for
// before it is sent: a start that finds one asked with no answer sends no other and tells the
// cashier to check the terminal.
#pragma once

#include "closing_receipt.h"
#include "fiscal_registration.h"
#include "receipt_order_lines.h"
#include "receipt_print.h"
#include "receipt_store.h"
#include "unknown_outcome.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class TFMProc;
class TPrintClass;

inline const QString kReceiptMarker = QStringLiteral("CSLEGSANA");
inline constexpr int kReceiptMarkerSize = 12;  // receipt number in 11 characters, then the step
// The pending receipt's file in the till's working folder, beside the journal's folder.
inline constexpr const char* kPendingReceiptFile = "NepabeigtsCeks.json";

// How far the closing of the marked receipt came.
enum class ClosingStep : char {
    Numbered = 'N',  // number taken; the receipt may be partly printed
    Printed = 'P',   // wholly printed, not counted
    Counted = 'S',   // counted in the fiscal memory, not yet stored in REALIZ
};

struct ReceiptMarker {
    int number = 0;
    ClosingStep step = ClosingStep::Numbered;
};

// The marker's text; blank when no receipt is being closed.
QString ReceiptMarkerText(const ReceiptMarker& marker);
// Writes the marker (the record is made on its first write); ClearReceiptMarker blanks it.
bool WriteReceiptMarker(TFMProc& fm, const ReceiptMarker& marker);
bool ClearReceiptMarker(TFMProc& fm);

// Everything needed to finish a receipt without the sale window.
struct PendingReceipt {
    int number = 0;
    bool isReturn = false;
    std::vector<TCekaRinda> lines;
    TApmaksas payments{};
    double CekaSumma = 0;
    double Sanemts = 0;
    QString ApmValuta;
    double valutasKurss = 1.0;
    ReceiptRows rows;                     // rows.CekaNr is the number
    std::vector<CounterRecord> counters;  // the counter texts once this receipt is counted
    // Lines whose stock change is made, once the rows are stored: the stock database is outside
    // the fiscal memory's and REALIZ's transactions, so a finished receipt goes on from here and
    // no line moves the stock twice.
    std::size_t stockLines = 0;
    std::vector<ApprovedCard> approvedCards;  // money the card terminal took for this receipt
    // A card request sent (or about to be sent) to the terminal whose answer is not read yet:
    // money in flight, negative for a refund.
    std::optional<ApprovedCard> cardRequest;
    // The cancellation of an approval or of a request whose answer was lost, sent (or about to be
    // sent) to the terminal by a start, its answer not read yet.
    std::optional<ApprovedCard> cancelRequest;
    // The order lines the receipt pays: marked paid once the rows are stored, by the close or by
    // the start that finishes the receipt.
    std::vector<OrderLineOnReceipt> orderLines;
    // The receipt is being annulled under its number (by the cashier, a driving program or a close
    // that cannot go on): whatever paid it, it is finished annulled, its card money given back.
    bool annulled = false;
    // The annulment is on paper. Kept here as well as by the marker's "printed" step, which the
    // fiscal memory may not take (another program holding its store, a refused write): a start
    // that finishes the annulment never prints it a second time.
    bool annulmentPrinted = false;
    // Numbered, nothing of it on paper yet: its first printing, by the close or a start, is not
    // marked as printed again. Cleared before that printing begins, so a start after a kill in it
    // marks its reprint.
    bool unprinted = false;

    ClosingReceipt closing() const;
    // Card money of the open receipt is on record: approved, asked for, or being cancelled.
    bool holdsCardMoney() const { return !approvedCards.empty() || cardRequest || cancelRequest; }
};

// Written whole beside the old file, synced and renamed over it, so that a kill leaves either the
// old file or the new one; the vouchers the old one keeps stay (pending_vouchers.h). False when it
// cannot be written.
bool SavePendingReceipt(const std::filesystem::path& file, const PendingReceipt& receipt);
std::optional<PendingReceipt> LoadPendingReceipt(const std::filesystem::path& file);
// The open receipt's approved card rows and its card request in flight, kept before the request
// is sent and before anything else happens after its answer; none of either removes a file that
// holds nothing else (a numbered receipt's file stays).
void KeepApprovedCards(const std::filesystem::path& file, const PendingReceipt& open);
// Removes the file once the marker is cleared.
void DropPendingFile(const std::filesystem::path& file);
// A record file (a receipt's or a cash booking's) that is there but does not read as one is
// renamed with this suffix, kept for whoever checks what it stood for.
inline constexpr const char* kUnreadableRecordSuffix = ".bojats";
// True when the file was there and unreadable, and is now set aside.
bool SetAsideUnreadableRecord(const std::filesystem::path& file);
// The file's JSON object as it stands (none when there is no readable one), and the whole object
// written beside it, synced and renamed over it (false when it cannot be written): every part of
// the file, the receipt's and the vouchers', is read and written through these.
std::optional<QJsonObject> ReadPendingJson(const std::filesystem::path& file);
bool WritePendingJson(const std::filesystem::path& file, const QJsonObject& all);
// Driven by a command file, a stored receipt's answer is owed until the reply file is written: the
// file, so marked, stays after the marker is cleared, as a cleared marker alone looks like one
// never written. The receipt's number while the file says its answer is owed.
std::optional<int> OwedAnswer(const std::filesystem::path& file);
// Whether the next RecoverPendingReceipt finishes the file's receipt as paid (by the rule it
// follows itself), for the vouchers it reserved; empty when the marker cannot be read.
std::optional<bool> PendingReceiptIsPaid(TFMProc& fm, const std::filesystem::path& file, bool whollyPrinted = false);
// The file keeps an open return whose every card row the terminal refunded (numbered or not):
// finished, it is registered as that return, never annulled.
bool RefundedReturnOnRecord(const std::filesystem::path& file);

// The marker's share of closing one receipt, in the order the close runs it. Each step returns
// false on a fiscal-memory (or file) failure, already reported by TFMProc.
class MarkedClosing {
public:
    // `rows` gives the journal rows' values for the number the receipt gets.
    MarkedClosing(TFMProc& fm, std::filesystem::path file, const ClosingReceipt& receipt, const ClosingSettings& settings,
                  std::function<ReceiptRows(int number)> rows);

    // ReceiptPrintJob::prepare: the counter texts the receipt will leave (taxRates is NOD_D_SUM
    // as just read).
    CounterCheck prepare(const QString& taxRates);
    // Before printing: the order lines the receipt pays.
    void paysOrderLines(std::vector<OrderLineOnReceipt> lines) { pending_.orderLines = std::move(lines); }
    // ReceiptPrintJob::beforePrinting, after prepare: the pending file, then the marker "numbered".
    bool beforePrinting(int number);
    // ReceiptPrintJob::printingBegins: a receipt a start would print again in full (card money on
    // it) is on record as on paper, perhaps, from here on. False when the file could not say so.
    bool printingBegins();
    // After the whole receipt is printed: the marker "printed".
    bool printed();
    // The counters and the marker "counted" as one.
    bool count();
    // Once the rows are stored, with the stock link on: the lines' stock changes, each kept in the
    // pending file as it is made (see UpdateReceiptStock for `tell`).
    void moveStock(const StockLink& stock, const std::function<void(const QString&)>& tell);
    // Once the rows are stored, before done: the order lines marked paid; a refusal is told.
    void markOrderLinesPaid(const QSqlDatabase& posDb, const std::function<void(const QString&)>& tell);
    // Once the rows are stored (and the stock moved): the marker cleared and the file removed, or
    // kept marked when the receipt's answer is owed (see OwedAnswer).
    bool done(bool answerOwed = false);
    // A receipt that could not be printed in full stays open: its marker goes, and its file too
    // unless it keeps approved card rows (then it goes back to number 0).
    void abandon();
    // The card rows approved for the receipt, kept in the file from the number on (at once when
    // the number is taken).
    void keepApprovedCards(const std::vector<ApprovedCard>& cards);

    const PendingReceipt& pending() const { return pending_; }

private:
    TFMProc& fm_;
    std::filesystem::path file_;
    const ClosingReceipt& receipt_;
    ClosingSettings settings_;
    std::function<ReceiptRows(int)> rows_;
    PendingReceipt pending_;
};

// What a start-up's recovery did.
struct ReceiptRecovery {
    // CardsCancelled: a receipt never numbered had its approved card rows cancelled, or its refunds
    // left paid out (number 0).
    // NotRegistered: a receipt whose number was never taken (its file written, its marker not):
    // nothing of it printed or counted, it is gone (number 0).
    // Unsettled: the pending file could not be read, so what it stood for is left to the cashier,
    // whom the message tells what to check; the marker, if any, is cleared (its number, or 0).
    enum Outcome { Nothing, Finished, Annulled, Failed, CardsCancelled, NotRegistered, Unsettled } outcome = Nothing;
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
    // on the terminal (false when it did not go through).
    ClosingSettings closing = {};
    std::function<bool(const ApprovedCard&)> cancelCard = [](const ApprovedCard&) { return false; };
    // The running close knows the receipt was wholly printed although its marker may not say so
    // (the module did not take the mark): it is finished as paid all the same.
    bool whollyPrinted = false;
};

ReceiptRecovery RecoverPendingReceipt(RecoveryContext& ctx);

// Messages.
// Several messages of one outcome, a line each, those of unknown outcome first: the answer a
// driving program reads then begins with kUnknownOutcome whenever any of them does.
QString JoinMessages(const QStringList& messages);
QString FinishedAfterInterruption(int number);
QString AnnulledAfterInterruption(int number);
// The approved card amounts of a receipt never numbered, given back to the card or, when the
// terminal did not take the cancellation, to be cancelled by hand.
QString CardsCancelledAfterInterruption(double amount);
QString CardNotCancelledMessage(double amount);
// Said with the annulment of a receipt whose top-up the terminal never confirmed.
inline const QString kTopUpNotConfirmedMessage =
    QStringLiteral("Priekšapmaksas karte netika izsniegta, čeks netika ieskaitīts !!!");
// A card payment whose answer was lost and whose cancellation the terminal did not take (it never
// approved it, or could not be reached), and a return's refund whose answer was lost (the return
// is not stored).
QString CardRequestNotCancelledMessage(double amount);
QString RefundUnansweredMessage(double amount);
// A refund the terminal approved for a return that never got its number and is not finished (it
// was annulled, or the terminal refunded only part of it).
QString RefundOfUnfinishedReturnMessage(double amount);
// A cancellation an earlier start asked of the terminal whose answer it never read: not asked
// again, the cashier checks the terminal.
QString CancellationUnansweredMessage(double amount);
// Said of a receipt whose number was never taken when its close ended.
inline const QString kNotRegisteredMessage =
    QStringLiteral("Pārtrauktais čeks netika reģistrēts, nositiet pirkumu vēlreiz !!!");
// Said of an annulment whose number was never taken when the till ended: its lines are gone, as
// the annulment meant, and nothing of it is to be sold again.
inline const QString kAnnulledUnnumberedMessage =
    QStringLiteral("Čeks anulēts pēc pārtraukuma, numurs netika piešķirts !!!");
// A marked receipt that REALIZ does not hold and whose pending file is missing or unreadable,
// counted or not as its marker says (not counted, whether a card paid it is not known).
QString UnfinishedWithoutRecordMessage(int number, bool counted);
// A pending file that does not read, with no receipt marked: the receipt was stored or never
// numbered, so only card money or vouchers its close took before the number can be left.
inline const QString kUnreadableUnmarkedReceiptMessage =
    kUnknownOutcome +
    QStringLiteral("Nepabeigtā čeka fails NepabeigtsCeks.json nav nolasāms: pārbaudiet, vai pēdējā nepabeigtā pirkuma "
                   "kartes maksājums terminālī vai rezervētie kuponi nav jāatceļ !!!");
// What kept an interrupted receipt from being finished, named to the cashier: what to mend before
// the till is started again.
enum class RecoveryFault { Printer, FiscalMemory, Database };
QString RecoveryFailedMessage(RecoveryFault cause);
