// The sale window's creation: the start-up sequence from the log-in result to the scanner
// thread, the single-instance guard, ending processes by name and the quick-item keys.
#include "posmain.h"

#include "answered_receipt.h"
#include "command_file_exchange.h"
#include "command_journal.h"
#include "datumodelis.h"
#include "dialog_close_keys.h"
#include "drawer_limit.h"
#include "fmproc.h"
#include "klaviatura.h"
#include "password_dlg.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "posmain_vouchers.h"
#include "printclass.h"
#include "processes.h"
#include "recovery_messages.h"
#include "report_fiscal_memory.h"
#include "report_window.h"
#include "sale_engine.h"
#include "start_form.h"
#include "till_card_steps.h"
#include "ui_services.h"
#include "untold_messages.h"

#include "clock.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

QDate today() {
    const auto now = platform::localNow();
    return QDate(now.year, now.month, now.day);
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// A key's label holds two lines of its key's font; a longer name with its price would lose its
// first and last lines, so it is drawn smaller, down to a size that is still read.
void FitCaption(QLabel& caption) {
    constexpr int kSmallestPixels = 8;
    QFont font = caption.parentWidget()->font();
    caption.setFont(font);
    const QRect room = caption.contentsRect();
    const auto fits = [&] {
        const QRect text = caption.fontMetrics().boundingRect(QRect(0, 0, room.width(), 0),
                                                              int(caption.alignment()) | Qt::TextWordWrap, caption.text());
        return text.width() <= room.width() && text.height() <= room.height();
    };
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= kSmallestPixels && !fits(); --pixels) {
        font.setPixelSize(pixels);
        caption.setFont(font);
    }
}

}  // namespace

void TPOSMain::EndStartup() { platform::ui::endProgram(1); }

void TPOSMain::CloseStartForm() {
    if (StartForm) StartForm->close();
}

void TPOSMain::FormCreate() {
    // 1. No cashier passed the log-in: the program ends without a word.
    if (!PasswordDlg || !PasswordDlg->Ok) EndStartup();
    SversanaNotiek = false;
    SversanaTaimeris = 0;
    ShowStartProcess("Pasword OK");

    ShowStartProcess("Test EXE count...");
    CheckSingleInstance();
    ShowStartProcess("Test EXE count OK");

    ShowStartProcess("Initial user data...");
    LoadKasieris();
    ShowStartProcess("Initial user data OK");

    // The settings already read N_ISI, so a database that cannot be reached stops here.
    ShowStartProcess("Read from registry...");
    EFT = 0;
    try {
        LoadSettings();
    } catch (const SettingsReadError& e) {
        ShowPazinojums("Nevarēju nolasīt iestādījumus, darbs tiek pārtraukts !!! " + errorText(e));
        EndStartup();
    } catch (const std::exception& e) {
        ShowPazinojums("Nevarēju atvērt datu bāzi, darbs tiek pārtraukts !!! " + errorText(e));
        EndStartup();
    }
    ShowStartProcess("Read from registry OK");
    if (PrepaidServVeids == 2) InstallVoucherProductSource();

    if (PrepaidServVeids == 1) {
        ShowStartProcess("Open Sanitex chanel...");
        try {
            if (!ObjectMakers().SanitexCOM) throw std::runtime_error("SanitexCOM");
            PrepaidServObj = ObjectMakers().SanitexCOM();
        } catch (...) {
            PrepaidServObj.reset();
            platform::ui::showMessage("Nevarēju atvērt Sanitex savienojumu !!!");
        }
    }

    ShowStartProcess("Try to open database...");
    try {
        DatuModelis->ConnectPOS_DB();
    } catch (const std::exception& e) {
        ShowPazinojums("Nevarēju atvērt datu bāzi, darbs tiek pārtraukts !!! " + errorText(e));
        EndStartup();
    }
    ShowStartProcess("Open database OK");
    RinduSkaits = 0;

    ShowStartProcess("Try to open Klienti table...");
    try {
        DatuModelis->OpenKlienti();
    } catch (const std::exception& e) {
        ShowPazinojums("Nevarēju atvērt datu bāzi, darbs tiek pārtraukts !!! " + errorText(e));
        EndStartup();
    }
    dblKlientuSaraksts->setModel(&DatuModelis->Klienti);
    dblKlientuSaraksts->setModelColumn(DatuModelis->Klienti.record().indexOf("GNOS"));
    ShowStartProcess("Open Klienti table OK");

    ShowStartProcess("Try to open Main table...");
    try {
        DatuModelis->OpenDati();
    } catch (const std::exception& e) {
        ShowPazinojums("Nevarēju atvērt REALIZĀCIJAS datus !!! " + errorText(e));
        EndStartup();
    }
    ShowStartProcess("Open Main table OK");

    if (EFT == 1 || EFT == 2) {
        KillProcessByName(kFiskonNames);
        // The fiskon programs ended let go of the fiscal memory; a test whose till has none to end
        // shortens the wait through TILLORA_FISKON_END_WAIT_MS.
        platform::clock().sleepMs(platform::environmentWaitMs("TILLORA_FISKON_END_WAIT_MS", 4000));
    }

    ShowStartProcess("Initial FM...");
    FMProc = std::make_unique<TFMProc>(StartForm ? StartForm->shProcess : nullptr);
    FMProc->LogNote = windowTitle();
    if (FMProc->Status != 0) {
        CloseStartForm();
        ShowPazinojums("Nav pieslēgts fiskālais bloks !!!");
        EndStartup();
    }
    {
        int nr = 0;
        double grandTotal = 0, grandVat = 0, daySum = 0, dayVat = 0;
        QDate date;
        QString time, check;
        if (!FMProc->FMReadGrand(-1, nr, grandTotal, grandVat, date, time, daySum, dayVat, check)) {
            CloseStartForm();
            // Said so the cashier knows why the till did not start.
            ShowPazinojums("Nevarēju nolasīt pēdējo Z atskaiti no fiskālā bloka, darbs tiek pārtraukts !!!", true);
            EndStartup();
        }
        if (date.isValid() && date > today()) {
            CloseStartForm();
            ShowPazinojums("Pārbaudat datorā iestādīto datumu !!!\nIespējams ir problēma ar sistēmbloka batareju", true);
            EndStartup();
        }
    }
    // A Z report cut short after its day-close record (a failure, a killed program, a power loss)
    // has its Z row stored and its counters zeroed now, before any sale counts into them.
    const DayCloseBooks books{DatuModelis->POS_DB(),
                              [](const QString& code) { return DatabaseRate(DatuModelis->POS_DB(), code); },
                              [this](const QString& text) { ShowPazinojums(text); }};
    if (RecoverDayClose(*FMProc, books) == DayCloseRecovery::Failed) {
        CloseStartForm();
        ShowPazinojums(kStartupDayCloseMessage, true);
        EndStartup();
    }
    // A command journal that does not read is set aside before anything is answered from it: the
    // commands the start settles are answered from their own records, and the cashier checks the
    // rest of that file, even at a till a driving program drives.
    if (SetAsideUnreadableRecord(std::filesystem::current_path() / command_file::kCommandJournalFile,
                                 command_file::JournalReadable))
        ShowPazinojums(command_file::SpoiledJournalMessage(), true);
    // A Z report a driving program asked for and got no answer to is answered now, from the
    // day-close records as they stand, so that it is not sent again.
    if (DayCloseRecord last; ReportFiscalMemory(*FMProc).readLastDayClose(last))
        command_file::AnswerOwedDayClose(std::filesystem::current_path(), last.nr, last.date == today());
    ShowStartProcess("Initial FM - OK");

    ShowStartProcess("Initial Printer...");
    PrintClass = std::make_unique<TPrintClass>(Printeris, FMProc.get());
    PrintClass->DemoRindas = [] {
        QSqlQuery query(DatuModelis->POS_DB());
        if (!query.exec("SELECT DEMORINDA_1, DEMORINDA_2 FROM N_ISI") || !query.next()) return std::pair<QString, QString>();
        return std::pair(query.value(0).toString(), query.value(1).toString());
    };
    ShowStartProcess("Initial Printer OK");
    if (EFT == 3) OutsideTerminalOf(*this);

    ApplyRights();

    ShowStartProcess("Pārbauda naudu lādē...");
    CheckNaudasLadi();
    ShowStartProcess("Pārbauda naudu lādē OK");

    ShowStartProcess("Izdrukā tukšas rindas...");
    dblKlientuSaraksts->setCurrentIndex(-1);
    PrintClass->DrukaTuksasRindasUzAbam(4);
    ShowStartProcess("Izdrukā tukšas rindas OK");

    if (FMProc->FMTips == TFMProc::IdCard) platform::ui::showMessage("Pārbaudat vai ieslēgts klientu displejs un printeris !!!");

    ShowStartProcess("Drukā čeka galvu...");
    if (PrintClass->DrukaCekaGalvu() < 0) {
        AnuletCeku();
        close();
        EndStartup();
    }
    ShowStartProcess("Drukā čeka galvu OK");

    ShowStartProcess("Demo rinda...");
    PrintClass->PrintDemoUzDispleja();
    ShowStartProcess("Demo rinda OK");

    if (StockaraConect) {
        ShowStartProcess("Pievienojas pie Stockara...");
        try {
            DatuModelis->ConnectSTOCKARA();
        } catch (const std::exception& e) {
            CloseStartForm();
            ShowPazinojums("Nevarēju pieslēgties Stockara sistēmai !!!\n\n" + errorText(e));
            StockaraConect = false;
        }
        ShowStartProcess("Pievienojas pie Stockara OK");
    }

    // A receipt whose closing an earlier run left unfinished is finished (or annulled under its
    // own number) before any sale, once the stock link is there to move its stock, its vouchers
    // with it; a driving program's request for it gets its answer.
    // One the database refused to store was answered when it closed.
    const bool answered = PendingReceiptAnswered(std::filesystem::current_path() / kPendingReceiptFile);
    const bool hostWaiting = PendingReceiptHostWaiting(std::filesystem::current_path() / kPendingReceiptFile);
    // A return the terminal refunded is registered, never annulled: the payment of a driving
    // program's file left undone that left it open is done, and the file sent again refunds nothing.
    if (FiskPrinteris && !answered && RefundedReturnOnRecord(std::filesystem::current_path() / kPendingReceiptFile))
        command_file::MarkOpenReceiptStored(std::filesystem::current_path());
    ReceiptRecovery recovery = Pardosana().FinishInterruptedReceipt(*MakeVoucherSteps(*this));
    if (recovery.outcome == ReceiptRecovery::Failed && !recovery.storeRefusal.isEmpty()) {
        KeepUnstoredReceipt(recovery, answered, hostWaiting);
    } else if (recovery.outcome == ReceiptRecovery::Reopened) {
        // Open again as it was: the cashier sees what is left to pay, and a driving program whose
        // payment the end cut short hears it as a running till would have answered it.
        ShowReopenedReceipt(*recovery.reopened);
        const std::optional<PartRefund> part = Pardosana().ReturnRefundedInPart();
        if (FiskPrinteris && !answered && part)
            command_file::AnswerReopenedReturn(std::filesystem::current_path(), recovery.message,
                                               ReturnRestMessage(part->refunded, part->rest), hostWaiting);
        ShowPazinojums(recovery.message, true);
    } else if (recovery.outcome != ReceiptRecovery::Nothing) {
        if (recovery.outcome == ReceiptRecovery::Failed) {
            CloseStartForm();
            ShowPazinojums(recovery.message, true);
            EndStartup();
        }
        // A counted receipt is the sale done, whatever is left to check: sent again it would be
        // counted twice.
        const bool done = recovery.outcome == ReceiptRecovery::Finished || recovery.counted;
        const bool hostAnswered =
            FiskPrinteris && !answered &&
            command_file::AnswerRecoveredReceipt(std::filesystem::current_path(), done, recovery.message, hostWaiting);
        // A record that could not be read may stand for money: the cashier is told what to check
        // even at a till a driving program drives.
        TellStartOutcome(recovery.message, hostAnswered, recovery.outcome == ReceiptRecovery::Unsettled);
    } else if (const std::filesystem::path pending = std::filesystem::current_path() / kPendingReceiptFile;
               const std::optional<int> owed = OwedAnswer(pending)) {
        // Stored, its marker cleared, and killed before its answer was written.
        command_file::AnswerRecoveredReceipt(std::filesystem::current_path(), true, FinishedAfterInterruption(*owed), true);
        DropPendingFile(pending);
    } else if (!recovery.message.isEmpty()) {
        ShowPazinojums(recovery.message);
    }
    // What an earlier run left to a person and ended before telling: the cashier and the driving
    // program's next file hear it now, and it stays on record until the cashier has closed its box.
    if (const QStringList untold = UntoldMessages(std::filesystem::current_path()); !untold.isEmpty())
        TellStartOutcome(JoinMessages(untold), false, true);
    // After the receipt's: a command file that closed a receipt after its cash booking is answered
    // from the receipt, which answers the booking's line too.
    FinishCashBooking();
    // A command file the earlier run ended in that none of the above answered: ended between
    // commands, or in one that did nothing lasting.
    if (FiskPrinteris) command_file::AnswerEndedCommandFile(std::filesystem::current_path());

    shAtlikums->clear();

    ShowStartProcess("Nolasa apmaksas veidus...");
    LoadApmaksasVeidi();
    ShowStartProcess("Apmaksas veidi OK");

    if (!CekaApmaksa && ObjectMakers().CekaApmaksa) CekaApmaksa = ObjectMakers().CekaApmaksa(this);
    StartCommandFilePoll();
    SetFullScreen();
    if (!::KlientLielaisEkrans && ObjectMakers().KlientLielaisEkrans) ::KlientLielaisEkrans = ObjectMakers().KlientLielaisEkrans(this);
    StatusPanels[0]->setFixedWidth(std::max(0, width() - 100));
    ShowStartProcess("");
    if (!Klaviatura) Klaviatura = new TKlaviatura(this);
    TimerPulkstenis->start();
    LoadQuickKeys();
    if (EFT == 0) Bankaskaruatskaite1->setVisible(false);
    qApp->installEventFilter(this);
    dialogCloseKeys_ = std::make_unique<DialogCloseKeys>(*this, *edArtikuls);
    if (ObjectMakers().ScanerThread) ScanerThread = ObjectMakers().ScanerThread(this);
    AktivaisEdit = edArtikuls;
}

void TPOSMain::TellStartOutcome(const QString& text, bool hostAnswered, bool force) {
    // Money left to a person reaches one: the cashier in a box even at a till a driving program
    // drives, and the driving program in its next command file's answer when the answer it waited
    // for was not this text.
    const bool leftToAPerson = text.contains(kUnknownOutcome);
    if (FiskPrinteris && leftToAPerson && !hostAnswered)
        command_file::OweUnknownOutcome(std::filesystem::current_path(), text);
    ShowPazinojums(text, force || leftToAPerson);
}

void TPOSMain::KeepUnstoredReceipt(const ReceiptRecovery& refused, bool answered, bool hostWaiting) {
    // Settled on paper and in the fiscal memory, only its rows refused: its marker and file stay,
    // and it is stored before the next receipt is paid, or at the next start, as when a close's
    // store is refused. A driving program waiting for it hears what it became, once.
    unstoredNumber = refused.number;
    const bool finished = refused.refusedAs == ReceiptRecovery::Finished;
    const QString later =
        finished ? StoredLaterMessage(refused.number) : sale_messages::AnuletaisSaglabasVelak(refused.number);
    const std::filesystem::path folder = std::filesystem::current_path();
    if (FiskPrinteris && !answered && command_file::AnswerRecoveredReceipt(folder, finished, later, hostWaiting))
        MarkPendingReceiptAnswered(folder / kPendingReceiptFile);
    ShowPazinojums(kStoreFailedMessage + refused.storeRefusal + QStringLiteral("\n\n") + later, true);
}

void TPOSMain::CheckSingleInstance() {
    const char* refusal = nullptr;
    switch (::CheckSingleInstance(CurrentProcessControl())) {
    case InstanceCheck::Alone: return;
    case InstanceCheck::NoSnapshot: refusal = kNoSnapshotMessage; break;
    case InstanceCheck::WrongExeName: refusal = kWrongExeNameMessage; break;
    case InstanceCheck::SecondCopy: refusal = kSecondCopyMessage; break;
    }
    CloseStartForm();
    ShowPazinojums(refusal);
    EndStartup();
}

bool TPOSMain::KillProcessByName(const std::vector<std::string>& names) {
    return ::KillProcessByName(CurrentProcessControl(), names);
}

void TPOSMain::LoadQuickKeys() {
    QuickKeys keys;
    try {
        keys = BuildQuickKeys(ReadQuickKeyRows(DatuModelis->POS_DB()));
    } catch (const std::exception& e) {
        // The keys stay as designed; the start-up goes on to its last steps.
        ShowPazinojums("Nevarēju nolasīt ātro taustiņu preces !!! " + errorText(e));
    }
    ShowQuickKeys(keys);
}

void TPOSMain::RefreshQuickKeys() {
    try {
        ShowQuickKeys(BuildQuickKeys(ReadQuickKeyRows(DatuModelis->POS_DB())));
    } catch (const std::exception&) {
        // Only the labels wait: the keys keep what they showed, a sale reads its item afresh, and
        // the clock tries again; the start-up said it when the keys could not be read at all.
    }
}

void TPOSMain::ShowQuickKeys(const QuickKeys& keys) {
    for (std::size_t i = 0; i < std::size_t(kQuickKeyCount); ++i) {
        QuickArtikuli[i] = keys.articles[i];
        if (QuickLabels[i]->text() == keys.captions[i]) continue;
        QuickLabels[i]->setText(keys.captions[i]);
        FitCaption(*QuickLabels[i]);
    }
}
