// The sale window's card payments: through the terminal control the card operation behind every
// card row and prepaid line, F12, the loyalty credit, the card slips and the bank-card report;
// through the outside vendor's library (terminal kind 3) the card rows, a return's among them, and
// the terminal's end of day on demand.
#include "posmain.h"

#include "bank_report.h"
#include "card_operation.h"
#include "karsu_autorizacija.h"
#include "outside_terminal.h"
#include "printclass.h"
#include "receipt_printing.h"
#include "till_card_steps.h"
#include "ui_services.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFirstPrepaidNodala = 70;
constexpr int kLastPrepaidNodala = 99;
bool IsPrepaidNodala(int nodala) { return nodala >= kFirstPrepaidNodala && nodala <= kLastPrepaidNodala; }
bool TerminalControlKind(int eft) { return eft == 1 || eft == 2; }
constexpr int kOutsideLibraryKind = 3;

// One showing of the dialog with the caller's hooks, which hold only for it: whatever ends it, a
// later showing (a cancellation at a start) keeps nothing through them.
void ExecWithHooks(TKarsuAutorizacija& form, const CardRequestHooks& hooks) {
    form.Hooks = hooks;
    struct Forget {
        TKarsuAutorizacija& shown;
        ~Forget() { shown.Hooks = {}; }
    } forget{form};
    form.exec();
}

// The window's outside terminal goes with the window, as its child object.
class WindowOutsideTerminal : public QObject, public ArccomTerminal {
public:
    explicit WindowOutsideTerminal(TPOSMain& w)
        : QObject(&w), ArccomTerminal(*w.PrintClass, [&w] {
              w.AnuletCeku();
              platform::ui::endProgram(1);
          }) {}
};
}  // namespace

ArccomTerminal& OutsideTerminalOf(TPOSMain& w) {
    if (auto* terminal = dynamic_cast<ArccomTerminal*>(w.OutsideTerminalLib)) return *terminal;
    auto* terminal = new WindowOutsideTerminal(w);
    w.OutsideTerminalLib = terminal;
    return *terminal;
}

void TPOSMain::IngenicoTMS1Click() {
    if (EFT != kOutsideLibraryKind) return;
    TerminalDayEnd(OutsideTerminalOf(*this), IngenicoDienBeigas1, IngenicoDienBeigas2);
}

TKarsuAutorizacija& TPOSMain::KartesForma() {
    if (!KarsuAutorizacija) {
        try {
            auto* form = new TKarsuAutorizacija(this, EFT);
            form->PrintSlip = [this](int copy) { PrintKartesCeks(copy); };
            KarsuAutorizacija = form;
        } catch (const PayvoCreateError& error) {
            ShowPazinojums(kCardFormFailedMessage + QString::fromStdString(error.what()), true);
            platform::ui::endProgram(1);
        }
    }
    return *KarsuAutorizacija;
}

void TPOSMain::RunKartesOperacija(int operacija, int nodala, double summa, std::optional<double> rindasSumma,
                                  const CardRequestHooks& hooks) {
    if (!TerminalControlKind(EFT)) return;
    if (KarsuAutorizacija) KarsuAutorizacija->Apstiprinats = false;
    if (summa == 0) ShowPazinojums(kZeroSumMessage);
    PrintClass->PrintUzDispleja(QStringLiteral("Čeka summa"), KartesDisplejaSumma(CekaValutaKods, summa));
    // The add-on articles were offered at the "/" key; an article added here, inside a payment
    // that has passed its checks, would close the receipt short of its new total.
    TKarsuAutorizacija& form = KartesForma();
    form.Nodala = nodala;
    const bool sale = rdPirkumsStorno->ItemIndex() == 0;
    form.SetOperacija(sale ? KartesOperacija::Apmaksa : KartesOperacija::Atcelsana);
    form.rdApmaksa->setEnabled(sale);
    form.rdApmaksasAtcelsana->setEnabled(!sale);
    form.rdPirkumaAtgriesana->setEnabled(!sale);
    form.RadioClick();
    const QString text = edArtikuls->text();
    if (ChosenPaymentKind() != kCardKind && !text.contains(u"/1=") && nodala <= 0 && !rindasSumma) return;
    form.Summa = KartesSummaCentos(text, nodala, summa, rindasSumma);
    if (sale && ParsniedzCekaSummu(form.Summa, summa)) {
        ShowPazinojums(kOverAmountMessage);
        Sanemts = 0;
        edArtikuls->clear();
        return;
    }
    ExecWithHooks(form, hooks);
    if (operacija == kKartesMaksajums && !form.Apstiprinats && !IsPrepaidNodala(nodala)) {
        Sanemts = 0;
        cmbApmaksasVeids->setCurrentIndex(0);
        edArtikuls->clear();
    }
}

bool TPOSMain::KartesRefund(double amount, const CardRequestHooks& hooks) {
    RunKartesOperacija(kKartesMaksajums, 0, amount, amount, hooks);
    return KarsuAutorizacija && KarsuAutorizacija->Apstiprinats;
}

void TPOSMain::ApmaksaArKartiEFTClick() {
    if (EFT <= 0) return;
    if (TerminalControlKind(EFT)) KartesForma();
    edArtikuls->setText("/1=" + QString::number(CekaSumma, 'f', 2));
    cmbApmaksasVeids->setCurrentIndex(ApmaksasVeidi.positionOf(kCardKind));
    edArtikulsKeyPress(13);
}

void TPOSMain::MOLAlojalitteskarte1Click() {
    RunKartesOperacija(kKartesLojalitate, 0, CekaSumma);
    if (!KarsuAutorizacija) return;
    platform::ui::showMessage(KarsuAutorizacija->Apstiprinats ? kLoyaltyCredited : kLoyaltyNotCredited);
}

void TPOSMain::PrintKartesCeks(int copy) { PrintKartesCeks(copy, KartesForma().SlipDati()); }

void TPOSMain::PrintKartesCeks(int copy, KartesCeksDati dati) {
    dati.KasesNr = KasesNr;
    if (::PrintKartesCeks(copy, dati, *PrintClass) < 0) {
        // Copies 1 and 2 follow a receipt the card paid: it goes on to be counted and stored.
        if (copy != kDeclinedSlipCopy) return ShowPazinojums(kPaidReceiptReprintMessage);
        AnuletCeku();
        platform::ui::endProgram(1);
    }
}

void TPOSMain::Bankaskaruatskaite1Click() {
    if (RinduSkaits != 0) return ShowPazinojums(kReportWhileOpenMessage);
    const QString report = RequestBankReport(*KartesForma().Payvo1);
    PrintBankReport(*PrintClass, report);
    if (PrintClass->DrukaCekaGalvu() < 0) platform::ui::endProgram(1);
    SetStatusText(0, kReportPrintedStatus);
}

OutsideTerminalSettings TillCardSteps::OutsideSettings() const {
    return {w_.IngenicoPardosana, w_.IngenicoAtgr, w_.IngenicoVal};
}

bool TillCardSteps::ChargeCardRow(const TApmaksasRinda& row, const CardRequestHooks& hooks) {
    if (w_.EFT == kOutsideLibraryKind) {
        const bool isReturn = w_.rdPirkumsStorno->ItemIndex() == 1;
        if (OutsideTerminalOf(w_).ChargeCardRow(OutsideSettings(), isReturn, row.Summa, hooks)) return true;
        if (!isReturn) w_.edArtikuls->clear();
        return false;
    }
    // The approval is kept, with its slip, the moment the dialog reads it: a till stopped in the
    // dialog's wait or before its close finds it at its next start.
    bool kept = false;
    const CardRequestHooks keep{hooks.sending, [&] {
                                    KeepApprovedSlip();
                                    kept = true;
                                    if (hooks.approved) hooks.approved();
                                }};
    const auto keptOnce = [&](bool done) {
        if (done && !kept) KeepApprovedSlip();
        return done;
    };
    // A return's row goes back to the card as the payment's cancellation with its amount, before the
    // return is numbered: a refusal leaves it open with nothing printed.
    if (row.Summa < 0 && TerminalControlKind(w_.EFT))
        return keptOnce(w_.KartesAtgriesana && w_.KartesAtgriesana(-row.Summa, keep));
    w_.RunKartesOperacija(kKartesMaksajums, 0, w_.CekaSumma, std::fabs(row.Summa), keep);
    return keptOnce(!KarsuAutorizacija || KarsuAutorizacija->Apstiprinats);
}

std::optional<QString> TillCardSteps::LastApproval() const {
    // Kind 3 says only that the row was paid; its library gives the till no reference.
    if (w_.EFT == kOutsideLibraryKind) return QString();
    if (TerminalControlKind(w_.EFT) && KarsuAutorizacija && KarsuAutorizacija->Apstiprinats)
        return KarsuAutorizacija->SlipDati().TicketNumber;
    return std::nullopt;
}

void TillCardSteps::KeepApprovedSlip() {
    // Read now: by the close the dialog and its control may show a later try (a declined row, an
    // amount typed for a dialog closed unused).
    if (TerminalControlKind(w_.EFT) && KarsuAutorizacija && KarsuAutorizacija->Apstiprinats)
        approvedSlips_.push_back(KarsuAutorizacija->SlipDati());
}

bool CancelApprovedCard(TPOSMain& w, const ApprovedCard& card, const std::function<void()>& sending) {
    // A refund taken back would be a new charge, which only the cashier may make.
    if (!TerminalControlKind(w.EFT) || card.Summa <= 0) return false;
    TKarsuAutorizacija& form = w.KartesForma();
    form.Nodala = 0;
    form.SetOperacija(KartesOperacija::Atcelsana);
    form.rdApmaksa->setEnabled(false);
    form.rdApmaksasAtcelsana->setEnabled(true);
    form.rdPirkumaAtgriesana->setEnabled(false);
    form.RadioClick();
    form.Summa = std::round(card.Summa * 100);
    ExecWithHooks(form, {sending, {}});
    return form.Apstiprinats;
}

bool TillCardSteps::CardSlipFollows(const QString& paymentText, const std::vector<ApprovedCard>& approvals) {
    // Each approval's slip by the reference it was approved under, the latest kept first: slips of
    // a receipt annulled meanwhile are dropped here.
    std::vector<KartesCeksDati> slips;
    for (auto card = approvals.rbegin(); card != approvals.rend(); ++card) {
        const auto kept = std::find_if(approvedSlips_.rbegin(), approvedSlips_.rend(),
                                       [&](const KartesCeksDati& slip) { return slip.TicketNumber == card->reference; });
        if (kept == approvedSlips_.rend()) continue;
        slips.insert(slips.begin(), *kept);
        approvedSlips_.erase(std::next(kept).base());
    }
    approvedSlips_ = std::move(slips);
    // No form yet: no card operation ran in this payment, so no slip follows.
    if (!TerminalControlKind(w_.EFT) || !KarsuAutorizacija || approvedSlips_.empty()) return false;
    TKarsuAutorizacija& form = *KarsuAutorizacija;
    if ((w_.ChosenPaymentKind() != kCardKind && !paymentText.contains(u"/1=")) || form.ChipPorts <= 0) return false;
    form.EncashTransaction();
    return true;
}

void TillCardSteps::PrintCardSlip(int copy) {
    for (const KartesCeksDati& slip : approvedSlips_) w_.PrintKartesCeks(copy, slip);
    // The merchant's copy comes last: the receipt is closing and its slips are all on paper.
    if (copy == 1) approvedSlips_.clear();
}
