// TPOSMain: the day reports' menu commands (X and Z reports, the Z report with the annulled
// receipts, the copy of the last Z report, the annulled receipts of a period) and cash in /
// collection.
#include "posmain.h"

#include "cash_booking.h"
#include "command_file_exchange.h"
#include "datumodelis.h"
#include "get_datums_form.h"
#include "mainainkasacija.h"
#include "payment_kinds.h"
#include "pending_receipt.h"
#include "posmain_vouchers.h"
#include "receipt_recovery.h"
#include "report_fiscal_memory.h"
#include "terminal_day_end.h"
#include "ui_services.h"
#include "xz_report.h"
#include "z_copy.h"

#include "fmproc.h"
#include "printclass.h"

#include <exception>
#include <filesystem>

namespace {

// The sale window as the reports see it.
class ReportsOnWindow : public ReportWindow {
public:
    explicit ReportsOnWindow(TPOSMain& window) : window_(window) {}
    void ShowPazinojums(const QString& text) override { window_.ShowPazinojums(text); }
    void AnuletCeku() override { window_.AnuletCeku(); }
    double GetValutasKurss(const QString& code) override { return DatabaseRate(DatuModelis->POS_DB(), code); }

private:
    TPOSMain& window_;
};

XZReportJob ReportJob(TPOSMain& window) {
    XZReportJob job;
    job.RinduSkaits = window.RinduSkaits;
    job.KasierisFullName = window.KasierisFullName;
    job.CekaValutaKods = window.CekaValutaKods;
    job.posDb = DatuModelis->POS_DB();
    return job;
}

}  // namespace

bool TPOSMain::FinishPendingReceipt() {
    if (RinduSkaits >= 1) return true;  // the report refuses an open receipt itself
    // A store another program holds is waited out first, as the receipt's close waits for it; the
    // recovery itself runs once, for a step it cut short could print a receipt's paper again.
    QString marker;
    // Held past every wait: said so, and nothing can be finished or taken before it.
    if (!FMProc->FMWhileStoreBusy([&] { return FMProc->FMRead(kReceiptMarker, marker); }) && FMProc->FMStoreBusy())
        return false;
    const ReceiptRecovery recovery = Pardosana().FinishInterruptedReceipt(*MakeVoucherSteps(*this));
    switch (recovery.outcome) {
    case ReceiptRecovery::Nothing: return true;
    case ReceiptRecovery::Reopened:
        // Open again for its rest: the report or operation waits for it, as for any open receipt.
        ShowReopenedReceipt(*recovery.reopened);
        ShowPazinojums(recovery.message, true);
        return false;
    case ReceiptRecovery::Failed:
        // Nothing is taken before it (a receipt the database still refuses, a device failing): the
        // till goes on, and the receipt is finished by the next try or the next start.
        ShowPazinojums(PendingReceiptRefusal(recovery.number));
        return false;
    case ReceiptRecovery::Finished:
    case ReceiptRecovery::Annulled:
    case ReceiptRecovery::CardsCancelled:
    case ReceiptRecovery::NotRegistered:
    case ReceiptRecovery::Unsettled: break;
    }
    ShowPazinojums(recovery.message);
    return true;
}

void TPOSMain::Xatskaite1Click() {
    if (!FinishPendingReceipt()) return;
    ReportsOnWindow reports(*this);
    ReportFiscalMemory fm(*FMProc);
    Xatskaite(ReportJob(*this), fm, *PrintClass, reports);
}

void TPOSMain::Zatskaite1Click() {
    if (!CashierMay(CashierRight::ZReport) || !FinishPendingReceipt()) return;
    ReportsOnWindow reports(*this);
    ReportFiscalMemory fm(*FMProc);
    std::function<void()> terminalDayEnd;
    if (EFT == 3 && OutsideTerminalLib)
        terminalDayEnd = [this] { TerminalDayEnd(*OutsideTerminalLib, IngenicoDienBeigas1, IngenicoDienBeigas2); };
    Zatskaite(ReportJob(*this), fm, *PrintClass, reports, terminalDayEnd);
}

void TPOSMain::Zatskaitekoparanultajiemekiem1Click() {
    // The Z report's right is the day close's, whichever item asks for it.
    if (!CashierMay(CashierRight::ZReport)) return;
    Zatskaite1Click();
    PirkumuSaraksts->setFocus();
    Anultieeki1Click();
}

void TPOSMain::Anultieeki1Click() {
    if (!FinishPendingReceipt()) return;
    if (!GetDatumsForm) GetDatumsForm = new TGetDatumsForm(this);
    GetDatumsForm->exec();
    try {
        PrintAnnulledReceipts(DatuModelis->POS_DB(), GetDatumsForm->DatumsNo->date(), GetDatumsForm->DatumsLidz->date(),
                              *PrintClass);
    } catch (const std::exception& error) {
        platform::ui::showMessage(QString::fromStdString(error.what()));
    }
}

void TPOSMain::PdjsZatskaiteskopija1Click() {
    if (!FinishPendingReceipt()) return;
    ReportsOnWindow reports(*this);
    PrintLastZCopy(RinduSkaits, *PrintClass, reports);
}

void TPOSMain::FinishCashBooking() {
    const std::filesystem::path folder = std::filesystem::current_path();
    const std::filesystem::path file = folder / kPendingCashFile;
    ReportFiscalMemory fm(*FMProc);
    const CashRecovery recovery = RecoverCashBooking(fm, *PrintClass, file);
    switch (recovery.outcome) {
    case CashRecovery::Nothing: return;
    case CashRecovery::Unreadable:
        // It may have stood for cash booked: said even at a till a driving program drives, and
        // answered as not known to a command file that ended in its booking, which sent again
        // might book the cash twice.
        TellStartOutcome(recovery.message,
                         FiskPrinteris && command_file::AnswerRecoveredCashBooking(folder, false, recovery.message, false),
                         true);
        return;
    case CashRecovery::Failed:
        CloseStartForm();
        ShowPazinojums(recovery.message, true);
        EndStartup();
    case CashRecovery::Booked:
    case CashRecovery::NotBooked: break;
    }
    if (FiskPrinteris && recovery.answerOwed)
        command_file::AnswerRecoveredCashBooking(folder, recovery.outcome == CashRecovery::Booked, recovery.message, true);
    DropCashBooking(file);
    ShowPazinojums(recovery.message);
}

void TPOSMain::MaiaInkascija1Click() {
    if (!FinishPendingReceipt()) return;
    if (RinduSkaits >= 1) {
        ShowPazinojums("Sākumā jānobeidz čeks !!!");
        return;
    }
    if (!MainaInkasacija) MainaInkasacija = new TMainaInkasacija(this, CekaValuta);
    MainaInkasacija->Kasieris = KasierisFullName;
    MainaInkasacija->PrintClass = PrintClass.get();
    MainaInkasacija->FMProc = FMProc.get();
    MainaInkasacija->EUR_Kurss = EUR_Kurss;
    MainaInkasacija->CekaValutaKods = CekaValutaKods;
    MainaInkasacija->exec();
    CheckNaudasLadi();
    if (MainaInkasacija->Statuss == -2) {
        ShowPazinojums("Darbs tiek pārtraukts !!!");
        platform::ui::endProgram(1);
    }
}
