#include "receipt_recovery.h"

#include "answered_receipt.h"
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
#include "recovery_messages.h"
#include "untold_messages.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// How REALIZ holds a receipt number: a sale's rows or an annulment's, stored before the kill.
enum class Stored { No, Sold, Annulled };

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
// terminal cannot tell stays for the settlement that cancels a charge, or leaves a refund to a
// person.
void settleRequestByRecord(const RecoveryContext& ctx, PendingReceipt& pending, const std::filesystem::path& file) {
    if (!pending.cardRequest) return;
    ApprovedCard request = *pending.cardRequest;
    const RecordedOutcome outcome =
        SettledByRecord(Cents(request.Summa), request.chargeHolds, ctx.cardRecord(request.transactionId));
    if (outcome == RecordedOutcome::CannotTell) return;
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

// The step the marker names, or "printed" for a receipt the running close saw wholly printed.
ClosingStep reachedStep(ClosingStep marked, bool whollyPrinted) {
    return whollyPrinted && marked == ClosingStep::Numbered ? ClosingStep::Printed : marked;
}

// The one rule for a marked receipt at the next start, for the receipt and for the vouchers it
// reserved alike: once counted it is finished; before that it is paid once wholly printed, or
// when a card paid it or a return's refund was paid out (then it is printed again in full), unless
// a top-up of it was never confirmed by the terminal: the customer got no code, so it is annulled
// and not counted. An annulment is never finished as paid.
bool finishedAsPaid(ClosingStep step, const PendingReceipt& pending, const std::vector<PendingVoucher>& vouchers) {
    if (pending.annulled) return false;
    if (step == ClosingStep::Counted) return true;
    return (step == ClosingStep::Printed || !pending.approvedCards.empty()) && TopUpsConfirmed(vouchers);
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
           finishedAsPaid(reachedStep(marker->step, whollyPrinted), *pending, LoadPendingVouchers(file));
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
    // A counter transaction the killed process left open was rolled back by the driver at this
    // process's first use of the store.
    QString text;
    if (!ctx.fm.FMRead(kReceiptMarker, text)) return failed(0, RecoveryFault::FiscalMemory);
    bool damaged = false;
    const std::optional<ReceiptMarker> marker = ParseReceiptMarker(text, damaged);
    const std::filesystem::path file = ctx.folder / kPendingReceiptFile;
    if (damaged) return failed(0, RecoveryFault::FiscalMemory);
    // A file that is there but no longer reads (spoiled on the disk or by hand) may have stood for
    // money: it is set aside, not dropped, and the cashier is told what to check.
    const bool unreadable = SetAsideUnreadableRecord(file, PendingFileReadable);
    std::optional<PendingReceipt> pending = LoadPendingReceipt(file);
    if (!marker) {
        // No receipt marked. A file kept for a stored receipt's owed answer stays for the start to
        // answer it (its card rows are on that stored receipt).
        if (OwedAnswer(file)) return {};
        if (unreadable) return {ReceiptRecovery::Unsettled, 0, kUnreadableUnmarkedReceiptMessage};
        if (!pending) {
            DropPendingFile(file);
            return {};
        }
        // The card money of a receipt never numbered goes back, unless it refunded a return.
        if (pending->number < 1) return settleUnnumbered(ctx, *pending, file);
        // A numbered file whose marker is blank: the receipt's close ended after the marker was
        // cleared and before the file went, or before the marker was ever written (its number
        // not taken: nothing of it counted). REALIZ tells which; a command file that asked for it
        // is answered from that. Card money on a stored receipt paid it and is never given back.
        const std::optional<Stored> stored = storedInRealiz(ctx.posDb, pending->number);
        if (!stored && pending->holdsCardMoney()) return failed(pending->number, RecoveryFault::Database);
        if (stored == Stored::No && pending->holdsCardMoney()) return settleUnnumbered(ctx, *pending, file);
        DropPendingFile(file);
        if (!stored) return {};
        if (*stored != Stored::No) return accountedFor(*stored, pending->number);
        return {ReceiptRecovery::NotRegistered, 0, pending->annulled ? kAnnulledUnnumberedMessage : kNotRegisteredMessage};
    }
    if (!pending || pending->number != marker->number) {
        // The file goes once the receipt's answer is written, so a marker that the fiscal memory
        // would not blank at the end of a close outlives it. REALIZ holding rows under the
        // marker's number shows the receipt accounted for: only the marker is left to clear.
        const std::optional<Stored> stored = storedInRealiz(ctx.posDb, marker->number);
        if (!stored) return failed(marker->number, RecoveryFault::Database);
        // The marked number was taken: the counter keeps it from being given again.
        if (!counterReaches(ctx.fm, marker->number) || !ClearReceiptMarker(ctx.fm))
            return failed(marker->number, RecoveryFault::FiscalMemory);
        ReceiptRecovery settled = accountedFor(*stored, marker->number);
        // Nothing is left to finish it from: what the fiscal memory and the journal hold of it
        // stays, and the cashier is told to check it.
        if (*stored == Stored::No) {
            settled = {ReceiptRecovery::Unsettled, marker->number,
                       UnfinishedWithoutRecordMessage(marker->number, marker->step == ClosingStep::Counted)};
            settled.counted = marker->step == ClosingStep::Counted;
        }
        if (!pending) return settled;
        // The file is another receipt's: it is settled as one whose marker is blank.
        ReceiptRecovery other = RecoverPendingReceipt(ctx);
        if (other.outcome == ReceiptRecovery::Failed) return other;
        // A return open again is what the start shows, with both said.
        if (other.outcome == ReceiptRecovery::Reopened) {
            other.message = JoinMessages({settled.message, other.message});
            return other;
        }
        settled.message = JoinMessages({settled.message, other.message});
        return settled;
    }
    if (!counterReaches(ctx.fm, marker->number)) return failed(marker->number, RecoveryFault::FiscalMemory);
    const std::optional<Stored> stored = storedInRealiz(ctx.posDb, marker->number);
    if (!stored) return failed(marker->number, RecoveryFault::Database);
    const int number = marker->number;
    if (*stored == Stored::Sold && marker->step != ClosingStep::Counted) {
        // A sale is stored only once counted, so a marker that says less is behind what was done
        // (a record put back by hand): counting its texts again would take back whatever was
        // counted after it. Only the marker and the file are left to clear.
        if (!ClearReceiptMarker(ctx.fm)) return failed(number, RecoveryFault::FiscalMemory);
        DropPendingFile(file);
        return accountedFor(*stored, number);
    }

    // Stores the receipt's rows unless an earlier run did, then clears the marker. A return open
    // again (`reopen`) keeps its file as that open return, written before the marker goes.
    const auto complete = [&](ReceiptRecovery::Outcome outcome, const std::function<void()>& store,
                              const std::optional<PendingReceipt>& reopen = std::nullopt) -> ReceiptRecovery {
        if (*stored == Stored::No) {
            try {
                store();
            } catch (const AnnulmentNotPrinted&) {
                return failed(number, RecoveryFault::Printer);
            } catch (const ReceiptStoreError& error) {
                ReceiptRecovery refused = failed(number, RecoveryFault::Database);
                refused.storeRefusal = QString::fromStdString(error.what());
                refused.refusedAs = outcome;
                return refused;
            }
            ReachClosingStep("recovery-stored");
        }
        std::vector<TCekaRinda> stockUnknown;
        if (outcome == ReceiptRecovery::Finished && ctx.stock)
            stockUnknown = movePendingStock(*ctx.stock, *pending, file, ctx.tell);
        if (outcome == ReceiptRecovery::Finished) markPendingOrderLines(ctx.posDb, *pending, ctx.tell);
        if (reopen && !SavePendingReceipt(file, *reopen)) return failed(number, RecoveryFault::Record);
        if (!ClearReceiptMarker(ctx.fm)) return failed(number, RecoveryFault::FiscalMemory);
        if (reopen) {
            ReceiptRecovery reopened{ReceiptRecovery::Reopened, 0,
                                     JoinMessages({AnnulledAfterInterruption(number), kVoucherReturnReopenedMessage})};
            reopened.reopened = reopen;
            return reopened;
        }
        DropPendingFile(file);
        if (outcome == ReceiptRecovery::Annulled) return {outcome, number, AnnulledAfterInterruption(number)};
        ReceiptRecovery finished{outcome, number, FinishedAfterInterruption(number)};
        if (!stockUnknown.empty()) finished.stockToCheck = StockToCheckMessage(number, stockUnknown, pending->isReturn);
        return finished;
    };

    ClosingStep step = reachedStep(marker->step, ctx.whollyPrinted);
    const std::vector<PendingVoucher> vouchers = LoadPendingVouchers(file);
    if (!finishedAsPaid(step, *pending, vouchers)) {
        // Cut before it was wholly printed, or with a top-up the terminal never confirmed: annulled
        // under its own number, as an open receipt is annulled when the program ends, so the
        // number is accounted for on paper; a card that paid it gets its money back.
        QStringList told;
        if (!TopUpsConfirmed(vouchers)) told << kTopUpNotConfirmedMessage;
        if (pending->holdsCardMoney()) told << cancelApprovedCards(ctx, *pending, file).message;
        // A voucher an annulled return asked its service to cancel, no answer kept: a person checks
        // the service, told from the record that outlives this file.
        for (const QString& reference : ReturnedVouchersUnanswered(vouchers)) {
            const QString message = VoucherCancellationUnknownMessage(reference);
            KeepUntold(file.parent_path(), reference, message);
            told << message;
        }
        // A return whose voucher its service cancelled owes the customer that money, which is never
        // annulled away: its number is annulled on paper, and the return is open again under none,
        // for its money to be paid.
        std::optional<PendingReceipt> reopen;
        if (pending->isReturn && !pending->annulled && ReturnedVoucherCancelled(vouchers)) {
            reopen = *pending;
            reopen->number = 0;
            reopen->rows.CekaNr = 0;
            reopen->counters.clear();
            reopen->unprinted = false;
        }
        // An annulment marked printed, or whose file says so, is on paper already.
        const bool onPaper = pending->annulled && (step == ClosingStep::Printed || pending->annulmentPrinted);
        ReceiptRecovery annulled = complete(ReceiptRecovery::Annulled, [&] {
            if (ctx.printAnnulled && !onPaper && !printAnnulled(ctx, *pending)) throw AnnulmentNotPrinted();
            StoreAnnulledRows(ctx.posDb,
                              {number, pending->rows.Datums, pending->rows.Laiks, RealizKlKods(pending->rows.KlKods),
                               pending->rows.Kasieris, pending->isReturn},
                              pending->lines);
        }, reopen);
        if (annulled.outcome == ReceiptRecovery::Annulled || annulled.outcome == ReceiptRecovery::Reopened)
            annulled.message = JoinMessages(QStringList{annulled.message} + told);
        annulled.notes = JoinMessages(told);
        return annulled;
    }
    if (step == ClosingStep::Numbered && *stored == Stored::No) {
        // The card has paid it, or a return's refund was paid out: never annulled, printed again in
        // full and finished.
        // A first printing not on record as begun would be printed unmarked again after a kill in it.
        bool again = true;
        if (pending->unprinted) {
            pending->unprinted = false;
            again = !SavePendingReceipt(file, *pending);
        }
        if (!printPaid(ctx, *pending, again)) return failed(number, RecoveryFault::Printer);
        if (!WriteReceiptMarker(ctx.fm, {number, ClosingStep::Printed})) return failed(number, RecoveryFault::FiscalMemory);
        ReachClosingStep("recovery-printed");
        step = ClosingStep::Printed;
    }
    if (step == ClosingStep::Printed) {
        // The customer's slips are on paper with the receipt; the merchant's follow, unless the
        // file says they were printed before the till ended.
        if (slipsFollow(*pending)) {
            printSlips(ctx, *pending, 1);
            KeepSlipsPrinted(file, *pending);
        }
        // The same texts again: on the kinds without transactions some may be written already.
        if (!WriteDayCounters(ctx.fm, pending->counters,
                              [&] { return WriteReceiptMarker(ctx.fm, {number, ClosingStep::Counted}); }))
            return failed(number, RecoveryFault::FiscalMemory);
        ReachClosingStep("recovery-counted");
    }
    // A voucher the start bought is stored as its purchase answered, as the close would have.
    TakePurchaseReferences(pending->lines, vouchers);
    return complete(ReceiptRecovery::Finished, [&] { StoreReceiptRows(ctx.posDb, pending->closing(), pending->rows, pending->approvedCards); });
}
