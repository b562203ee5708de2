// Annulling the open receipt, with money the terminal moved standing on it: the charges cancelled
// first, the annulment on record with its number, printed and finished as a close finishes.
#include "sale_engine.h"

#include "payment_text.h"
#include "pending_receipt.h"
#include "recovery_messages.h"

#include "fmproc.h"
#include "printclass.h"
#include "realiz_rows.h"
#include "receipt_number.h"
#include "receipt_printing.h"
#include "receipt_return.h"
#include "receipt_store.h"

#include "closing_steps.h"
#include "clock.h"

using namespace sale_messages;

void SaleEngine::AnuletCeku() {
    TCekasStavoklis& r = w_.Ceks();
    if (r.RinduSkaits > 0 && !AnnulOpenReceipt()) return;
    r.CekaSumma = 0;
    r.Sanemts = 0;
    r.RinduSkaits = 0;
    r.returnedReceipt = 0;
    r.approvedCards.clear();
    r.annulmentWaits = false;
    w_.ClearReceiptLists();
    w_.ClearSaleScreen();
    ShowSummas();
}

bool SaleEngine::AnnulOpenReceipt() {
    TCekasStavoklis& r = w_.Ceks();
    if (!StoreUnstoredReceipt(w_.Vouchers())) return false;
    const SaleSettings s = w_.Iestatijumi();
    TPrintClass* printer = w_.Printer();
    TFMProc* fm = w_.FiscalMemory();
    if (!printer || !fm) {
        EndProgram(QString());
        return false;
    }
    if (!r.approvedCards.empty() && RefundedReturnOnRecord(std::filesystem::current_path() / kPendingReceiptFile))
        return RegisterRefundedReturn(*fm);
    // Money that cannot be taken back is never annulled away, whatever became of the lines: the
    // rest is paid, or, should the program end first, its next start leaves the refund to a person.
    double refunded = 0;
    for (const ApprovedCard& card : r.approvedCards)
        if (card.Summa < 0) refunded -= card.Summa;
    if (Cents(refunded) > 0) {
        const std::optional<PartRefund> part = ReturnRefundedInPart();
        w_.ShowPazinojums(kAtgriesanaNeanulejama + ReturnRestMessage(refunded, part ? part->rest : 0));
        return false;
    }
    // Nor is a voucher its service cancelled for the return: the customer is owed its money.
    if (w_.Vouchers().ReturnedVouchersCancelled()) {
        w_.ShowPazinojums(kVoucherReturnNotAnnulled);
        return false;
    }
    const bool print = !s.NedrukatAnuletosCekus;
    if (print) printer->AtverNaudasLadi();
    printer->ClearDispleju();
    printer->PrintDemoUzDispleja();
    std::optional<PendingReceipt> annulment = AnnulmentOnRecord(*fm);
    if (!annulment) return false;
    ReachClosingStep("annulment-numbered");
    if (print && !PrintAnnulment(*printer, *fm, *annulment)) return false;
    return FinishAnnulment(annulment->number, print);
}

std::optional<PendingReceipt> SaleEngine::AnnulmentOnRecord(TFMProc& fm) {
    TCekasStavoklis& r = w_.Ceks();
    const auto now = platform::localNow();
    PendingReceipt annulment;
    annulment.annulled = true;
    annulment.isReturn = w_.SaleMode() == 1;
    annulment.lines.assign(r.OpenLines().begin(), r.OpenLines().end());
    annulment.CekaSumma = r.CekaSumma;
    annulment.approvedCards = r.approvedCards;
    annulment.rows.Datums = QDate(now.year, now.month, now.day);
    annulment.rows.Laiks = RealizLaiks(now.hour, now.minute, now.second);
    annulment.rows.KlKods = w_.CustomerListKey();
    annulment.rows.Kasieris = w_.Iestatijumi().Kasieris;
    // On record with its number before anything of it is printed, as a receipt's close is: the
    // pending file, then the marker, alongside the counter. A till that stops from here on finishes
    // the annulment at its next start, and gives its card money back once.
    const std::filesystem::path file = std::filesystem::current_path() / kPendingReceiptFile;
    const ReceiptNumber number = TakeReceiptNumber(fm, [&](int taken) {
        annulment.number = taken;
        annulment.rows.CekaNr = taken;
        return SavePendingReceipt(file, annulment) && WriteReceiptMarker(fm, {taken, ClosingStep::Numbered});
    });
    // Another program holds the fiscal memory past every wait (TFMProc has said so): nothing is
    // taken, and the receipt stays open until its annulment can be finished.
    if (number.Failure == ReceiptNumberFailure::Busy) {
        r.annulmentWaits = true;
        w_.ShowPazinojums(kAnulesanaGaida);
        return std::nullopt;
    }
    if (!number.ok()) {
        EndProgram(number.Failure == ReceiptNumberFailure::NotANumber ? kCekaNrBojats : QString());
        return std::nullopt;
    }
    return annulment;
}

bool SaleEngine::PrintAnnulment(TPrintClass& printer, TFMProc& fm, PendingReceipt& annulment) {
    const TCekasStavoklis& r = w_.Ceks();
    const std::filesystem::path file = std::filesystem::current_path() / kPendingReceiptFile;
    const int result = PrintAnnulledReceipt(
        printer, [&] { PrintCekaSakums(annulment.number); }, r.OpenLines(), [&](const TCekaRinda& line) {
            return PrintCekaRinda(PrintedLineOf(line));
        });
    // The printer failed: whether the annulled receipt reached the paper is not known. It stays
    // on record, and the next start, with the printer back, prints it and finishes it.
    if (result == kPrintAnnulledPrinterFailed) {
        EndProgram(QString());
        return false;
    }
    // Otherwise the number is on paper (a line refused after it all the same): neither the
    // finishing below nor a start prints it again. The file says so whatever the fiscal memory
    // does; one the memory does not mark is told to the finishing below as well.
    annulment.annulmentPrinted = true;
    SavePendingReceipt(file, annulment);
    // The next receipt's header did not print: the till ends, and its next start finishes
    // the annulment.
    if (result == kPrintAnnulledHeaderFailed) {
        EndProgram(QString());
        return false;
    }
    // A line refused (its department) stopped the annulled receipt's printing.
    if (result <= 0) w_.SetStatusText(PrintStoppedStatus(annulment.number, false, true));
    fm.FMWhileStoreBusy([&] { return WriteReceiptMarker(fm, {annulment.number, ClosingStep::Printed}); });
    ReachClosingStep("annulment-printed");
    return true;
}

bool SaleEngine::FinishAnnulment(int number, bool printed) {
    TCekasStavoklis& r = w_.Ceks();
    // The close's own finishing step: the card money given back (each cancellation on record as
    // asked for before it is sent), the rows stored as annulled, the marker cleared and the file
    // dropped.
    const ReceiptRecovery finished = FinishInterruptedReceipt(w_.Vouchers(), printed);
    if (!finished.notes.isEmpty()) w_.ShowPazinojums(finished.notes);
    if (finished.outcome == ReceiptRecovery::Failed && !finished.storeRefusal.isEmpty()) {
        // Printed and its money given back: the sale window is done with it. Its marker and file
        // stay, and the next receipt or the next start stores its rows.
        r.unstoredNumber = number;
        w_.ShowDialog(kStoreFailedMessage + finished.storeRefusal + QStringLiteral("\n\n") + AnuletaisSaglabasVelak(number));
    } else if (finished.outcome == ReceiptRecovery::Failed) {
        // Not even that could be done: the next start finishes the annulment.
        EndProgram(finished.message);
        return false;
    }
    return true;
}

bool SaleEngine::CancelStandingCharges() {
    TCekasStavoklis& r = w_.Ceks();
    // Without a terminal the till can ask, the annulment gives the charge to a person, as before.
    if (r.RinduSkaits == 0 || w_.SaleMode() != 0 || !w_.CancelsCards()) return true;
    for (std::size_t index = 0; index < r.approvedCards.size();) {
        if (r.approvedCards[index].Summa <= 0) {
            ++index;
            continue;
        }
        if (!CancelStandingCharge(index)) return false;
    }
    return true;
}

bool SaleEngine::CancelStandingCharge(std::size_t index) {
    TCekasStavoklis& r = w_.Ceks();
    const std::filesystem::path file = std::filesystem::current_path() / kPendingReceiptFile;
    // The open receipt's record, kept since the charge was approved: the cancellation is on
    // it the moment it may leave the till, the charge out of its approvals, so a till killed
    // before the answer is read asks no second cancellation and tells a person to check. One
    // that cannot be put on record is not sent: asked with nothing on record, the next start
    // would ask it again or book a charge given back.
    std::optional<PendingReceipt> open = LoadPendingReceipt(file);
    const ApprovedCard charge = r.approvedCards[index];
    // Refused or never sent: the charge stands on the open receipt, as it was kept. A refusal
    // is on record the moment it is read, so a kill while its message waits for the cashier
    // leaves the charge standing, no cancellation in flight.
    const auto stands = [&] {
        if (!open || !open->cancelRequest) return;
        open->approvedCards = r.approvedCards;
        open->cancelRequest.reset();
        KeepApprovedCards(file, *open);
    };
    CardRequestHooks hooks;
    hooks.sending = [&] {
        if (!open) return false;
        open->approvedCards = r.approvedCards;
        open->approvedCards.erase(open->approvedCards.begin() + std::ptrdiff_t(index));
        open->cancelRequest = charge;
        if (!KeepApprovedCards(file, *open)) return false;
        ReachClosingStep("walk-away-cancel-sent");
        return true;
    };
    hooks.refused = stands;
    const CardCancellation outcome = w_.CancelCard(charge, hooks);
    if (outcome == CardCancellation::NotCancelled) {
        stands();
        ShowSummas();
        w_.ShowPazinojums(ChargeNotCancelledMessage(r.StandingCharge(), r.CekaSumma - r.StandingCharge()));
        return false;
    }
    r.approvedCards.erase(r.approvedCards.begin() + std::ptrdiff_t(index));
    if (outcome == CardCancellation::Unanswered) {
        // Sent and its answer lost: given back or not, it is settled as a start settles one it
        // finds asked with no answer, neither asked again nor kept on the receipt, and a person
        // checks the terminal. Booked as standing, it could be taken a second time as the rest.
        if (open) SettleUnansweredCancellation(*open, file);
        w_.ShowPazinojums(CancellationUnansweredMessage(charge.Summa));
        return true;
    }
    if (open) {
        open->approvedCards = r.approvedCards;
        open->cancelRequest.reset();
        KeepApprovedCards(file, *open);
    }
    ReachClosingStep("walk-away-cancelled");
    return true;
}

bool SaleEngine::FinishWaitingAnnulment() {
    if (!w_.Ceks().annulmentWaits) return true;
    AnuletCeku();
    return w_.Ceks().RinduSkaits == 0;
}
