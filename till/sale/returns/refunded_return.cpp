// A return the terminal refunded, wholly or in part: never annulled, registered under its number
// or left open for the rest.
#include "sale_engine.h"

#include "payment_text.h"
#include "pending_receipt.h"
#include "recovery_messages.h"

#include "fmproc.h"
#include "receipt_return.h"
#include "receipt_store.h"

using namespace sale_messages;

std::optional<PartRefund> SaleEngine::ReturnRefundedInPart() const {
    const TCekasStavoklis& r = w_.Ceks();
    if (r.RinduSkaits == 0 || w_.SaleMode() != 1 || r.approvedCards.empty()) return std::nullopt;
    if (RefundedReturnOnRecord(std::filesystem::current_path() / kPendingReceiptFile)) return std::nullopt;
    return PartRefunded(r.CekaSumma, r.approvedCards);
}

bool SaleEngine::RegisterRefundedReturn(TFMProc& fm) {
    TCekasStavoklis& r = w_.Ceks();
    double refunded = 0;
    for (const ApprovedCard& card : r.approvedCards) refunded += card.Summa;
    // Another program holds the fiscal memory past every wait (TFMProc has said so): the return
    // stays open, on record, until the store is free or the next start. Waited for before the
    // finishing starts, as an annulment's number is.
    const auto held = [&] {
        if (!fm.FMStoreBusy()) return false;
        r.annulmentWaits = true;
        w_.ShowPazinojums(kAnulesanaGaida);
        return true;
    };
    QString marker;
    if (!fm.FMWhileStoreBusy([&] { return fm.FMRead(kReceiptMarker, marker); }) && held()) return false;
    // The same finishing a start gives it: the number taken as the close takes one, the return
    // printed in full, counted and stored. From here on it is never annulled.
    w_.RegisteringRefundedReturn();
    const ReceiptRecovery finished = FinishInterruptedReceipt(w_.Vouchers());
    if (finished.outcome == ReceiptRecovery::Failed && held()) return false;
    const bool stored = finished.outcome == ReceiptRecovery::Finished;
    const bool storedLater = finished.outcome == ReceiptRecovery::Failed && finished.refusedAs == ReceiptRecovery::Finished;
    if (finished.outcome == ReceiptRecovery::Failed && !storedLater) {
        // Not even that could be done: the next start finishes it.
        EndProgram(finished.message);
        return false;
    }
    if (!stored && !storedLater) {
        // No day counter could take it: its refund stays paid out, as the message says.
        if (!finished.message.isEmpty()) w_.ShowPazinojums(finished.message);
        return true;
    }
    r.lastStored = finished.number;
    r.PedejaisCeks.IeprCekaRindas = IeprCekaRindas(r.OpenLines());
    w_.ShowPazinojums(JoinMessages({RefundedReturnRegistered(refunded, finished.number), finished.notes}));
    if (storedLater) {
        r.unstoredNumber = finished.number;
        w_.ShowDialog(kStoreFailedMessage + finished.storeRefusal + QStringLiteral("\n\n") + StoredLaterMessage(finished.number));
    }
    return true;
}
