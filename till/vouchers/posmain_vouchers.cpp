// The voucher steps over the sale window: its receipt, printer and settings, the distributor's
// object made at start-up, the card dialog's top-ups with their voucher slips, the
// voucher-reference form, and the end of the program when the printer fails after a sale.
#include "posmain_vouchers.h"

#include "posmain.h"
#include "card_operation.h"
#include "goods_browser.h"
#include "karsu_autorizacija.h"
#include "prepaid_slip.h"
#include "prepaid_voucher_steps.h"
#include "razevedu_client.h"
#include "till_card_steps.h"

#include "printclass.h"
#include "ui_services.h"

#include <exception>

namespace {

class PosMainVoucherHost : public VoucherHost {
public:
    explicit PosMainVoucherHost(TPOSMain& window) : w(window) {}

    TCekasStavoklis& Ceks() override { return w; }
    bool IsReturn() const override { return w.rdPirkumsStorno->ItemIndex() == 1; }
    TPrintClass* Printer() override { return w.PrintClass.get(); }

    VoucherSettings Settings() const override {
        return {w.PrepaidServVeids, w.ZudezoClientID, w.ZudezoPasword, w.ZudezoUserID, w.ZudezoLogo, w.EFT};
    }

    std::optional<IssuedTopUp> TopUpOnTerminal(int nodala, double charge, const CardRequestHooks& hooks) override {
        TKarsuAutorizacija& form = w.KartesForma();
        w.RunKartesOperacija(kKartesMaksajums, nodala, charge, {}, hooks);
        if (!form.Apstiprinats) {
            // Its answer lost, a top-up the terminal's record shows it never issued is a refusal:
            // nothing of it is left for a person to check. One it issued (the customer still has
            // no code) or cannot tell of stays asked, for the cashier.
            if (form.AnswerLost && hooks.refused &&
                SettledByRecord(Cents(charge), -1, AskCardRecord(w, hooks.transactionId)) == RecordedOutcome::NotDone)
                hooks.refused();
            return std::nullopt;
        }
        IssuedTopUp issued{form.SlipDati().TicketNumber, {}};
        // Without the terminal on its port there is no slip.
        if (form.ChipPorts > 0) {
            form.EncashTransaction();
            issued.slip = PrepaidCeksJson(ReadPrepaidCeksDati(*form.Payvo1, form.shSumma->text()));
        }
        return issued;
    }

    bool PrintTopUpSlips(const QJsonObject& slip) override {
        if (slip.isEmpty()) return true;
        // Both copies, so that the customer's (with the code) is kept for the reprint even when the
        // shop's did not print.
        const PrepaidCeksDati dati = ReadPrepaidCeksJson(slip);
        bool printed = true;
        for (const int copy : {1, 2})
            if (SellPrepaidKarte(copy, dati, *w.PrintClass, platform::localNow()).value_or(0) < 0) printed = false;
        return printed;
    }

    std::optional<QString> CallDistributor(const QString& method, const QStringList& arguments) override {
        if (!w.PrepaidServObj) return std::nullopt;
        try {
            return w.PrepaidServObj->Call(method, arguments);
        } catch (const std::exception& e) {
            // A failed call is a refusal: the step says so and goes on as for one.
            platform::ui::showMessage(QString::fromStdString(e.what()));
            return std::nullopt;
        }
    }

    [[noreturn]] void EndForPrinter() override {
        w.ShowPazinojums(kVoucherPrinterFailed, true);
        platform::ui::endProgram(1);
    }

private:
    TPOSMain& w;
};

class PosMainVoucherSteps : private PosMainVoucherHost, public PrepaidVoucherSteps {
public:
    explicit PosMainVoucherSteps(TPOSMain& window)
        : PosMainVoucherHost(window), PrepaidVoucherSteps(static_cast<VoucherHost&>(*this)) {}
};

}  // namespace

std::unique_ptr<VoucherSteps> MakeVoucherSteps(TPOSMain& window) { return std::make_unique<PosMainVoucherSteps>(window); }

void InstallVoucherProductSource() {
    SetVoucherProductSource([](const QString& clientId, const QString& password, const QString& userId) {
        return RazeveduClient(clientId, password, userId).productList();
    });
}
