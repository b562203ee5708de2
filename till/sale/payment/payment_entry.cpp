#include "payment_entry.h"

#include "spoken_amounts.h"
#include "text_format.h"

#include "charge_ledger.h"
#include "clock.h"
#include "fiscal_registration.h"
#include "fmproc.h"
#include "pending_receipt.h"
#include "printclass.h"
#include "receipt_number.h"
#include "receipt_printing.h"
#include "receipt_recovery.h"
#include "receipt_return.h"
#include "recovery_messages.h"
#include "receipt_store.h"
#include "untold_messages.h"
#include "closing_steps.h"
#include "sale_engine.h"
#include "ui_services.h"

#include <QDateTime>

#include <cmath>

namespace {

QDateTime Now() {
    const platform::LocalTime t = platform::localNow();
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

}  // namespace

QString ApprovedCardsLeftMessage(double amount) {
    return QStringLiteral("Ar karti šim čekam jau samaksāts %1, apmaksā jābūt kartes rindām vismaz par šo summu !!!")
        .arg(amount, 0, 'f', 2);
}

bool PaymentEntryFlow::ChargeCardRow(const TApmaksasRinda& row, const PaymentResult& payment, double& covered,
                                     const std::vector<ApprovedCard>& charges) {
    const double sign = row.Summa < 0 ? -1 : 1;
    const double taken = std::min(covered, std::fabs(row.Summa));
    covered -= taken;
    TApmaksasRinda rest = row;
    rest.Summa = sign * double(RoundSumma(std::fabs(row.Summa) - taken, 2));
    if (Cents(rest.Summa) == 0) return true;
    if (CountersOverflow(payment)) {
        w_.ShowPazinojums(kCounterFullMessage);
        cardRowRefused_ = true;
        return false;
    }
    // A charge is named by an ID of its own, on record with the request before it goes out, so
    // that its cancellation, at once or at a start, gives back this charge and no other.
    if (rest.Summa > 0) return SendCardRequest(rest, NewTransactionId(), -1, payment);
    // A return by its receipt's number gives its card money back charge by charge, each
    // cancellation naming the charge it cancels and at most what that charge still holds, so the
    // terminal gives back those charges and no other payment. Any other refund (no receipt named,
    // a receipt stored before its charges were kept, a terminal that refunds by amount) carries a
    // TransactionID of its own: it names no charge, and the terminal decides what it gives back.
    if (charges.empty() || !p_.Card().CancelsNamedCharges()) return SendCardRequest(rest, NewTransactionId(), -1, payment);
    const std::vector<ApprovedCard> cancellations = CancellationsOfCharges(charges, -Cents(rest.Summa));
    long long cancelled = 0;
    for (const ApprovedCard& cancellation : cancellations) cancelled -= Cents(cancellation.Summa);
    // No charge is asked for more than it holds: a row they cannot take whole gets what they hold,
    // and the cashier is told what was left; the rest stays on the return to pay.
    const bool whole = cancelled == -Cents(rest.Summa);
    if (!whole) w_.ShowPazinojums(ChargesLeftMessage(cancelled));
    for (const ApprovedCard& cancellation : cancellations) {
        TApmaksasRinda part = rest;
        part.Summa = cancellation.Summa;
        if (!SendCardRequest(part, cancellation.transactionId, cancellation.chargeHolds, payment, true)) return false;
    }
    if (!whole) cardRowRefused_ = true;
    return whole;
}

bool PaymentEntryFlow::SendCardRequest(const TApmaksasRinda& row, const QString& transactionId, long long chargeHolds,
                                       const PaymentResult& payment, bool cancelsCharge) {
    CardSteps& card = p_.Card();
    // Money in flight from the moment the request may go out, a return's refund as a sale's
    // charge: a till killed before it reads the answer cancels the request on the terminal at its
    // next start, or tells the cashier to check one the terminal cannot cancel. A dialog that only
    // waits for the cashier has sent nothing: a till ended there leaves no request on record.
    bool sent = false;
    bool kept = false;
    CardRequestHooks hooks;
    hooks.transactionId = transactionId;
    hooks.chargeHolds = chargeHolds;
    const ApprovedCard request{row.Summa, row.Veids, QString(), {}, transactionId, chargeHolds};
    // A cancellation of a charge is counted against it from before it may leave the till until the
    // terminal declines it, whatever becomes of this return.
    const std::filesystem::path folder = std::filesystem::current_path();
    const long long cents = -Cents(row.Summa);
    const auto settle = [&](CancellationOutcome outcome) {
        if (cancelsCharge) SettleCancellation(folder, transactionId, cents, outcome);
    };
    // The request in flight is on record first: a till killed before the cancellation is kept
    // against its charge leaves a request its start finds never made, never a cancellation on
    // record that no start settles (counted as possibly given back for good).
    hooks.sending = [&] {
        sent = KeepOpenCards(request, payment);
        ReachClosingStep("card-request-kept");
        if (sent && cancelsCharge && !KeepCancellationAsked(folder, transactionId, cents)) {
            KeepOpenCards(std::nullopt, payment);
            sent = false;
        }
        return sent;
    };
    hooks.approved = [&] {
        ReachClosingStep("card-approval-read");
        settle(CancellationOutcome::Given);
        if (cancelsCharge) ReachClosingStep("cancellation-given");
        AddApproval(request);
        // Kept before anything else happens: a till killed from here on cancels it at its next
        // start unless the receipt got its number (a return's refund finishes the return).
        KeepOpenCards(std::nullopt, payment);
        kept = true;
        ReachClosingStep("card-approved");
    };
    hooks.notDone = [&] {
        settle(CancellationOutcome::NotDone);
        KeepOpenCards(std::nullopt, payment);
    };
    // A charge that declined its cancellation holds nothing more the terminal will give back: on
    // record, so a return the start brings back does not ask it again.
    hooks.refused = [&] {
        settle(CancellationOutcome::Declined);
        KeepOpenCards(std::nullopt, payment);
    };
    const bool charged = card.ChargeCardRow(row, hooks);
    if (!charged) cardRowRefused_ = true;
    if (!kept && charged && card.LastApproval()) hooks.approved();
    else if (!kept && sent && !charged && card.AnswerLost()) SettleLostAnswer(request, payment);
    else if (!kept && sent) KeepOpenCards(std::nullopt, payment);
    return charged;
}

bool PaymentEntryFlow::CountersOverflow(const PaymentResult& payment) {
    TFMProc* fm = w_.FiscalMemory();
    if (!fm) return false;
    ClosingReceipt receipt = Receipt();
    receipt.payments = payment.rows;
    receipt.Sanemts = payment.Sanemts;
    receipt.ApmValuta = payment.ApmValuta;
    receipt.valutasKurss = payment.valutasKurss;
    const auto read = [fm](const QString& name) -> std::optional<QString> {
        QString text;
        if (!fm->FMRead(name, text)) return std::nullopt;
        return text;
    };
    const std::optional<DayCounterChange> change = DayCounterRecords(receipt, p_.ClosingIestatijumi().closing, fm->FMTips, read);
    return change && !change->full.isEmpty();
}

void PaymentEntryFlow::SettleLostAnswer(const ApprovedCard& request, const PaymentResult& payment) {
    // Taken as declined, the row could be paid a second time with the customer's card charged (or
    // the return refunded) already. The record holds the request as it went out.
    PendingReceipt open = OpenCards(request, payment);
    SettledCards settled;
    const std::filesystem::path folder = std::filesystem::current_path();
    SettleCardRequest(open, folder / kPendingReceiptFile,
                      [this](const ApprovedCard& card, const CardRequestHooks& hooks) { return w_.CancelCard(card, hooks); },
                      "lost-answer", settled);
    // What it left to a person is on record until the message is told (the box closed, or the
    // driving program's reply written).
    // One the terminal says it never made is a plain decline: its dialog said so, nothing is left.
    QStringList said = UntoldMessages(folder);
    if (settled.cancelled != 0) said << LostAnswerCancelledMessage(settled.cancelled);
    if (!said.isEmpty()) w_.ShowPazinojums(JoinMessages(said));
}

bool PaymentEntryFlow::KeepOpenCards(const std::optional<ApprovedCard>& request, const PaymentResult& payment) {
    return KeepApprovedCards(std::filesystem::current_path() / kPendingReceiptFile, OpenCards(request, payment));
}

PendingReceipt PaymentEntryFlow::OpenCards(const std::optional<ApprovedCard>& request, const PaymentResult& payment) const {
    const TCekasStavoklis& r = w_.Ceks();
    PendingReceipt open;
    open.isReturn = w_.SaleMode() == 1;
    open.lines.assign(r.OpenLines().begin(), r.OpenLines().end());
    open.payments = payment.rows;
    open.CekaSumma = r.CekaSumma;
    open.Sanemts = payment.Sanemts;
    open.ApmValuta = payment.ApmValuta;
    open.valutasKurss = payment.valutasKurss;
    // Dated and signed as the close would be a moment later; its number is taken at the close.
    open.rows = ClosingRows(0);
    // The payment as its close will record it, should a start finish the receipt from here.
    if (payment.ApmValuta.isEmpty()) open.rows.PaymentText = payment.text;
    open.orderLines = r.OrderLines;
    open.approvedCards = r.approvedCards;
    open.cardRequest = request;
    return open;
}

void PaymentEntryFlow::AddApproval(const ApprovedCard& request) {
    const CardApproval given = p_.Card().LastApproval().value_or(CardApproval{});
    w_.Ceks().approvedCards.push_back({request.Summa, request.Veids, given.reference, given.slip, request.transactionId});
}

PaymentEntryFlow::PaymentEntryFlow(SaleWindow& window, SaleEngine& engine, PaymentWindow& payment)
    : w_(window), engine_(engine), p_(payment) {}

int PaymentEntryFlow::LastStoredNumber() const { return w_.Ceks().lastStored; }

void PaymentEntryFlow::PaymentKey(int& key) {
    TCekasStavoklis& r = w_.Ceks();
    const QString currency = w_.Iestatijumi().Druka.CekaValutaKods;
    const bool sale = w_.SaleMode() == 0;
    if (TPrintClass* printer = w_.Printer())
        printer->PrintUzDispleja(QStringLiteral("Čeka summa"), currency + " " + FixedText(r.CekaSumma, 0, 2));
    // No add-on is offered for lines that cannot take one.
    if (const auto offer = r.LinesFixed() ? std::nullopt : CheckPievArtikuli(w_.PosDb(), r.CekaSumma, !sale, r.OpenLines());
        offer && p_.AskYesNo(AddOnQuestion(*offer))) {
        w_.SetEntryText(offer->artikuls);
        int enter = 13;
        engine_.edArtikulsKeyPress(enter);
    }
    if (BelowMinimumTotal(r.CekaSumma)) return w_.ShowDialog(MinimumTotalMessage(currency, !sale));
    if (w_.EntryText().size() >= 2 || !sale) return;
    SpeakAmounts({{kSpokenTotal, r.CekaSumma}});
    r.Sanemts = 0;
    const auto [text, lastKind] = p_.RunPaymentDialog();
    if (text.isEmpty()) {
        w_.SetEntryText(QString());
        p_.SelectPaymentKind(kCashKind);
        key = 0;
        return;
    }
    w_.SetEntryText(text);
    p_.SelectPaymentKind(lastKind);
    key = 13;
}

bool PaymentEntryFlow::EnterPayment(const QString& lineText) {
    cardRowRefused_ = false;
    // Before any card is charged: an approval is kept in the pending file, which still holds the
    // unstored receipt.
    if (!engine_.StoreUnstoredReceipt(p_.Vouchers())) return false;
    PaymentEntry entry = EntryOfReceipt(lineText);
    // A sale's card rows take up what the terminal approved already, as they are charged.
    double covered = entry.standing;
    std::vector<ApprovedCard> charges;  // a return by number's receipt's, each with what it has left
    entry.chargeCard = [this, &covered, &charges](const TApmaksasRinda& row, const PaymentResult& payment) {
        return ChargeCardRow(row, payment, covered, charges);
    };
    if (entry.isReturn && !ReadyToPayBack(entry, charges)) return false;
    const std::size_t approvalsBefore = w_.Ceks().approvedCards.size();
    bool depositLine = false;
    PaymentResult result = ReadPayment(entry, depositLine);
    w_.Ceks().Sanemts = 0;
    if (result.verdict == PaymentResult::Accepted && Cents(covered) > 0) {
        result.verdict = PaymentResult::Refused;
        result.message = ApprovedCardsLeftMessage(covered);
        result.clearField = true;
    }
    // The deposit line stood only for this payment: a refused one leaves the receipt as the
    // cashier had it, unless a card already paid part of the deposit (the line is that money's
    // receipt, kept with the approval until the payment goes through or is annulled).
    if (result.verdict != PaymentResult::Accepted)
        return RefusePayment(result, depositLine && w_.Ceks().approvedCards.size() == approvalsBefore);
    return TakePayment(result, entry.isReturn);
}

PaymentEntry PaymentEntryFlow::EntryOfReceipt(const QString& lineText) const {
    const TCekasStavoklis& r = w_.Ceks();
    const PaymentWindow::Settings s = p_.ClosingIestatijumi();
    const CustomerBlock customer = w_.Customer();
    PaymentEntry entry;
    entry.text = lineText;
    entry.isReturn = w_.SaleMode() == 1;
    entry.CekaSumma = r.CekaSumma;
    entry.lineCount = r.RinduSkaits;
    entry.customerChosen = !(customer.CitasZinas.isEmpty() && customer.Nosaukums.isEmpty()) && w_.CustomerCode() != "1";
    entry.kinds = &p_.PaymentKinds();
    entry.selectedKind = p_.SelectedPaymentKind();
    entry.CekaValuta = s.closing.CekaValuta;
    entry.EUR_Kurss = s.closing.EUR_Kurss;
    entry.CekaValutaKods = s.closing.CekaValutaKods;
    entry.rate = [this](const QString& code) { return GetValutasKurss(w_.PosDb(), code); };
    // Rows the terminal already approved in this receipt are never sent again: a sale's card rows
    // take them up; a return's refunds stand as its first card row, and its payment pays the rest.
    double approved = 0;
    for (const ApprovedCard& card : r.approvedCards) approved += std::fabs(card.Summa);
    if (entry.isReturn) entry.refunded = approved;
    else entry.standing = approved;
    return entry;
}

bool PaymentEntryFlow::ReadyToPayBack(PaymentEntry& entry, std::vector<ApprovedCard>& charges) {
    if (w_.Ceks().returnedReceipt > 0 && !ReturnKindsLeft(entry, charges)) return false;
    // A voucher comes back cancelled at its service before any of the return's money goes back.
    if (!p_.Vouchers().CancelReturnedVouchers([this] { return KeepOpenCards(std::nullopt, PaymentResult{}); })) {
        w_.SetEntryText(QString());
        return false;
    }
    return true;
}

PaymentResult PaymentEntryFlow::ReadPayment(PaymentEntry& entry, bool& depositLine) {
    TCekasStavoklis& r = w_.Ceks();
    PaymentResult result = ParsePaymentText(entry);
    depositLine = result.verdict == PaymentResult::DepositLine;
    if (!depositLine) return result;
    r.CekaRindas[std::size_t(r.RinduSkaits)] = KlientaIemaksasRinda(result.depositAmount);
    ++r.RinduSkaits;
    engine_.RefreshPirkumuSaraksts();
    entry.CekaSumma = r.CekaSumma;
    entry.lineCount = r.RinduSkaits;
    return ParsePaymentText(entry);
}

bool PaymentEntryFlow::RefusePayment(const PaymentResult& result, bool dropDepositLine) {
    if (dropDepositLine) {
        --w_.Ceks().RinduSkaits;
        engine_.RefreshPirkumuSaraksts();
    }
    // The sums as the refusal leaves them, as a start shows a receipt it brings back: a return the
    // terminal refunded part of shows its refund and what is left to pay at once.
    engine_.ShowSummas();
    if (!result.message.isEmpty()) w_.ShowPazinojums(result.message);
    // A card refused after others refunded part of the return: what is left to pay is said.
    else if (const std::optional<PartRefund> part = engine_.ReturnRefundedInPart())
        w_.ShowPazinojums(ReturnRestMessage(part->refunded, part->rest));
    if (result.clearField) w_.SetEntryText(QString());
    return false;
}

bool PaymentEntryFlow::TakePayment(const PaymentResult& result, bool isReturn) {
    TCekasStavoklis& r = w_.Ceks();
    // Recorded as taken, each row with its kind and amount written out (the refunds, and a charge
    // standing, as the rows they stand for): read back by the same rule, whatever form was typed.
    // A foreign currency's one row keeps its code.
    if (result.ApmValuta.isEmpty()) w_.SetEntryText(result.text);
    r.Apmaksas = result.rows;
    r.Sanemts = result.Sanemts;
    ApmValuta_ = result.ApmValuta;
    valutasKurss_ = result.valutasKurss;
    engine_.ShowSummas();
    if (TPrintClass* printer = w_.Printer()) {
        const auto [line1, line2] = PaymentDisplayLines(isReturn, r.CekaSumma, r.Sanemts);
        printer->PrintUzDispleja(line1, line2);
    }
    SpeakAmounts({{kSpokenReceived, r.Sanemts}, {kSpokenChange, ChangeGiven(r.Sanemts, r.CekaSumma)}});
    if (!p_.Vouchers().ReserveVouchers()) {
        r.Sanemts = 0;
        w_.SetEntryText(QString());
        return false;
    }
    if (!Close()) return false;
    w_.SetEntryText(QString());
    return true;
}

bool PaymentEntryFlow::ReturnKindsLeft(PaymentEntry& entry, std::vector<ApprovedCard>& charges) {
    const TCekasStavoklis& r = w_.Ceks();
    try {
        const StoredReceipt receipt = ReadStoredReceipt(w_.PosDb(), r.returnedReceipt, p_.ClosingIestatijumi().closing.EUR_Kurss);
        entry.kindsLeft = KindsLeftToPayBack(receipt, p_.PaymentKinds());
        if (!receipt.charges.empty() && p_.Card().CancelsNamedCharges()) {
            // What the terminal holds of each charge: every cancellation on record counted, a
            // charge that declined one holding nothing more; the card share it can no longer give
            // (and may not have given already) goes back in cash.
            const std::vector<ChargeCancellation> ledger = LoadChargeCancellations(std::filesystem::current_path());
            charges = ChargesHeld(receipt.sold, receipt.charges, r.approvedCards, ledger);
            long long held = 0;
            for (const ApprovedCard& charge : charges) held += Cents(charge.Summa);
            entry.kindsLeft = CardShareInCash(*entry.kindsLeft, Cents(entry.refunded), held, PossiblyGivenBack(receipt.sold, ledger));
        }
    } catch (const std::exception& error) {
        w_.ShowPazinojums(QString::fromStdString(error.what()));
        return false;
    }
    // "/" alone gives back the whole rest in those kinds, as a return by number is first paid.
    if (entry.text.trimmed() != QStringLiteral("/")) return true;
    const long long rest = Cents(r.CekaSumma) - Cents(entry.refunded);
    const std::vector<KindCents> rows = PayBackRows(KindsLeftBesideRefunds(*entry.kindsLeft, Cents(entry.refunded)), rest);
    if (rest > 0 && !rows.empty()) {
        entry.text = PayBackText(rows);
        w_.SetEntryText(entry.text);
    }
    return true;
}

ClosingReceipt PaymentEntryFlow::Receipt() const {
    const TCekasStavoklis& r = w_.Ceks();
    ClosingReceipt receipt;
    receipt.lines = r.OpenLines();
    receipt.payments = r.Apmaksas;
    receipt.CekaSumma = r.CekaSumma;
    receipt.Sanemts = r.Sanemts;
    receipt.isReturn = w_.SaleMode() == 1;
    receipt.ApmValuta = ApmValuta_;
    receipt.valutasKurss = valutasKurss_;
    return receipt;
}

ReceiptRows PaymentEntryFlow::ClosingRows(int number) const {
    const QDateTime now = Now();
    ReceiptRows rows;
    rows.CekaNr = number;
    rows.Datums = now.date();
    rows.Laiks = RealizLaiks(now.time().hour(), now.time().minute(), now.time().second());
    rows.KlKods = w_.CustomerListKey();
    rows.ApmVeids = p_.SelectedPaymentKind();
    rows.Kasieris = w_.Iestatijumi().Kasieris;
    rows.KasierisFullName = p_.ClosingIestatijumi().KasierisFullName;
    rows.PaymentText = w_.EntryText();
    const CustomerBlock customer = w_.Customer();
    rows.CitasZinas = customer.CitasZinas;
    rows.KlNosaukums = customer.Nosaukums;
    rows.KlRegNr = customer.RegNr;
    if (w_.SaleMode() == 1) rows.AtgrCekaNr = w_.Ceks().returnedReceipt;
    return rows;
}

bool PaymentEntryFlow::Close() {
    TCekasStavoklis& r = w_.Ceks();
    const PaymentWindow::Settings s = p_.ClosingIestatijumi();
    TPrintClass* printer = w_.Printer();
    TFMProc* fm = w_.FiscalMemory();
    if (!printer || !fm) FiscalFailure();
    // Before anything is printed, what finishing the receipt needs goes into the pending file and
    // the marker is committed with the receipt number: a till killed from here on finishes the
    // receipt at its next start, and a close that cannot go on finishes it the same way now.
    const ClosingReceipt receipt = Receipt();
    MarkedClosing marked(*fm, std::filesystem::current_path() / kPendingReceiptFile, receipt, s.closing,
                         [this](int number) { return ClosingRows(number); });
    marked.keepApprovedCards(r.approvedCards);
    marked.paysOrderLines(r.OrderLines);
    const ReceiptPrintJob job = PrintJob(marked, s.KasierisFullName);
    const int printed = PrintAllCeks(job, receipt, s.closing, *printer, *fm, *this, r.PedejaisCeks);
    // A line that could not be printed comes after the number: the receipt is finished here.
    if (printed == kPrintAllCeksLineFailed) return FinishInterrupted({}, false);
    if (printed < 0 && printed != kPrintAllCeksHeaderFailed) {
        // No number was taken: nothing is printed, and the receipt stays open for another try,
        // unless it could not be printed at all and has been annulled.
        p_.Vouchers().ReleaseReservations();
        marked.abandon();
        r.Sanemts = 0;
        return false;
    }
    if (!FinishPrinted(marked, job.KartesCeks != 0)) return false;
    // The printer did not print the next receipt's header: the stored receipt is the last one
    // this run prints.
    if (printed == kPrintAllCeksHeaderFailed) {
        w_.ShowDialog(kDarbsTiekPartraukts);
        platform::ui::endProgram(1);
    }
    return true;
}

ReceiptPrintJob PaymentEntryFlow::PrintJob(MarkedClosing& marked, const QString& kasierisFullName) {
    const TCekasStavoklis& r = w_.Ceks();
    CardSteps& card = p_.Card();
    ReceiptPrintJob job;
    job.prepare = [&marked](const QString& taxRates) { return marked.prepare(taxRates); };
    job.beforePrinting = [&marked](int number) { return marked.beforePrinting(number); };
    job.printingBegins = [&marked] { return marked.printingBegins(); };
    // Approvals kept from earlier tries of this payment are settled and slipped like a fresh one.
    job.KartesCeks = !r.approvedCards.empty() && card.CardSlipFollows(w_.EntryText(), r.approvedCards) ? 1 : 0;
    job.KasierisFullName = kasierisFullName;
    job.now = Now();
    job.printCardSlip = [&card](int copy) { card.PrintCardSlip(copy); };
    return job;
}

bool PaymentEntryFlow::FinishPrinted(MarkedClosing& marked, bool cardSlip) {
    TFMProc* fm = w_.FiscalMemory();
    // From here on the receipt is paid and wholly printed: a store another program holds for a
    // while is waited for, and a module that did not take the mark at once gets a second try.
    const auto markPrinted = [&] { return fm->FMWhileStoreBusy([&] { return marked.printed(); }); };
    if (!markPrinted() && !markPrinted()) return FinishInterrupted({}, true);
    ReachClosingStep("printed");
    if (cardSlip) {
        p_.Card().PrintCardSlip(1);
        marked.slipsPrinted();
    }
    p_.Vouchers().AfterPrinting();
    // The customer pays for no top-up the terminal did not issue: the printed receipt is annulled
    // under its number.
    if (!p_.Vouchers().TopUpsIssued()) return FinishInterrupted(kTopUpNotIssuedMessage, true);
    // The counters and the marker's next step in one transaction.
    if (!fm->FMWhileStoreBusy([&] { return marked.count(); })) {
        w_.SetStatusText("PutInFM = " + QString::number(kPutInFMFailure));
        return FinishInterrupted({}, true);
    }
    ReachClosingStep("counted");
    SaveCeku(marked);
    p_.CheckNaudasLadi();
    return true;
}

bool PaymentEntryFlow::FinishInterrupted(const QString& cause, bool whollyPrinted) {
    TCekasStavoklis& r = w_.Ceks();
    // A store another program holds past every wait: nothing of the receipt can be finished now,
    // and the next start does it.
    if (w_.FiscalMemory()->FMStoreBusy()) FiscalFailure();
    const ReceiptRecovery recovery = engine_.FinishInterruptedReceipt(p_.Vouchers(), whollyPrinted);
    if (recovery.outcome == ReceiptRecovery::Failed) {
        // Not even the annulment could be printed or stored: the program ends, and its next start
        // finishes the receipt once the printer, the fiscal memory or the database works again.
        w_.ShowDialog(recovery.message);
        platform::ui::endProgram(1);
    }
    // A return whose voucher its service cancelled stays open, its number annulled, to be paid.
    if (recovery.outcome == ReceiptRecovery::Reopened) {
        w_.ShowPazinojums(recovery.message);
        r.Sanemts = 0;
        return false;
    }
    const bool finished = recovery.outcome == ReceiptRecovery::Finished;
    w_.ShowPazinojums(cause.isEmpty() || finished ? recovery.message : recovery.message + u'\n' + cause);
    if (finished) {
        r.lastStored = recovery.number;
        r.PedejaisCeks.IeprCekaRindas = IeprCekaRindas(r.OpenLines());
    } else {
        r.Sanemts = 0;
        r.CekaSumma = 0;
        w_.ClearReceiptLists();
    }
    ClearClosedReceipt();
    return finished;
}

void PaymentEntryFlow::SaveCeku(MarkedClosing& marked) {
    TCekasStavoklis& r = w_.Ceks();
    const PaymentWindow::Settings s = p_.ClosingIestatijumi();
    const ClosingReceipt receipt = Receipt();
    r.PedejaisCeks.IeprCekaRindas = IeprCekaRindas(receipt.lines);
    engine_.ShowSummas();
    // The number the receipt was printed and counted under, never read again.
    const int number = marked.pending().number;
    bool stored = true;
    try {
        StoreReceiptRows(w_.PosDb(), receipt, marked.pending().rows, marked.pending().approvedCards);
        ReachClosingStep("stored");
        if (const auto stock = w_.Iestatijumi().stock)
            marked.moveStock(*stock, [this](const QString& text) { w_.ShowPazinojums(text); });
    } catch (const ReceiptStoreError& error) {
        // The receipt is printed, counted and paid, so the sale window is done with it; its marker
        // ("counted") and the pending file with its rows stay, and the next receipt or the next
        // start stores it, moves its stock and marks its order lines paid.
        stored = false;
        r.unstoredNumber = number;
        w_.ShowDialog(kStoreFailedMessage + QString::fromStdString(error.what()) + "\n\n" + StoredLaterMessage(number));
    }
    // Marked while the marker still stands: a kill before it leaves the marking to the next start.
    if (stored) marked.markOrderLinesPaid(w_.PosDb(), [this](const QString& text) { w_.ShowPazinojums(text); });
    // A marker that cannot be cleared is said after the rows are stored; the next start finds
    // them and only clears it. A driving program's answer is owed until its reply is written.
    const bool cleared =
        !stored || w_.FiscalMemory()->FMWhileStoreBusy([&] { return marked.done(platform::ui::unattended()); });
    if (stored) ReachClosingStep("cleared");
    if (p_.TextCopyWanted() && !s.CekaKopijaPath.isEmpty())
        WriteReceiptCopy(ReceiptCopyFile(s.CekaKopijaPath, number, s.KasesNr), receipt, s.closing.CekaValutaKods);
    r.lastStored = number;
    ClearClosedReceipt();
    if (!cleared) FiscalFailure();
}

void PaymentEntryFlow::ClearClosedReceipt() {
    TCekasStavoklis& r = w_.Ceks();
    r.OrderLines.clear();
    r.RinduSkaits = 0;
    r.approvedCards.clear();
    r.returnedReceipt = 0;
    w_.ClearSaleScreen();
    p_.SelectPaymentKind(kCashKind);
    p_.ReceiptStored();
    engine_.ShowSummas();
}

void PaymentEntryFlow::FiscalFailure() {
    w_.ShowDialog(kFiscalFailureMessage);
    platform::ui::endProgram(1);
}

void PaymentEntryFlow::PrintLastReceiptCopy() {
    if (TPrintClass* printer = w_.Printer()) ::PrintLastReceiptCopy(*printer, w_.Ceks().PedejaisCeks, w_.Ceks().RinduSkaits, *this);
}

void PaymentEntryFlow::PrintSlipCopy(SlipKind kind) {
    if (TPrintClass* printer = w_.Printer()) ::PrintSlipCopy(*printer, kind, w_.Ceks().RinduSkaits, *this);
}

int PaymentEntryFlow::PrintCekaRinda(const TCekaRinda& line) {
    return engine_.PrintCekaRinda(PrintedLineOf(line));
}

QStringList PaymentEntryFlow::MaksatajaRindas() {
    return KlientaDatuRindas(w_.Customer(), w_.Printer() ? w_.Printer()->RindasGarums : 40);
}

void PaymentEntryFlow::AnuletCeku() { engine_.AnuletCeku(); }
void PaymentEntryFlow::SetStatusText(const QString& text) { w_.SetStatusText(text); }
void PaymentEntryFlow::ShowPazinojums(const QString& text) { w_.ShowPazinojums(text); }
