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

#include <cmath>
#include <functional>

namespace {
constexpr int kFirstPrepaidNodala = 70;
constexpr int kLastPrepaidNodala = 99;
bool IsPrepaidNodala(int nodala) { return nodala >= kFirstPrepaidNodala && nodala <= kLastPrepaidNodala; }
bool TerminalControlKind(int eft) { return eft == 1 || eft == 2; }
constexpr int kOutsideLibraryKind = 3;

// One showing of the dialog with the caller's hooks, which hold only for it: whatever ends it, a
// later showing (a cancellation at a start) keeps nothing through them.
void ShowWithHooks(TKarsuAutorizacija& form, const CardRequestHooks& hooks, const std::function<void()>& show) {
    form.Hooks = hooks;
    struct Forget {
        TKarsuAutorizacija& shown;
        ~Forget() { shown.Hooks = {}; }
    } forget{form};
    show();
}

// The showing waits for the cashier's press ("Veikt operāciju" or "Aizvērt").
void ExecWithHooks(TKarsuAutorizacija& form, const CardRequestHooks& hooks) {
    ShowWithHooks(form, hooks, [&form] { form.exec(); });
}

// The showing runs its operation at once, with nobody's press: the dialog, modal meanwhile, only
// shows how it goes. It closes once the terminal was reached; one that stays open (a terminal kind
// that takes no transaction) is closed with nothing sent.
void RunWithHooks(TKarsuAutorizacija& form, const CardRequestHooks& hooks) {
    ShowWithHooks(form, hooks, [&form] {
        form.setModal(true);
        form.show();
        form.btProcessClick();
        if (form.isVisible()) form.reject();
    });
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
    const KartesOperacija byMode = sale ? KartesOperacija::Apmaksa : KartesOperacija::Atcelsana;
    form.SetOperacija(byMode);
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
    // A receipt's card row is charged, or refunded, at its own amount, as the receipt books it.
    if (rindasSumma) form.SetCekaOperacija(byMode, form.Summa);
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
    // Read of this request only: a refund handed elsewhere shows no dialog.
    if (KarsuAutorizacija) KarsuAutorizacija->AnswerLost = false;
    // A return's row goes back to the card as the payment's cancellation with its amount, before the
    // return is numbered: a refusal leaves it open with nothing printed.
    if (row.Summa < 0 && TerminalControlKind(w_.EFT)) {
        if (!w_.KartesAtgriesana) return false;
        return w_.KartesAtgriesana(-row.Summa, hooks) || SettleLostAnswer(row, hooks);
    }
    w_.RunKartesOperacija(kKartesMaksajums, 0, w_.CekaSumma, std::fabs(row.Summa), hooks);
    return !KarsuAutorizacija || KarsuAutorizacija->Apstiprinats || SettleLostAnswer(row, hooks);
}

bool TillCardSteps::SettleLostAnswer(const TApmaksasRinda& row, const CardRequestHooks& hooks) {
    if (!AnswerLost()) return false;
    TKarsuAutorizacija& form = *KarsuAutorizacija;
    RecordedOutcome outcome = SettledByRecord(Cents(row.Summa), hooks.chargeHolds, AskCardRecord(w_, hooks.transactionId));
    // A refund the terminal cannot tell of is asked of the cashier (a charge is cancelled instead).
    // Nobody at a till a program drives: its answer leaves the refund to a person.
    const bool refund = row.Summa < 0;
    if (refund && outcome == RecordedOutcome::CannotTell)
        if (const std::optional<bool> given = AskRefundGiven(w_, row.Summa))
            outcome = *given ? RecordedOutcome::Done : RecordedOutcome::NotDone;
    if (outcome == RecordedOutcome::CannotTell) return false;
    // Done, the approval is the record's answer the control now holds: its reference and slip.
    form.AnswerLost = false;
    form.Apstiprinats = outcome == RecordedOutcome::Done;
    if (form.Apstiprinats) return true;
    if (const auto& notDone = hooks.notDone ? hooks.notDone : hooks.refused) notDone();
    // A charge the terminal never made is a plain decline, its dialog's message said.
    if (refund) w_.ShowPazinojums(RefundNotGivenBackMessage(row.Summa));
    return false;
}

std::optional<bool> AskRefundGiven(TPOSMain& w, double amount) {
    if (w.FiskPrinteris || platform::ui::unattended()) return std::nullopt;
    return platform::ui::showMessage(LostRefundQuestion(amount), {}, platform::ui::Buttons::YesNo,
                                     platform::ui::Icon::Warning) == platform::ui::Yes;
}

std::optional<CardRecord> AskCardRecord(TPOSMain& w, const QString& transactionId) {
    if (!TerminalControlKind(w.EFT) || transactionId.isEmpty()) return std::nullopt;
    TPayvo& c = *w.KartesForma().Payvo1;
    c.SetNumber("TransactionType", kRecordType);
    c.SetNumber("Amount", 0);
    c.SetNumber("PrePaidCode", 0);
    c.SetText("TransactionID", transactionId);
    // An answer sets StatusCode to its response code; none leaves -1.
    c.SetNumber("StatusCode", -1);
    if (!c.TransactionRequest()) return std::nullopt;
    return ReadCardRecord(c.Number("StatusCode"), c.Text("RespTransactionAmount"), c.Text("ProcessingCode"));
}

bool TillCardSteps::CancelsNamedCharges() const { return TerminalControlKind(w_.EFT); }

std::optional<CardApproval> TillCardSteps::LastApproval() const {
    // Kind 3 says only that the row was paid; its library gives the till no reference, and prints
    // its own slips.
    if (w_.EFT == kOutsideLibraryKind) return CardApproval{};
    // Read as the approval is kept: by the close the dialog and its control may show a later try
    // (a declined row, an amount typed for a dialog closed unused).
    if (TerminalControlKind(w_.EFT) && KarsuAutorizacija && KarsuAutorizacija->Apstiprinats) {
        const KartesCeksDati slip = KarsuAutorizacija->SlipDati();
        return CardApproval{slip.TicketNumber, KartesCeksJson(slip)};
    }
    return std::nullopt;
}

bool TillCardSteps::AnswerLost() const {
    return TerminalControlKind(w_.EFT) && KarsuAutorizacija && KarsuAutorizacija->AnswerLost;
}

bool TerminalCancelsCards(const TPOSMain& w) { return TerminalControlKind(w.EFT); }

CardCancellation CancelApprovedCard(TPOSMain& w, const ApprovedCard& card, const CardRequestHooks& hooks) {
    // A refund taken back would be a new charge, which only the cashier may make.
    if (!TerminalCancelsCards(w) || card.Summa <= 0) return CardCancellation::NotCancelled;
    TKarsuAutorizacija& form = w.KartesForma();
    form.Nodala = 0;
    form.SetCekaOperacija(KartesOperacija::Atcelsana, std::round(card.Summa * 100));
    // A cancellation needs no card and nobody's choice: it goes out at once, so the customer's money
    // is never held for a press (at a till a program drives, nobody may be there). It names the
    // charge it cancels.
    CardRequestHooks naming = hooks;
    naming.transactionId = card.transactionId;
    RunWithHooks(form, naming);
    if (form.Apstiprinats) return CardCancellation::Cancelled;
    if (form.UnknownCharge && hooks.unknownCharge) return CardCancellation::NeverMade;
    if (!form.AnswerLost) return CardCancellation::NotCancelled;
    const std::optional<CardRecord> record = AskCardRecord(w, card.transactionId);
    switch (SettledByRecord(-Cents(card.Summa), Cents(card.Summa), record)) {
    case RecordedOutcome::Done: return CardCancellation::Cancelled;
    case RecordedOutcome::NotDone:
        // No payment of that TransactionID: the request it cancels was never made.
        if (!record->found && hooks.unknownCharge) return CardCancellation::NeverMade;
        return CardCancellation::NotCancelled;
    case RecordedOutcome::CannotTell: break;
    }
    return CardCancellation::Unanswered;
}

bool TillCardSteps::CardSlipFollows(const QString& paymentText, const std::vector<ApprovedCard>& approvals) {
    // The slips kept with the approvals, kept ones of a run the till did not outlive among them.
    slips_.clear();
    for (const ApprovedCard& card : approvals)
        if (!card.slip.isEmpty()) slips_.push_back(ReadKartesCeksJson(card.slip));
    if (!TerminalControlKind(w_.EFT) || slips_.empty()) return false;
    if (w_.ChosenPaymentKind() != kCardKind && !paymentText.contains(u"/1=")) return false;
    TKarsuAutorizacija& form = w_.KartesForma();
    if (form.ChipPorts <= 0) return false;
    form.EncashTransaction();
    return true;
}

void TillCardSteps::PrintCardSlip(int copy) {
    for (const KartesCeksDati& slip : slips_) w_.PrintKartesCeks(copy, slip);
    // The merchant's copy comes last: the receipt is closing and its slips are all on paper.
    if (copy == 1) slips_.clear();
}
