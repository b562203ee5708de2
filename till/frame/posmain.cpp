// The sale window's lifecycle: creation, activation, closing and destruction.
#include "posmain.h"

#include "datumodelis.h"
#include "fmproc.h"
#include "password_dlg.h"
#include "printclass.h"
#include "start_form.h"

#include "database.h"
#include "ui_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageLogger>

QPointer<TPOSMain> POSMain;

TPOSMain::TPOSMain(QWidget* parent) : QMainWindow(parent) {
    POSMain = this;
    BuildForm();
    FormCreate();
}

TPOSMain::~TPOSMain() {
    // The item field's key filter reads the window's members, and the field still gets events
    // while the window's children are taken down: the filter goes first.
    saleKeys_.reset();
    customerKeys_.reset();
    dialogCloseKeys_.reset();
    // Nothing may leave a destructor: a receipt that cannot be annulled here is reported in the
    // log, the window still goes.
    try {
        FormDestroy();
    } catch (const std::exception& error) {
        qWarning("The open receipt was not annulled when the till closed: %s", error.what());
    }
    // The scanner thread, the fiscal-memory and printer objects go after the window's last
    // receipt work; the process ends right after.
    if (ScanerThread) {
        ScanerThread->requestInterruption();
        ScanerThread->wait();
    }
    qApp->removeEventFilter(this);
    // The children go after this destructor; their focus changes must not reach the window's part
    // that is gone by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TPOSMain::FormActivate() {
    CloseStartForm();
    // The list follows the cashier at work: one who may choose customers only by a card has it
    // disabled, and a cashier change to one who may choose by hand gives it back.
    if (PasswordDlg) dblKlientuSaraksts->setEnabled(!PasswordDlg->KlElektron);
    if (::KlientLielaisEkrans && !::KlientLielaisEkrans->isVisible()) ShowKlientLielaisEkrans();
    // Only an open receipt's list and total are drawn again. A stored receipt's figures stand until
    // the next entry: summed again from no lines, its total would be 0.00 and the next showing of
    // the sums (F6) would give the money received as the change.
    if (RinduSkaits > 0) RefreshPirkumuSaraksts();
    if (NeraditTouchPogas) {
        // The list stretches in its layout: without the keys it reaches down to the status bar.
        pnlPogas->hide();
        pnlQuickButton->hide();
    }
}

void TPOSMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TPOSMain::closeEvent(QCloseEvent* event) {
    // The program's end would annul the open receipt, and a return the terminal refunded part of
    // is never annulled: the till stays until the rest is paid.
    if (const std::optional<PartRefund> part = Pardosana().ReturnRefundedInPart()) {
        ShowPazinojums(sale_messages::kAtgriesanaNeanulejama + ReturnRestMessage(part->refunded, part->rest), true);
        event->ignore();
        return;
    }
    // Nor is a sale annulled while the card still holds what the terminal charged for it: the
    // charge is cancelled first, and one that is not keeps the till open with it.
    if (!Pardosana().CancelStandingCharges()) {
        event->ignore();
        return;
    }
    if (PrintClass) {
        PrintClass->ClearDispleju();
        PrintClass->PrintDemoUzDispleja();
    }
    event->accept();
}

void TPOSMain::FormDestroy() { AnuletCeku(); }

void TPOSMain::CloseOnStop() {
    if (!close()) QApplication::quit();
}

void TPOSMain::CheckDatabase() {
    const std::optional<std::string> lost = platform::connectionLost(DatuModelis->POS_DB());
    if (!lost) return;
    const QString text = kDatabaseLostMessage + QString::fromStdString(*lost);
    qWarning("%s", qPrintable(text));
    ShowPazinojums(text);
    platform::ui::endProgram(1);
}

void TPOSMain::NotBuiltYet(const QString& command) {
    SetStatusText(0, command + ": šajā kases versijā vēl nav pieejams");
}
