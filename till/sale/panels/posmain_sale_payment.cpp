// The payment entry's place in the item field: the "/" key and payment texts, closing the
// receipt through the payment flow of the sale engine, with the payment dialog TCekaApmaksa and
// the payment-kind list of this window.
#include "posmain.h"

#include "payment_dialog.h"
#include "datumodelis.h"
#include "posmain_vouchers.h"
#include "small_dialogs.h"
#include "till_card_steps.h"

#include "ui_services.h"

namespace {

// The window as the payment flow sees it: the payment-kind list and its combo box, the text-copy
// checkbox, the closing settings, card steps bound to the window and voucher steps made once, when
// it is constructed.
class PosMainPaymentWindow : public PaymentWindow {
public:
    explicit PosMainPaymentWindow(TPOSMain& window) : w(window), vouchers_(MakeVoucherSteps(window)) {}

    const PaymentKindList& PaymentKinds() const override { return w.ApmaksasVeidi; }

    int SelectedPaymentKind() const override { return w.ChosenPaymentKind(); }

    void SelectPaymentKind(int number) override {
        const int position = PaymentKinds().positionOf(number);
        // Cash always selects the combo's first row; any other kind selects its position in the
        // list.
        w.cmbApmaksasVeids->setCurrentIndex(number == kCashKind ? 0 : position);
    }

    std::pair<QString, int> RunPaymentDialog() override {
        // Made on first use, parented to the window, and also published through ::CekaApmaksa;
        // later payments reuse the same dialog.
        if (!CekaApmaksaForm) {
            CekaApmaksaForm = new TCekaApmaksa(&w);
            ::CekaApmaksa = CekaApmaksaForm.data();
        }
        // Activated and its sums refreshed before each modal run, so it shows the current receipt;
        // it answers with the payment text and the last kind chosen in it.
        CekaApmaksaForm->FormActivate();
        CekaApmaksaForm->RefreshSummas();
        CekaApmaksaForm->exec();
        return {CekaApmaksaForm->ApmaksasTeksts, CekaApmaksaForm->PedejaisVeids};
    }

    bool AskYesNo(const QString& question) override {
        return platform::ui::showMessage(question, {}, platform::ui::Buttons::YesNo, platform::ui::Icon::Warning) ==
               platform::ui::Yes;
    }

    void CheckNaudasLadi() override { w.CheckNaudasLadi(); }
    bool TextCopyWanted() const override { return w.Veidotekakopijufail1->isChecked(); }

    void ReceiptStored() override {
        // The gift-card form is made on the first stored receipt and reset after each one.
        if (!::DavanuKartes) ::DavanuKartes = new TDavanuKartes(&w);
        ::DavanuKartes->Reset();
    }

    Settings ClosingIestatijumi() const override {
        Settings s;
        s.closing.PrepaidNodala = w.PrepaidNodala;
        s.closing.CekaValuta = w.CekaValuta;
        s.closing.CekaValutaKods = w.CekaValutaKods;
        s.closing.EUR_Kurss = w.EUR_Kurss;
        s.KasierisFullName = w.KasierisFullName;
        s.CekaKopijaPath = w.CekaKopijaPath;
        s.KasesNr = w.KasesNr;
        return s;
    }

    CardSteps& Card() override { return card_; }
    VoucherSteps& Vouchers() override { return *vouchers_; }

private:
    TPOSMain& w;
    // Initialised from w, which is declared above it and so already bound when TillCardSteps is
    // built.
    TillCardSteps card_{w};
    std::unique_ptr<VoucherSteps> vouchers_;
};

}  // namespace

PaymentEntryFlow& TPOSMain::Apmaksa() {
    // Pardosana() runs first because it creates pardosanasLogs_, which the flow is given; the
    // three objects are built once and kept.
    if (!apmaksa_) {
        SaleEngine& engine = Pardosana();
        apmaksasLogs_ = std::make_unique<PosMainPaymentWindow>(*this);
        apmaksa_ = std::make_unique<PaymentEntryFlow>(*pardosanasLogs_, engine, *apmaksasLogs_);
    }
    return *apmaksa_;
}

// The key goes by reference: the flow may change it, and the caller sees the change.
void TPOSMain::ApmaksasTaustins(int& key) { Apmaksa().PaymentKey(key); }

bool TPOSMain::IevaditApmaksu(const QString& lineText) { return Apmaksa().EnterPayment(lineText); }

bool TPOSMain::KartesRindaAtteikta() { return Apmaksa().CardRowRefused(); }

int TPOSMain::PedejaisSaglabatais() { return Apmaksa().LastStoredNumber(); }
