// Taking back a stored receipt by its number: Enter in the return-number field (or the keypad's
// Enter while that field is served) puts the receipt's own rows (price, discount, department and
// quantity as they sold, less the receipt's own take-backs and what earlier returns took back of
// each row) onto a return, restores its customer and pays the return back in the kinds the
// receipt was paid in. A number that names no receipt the till can return is refused, said why.
#include "posmain.h"

#include "charge_ledger.h"
#include "customer_choice.h"
#include "datumodelis.h"
#include "fmproc.h"
#include "payment_text.h"
#include "receipt_return.h"
#include "return_steps.h"
#include "voucher_steps.h"

#include "ui_services.h"

namespace {

bool AskYesNo(const QString& question) {
    return platform::ui::showMessage(question, kAtgriesanasCaption, platform::ui::Buttons::YesNo, platform::ui::Icon::Question) ==
           platform::ui::Yes;
}

// A receipt read for its return by number: its lines to return, the kinds that pay them back, or
// why it cannot be returned.
struct ReturnByNumber {
    StoredReceipt receipt;
    ReturnLines back;
    std::vector<KindCents> payBack;
    QString refusal;
};

// Named as the items are named now; price, discount and department stay the receipt's.
void NameReturnLines(TPOSMain& w, std::vector<TCekaRinda>& lines) {
    for (TCekaRinda& line : lines) {
        const std::optional<TAtrastaPrece> item = w.Pardosana().FindPrece(line.Artikuls, line.Daudzums);
        line.Nosaukums = item ? item->Nosaukums : QStringLiteral("---");
        line.Mervieniba = item ? item->Mervieniba : QStringLiteral(" ");
        line.Tara = item && item->Tara;
    }
}

// Throws what the database or the item table throws.
ReturnByNumber ReadReturnByNumber(TPOSMain& w, int number) {
    ReturnByNumber taken;
    if (number > 0) taken.receipt = ReadStoredReceipt(DatuModelis->POS_DB(), number, w.EUR_Kurss);
    taken.refusal = NotReturnableMessage(w.shAtgrnr->text(), taken.receipt);
    if (taken.refusal.isEmpty()) {
        // Each line counted at the rate its receipt printed: the fiscal memory's rates as they are now.
        QString taxRates;
        if (!w.FMProc || !w.FMProc->FMRead(QStringLiteral("NOD_D_SUM"), taxRates)) taxRates.clear();
        taken.back = LinesToReturn(taken.receipt, number, ReturnDivisor(taken.receipt.datums),
                                   {taxRates, w.PrepaidNodala, TopsUpOnTerminal(w.PrepaidServVeids, w.EFT), w.PrepaidServVeids == 2});
        taken.refusal = taken.back.refusal;
    }
    if (taken.refusal.isEmpty()) {
        // Paid back in the kinds the receipt was paid in, each at most what it has left.
        const std::vector<KindCents> left = KindsLeftToPayBack(taken.receipt, w.ApmaksasVeidi);
        taken.payBack = PayBackRows(left, Cents(ReceiptTotal(taken.back.lines)));
        if (taken.payBack.empty()) taken.refusal = ReturnKindsMessage(left, &w.ApmaksasVeidi);
    }
    NameReturnLines(w, taken.back.lines);
    return taken;
}

// What goes back: the whole receipt at once (Yes), or its lines, of which the cashier leaves out
// what stays with the customer before paying the rest back (No).
int AskWhatGoesBack(const ReturnByNumber& taken) {
    const QString question = taken.back.whole ? ReturnQuestion(taken.receipt.total, ReturnDivisor(taken.receipt.datums))
                                              : ReturnQuestion(ReceiptTotal(taken.back.lines), 1);
    return platform::ui::showMessage(question, kAtgriesanasCaption, platform::ui::Buttons::YesNoCancel,
                                     platform::ui::Icon::Question, kReturnChoices);
}

// The receipt's customer: one of the list by its code, else the payer as the receipt wrote it.
void RestoreCustomer(TPOSMain& w, const ReturnRow& first) {
    if (first.klNosaukums.isEmpty() && first.klRegNr.isEmpty() && !first.klKods.isEmpty()) {
        w.shKlKods->setText(first.klKods);
        if (const std::optional<int> row = FindCustomerRow(DatuModelis->Klienti, first.klKods)) {
            w.dblKlientuSaraksts->setCurrentIndex(*row);
            w.ShowPayer(ShowCustomer(DatuModelis->Klienti.record(*row)));
        }
    } else {
        w.shKlientaNosaukums->setText(first.klNosaukums);
        w.shRegNr->setText(first.klRegNr);
    }
    w.KlCitasZinas->setText(first.citasZinas);
}

// The return's lines on it, its money paid back by its road.
void PayBack(TPOSMain& w, const std::vector<KindCents>& payBack) {
    const PayBackRoad road = PayBackRoadOf(payBack, w.EFT);
    if (road == PayBackRoad::PaymentText) {
        w.edArtikuls->setText(PayBackText(payBack));
        return w.edArtikulsKeyPress(13);
    }
    w.cmbApmaksasVeids->setCurrentIndex(std::max(0, w.ApmaksasVeidi.positionOf(payBack.front().kind)));
    if (road == PayBackRoad::Card) {
        // Card money goes back only as the terminal gives it back: "No" leaves the return open and
        // unpaid, for a kind its receipt allows, never a card row booked without a request.
        if (!AskYesNo(kUzliktUzKartes)) return;
        // The refund reaches the terminal as the payment's card row, before the return is
        // numbered: a refusal leaves the return open with nothing printed.
        if (!w.KartesAtgriesana) {
            platform::ui::showMessage(kKartesAtgriesanaNav);
            return;
        }
    }
    if (road != PayBackRoad::Enter) w.edArtikuls->setText(QStringLiteral("/"));
    w.edArtikulsKeyPress(13);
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
    ReturnByNumber taken;
    try {
        taken = ReadReturnByNumber(*this, number);
    } catch (const std::exception& error) {
        platform::ui::showMessage(QString::fromStdString(error.what()));
        return;
    }
    // Nothing asked, printed or sent for a number the till cannot return: the cashier is told why.
    if (!taken.refusal.isEmpty()) {
        platform::ui::showMessage(taken.refusal);
        shAtgrnr->clear();
        return edArtikuls->setFocus();
    }
    const int answer = AskWhatGoesBack(taken);
    if (answer != platform::ui::Yes && answer != platform::ui::No) {
        shAtgrnr->clear();
        return edArtikuls->setFocus();
    }
    RestoreCustomer(*this, taken.receipt.rows.front());
    if (!Pardosana().EnterStoredLines(taken.back.lines)) return edArtikuls->setFocus();
    // What a charge declined held only for the return that asked it, whatever ended that one
    // (closed, annulled, emptied, the program's end): this return may try the charge again. Should
    // the record not be written, no cancellation can be put on it either, so none is sent and the
    // declined charges' share is paid in cash.
    ForgetDeclines(std::filesystem::current_path());
    returnedReceipt = number;
    // Its lines stay on the return: "/" pays back what the cashier leaves on it, kind by kind.
    if (answer == platform::ui::Yes) PayBack(*this, taken.payBack);
    edArtikuls->setFocus();
}
