// Taking back a stored receipt by its number: Enter in the return-number field (or the keypad's
// Enter while that field is served) puts the receipt's own rows (price, discount, department and
// quantity as they sold, less the receipt's own take-backs and what earlier returns took back of
// each row) onto a return, restores its customer and pays the return back in the kinds the
// receipt was paid in. A number that names no receipt the till can return is refused, said why.
#include "posmain.h"

#include "datumodelis.h"
#include "customer_choice.h"
#include "fmproc.h"
#include "payment_text.h"
#include "receipt_return.h"
#include "voucher_steps.h"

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
    std::vector<KindCents> payBack;
    QString refusal;
    try {
        if (number > 0) receipt = ReadStoredReceipt(DatuModelis->POS_DB(), number, EUR_Kurss);
        refusal = NotReturnableMessage(shAtgrnr->text(), receipt);
        if (refusal.isEmpty()) {
            // Each line counted at the rate its receipt printed: the fiscal memory's rates as they are now.
            QString taxRates;
            if (!FMProc || !FMProc->FMRead(QStringLiteral("NOD_D_SUM"), taxRates)) taxRates.clear();
            back = LinesToReturn(receipt, number, ReturnDivisor(receipt.datums),
                                 {taxRates, PrepaidNodala, TopsUpOnTerminal(PrepaidServVeids, EFT), PrepaidServVeids == 2});
            refusal = back.refusal;
        }
        if (refusal.isEmpty()) {
            // Paid back in the kinds the receipt was paid in, each at most what it has left.
            const std::vector<KindCents> left = KindsLeftToPayBack(receipt, ApmaksasVeidi);
            payBack = PayBackRows(left, Cents(ReceiptTotal(back.lines)));
            if (payBack.empty()) refusal = ReturnKindsMessage(left, &ApmaksasVeidi);
        }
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
    // Nothing asked, printed or sent for a number the till cannot return: the cashier is told why.
    if (!refusal.isEmpty()) {
        platform::ui::showMessage(refusal);
        shAtgrnr->clear();
        return edArtikuls->setFocus();
    }
    const double divisor = ReturnDivisor(receipt.datums);
    // What goes back: the whole receipt at once, or its lines, of which the cashier leaves out
    // what stays with the customer before paying the rest back.
    const int answer = platform::ui::showMessage(
        back.whole ? ReturnQuestion(receipt.total, divisor) : ReturnQuestion(ReceiptTotal(back.lines), 1), kAtgriesanasCaption,
        platform::ui::Buttons::YesNoCancel, platform::ui::Icon::Question, kReturnChoices);
    if (answer != platform::ui::Yes && answer != platform::ui::No) {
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
    // Its lines stay on the return: "/" pays back what the cashier leaves on it, kind by kind.
    if (answer == platform::ui::No) return edArtikuls->setFocus();

    // Paid back in two kinds or more: their rows as a payment text, each card row refunded on the
    // terminal as any return's is.
    if (payBack.size() > 1) {
        edArtikuls->setText(PayBackText(payBack));
        edArtikulsKeyPress(13);
        return edArtikuls->setFocus();
    }
    const int kind = payBack.front().kind;
    cmbApmaksasVeids->setCurrentIndex(std::max(0, ApmaksasVeidi.positionOf(kind)));
    if (EFT == 3) {
        edArtikulsKeyPress(13);
    } else if ((EFT == 1 || EFT == 2) && kind == kCardKind) {
        // Card money goes back only as the terminal gives it back: "No" leaves the return open and
        // unpaid, for a kind its receipt allows, never a card row booked without a request.
        if (!AskYesNo(kUzliktUzKartes)) return edArtikuls->setFocus();
        // The refund reaches the terminal as the payment's card row, before the return is
        // numbered: a refusal leaves the return open with nothing printed.
        if (!KartesAtgriesana) {
            platform::ui::showMessage(kKartesAtgriesanaNav);
            return edArtikuls->setFocus();
        }
        edArtikuls->setText(QStringLiteral("/"));
        edArtikulsKeyPress(13);
    } else {
        edArtikuls->setText(QStringLiteral("/"));
        edArtikulsKeyPress(13);
    }
    edArtikuls->setFocus();
}
