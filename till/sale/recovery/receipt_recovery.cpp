#include "receipt_recovery.h"

#include "answered_receipt.h"
#include "charge_ledger.h"
#include "closing_steps.h"
#include "fmproc.h"
#include "head_lines.h"
#include "marked_closing.h"
#include "payment_kinds.h"
#include "payment_text.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "pending_vouchers.h"
#include "printclass.h"
#include "realiz_rows.h"
#include "receipt_number.h"
#include "receipt_printing.h"
#include "recovery_decisions.h"
#include "recovery_messages.h"
#include "untold_messages.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

std::optional<Stored> storedInRealiz(const QSqlDatabase& db, int number) {
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT COUNT(*), MAX(ANULETS) FROM REALIZ WHERE CEKA_NR = :CEKA_NR")))
        return std::nullopt;
    query.bindValue(QStringLiteral(":CEKA_NR"), number);
    if (!query.exec() || !query.next()) return std::nullopt;
    if (query.value(0).toInt() == 0) return Stored::No;
    return query.value(1).toString() == QStringLiteral("T") ? Stored::Annulled : Stored::Sold;
}

// The receipt counter holds at least the marked number (on the kinds without transactions the
// marker is written before the counter).
bool counterReaches(TFMProc& fm, int number) {
    QString text;
    if (!fm.FMRead(QStringLiteral("CEKANRCOUN"), text)) return false;
    bool ok = false;
    const long long counter = text.left(kReceiptNumberWidth).trimmed().toLongLong(&ok);
    if (ok && counter >= number) return true;
    return fm.FMWrite(QStringLiteral("CEKANRCOUN"), CekaNrTeksts(number));
}

// One receipt line on both stations: 1, or -1 when the printer failed.
int printLine(RecoveryContext& ctx, const TCekaRinda& line) {
    for (const QString& text : CekaRindasTeksts(ctx.druka, PrintedLineOf(line)))
        if (ctx.print.DrukaUzAbam(text, 1) < 0) return -1;
    return 1;
}

// The annulled receipt on paper, with the drawer opened as for any annulment.
bool printAnnulled(RecoveryContext& ctx, const PendingReceipt& pending) {
    ctx.print.AtverNaudasLadi();
    LastReceipt notStored;
    return PrintAnnulledReceipt(
               ctx.print, [&] { PrintCekasGalvu(ctx.print, pending.number, ctx.today, pending.isReturn, {}, notStored); },
               pending.lines, [&](const TCekaRinda& line) { return printLine(ctx, line); }) == kPrintAnnulledPrinted;
}

// The approvals keep their card slips until the merchant's copies are printed (KeepSlipsPrinted).
bool slipsFollow(const PendingReceipt& pending) {
    return std::any_of(pending.approvedCards.begin(), pending.approvedCards.end(),
                       [](const ApprovedCard& card) { return !card.slip.isEmpty(); });
}

void printSlips(RecoveryContext& ctx, const PendingReceipt& pending, int copy) {
    for (const ApprovedCard& card : pending.approvedCards)
        if (!card.slip.isEmpty()) ctx.printCardSlip(copy, card);
}

// A card-paid receipt cut before it was wholly printed, printed again in full under its number
// (marked so when some of it may be on paper already), the customer's card slips below it.
bool printPaid(RecoveryContext& ctx, const PendingReceipt& pending, bool again) {
    QString taxRates;
    if (!ctx.fm.FMRead(QStringLiteral("NOD_D_SUM"), taxRates)) return false;
    LastReceipt notStored;
    if (PrintCekasGalvu(ctx.print, pending.number, pending.rows.Datums, pending.isReturn, {}, notStored) < 0) return false;
    if (again && ctx.print.DrukaUzAbam(kReprintLine, 1) < 0) return false;
    for (const TCekaRinda& line : pending.lines)
        if (printLine(ctx, line) < 0) return false;
    const QDateTime when(pending.rows.Datums, QTime::fromString(pending.rows.Laiks, QStringLiteral("HH:mm:ss")));
    for (const QString& line : ReceiptClosingLines(pending.closing(), ctx.closing, taxRates, ctx.print, when,
                                                   pending.rows.KasierisFullName))
        if (ctx.print.DrukaUzAbam(line, 1) < 0) return false;
    if (slipsFollow(pending)) {
        ctx.print.DrukaUzCeka(QStringLiteral("\n\n"), false, 2);
        printSlips(ctx, pending, 2);
        return true;
    }
    ctx.print.DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 2);
    return ctx.print.DrukaCekaGalvu() >= 0;
}

// Each cancellation moves from the record's approvals (or its request) to the record as asked for
// the moment it is sent (not while its dialog waits for the cashier), and leaves it once answered:
// a kill here cancels nothing twice, a kill before it went out asks it again at the next start, and
// a cancellation asked with no answer is not asked again. `steps` names the steps it reaches: one
// about to go out ("-cancel-sent"), one answered ("-cancelled"). A charge the terminal does not give
// back leaves the record with `notGivenBack` kept for a person in its place, the moment the refusal
// is read: a kill while its message waits for the cashier leaves no cancellation in flight. A
// request whose answer was lost (`lostRequest`) that the terminal says it never made is settled with
// nothing left to a person: no money of it stands on the card.
CardCancellation cancelOnRecord(PendingReceipt& pending, const std::filesystem::path& file, const ApprovedCard& card,
                                const CardCanceller& cancelCard, std::string_view steps, const QString& notGivenBack,
                                bool lostRequest = false) {
    const std::string prefix(steps);
    bool refusalKept = false;
    const auto notCancelled = [&] {
        if (refusalKept) return;
        refusalKept = true;
        KeepUntold(file.parent_path(), card.transactionId, notGivenBack);
        pending.cancelRequest.reset();
        KeepApprovedCards(file, pending);
    };
    const auto neverMade = [&] {
        pending.cancelRequest.reset();
        KeepApprovedCards(file, pending);
    };
    CardRequestHooks hooks;
    hooks.sending = [&] {
        pending.cancelRequest = card;
        if (!KeepApprovedCards(file, pending)) return false;
        ReachClosingStep(prefix + "-cancel-sent");
        return true;
    };
    hooks.refused = notCancelled;
    if (lostRequest) hooks.unknownCharge = neverMade;
    const CardCancellation done = cancelCard(card, hooks);
    // One whose answer is lost now is settled as one an earlier start found so.
    if (done == CardCancellation::Unanswered) {
        SettleUnansweredCancellation(pending, file);
    } else if (done == CardCancellation::NotCancelled) {
        notCancelled();
    } else if (done == CardCancellation::NeverMade) {
        neverMade();
    } else {
        pending.cancelRequest.reset();
        KeepApprovedCards(file, pending);
    }
    ReachClosingStep(prefix + "-cancelled");
    return done;
}

constexpr std::string_view kRecoverySteps = "recovery-card";

// A cancellation the record keeps as asked for with no answer read, settled from the terminal's
// record of the charge it cancels: given back, it is counted as cancelled; not given back, the
// charge stands and goes back among the approvals, to be cancelled with them; a charge the terminal
// never made leaves nothing. One the terminal cannot tell of stays for a person
// (SettleUnansweredCancellation).
void settleCancellationByRecord(const RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file,
                                SettledCards& settled) {
    if (!pending.cancelRequest) return;
    const ApprovedCard charge = *pending.cancelRequest;
    const std::optional<CardRecord> record = ctx.cardRecord(charge.transactionId);
    const RecordedOutcome outcome = SettledByRecord(-Cents(charge.Summa), Cents(charge.Summa), record);
    if (outcome == RecordedOutcome::CannotTell) return;
    if (outcome == RecordedOutcome::Done) settled.cancelled += charge.Summa;
    else if (record->found) pending.approvedCards.insert(pending.approvedCards.begin(), charge);
    pending.cancelRequest.reset();
    KeepApprovedCards(file, pending);
}

// A receipt never numbered: nothing of it was printed or counted, so the card's money goes back,
// and a payment whose answer was lost is cancelled too (the terminal refuses the cancellation of
// one it never approved). A refund is never taken back: that would be a new charge, which only the
// cashier may make.
ReceiptRecovery cancelApprovedCards(RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file) {
    SettledCards settled;
    settleCancellationByRecord(ctx, pending, file, settled);
    SettleUnansweredCancellation(pending, file);
    while (!pending.approvedCards.empty()) {
        const ApprovedCard card = pending.approvedCards.front();
        pending.approvedCards.erase(pending.approvedCards.begin());
        if (card.Summa > 0) {
            const CardCancellation done =
                cancelOnRecord(pending, file, card, ctx.cancelCard, kRecoverySteps, CardNotCancelledMessage(card.Summa));
            if (done == CardCancellation::Cancelled) settled.cancelled += card.Summa;
            else if (done == CardCancellation::NotCancelled) settled.notCancelled += card.Summa;
            continue;
        }
        // A refund approved for a return that is not counted stays paid out; the cashier is told.
        KeepUntold(file.parent_path(), card.transactionId, RefundOfUnfinishedReturnMessage(card.Summa));
        KeepApprovedCards(file, pending);
        ReachClosingStep("recovery-card-cancelled");
    }
    SettleCardRequest(pending, file, ctx.cancelCard, kRecoverySteps, settled);
    QStringList said;
    if (settled.notCancelled == 0 && settled.cancelled != 0) said << CardsCancelledAfterInterruption(settled.cancelled);
    // With what an earlier run left to a person and never told.
    said << UntoldMessages(ctx.folder);
    // Nothing moved on the card (its request the terminal never made): the receipt is simply gone.
    if (said.isEmpty()) said << kNotRegisteredMessage;
    return {ReceiptRecovery::CardsCancelled, 0, JoinMessages(said)};
}

}  // namespace

void SettleUnansweredCancellation(PendingReceipt& open, const std::filesystem::path& file) {
    const std::optional<ApprovedCard> asked = open.cancelRequest;
    if (!asked) return;
    KeepUntold(file.parent_path(), asked->transactionId, CancellationUnansweredMessage(asked->Summa));
    open.cancelRequest.reset();
    KeepApprovedCards(file, open);
}

void SettleCardRequest(PendingReceipt& open, const std::filesystem::path& file, const CardCanceller& cancelCard,
                       std::string_view steps, SettledCards& settled) {
    const std::optional<ApprovedCard> request = open.cardRequest;
    if (!request) return;
    open.cardRequest.reset();
    const CardCancellation done =
        request->Summa > 0
            ? cancelOnRecord(open, file, *request, cancelCard, steps, CardRequestNotCancelledMessage(request->Summa), true)
            : CardCancellation::NotCancelled;
    if (done == CardCancellation::Cancelled) {
        settled.cancelled += request->Summa;
    } else if (done == CardCancellation::NotCancelled) {
        if (request->Summa < 0) {
            KeepUntold(file.parent_path(), request->transactionId, RefundUnansweredMessage(request->Summa));
            KeepApprovedCards(file, open);
            ReachClosingStep(std::string(steps) + "-cancelled");
        }
    }
}

namespace {

ReceiptRecovery failed(int number, RecoveryFault cause) {
    return {ReceiptRecovery::Failed, number, RecoveryFailedMessage(cause)};
}

// A return whose every card row the terminal has refunded, and whose payment gives back all of it:
// the customer has the money, which is never taken back, so the return is what stands to be
// finished. The file holds the payment's rows from before its first refund was asked for; rows
// that give back less (card rows refunding part of a return by number) leave the rest open.
bool refundedInFull(const PendingReceipt& pending) {
    if (!pending.isReturn || pending.annulled || pending.cardRequest || pending.cancelRequest) return false;
    long long cardRows = 0, refunded = 0;
    for (const TApmaksasRinda& row : pending.payments)
        if (row.Veids == kCardKind) cardRows += Cents(row.Summa);
    for (const ApprovedCard& card : pending.approvedCards) refunded += Cents(card.Summa);
    return cardRows < 0 && refunded == cardRows && PaidOutCents(pending.payments) == Cents(pending.CekaSumma);
}

// A return refunded in full whose number was never taken takes it now, as the close takes one:
// its counter texts from the counters as they stand, then the pending file and the marker with
// the number, alongside the counter. From the marker on it is finished as any numbered receipt a
// card paid, by the next step of this start or, killed, of the next one.
ReceiptRecovery numberRefundedReturn(RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file) {
    const auto read = [&](const QString& name) -> std::optional<QString> {
        QString text;
        if (!ctx.fm.FMRead(name, text)) return std::nullopt;
        return text;
    };
    const std::optional<DayCounterChange> change = DayCounterRecords(pending.closing(), ctx.closing, ctx.fm.FMTips, read);
    if (!change) return failed(0, RecoveryFault::FiscalMemory);
    // A return no day counter can take is not counted: its refund stays paid out, and the cashier
    // is told so.
    if (!change->full.isEmpty()) return cancelApprovedCards(ctx, pending, file);
    pending.counters = change->records;
    const ReceiptNumber number = TakeReceiptNumber(ctx.fm, [&](int taken) {
        pending.number = taken;
        pending.rows.CekaNr = taken;
        pending.unprinted = true;
        return SavePendingReceipt(file, pending) && WriteReceiptMarker(ctx.fm, {taken, ClosingStep::Numbered});
    });
    if (!number.ok()) return failed(0, RecoveryFault::FiscalMemory);
    ReachClosingStep("recovery-numbered");
    return RecoverPendingReceipt(ctx);
}

// A return the terminal refunded part of and the till ended with open: its refunds paid out, a
// rest left to pay, nothing of it in flight on the terminal. The refund is never taken back and the
// return never annulled, so it is open again, as an open receipt stands on a fiscal printer across
// a power cut.
std::optional<PartRefund> refundedInPart(const PendingReceipt& pending) {
    if (!pending.isReturn || pending.annulled || pending.cardRequest || pending.cancelRequest) return std::nullopt;
    if (std::any_of(pending.approvedCards.begin(), pending.approvedCards.end(),
                    [](const ApprovedCard& card) { return card.Summa >= 0; }))
        return std::nullopt;
    return PartRefunded(pending.CekaSumma, pending.approvedCards);
}

// A return the till ended with open after its voucher's cancellation was asked of the service, and
// nothing of its card money in flight or charged: the customer is owed the voucher's money (or
// will be, once the cancellation's answer is known), so it is open again, as a return refunded in
// part is. The record keeps each cancellation, which is not asked again once answered.
bool voucherReturnOpen(const PendingReceipt& pending, const std::filesystem::path& file) {
    if (!pending.isReturn || pending.annulled || pending.cardRequest || pending.cancelRequest) return false;
    if (std::any_of(pending.approvedCards.begin(), pending.approvedCards.end(),
                    [](const ApprovedCard& card) { return card.Summa >= 0; }))
        return false;
    return ReturnedVouchersOnRecord(LoadPendingVouchers(file));
}

// A card request in flight when the till ended, its answer never read, settled from the
// terminal's record before anything else: a charge the terminal holds whole, or a return's refund
// given back, stands as the approval it was (a charge of a receipt never numbered is then cancelled
// as any approval of one); one it never carried out leaves the record, as if never sent. One the
// terminal cannot tell stays for the settlement that cancels a charge; a refund it cannot tell of
// is asked of a person, whose answer is booked as the record's would be, and with nobody to ask it
// is left to a person. A refund's cancellation on record against its charge is settled first: a
// kill between the two asks again at the next start, and the ledger is settled once.
void settleRequestByRecord(const RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file) {
    if (!pending.cardRequest) return;
    ApprovedCard request = *pending.cardRequest;
    RecordedOutcome outcome =
        SettledByRecord(Cents(request.Summa), request.chargeHolds, ctx.cardRecord(request.transactionId));
    if (outcome == RecordedOutcome::CannotTell && request.Summa < 0)
        if (const std::optional<bool> given = ctx.askRefundGiven(request.Summa))
            outcome = *given ? RecordedOutcome::Done : RecordedOutcome::NotDone;
    if (outcome == RecordedOutcome::CannotTell) return;
    if (request.Summa < 0)
        SettleCancellation(file.parent_path(), request.transactionId, -Cents(request.Summa),
                           outcome == RecordedOutcome::Done ? CancellationOutcome::Given : CancellationOutcome::NotDone);
    request.chargeHolds = -1;
    if (outcome == RecordedOutcome::Done) pending.approvedCards.push_back(request);
    pending.cardRequest.reset();
    KeepApprovedCards(file, pending);
    ReachClosingStep("recovery-request-settled");
}

// A receipt whose number was never taken, with card money on record. A number whose transaction
// was undone is no number: the file says so first, so that it goes once its card money is settled,
// or stays for the return it keeps open.
ReceiptRecovery settleUnnumbered(RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file) {
    if (pending.number > 0) {
        pending.number = 0;
        pending.rows.CekaNr = 0;
        SavePendingReceipt(file, pending);
    }
    settleRequestByRecord(ctx, pending, file);
    if (refundedInFull(pending)) return numberRefundedReturn(ctx, pending, file);
    if (const std::optional<PartRefund> part = refundedInPart(pending)) {
        ReceiptRecovery reopened{ReceiptRecovery::Reopened, 0, ReturnReopenedMessage(part->refunded, part->rest)};
        reopened.reopened = pending;
        return reopened;
    }
    if (voucherReturnOpen(pending, file)) {
        ReceiptRecovery reopened{ReceiptRecovery::Reopened, 0, kVoucherReturnReopenedMessage};
        reopened.reopened = pending;
        return reopened;
    }
    return cancelApprovedCards(ctx, pending, file);
}

// The annulment of a receipt whose paper could not be printed: nothing of it is stored.
struct AnnulmentNotPrinted {};

// A receipt REALIZ already holds under its number, whose marker or file outlived its close: what
// it was stored as is what became of it.
ReceiptRecovery accountedFor(Stored stored, int number) {
    if (stored == Stored::Annulled) return {ReceiptRecovery::Annulled, number, AnnulledAfterInterruption(number)};
    return {ReceiptRecovery::Finished, number, FinishedAfterInterruption(number)};
}

// The records a start reads before it decides: the marker, then the pending file, one that no
// longer reads (spoiled on the disk or by hand) set aside, not dropped, as it may have stood for
// money. None when the fiscal memory's marker cannot be read. A counter transaction the killed
// process left open was rolled back by the driver at this process's first use of the store.
std::optional<StartRecords> readStartRecords(RecoveryContext& ctx, const std::filesystem::path& file) {
    QString text;
    if (!ctx.fm.FMRead(kReceiptMarker, text)) return std::nullopt;
    bool damaged = false;
    StartRecords records;
    records.marker = ParseReceiptMarker(text, damaged);
    if (damaged) return std::nullopt;
    records.unreadable = SetAsideUnreadableRecord(file, PendingFileReadable);
    records.pending = LoadPendingReceipt(file);
    records.owedAnswer = OwedAnswer(file).has_value();
    return records;
}

// A numbered file no marker names, settled by what REALIZ holds of its number; a command file
// that asked for the receipt is answered from that.
ReceiptRecovery settleUnmarkedNumbered(RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file) {
    const std::optional<Stored> stored = storedInRealiz(ctx.posDb, pending.number);
    switch (DecideUnmarkedNumbered(stored, pending.holdsCardMoney())) {
    case UnmarkedSettlement::DatabaseFault:
        return failed(pending.number, RecoveryFault::Database);
    case UnmarkedSettlement::SettleCards:
        return settleUnnumbered(ctx, pending, file);
    case UnmarkedSettlement::Drop:
        DropPendingFile(file);
        return {};
    case UnmarkedSettlement::AccountedFor:
        DropPendingFile(file);
        return accountedFor(*stored, pending.number);
    case UnmarkedSettlement::NotRegistered:
        break;
    }
    DropPendingFile(file);
    return {ReceiptRecovery::NotRegistered, 0, pending.annulled ? kAnnulledUnnumberedMessage : kNotRegisteredMessage};
}

// The file goes once the receipt's answer is written, so a marker that the fiscal memory would not
// blank at the end of a close outlives it. REALIZ holding rows under the marker's number shows the
// receipt accounted for: only the marker is left to clear. Without them nothing is left to finish
// it from: what the fiscal memory and the journal hold of it stays, and the cashier is told to
// check it.
ReceiptRecovery settleMarkerWithoutFile(RecoveryContext& ctx, const ReceiptMarker& marker) {
    const std::optional<Stored> stored = storedInRealiz(ctx.posDb, marker.number);
    if (!stored) return failed(marker.number, RecoveryFault::Database);
    // The marked number was taken: the counter keeps it from being given again.
    if (!counterReaches(ctx.fm, marker.number) || !ClearReceiptMarker(ctx.fm))
        return failed(marker.number, RecoveryFault::FiscalMemory);
    if (*stored != Stored::No) return accountedFor(*stored, marker.number);
    ReceiptRecovery settled{ReceiptRecovery::Unsettled, marker.number,
                            UnfinishedWithoutRecordMessage(marker.number, marker.step == ClosingStep::Counted)};
    settled.counted = marker.step == ClosingStep::Counted;
    return settled;
}

// A file that is another receipt's than the marker's, settled once the marker is cleared as one
// whose marker is blank, and told with what became of the marked one.
ReceiptRecovery settleOtherFile(RecoveryContext& ctx, ReceiptRecovery marked) {
    ReceiptRecovery other = RecoverPendingReceipt(ctx);
    if (other.outcome == ReceiptRecovery::Failed) return other;
    // A return open again is what the start shows, with both said.
    if (other.outcome == ReceiptRecovery::Reopened) {
        other.message = JoinMessages({marked.message, other.message});
        return other;
    }
    marked.message = JoinMessages({marked.message, other.message});
    return marked;
}

// The marked receipt with its own file, as the start settles it.
struct MarkedReceipt {
    RecoveryContext& ctx;
    int number;
    Stored stored;     // what REALIZ holds of its number
    ClosingStep step;  // how far its close came (ReachedStep)
    PendingReceipt& pending;
    const std::filesystem::path& file;
    std::vector<PendingVoucher> vouchers;
};

// The receipt's rows stored by `store` (an earlier run stored none): the failure, if it failed.
std::optional<ReceiptRecovery> storeRows(const MarkedReceipt& receipt, ReceiptRecovery::Outcome outcome,
                                         const std::function<void()>& store) {
    try {
        store();
    } catch (const AnnulmentNotPrinted&) {
        return failed(receipt.number, RecoveryFault::Printer);
    } catch (const ReceiptStoreError& error) {
        ReceiptRecovery refused = failed(receipt.number, RecoveryFault::Database);
        refused.storeRefusal = QString::fromStdString(error.what());
        refused.refusedAs = outcome;
        return refused;
    }
    ReachClosingStep("recovery-stored");
    return std::nullopt;
}

// Stores the receipt's rows unless an earlier run did, then clears the marker. A return open
// again (`reopen`) keeps its file as that open return, written before the marker goes.
ReceiptRecovery completeMarked(MarkedReceipt& receipt, ReceiptRecovery::Outcome outcome, const std::function<void()>& store,
                               const std::optional<PendingReceipt>& reopen = std::nullopt) {
    RecoveryContext& ctx = receipt.ctx;
    const int number = receipt.number;
    if (receipt.stored == Stored::No) {
        if (std::optional<ReceiptRecovery> refused = storeRows(receipt, outcome, store)) return *refused;
    }
    std::vector<TCekaRinda> stockUnknown;
    if (outcome == ReceiptRecovery::Finished && ctx.stock)
        stockUnknown = movePendingStock(*ctx.stock, receipt.pending, receipt.file, ctx.tell);
    if (outcome == ReceiptRecovery::Finished) markPendingOrderLines(ctx.posDb, receipt.pending, ctx.tell);
    if (reopen && !SavePendingReceipt(receipt.file, *reopen)) return failed(number, RecoveryFault::Record);
    if (!ClearReceiptMarker(ctx.fm)) return failed(number, RecoveryFault::FiscalMemory);
    if (reopen) {
        ReceiptRecovery reopened{ReceiptRecovery::Reopened, 0,
                                 JoinMessages({AnnulledAfterInterruption(number), kVoucherReturnReopenedMessage})};
        reopened.reopened = reopen;
        return reopened;
    }
    DropPendingFile(receipt.file);
    if (outcome == ReceiptRecovery::Annulled) return {outcome, number, AnnulledAfterInterruption(number)};
    ReceiptRecovery finished{outcome, number, FinishedAfterInterruption(number)};
    if (!stockUnknown.empty())
        finished.stockToCheck = StockToCheckMessage(number, stockUnknown, receipt.pending.isReturn);
    return finished;
}

// What an annulment at a start settles of the receipt's money first, and says of it: a top-up the
// terminal never confirmed; a card that paid it gets its money back; a voucher an annulled return
// asked its service to cancel, no answer kept, is for a person to check with the service, told
// from the record that outlives this file.
QStringList settleAnnulledMoney(MarkedReceipt& receipt) {
    QStringList told;
    if (!TopUpsConfirmed(receipt.vouchers)) told << kTopUpNotConfirmedMessage;
    if (receipt.pending.holdsCardMoney()) told << cancelApprovedCards(receipt.ctx, receipt.pending, receipt.file).message;
    for (const QString& reference : ReturnedVouchersUnanswered(receipt.vouchers)) {
        const QString message = VoucherCancellationUnknownMessage(reference);
        KeepUntold(receipt.file.parent_path(), reference, message);
        told << message;
    }
    return told;
}

// Annulled under its own number, so the number is accounted for on paper, once its money is
// settled; a return whose voucher its service cancelled is open again.
ReceiptRecovery annulMarked(MarkedReceipt& receipt) {
    RecoveryContext& ctx = receipt.ctx;
    PendingReceipt& pending = receipt.pending;
    const QStringList told = settleAnnulledMoney(receipt);
    // Taken once the card money is settled: the open return keeps none of it.
    const std::optional<PendingReceipt> reopen = ReopenedAfterAnnulment(pending, receipt.vouchers);
    const bool onPaper = AnnulmentOnPaper(pending, receipt.step);
    ReceiptRecovery annulled = completeMarked(receipt, ReceiptRecovery::Annulled, [&] {
        if (ctx.printAnnulled && !onPaper && !printAnnulled(ctx, pending)) throw AnnulmentNotPrinted();
        StoreAnnulledRows(ctx.posDb,
                          {receipt.number, pending.rows.Datums, pending.rows.Laiks, RealizKlKods(pending.rows.KlKods),
                           pending.rows.Kasieris, pending.isReturn},
                          pending.lines);
    }, reopen);
    if (annulled.outcome == ReceiptRecovery::Annulled || annulled.outcome == ReceiptRecovery::Reopened)
        annulled.message = JoinMessages(QStringList{annulled.message} + told);
    annulled.notes = JoinMessages(told);
    return annulled;
}

// A paid receipt printed again in full under its number, then marked printed. A first printing not
// on record as begun would be printed unmarked again after a kill in it.
std::optional<RecoveryFault> printPaidAgain(MarkedReceipt& receipt) {
    bool again = true;
    if (receipt.pending.unprinted) {
        receipt.pending.unprinted = false;
        again = !SavePendingReceipt(receipt.file, receipt.pending);
    }
    if (!printPaid(receipt.ctx, receipt.pending, again)) return RecoveryFault::Printer;
    if (!WriteReceiptMarker(receipt.ctx.fm, {receipt.number, ClosingStep::Printed})) return RecoveryFault::FiscalMemory;
    ReachClosingStep("recovery-printed");
    return std::nullopt;
}

// A wholly printed receipt counted: the customer's slips are on paper with the receipt, the
// merchant's follow, unless the file says they were printed before the till ended; then the same
// counter texts again (on the kinds without transactions some may be written already).
std::optional<RecoveryFault> countPrinted(MarkedReceipt& receipt) {
    if (slipsFollow(receipt.pending)) {
        printSlips(receipt.ctx, receipt.pending, 1);
        KeepSlipsPrinted(receipt.file, receipt.pending);
    }
    TFMProc& fm = receipt.ctx.fm;
    if (!WriteDayCounters(fm, receipt.pending.counters,
                          [&] { return WriteReceiptMarker(fm, {receipt.number, ClosingStep::Counted}); }))
        return RecoveryFault::FiscalMemory;
    ReachClosingStep("recovery-counted");
    return std::nullopt;
}

// Finished as paid: printed again and counted as `plan` says, then stored.
ReceiptRecovery finishMarked(MarkedReceipt& receipt, const MarkedPlan& plan) {
    if (plan.printAgain) {
        if (const std::optional<RecoveryFault> fault = printPaidAgain(receipt)) return failed(receipt.number, *fault);
    }
    if (plan.count) {
        if (const std::optional<RecoveryFault> fault = countPrinted(receipt)) return failed(receipt.number, *fault);
    }
    // A voucher the start bought is stored as its purchase answered, as the close would have.
    PendingReceipt& pending = receipt.pending;
    TakePurchaseReferences(pending.lines, receipt.vouchers);
    return completeMarked(receipt, ReceiptRecovery::Finished, [&] {
        StoreReceiptRows(receipt.ctx.posDb, pending.closing(), pending.rows, pending.approvedCards);
    });
}

// The marked receipt with its own file: its number kept taken, then settled as DecideMarked says.
ReceiptRecovery settleMarked(RecoveryContext& ctx, const ReceiptMarker& marker, PendingReceipt& pending,
                             const std::filesystem::path& file) {
    if (!counterReaches(ctx.fm, marker.number)) return failed(marker.number, RecoveryFault::FiscalMemory);
    const std::optional<Stored> stored = storedInRealiz(ctx.posDb, marker.number);
    if (!stored) return failed(marker.number, RecoveryFault::Database);
    MarkedReceipt receipt{ctx,     marker.number, *stored, ReachedStep(marker.step, ctx.whollyPrinted),
                          pending, file,          LoadPendingVouchers(file)};
    const MarkedPlan plan = DecideMarked(*stored, receipt.step, FinishedAsPaid(receipt.step, pending, receipt.vouchers));
    if (plan.kind == MarkedPlan::Annul) return annulMarked(receipt);
    if (plan.kind == MarkedPlan::Finish) return finishMarked(receipt, plan);
    if (!ClearReceiptMarker(ctx.fm)) return failed(marker.number, RecoveryFault::FiscalMemory);
    DropPendingFile(file);
    return accountedFor(*stored, marker.number);
}

}  // namespace

std::optional<bool> PendingReceiptIsPaid(TFMProc& fm, const std::filesystem::path& file, bool whollyPrinted) {
    QString text;
    if (!fm.FMRead(kReceiptMarker, text)) return std::nullopt;
    bool damaged = false;
    const std::optional<ReceiptMarker> marker = ParseReceiptMarker(text, damaged);
    if (damaged) return std::nullopt;
    const std::optional<PendingReceipt> pending = LoadPendingReceipt(file);
    if (!marker) return pending && refundedInFull(*pending);
    return pending && pending->number == marker->number &&
           FinishedAsPaid(ReachedStep(marker->step, whollyPrinted), *pending, LoadPendingVouchers(file));
}

void ReopenReceipt(const PendingReceipt& reopened, TCekasStavoklis& open) {
    const std::size_t lines = std::min(reopened.lines.size(), open.CekaRindas.size());
    std::copy_n(reopened.lines.begin(), lines, open.CekaRindas.begin());
    open.RinduSkaits = int(lines);
    open.PirkumsStorno = 1;
    open.returnedReceipt = reopened.rows.AtgrCekaNr;
    open.approvedCards = reopened.approvedCards;
    open.OrderLines = reopened.orderLines;
    open.Sanemts = 0;
}

bool RefundedReturnOnRecord(const std::filesystem::path& file) {
    // A stored return's file kept only for its owed answer is done with.
    const std::optional<PendingReceipt> pending = LoadPendingReceipt(file);
    return pending && refundedInFull(*pending) && !OwedAnswer(file);
}


ReceiptRecovery RecoverPendingReceipt(RecoveryContext& ctx) {
    const std::filesystem::path file = ctx.folder / kPendingReceiptFile;
    std::optional<StartRecords> records = readStartRecords(ctx, file);
    if (!records) return failed(0, RecoveryFault::FiscalMemory);
    switch (DecideStart(*records)) {
    case StartCase::Nothing:
        return {};
    case StartCase::UnreadableUnmarked:
        return {ReceiptRecovery::Unsettled, 0, kUnreadableUnmarkedReceiptMessage};
    case StartCase::NoFile:
        DropPendingFile(file);
        return {};
    case StartCase::Unnumbered:
        return settleUnnumbered(ctx, *records->pending, file);
    case StartCase::UnmarkedNumbered:
        return settleUnmarkedNumbered(ctx, *records->pending, file);
    case StartCase::MarkerWithoutFile: {
        const ReceiptRecovery marked = settleMarkerWithoutFile(ctx, *records->marker);
        if (marked.outcome == ReceiptRecovery::Failed || !records->pending) return marked;
        return settleOtherFile(ctx, marked);
    }
    case StartCase::Marked:
        break;
    }
    return settleMarked(ctx, *records->marker, *records->pending, file);
}
