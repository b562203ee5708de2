// Finishing a receipt whose close was cut short: at a start, what an earlier run left; in the
// running till, what a fault stopped, or a receipt the database refused, stored before the next.
#include "sale_engine.h"

#include "pending_receipt.h"
#include "recovery_messages.h"

#include "fmproc.h"
#include "printclass.h"
#include "receipt_store.h"

bool SaleEngine::StoreUnstoredReceipt(VoucherSteps& vouchers) {
    TCekasStavoklis& r = w_.Ceks();
    if (r.unstoredNumber == 0) return true;
    // Nothing left when a report's finishing of pending receipts stored it meanwhile.
    if (FinishInterruptedReceipt(vouchers).outcome != ReceiptRecovery::Failed) {
        r.unstoredNumber = 0;
        return true;
    }
    w_.ShowPazinojums(NotYetStoredMessage(r.unstoredNumber));
    return false;
}

ReceiptRecovery SaleEngine::FinishInterruptedReceipt(VoucherSteps& vouchers, bool whollyPrinted) {
    TFMProc* fm = w_.FiscalMemory();
    TPrintClass* printer = w_.Printer();
    if (!fm || !printer)
        return {ReceiptRecovery::Failed, 0, RecoveryFailedMessage(fm ? RecoveryFault::Printer : RecoveryFault::FiscalMemory)};
    const std::filesystem::path folder = std::filesystem::current_path();
    QString vouchersTold;
    if (const std::optional<bool> paid = PendingReceiptIsPaid(*fm, folder / kPendingReceiptFile, whollyPrinted))
        vouchersTold = vouchers.FinishPending(*paid);
    const SaleSettings s = w_.Iestatijumi();
    RecoveryContext context{*fm, *printer, w_.PosDb(), folder, s.Druka,
                            !s.NedrukatAnuletosCekus, Today(), s.stock,
                            [this](const QString& text) { w_.ShowPazinojums(text); }, s.closing,
                            [this](const ApprovedCard& card, const CardRequestHooks& hooks) {
                                return w_.CancelCard(card, hooks);
                            }, whollyPrinted,
                            [this](int copy, const ApprovedCard& card) { w_.PrintCardSlip(copy, card); },
                            [this](const QString& transactionId) { return w_.CardRecordOf(transactionId); },
                            [this](double amount) { return w_.RefundGivenOf(amount); }};
    ReceiptRecovery recovery = ::RecoverPendingReceipt(context);
    // Balances to check are the shop's, not a driving program's: the cashier sees them in every mode.
    if (!recovery.stockToCheck.isEmpty()) w_.ShowDialog(recovery.stockToCheck);
    recovery.message = JoinMessages({recovery.message, vouchersTold});
    recovery.notes = JoinMessages({recovery.notes, vouchersTold});
    return recovery;
}
