// TPOSMain: the command-file poll and watch, and the window's side of the command-file interface.
// Every command reaches the receipt, the drawer, the display and the reports through the same
// functions as the cashier's keys and menus.
#include "posmain.h"

#include "answered_receipt.h"
#include "cash_booking.h"
#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "command_file_till.h"
#include "command_file_watch.h"
#include "command_line.h"
#include "datumodelis.h"
#include "counter_fields.h"
#include "day_counters.h"
#include "karsu_autorizacija.h"
#include "mainainkasacija.h"
#include "payment_kinds.h"
#include "payment_text.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "report_fiscal_memory.h"
#include "report_window.h"
#include "sale_engine.h"
#include "untold_messages.h"
#include "xz_layout.h"
#include "xz_report.h"

#include "fmproc.h"
#include "printclass.h"
#include "ui_services.h"

#include <filesystem>
#include <utility>

namespace {

class WindowTill : public command_file::CommandFileTill, public ReportWindow {
public:
    explicit WindowTill(TPOSMain& window) : w(window) {}

    QStringList& StartReply() override {
        if (!w.RetPosList) w.RetPosList = std::make_unique<QStringList>();
        w.RetPosList->clear();
        return *w.RetPosList;
    }
    void ShowPazinojums(const QString& text) override { w.ShowPazinojums(text, false); }
    bool ReceiptClosingPending() const override {
        if (dayCloseUnfinished_) return true;
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        const std::filesystem::path file = folder / kPendingReceiptFile;
        // A cash booking whose counter write is not known to be done is settled likewise.
        return (LoadPendingReceipt(file) && !OwedAnswer(file)) || CashBookingUnsettled(folder / kPendingCashFile);
    }
    void ReplyWritten() override {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        const std::filesystem::path file = folder / kPendingReceiptFile;
        if (OwedAnswer(file)) DropPendingFile(file);
        else MarkPendingReceiptAnswered(file);
        ForgetAnsweredCashBooking(folder / kPendingCashFile);
        // The driving program has been told what its reply holds of what the till left to a person.
        if (w.RetPosList) MarkTold(folder, w.RetPosList->join(u'\n'));
    }

    QString RightRefused(CashierRight right) const override { return RightRefusal(w.Rights(), right); }

    int RinduSkaits() const override { return w.RinduSkaits; }
    int SaleMode() const override { return w.rdPirkumsStorno->ItemIndex(); }
    QStringList OpenReceiptRows() const override {
        using command_file::FormatGeneral;
        QStringList rows;
        for (const TCekaRinda& line : w.OpenLines())
            rows << line.Artikuls + u' ' + FormatGeneral(line.Daudzums) + u'*' + FormatGeneral(line.Cena) + u' ' +
                        FormatGeneral(line.Atlaide) + u'%';
        return rows;
    }
    void StartReceiptMode(int mode) override {
        w.PirkumsStorno = w.rdPirkumsStorno->ItemIndex();
        w.rdPirkumsStorno->SetItemIndex(mode);
        w.SetPirkumsStorno();
        w.edArtikuls->setFocus();
    }
    QString LinesFixed() const override { return w.LinesFixed() ? sale_messages::RindasNemainamas(w) : QString(); }
    bool EnterItemText(const QString& text) override {
        // An annulment that waited for the fiscal memory's store is finished before anything goes
        // on: the receipt's old lines go with it.
        const int before = w.annulmentWaits ? 0 : w.RinduSkaits;
        w.edArtikuls->setText(text);
        w.edArtikulsKeyPress(13);
        return !w.annulmentWaits && w.RinduSkaits > before;
    }
    void SetDiscountText(const QString& text) override { w.edAtlaide->setText(text); }
    void SetCustomerField(command_file::CustomerField field, const QString& text) override {
        switch (field) {
        case command_file::CustomerField::OtherInfo: w.KlCitasZinas->setText(text); break;
        case command_file::CustomerField::Name: w.shKlientaNosaukums->setText(text); break;
        case command_file::CustomerField::RegistrationNr: w.shRegNr->setText(text); break;
        case command_file::CustomerField::Address: w.shAdrese->setText(text); break;
        }
    }
    // By the kind's own number: kinds not in use leave no gap in the list. A kind not in use leaves
    // the list as it is, and the item entry refuses its payment row.
    void SelectPaymentKind(int number) override {
        if (const int position = w.ApmaksasVeidi.positionOf(number); position >= 0) w.cmbApmaksasVeids->setCurrentIndex(position);
    }
    bool CardPaymentRefused() const override { return w.KartesRindaAtteikta(); }
    int LastStoredReceipt() const override { return w.PedejaisSaglabatais(); }
    QString ReturnLeftToPay() const override {
        const std::optional<PartRefund> part = w.Pardosana().ReturnRefundedInPart();
        return part ? ReturnRestMessage(part->refunded, part->rest) : QString();
    }

    QSqlDatabase PosDb() override { return DatuModelis->POS_DB(); }

    void ShowOnDisplay(const QString& line1, const QString& line2) override { w.PrintClass->PrintUzDispleja(line1, line2); }
    void ClearDisplay() override { w.PrintClass->ClearDispleju(); }
    void ShowDisplayIdle() override { w.PrintClass->PrintDemoUzDispleja(); }
    void OpenDrawer() override { w.PrintClass->AtverNaudasLadi(); }

    bool ReadFiscalRecord(const QString& name, QString& text) override { return ReportFiscalMemory(*w.FMProc).read(name, text); }
    bool FinishPendingReceipt() override { return w.FinishPendingReceipt(); }
    bool FiscalStoreHeld() const override { return w.FMProc->FMStoreBusy(); }
    std::optional<command_file::PaymentKindTotal> ReadPaymentKind(int n) override {
        if (n == kSecondCurrencyCounter + 1) {
            // The USB kind's counter of the lats; the module has none (it counts them in the tenth).
            QString text;
            if (w.FMProc->FMTips != TFMProc::UsbDevice) return command_file::PaymentKindTotal{true, kSecondCurrencyLabel, 0};
            if (!ReportFiscalMemory(*w.FMProc).read(kSecondCurrencyRecord, text)) return std::nullopt;
            return command_file::PaymentKindTotal{true, kSecondCurrencyLabel, TrimmedCounterValue(text)};
        }
        const QString nr = QString::number(n);
        long long sum = 0;
        QString name, flag;
        if (ReadApmVeids(*w.FMProc, "APM_SUM" + nr, "APMVEID" + nr, "APMFLAG" + nr, sum, name, flag) != 1) return std::nullopt;
        return command_file::PaymentKindTotal{DrawerCashKind(n, name, flag), PaymentKindLabel(n, name), sum};
    }
    std::optional<std::int64_t> DrawerCash() override {
        ReportFiscalMemory fm(*w.FMProc);
        return DrawerHeldCents(fm, [](const QString& code) { return DatabaseRate(DatuModelis->POS_DB(), code); });
    }

    int CashInOut(const QString& putIn, const QString& takenOut) override {
        if (!MainaInkasacija) MainaInkasacija = new TMainaInkasacija(&w, w.CekaValuta);
        TMainaInkasacija& form = *MainaInkasacija;
        form.Kasieris = w.KasierisFullName;
        form.PrintClass = w.PrintClass.get();
        form.FMProc = w.FMProc.get();
        form.EUR_Kurss = w.EUR_Kurss;
        form.CekaValutaKods = w.CekaValutaKods;
        form.FormActivate();  // empty amounts and a cleared result, as when the form opens
        form.AnswerOwed = true;
        form.shIelikts->setText(putIn);
        form.shIznemts->setText(takenOut);
        form.btDrukatClick();
        w.CheckNaudasLadi();
        std::error_code error;
        if (form.Statuss == -2 && CashBookingUnsettled(std::filesystem::current_path(error) / kPendingCashFile)) {
            // Whether the counter was written is not known: nothing more is taken, and the next
            // start settles the booking and answers it from the counter.
            w.ShowPazinojums(command_file::messages::kDarbsPartraukts, false);
            platform::ui::endProgram(1);
        }
        return form.Statuss;
    }

    void PrintLastReceiptCopy() override { w.Iepriekjekakopija1Click(); }
    bool XReport() override {
        if (!w.FinishPendingReceipt()) return false;
        const bool receiptOpen = w.RinduSkaits > 0;
        w.Xatskaite1Click();
        return !receiptOpen;
    }
    bool ZReportClosedDay() const override { return dayClosed_; }
    int ZReport() override {
        dayClosed_ = false;
        if (!w.FinishPendingReceipt()) return -2;
        ReportFiscalMemory fm(*w.FMProc);
        DayCloseRecord last;
        if (!fm.readLastDayClose(last)) return -2;
        command_file::OweDayCloseAnswer(std::filesystem::current_path(), last.nr);
        XZReportJob job;
        job.RinduSkaits = w.RinduSkaits;
        job.KasierisFullName = w.KasierisFullName;
        job.CekaValutaKods = w.CekaValutaKods;
        job.posDb = DatuModelis->POS_DB();
        const int result = PrintXZAtskaite(kZReport, job, fm, *w.PrintClass, *this);
        if (result == kReportDayUnfinished) {
            // The day is closed in the fiscal memory and not finished: nothing more is taken. The
            // next start finishes it and answers the Z report from the records (NeatbildetaZ.txt).
            dayCloseUnfinished_ = true;
            w.ShowPazinojums(kZFatalMessage, false);
            platform::ui::endProgram(1);
        }
        return result;
    }

    // What the Z report needs of the window besides the message routine.
    void AnuletCeku() override { w.AnuletCeku(); }
    double GetValutasKurss(const QString& code) override { return DatabaseRate(DatuModelis->POS_DB(), code); }
    void DayClosed() override { dayClosed_ = true; }

private:
    TPOSMain& w;
    bool dayCloseUnfinished_ = false;
    bool dayClosed_ = false;
};

// Switches the poll back on however the tick ends, and looks at once for a command file that came
// complete meanwhile (the driving program may write its next one the instant the reply is there).
struct PollRestart {
    TPOSMain& w;
    ~PollRestart() {
        w.TimerFiskPrinteris->start();
        if (std::exchange(w.commandFileNoticed_, false))
            QTimer::singleShot(0, &w, [window = &w] { window->CommandFileArrived(); });
    }
};

}  // namespace

void TPOSMain::StartCommandFilePoll() {
    TimerFiskPrinteris->setInterval(400);
    if (!FiskPrinteris) {
        TimerFiskPrinteris->stop();
        return;
    }
    TimerFiskPrinteris->start();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error && !commandFileWatch_)
        commandFileWatch_ = new command_file::CommandFileWatch(folder, [this] { CommandFileArrived(); }, this);
}

void TPOSMain::CommandFileArrived() {
    // The poll is off while a tick serves a file, a dialog a command opens running the events
    // meanwhile: no second tick starts inside it, and the file is looked for as that tick ends.
    if (TimerFiskPrinteris->isActive()) TimerFiskPrinterisTimer();
    else commandFileNoticed_ = true;
}

void TPOSMain::TimerFiskPrinterisTimer() {
    // Off for the whole tick: a dialog that a command opens cannot start a second tick inside it.
    TimerFiskPrinteris->stop();
    const PollRestart restart{*this};
    WindowTill till(*this);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return;
    // A file is taken only by a till that has its database: one without it would answer the
    // file's lines with the database's errors.
    if (std::filesystem::exists(folder / command_file::kCommandFileName, error)) CheckDatabase();
    command_file::ServeCommandFile(folder, till);
}
