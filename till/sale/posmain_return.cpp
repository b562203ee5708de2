// Taking back a stored receipt by its number: Enter in the return-number field (or the keypad's
// Enter while that field is served) puts the receipt's own lines (price, discount, department and
// quantity as it sold them, less what earlier returns by its number took back) onto a return,
// restores its customer and pays the return back the way the receipt was paid.
#include "posmain.h"

#include "datumodelis.h"
#include "customer_choice.h"
#include "fmproc.h"
#include "receipt_return.h"

#include "ui_services.h"

namespace {

bool AskYesNo(const QString& question) {
    return platform::ui::showMessage(question, kAtgriesanasCaption, platform::ui::Buttons::YesNo, platform::ui::Icon::Question) ==
           platform::ui::Yes;
}

}  // namespace

void TPOSMain::shAtgrnrKeyPress(int key) {
    if (key == 13) ReturnReceipt();
}

void TPOSMain::ReturnReceipt() {
    if (shAtgrnr->text().isEmpty() || rdPirkumsStorno->ItemIndex() != 1) return;
    if (!CashierMay(CashierRight::Returns)) return;
    if (RinduSkaits > 0) {
        platform::ui::showMessage(kIepriekshejaisCeks);
        return;
    }
    // A return printed but not stored yet is stored first: what it took back is then read.
    if (!Pardosana().StoreUnstoredReceipt()) return edArtikuls->setFocus();
    const int number = ReturnNumber(shAtgrnr->text());
    StoredReceipt receipt;
    ReturnLines back;
    try {
        receipt = ReadStoredReceipt(DatuModelis->POS_DB(), number);
        if (Cents(receipt.total) <= 0) return edArtikuls->setFocus();
        // Each line counted at the rate its receipt printed: the fiscal memory's rates as they are now.
        QString taxRates;
        if (!FMProc || !FMProc->FMRead(QStringLiteral("NOD_D_SUM"), taxRates)) taxRates.clear();
        back = LinesToReturn(receipt, number, ReturnDivisor(receipt.datums), {taxRates, PrepaidNodala});
        for (TCekaRinda& line : back.lines) {
            // Named as the item is named now; price, discount and department stay the receipt's.
            const std::optional<TAtrastaPrece> item = Pardosana().FindPrece(line.Artikuls, line.Daudzums);
            line.Nosaukums = item ? item->Nosaukums : QStringLiteral("---");
            line.Mervieniba = item ? item->Mervieniba : QStringLiteral(" ");
            line.Tara = item && item->Tara;
        }
    } catch (const std::exception& error) {
        platform::ui::showMessage(QString::fromStdString(error.what()));
        return;
    }
    if (!back.refusal.isEmpty()) {
        platform::ui::showMessage(back.refusal);
        shAtgrnr->clear();
        return edArtikuls->setFocus();
    }
    const double divisor = ReturnDivisor(receipt.datums);
    if (!AskYesNo(back.whole ? ReturnQuestion(receipt.total, divisor) : ReturnQuestion(ReceiptTotal(back.lines), 1))) {
        shAtgrnr->clear();
        return edArtikuls->setFocus();
    }

    const ReturnRow& first = receipt.rows.front();
    if (first.klNosaukums.isEmpty() && first.klRegNr.isEmpty() && !first.klKods.isEmpty()) {
        shKlKods->setText(first.klKods);
        if (const std::optional<int> row = FindCustomerRow(DatuModelis->Klienti, first.klKods)) {
            dblKlientuSaraksts->setCurrentIndex(*row);
            ShowPayer(ShowCustomer(DatuModelis->Klienti.record(*row)));
        }
    } else {
        shKlientaNosaukums->setText(first.klNosaukums);
        shRegNr->setText(first.klRegNr);
    }
    KlCitasZinas->setText(first.citasZinas);

    if (!Pardosana().EnterStoredLines(back.lines)) return edArtikuls->setFocus();
    returnedReceipt = number;

    // Paid back as it was paid: the receipt's own payment text, else its kind found by number. The
    // text's amounts are the whole receipt's: what is left of one returned in part before is paid
    // back in its kind.
    const ReturnRow& last = receipt.rows.back();
    if (back.whole && !last.apmRinda.isEmpty()) {
        edArtikuls->setText(last.apmRinda);
        edArtikulsKeyPress(13);
        return edArtikuls->setFocus();
    }
    const int kind = ReturnPaymentKind(ApmaksasVeidi, last.apmVeids);
    cmbApmaksasVeids->setCurrentIndex(std::max(0, ApmaksasVeidi.positionOf(kind)));
    if (EFT == 3) {
        edArtikulsKeyPress(13);
    } else if ((EFT == 1 || EFT == 2) && kind == kCardKind) {
        if (AskYesNo(kUzliktUzKartes)) {
            // The refund reaches the terminal as the payment's card row, before the return is
            // numbered: a refusal leaves the return open with nothing printed.
            if (!KartesAtgriesana) {
                platform::ui::showMessage(kKartesAtgriesanaNav);
                return edArtikuls->setFocus();
            }
            refundOnCard = true;
        }
        AtgriesanaPecCeka = true;
        edArtikuls->setText(QStringLiteral("/"));
        edArtikulsKeyPress(13);
    } else {
        edArtikuls->setText(QStringLiteral("/"));
        edArtikulsKeyPress(13);
    }
    edArtikuls->setFocus();
}
