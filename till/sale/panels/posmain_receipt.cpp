// The sale window's frame around the open receipt: the sale / return switch, the
// drawer limit and the payment kinds (the item field's interpreter is in posmain_sale.cpp).
#include "posmain.h"

#include "customer_choice.h"
#include "datumodelis.h"
#include "drawer_limit.h"
#include "fmproc.h"

#include "clock.h"

#include <QApplication>

void TPOSMain::rdPirkumsStornoEnter() { PirkumsStorno = rdPirkumsStorno->ItemIndex(); }

void TPOSMain::rdPirkumsStornoClick() { SetPirkumsStorno(); }

void TPOSMain::SetPirkumsStorno() {
    // A started receipt keeps its mode.
    if (RinduSkaits > 0) rdPirkumsStorno->SetItemIndex(PirkumsStorno);
    const bool returning = rdPirkumsStorno->ItemIndex() == 1;
    shAtgrnr->setVisible(returning);
    if (returning) shAtgrnr->setFocus();
    // The captions follow the mode, unless a stored receipt's figures still stand.
    ShowSummas();
}

void TPOSMain::ShowSumCaptions(bool returning) {
    // A return gives no change: its caption goes, and the sum with it.
    const QString money = returning ? "Atgrieztā nauda" : "Saņemtā nauda";
    shSanetanaudaTXT->setText(money + " :");
    Label4->setVisible(!returning);
    shIzdot->setVisible(!returning);
    // The customer getting money back reads the same on the second screen, whose captions go
    // without the colon.
    if (!::KlientLielaisEkrans) return;
    if (auto* caption = ::KlientLielaisEkrans->findChild<QLabel*>("shSanetanaudaTXT")) caption->setText(money);
    for (const char* change : {"Label4", "shIzdot"})
        if (auto* row = ::KlientLielaisEkrans->findChild<QWidget*>(change)) row->setVisible(!returning);
}

void TPOSMain::ShowReopenedReceipt(const PendingReceipt& reopened) {
    ::ReopenReceipt(reopened, *this);
    SetPirkumsStorno();
    // The customer the return was entered for: the list's row by its code, then the payer fields
    // as the receipt had them.
    ClearKlients();
    if (const std::optional<int> row = FindCustomerRow(DatuModelis->Klienti, reopened.rows.KlKods);
        row && !reopened.rows.KlKods.isEmpty()) {
        dblKlientuSaraksts->setCurrentIndex(*row);
        ShowPayer(ShowCustomer(DatuModelis->Klienti.record(*row)));
    }
    KlCitasZinas->setText(reopened.rows.CitasZinas);
    shKlientaNosaukums->setText(reopened.rows.KlNosaukums);
    shRegNr->setText(reopened.rows.KlRegNr);
    RefreshPirkumuSaraksts();
    ShowSummas();
    // The return switch took the focus for a receipt number: the cashier goes on with the payment.
    edArtikuls->setFocus();
}

void TPOSMain::CheckNaudasLadi() {
    // It runs after a receipt is stored: a failure is told, and the closing goes on to clear the
    // item field; the notice keeps what it showed.
    const auto now = platform::localNow();
    try {
        shNodotKasi->setVisible(DrawerLimitExceeded(DatuModelis->POS_DB(), QDate(now.year, now.month, now.day)));
    } catch (const std::exception& error) {
        ShowPazinojums(QString::fromStdString(error.what()), false);
    }
}

bool TPOSMain::LoadApmaksasVeidi() {
    ApmaksasVeidi = ::LoadApmaksasVeidi(*FMProc, CekaValuta);
    cmbApmaksasVeids->clear();
    cmbApmaksasVeids->addItems(ApmaksasVeidi.texts());
    cmbApmaksasVeids->setCurrentIndex(0);
    return true;
}

int TPOSMain::ChosenPaymentKind() const {
    for (const PaymentKind& kind : ApmaksasVeidi.kinds())
        if (kind.text == cmbApmaksasVeids->currentText()) return kind.number;
    return -1;
}
