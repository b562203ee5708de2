#include "karsu_autorizacija.h"

#include "card_press_steps.h"
#include "card_slip.h"
#include "cardeon.h"
#include "closing_steps.h"
#include "dialog_close_keys.h"
#include "clock.h"
#include "settings_store.h"
#include "small_dialogs.h"
#include "ui_services.h"

#include "codepage_1257.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TKarsuAutorizacija> KarsuAutorizacija;

namespace {

const std::string kSetupKey = "Software\\TOVEL\\Tillora\\Setup";
constexpr int kLatsCurrency = 428;  // ISO 4217 number of the lats
constexpr int kTerminalWaitMs = 300;

void Message(const QString& text) { platform::ui::showMessage(text); }

}  // namespace

TKarsuAutorizacija::TKarsuAutorizacija(QWidget* owner, int eft) : QDialog(owner), eft_(eft) {
    setObjectName("KarsuAutorizacija");
    setWindowTitle("Norēķins ar magnētisko/chip karti");
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border, sized to what it holds
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    Label5 = new QLabel("Operācijas summa (karte):", this);
    shSumma = new QLineEdit(this);
    shSumma->setObjectName("shSumma");
    shSumma->setEnabled(false);
    btProcess = new QPushButton("&Veikt operāciju", this);
    btProcess->setObjectName("btProcess");
    btClose = new QPushButton("Aizvērt", this);
    btClose->setObjectName("btClose");
    left->addWidget(Label5);
    left->addWidget(shSumma);
    left->addWidget(btProcess);
    left->addWidget(btClose);
    auto* GroupBox1 = new QGroupBox("Karšu operācijas", this);
    auto* radios = new QVBoxLayout(GroupBox1);
    rdApmaksa = new QRadioButton("Pirkuma apmaksa", GroupBox1);
    rdApmaksasAtcelsana = new QRadioButton("Apmaksas atcelšana", GroupBox1);
    rdPirkumaAtgriesana = new QRadioButton("Pirkuma atgriešana", GroupBox1);
    operations_ = new QButtonGroup(this);
    for (QRadioButton* r : {rdApmaksa, rdApmaksasAtcelsana, rdPirkumaAtgriesana}) {
        radios->addWidget(r);
        operations_->addButton(r);
        connect(r, &QRadioButton::clicked, this, &TKarsuAutorizacija::RadioClick);
    }
    top->addLayout(left);
    top->addWidget(GroupBox1);
    column->addLayout(top);
    auto* status = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        StatusBar1[std::size_t(i)] = new QLabel(this);
        StatusBar1[std::size_t(i)]->setFixedWidth(i == 0 ? 100 : 300);
        status->addWidget(StatusBar1[std::size_t(i)]);
    }
    column->addLayout(status);
    connect(btProcess, &QPushButton::clicked, this, &TKarsuAutorizacija::btProcessClick);
    connect(btClose, &QPushButton::clicked, this, &TKarsuAutorizacija::btCloseClick);

    // The control's prompts come on this thread, from inside its running method.
    Payvo1 = std::make_unique<TPayvo>([this](std::int32_t dispid, std::vector<platform::com::Variant>& args) {
        Payvo1Prompt(dispid, args);
    });
    FormCreate();
}

TKarsuAutorizacija::~TKarsuAutorizacija() = default;

void TKarsuAutorizacija::FormCreate() {
    ChipPorts = 0;
    Apstiprinats = false;
    platform::SettingsStore& settings = platform::SettingsStore::current();
    if (settings.keyExists(kSetupKey)) {
        ChipPorts = settings.readInteger(kSetupKey, "CHIPReader").value_or(0);
        Payvo1->SetNumber("Currency", settings.readInteger(kSetupKey, "ValutasKodsFTP").value_or(kLatsCurrency));
        const std::optional<std::string> speed = settings.readText(kSetupKey, "SerialPortSpeed");
        if (speed || !settings.readInteger(kSetupKey, "SerialPortSpeed")) {
            // An absent value reads as empty; the default written now takes effect at the next start.
            Payvo1->SetText("SerialPortSpeed", QString::fromStdString(speed.value_or(std::string())));
            if (Payvo1->Text("SerialPortSpeed").size() < 4) settings.writeText(kSetupKey, "SerialPortSpeed", "9600");
        } else {
            settings.writeText(kSetupKey, "SerialPortSpeed", "9600");
            Payvo1->SetText("SerialPortSpeed", QStringLiteral("9600"));
        }
    }
    if (ChipPorts >= 1) {
        if (eft_ == 1) {
            if (const int rc = iInitSerialPort(ChipPorts); rc < 0) {
                ChipPorts = 0;  // the reader stays off for the rest of the run
                Message(kChipInitFailedMessage + "\n" + ChipErrorText(rc));
            }
        } else if (eft_ == 2) {
            Payvo1->SetText("SerialPortNumber", "COM" + QString::number(ChipPorts));
        }
    }
    if (!GetKvitsNumurs) GetKvitsNumurs = new TGetKvitsNumurs(this);
}

void TKarsuAutorizacija::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
    ReachClosingStep("card-dialog-shown");
}

void TKarsuAutorizacija::FormActivate() {
    SetStatus(0, QString());
    SetStatus(1, QString());
    shSumma->setText(QString::number(Summa, 'f', 0));
    Apstiprinats = false;
    AnswerLost = false;
    UnknownCharge = false;
    // The keyboard is on "Veikt operāciju" at every showing, and Enter runs it too: the button was
    // disabled while the last operation ran, which moved the focus, and with it the default frame,
    // to "Aizvērt".
    btProcess->setDefault(true);
    btProcess->setFocus();
}

void TKarsuAutorizacija::RadioClick() {
    const bool cancel = rdApmaksasAtcelsana->isChecked();
    if (cancel) btProcess->setFocus();
    // A cancel's amount may be changed, unless it is the receipt's own.
    shSumma->setEnabled(cancel && !cekaOperacija_);
}

void TKarsuAutorizacija::CheckOperacija(KartesOperacija operacija) {
    operations_->setExclusive(false);
    rdApmaksa->setChecked(operacija == KartesOperacija::Apmaksa);
    rdApmaksasAtcelsana->setChecked(operacija == KartesOperacija::Atcelsana);
    rdPirkumaAtgriesana->setChecked(operacija == KartesOperacija::Atgriesana);
    operations_->setExclusive(true);
}

void TKarsuAutorizacija::SetOperacija(KartesOperacija operacija) {
    cekaOperacija_.reset();
    CheckOperacija(operacija);
}

void TKarsuAutorizacija::SetCekaOperacija(KartesOperacija operacija, double cents) {
    CheckOperacija(operacija);
    cekaOperacija_ = operacija;
    Summa = cents;
    for (QRadioButton* r : {rdApmaksa, rdApmaksasAtcelsana, rdPirkumaAtgriesana}) r->setEnabled(r->isChecked());
    RadioClick();
}

KartesOperacija TKarsuAutorizacija::Operacija() const {
    if (cekaOperacija_) return *cekaOperacija_;
    if (rdApmaksa->isChecked()) return KartesOperacija::Apmaksa;
    if (rdApmaksasAtcelsana->isChecked()) return KartesOperacija::Atcelsana;
    if (rdPirkumaAtgriesana->isChecked()) return KartesOperacija::Atgriesana;
    return KartesOperacija::Nav;
}

void TKarsuAutorizacija::btProcessClick() {
    // The receipt's own amount goes as the receipt books it; another is read as typed.
    if (!cekaOperacija_) ReadShownSumma();
    const KartesOperacija operacija = Operacija();
    if (const std::optional<CardPressRefusal> refusal = RefusalBeforeTerminal(operacija, Summa, eft_, Nodala))
        return Refuse(*refusal);
    SetUpTransaction(TransactionSetupOf(operacija, Nodala));

    // From here on the till works with the terminal: what the cashier or a keyboard scanner types
    // meanwhile is for the sale window, never for a button here or the box of the outcome.
    std::optional<KeysKept> kept(std::in_place);
    std::optional<CardStop> stop = TerminalStop();
    if (!stop) stop = RecordRequest();
    if (stop) {
        kept.reset();
        btProcess->setEnabled(true);
        return Stop(*stop);
    }
    const int result = RequestTransaction(operacija);
    kept.reset();
    btProcess->setEnabled(true);
    SetStatus(1, "Status : " + Payvo1->Text("StatusDisplayMsg"));
    if (Apstiprinats) return accept();
    Stop(DeclinedStop(TransactionResultText(result)));
}

void TKarsuAutorizacija::ReadShownSumma() {
    const std::optional<double> cents = ReadSumma(shSumma->text());
    if (!cents) Message(kBadCardAmountMessage);
    Summa = cents.value_or(0);
}

void TKarsuAutorizacija::Refuse(const CardPressRefusal& refusal) {
    Apstiprinats = false;
    Message(refusal.message);
    if (refusal.focusAmount) shSumma->setFocus();
}

void TKarsuAutorizacija::SetUpTransaction(const TransactionSetup& setup) {
    TPayvo& c = *Payvo1;
    c.SetNumber("Language", 0);
    c.SetNumber("PrintingDevice", 2);
    c.SetNumber("PrePaidCode", setup.prePaidCode);
    if (setup.transactionType) c.SetNumber("TransactionType", *setup.transactionType);
    c.SetNumber("bUseECRInput", setup.ecrInput);
    c.SetNumber("Amount", int(Summa));
    SetStatus(1, QStringLiteral("Process Transaction"));
    WriteKartesLog(TransactionLogText(c.Number("TransactionType"), c.Number("PrePaidCode"), c.Text("TicketNumber"),
                                      c.Number("Amount")));
}

std::optional<TKarsuAutorizacija::CardStop> TKarsuAutorizacija::TerminalStop() {
    TPayvo& c = *Payvo1;
    btProcess->setEnabled(false);
    c.PayvoGetState();
    btProcess->setEnabled(true);
    if (c.Number("ConnectionState") > 0) return CardStop{kConnectionMessage};
    if (const int state = c.Number("TerminalState"); state > 0) return DeclinedStop(TerminalStateText(state));
    return std::nullopt;
}

std::optional<TKarsuAutorizacija::CardStop> TKarsuAutorizacija::RecordRequest() {
    btProcess->setEnabled(false);
    SetStatus(1, QStringLiteral("Process TransactionRequest"));
    // Every request carries a TransactionID: a charge or a refund naming no charge one of its own, a
    // cancellation the one of the charge it cancels. The caller's ID is on its record before
    // `sending` returns; a request whose caller names none gets a new one, which names no payment.
    Payvo1->SetText("TransactionID", Hooks.transactionId.isEmpty() ? NewTransactionId() : Hooks.transactionId);
    if (Hooks.sending && !Hooks.sending()) return CardStop{kCardRequestNotRecorded};
    return std::nullopt;
}

int TKarsuAutorizacija::RequestTransaction(KartesOperacija operacija) {
    TPayvo& c = *Payvo1;
    // The control keeps StatusCode from request to request; zeroed, it tells an answer from none.
    c.SetNumber("StatusCode", 0);
    c.TransactionRequest();
    const int result = c.Number("TransactionReturn");
    const CardAnswer answer =
        ReadCardAnswer(operacija, result, c.Number("StatusCode"), c.Number("RequestAcknowledged") != 0);
    Apstiprinats = answer.approved;
    AnswerLost = answer.answerLost;
    UnknownCharge = answer.unknownCharge;
    if (Apstiprinats && Hooks.approved) Hooks.approved();
    if (UnknownCharge && Hooks.unknownCharge) Hooks.unknownCharge();
    else if (!Apstiprinats && !AnswerLost && Hooks.refused) Hooks.refused();
    ReachClosingStep("card-answered");
    QApplication::processEvents();
    ReachClosingStep("card-waiting");
    platform::clock().sleepMs(kTerminalWaitMs);
    return result;
}

TKarsuAutorizacija::CardStop TKarsuAutorizacija::DeclinedStop(const QString& text) const {
    const TPayvo& c = *Payvo1;
    return {text.isEmpty() ? QString() : OutcomeMessage(text, c.Number("StatusCode"), c.Text("StatusDisplayMsg")), true};
}

void TKarsuAutorizacija::Stop(const CardStop& stop) {
    if (!stop.message.isEmpty()) Message(stop.message);
    if (stop.declinedSlip && PrintSlip) PrintSlip(kDeclinedSlipCopy);
    reject();
}

void TKarsuAutorizacija::btCloseClick() { reject(); }

bool TKarsuAutorizacija::EncashTransaction() { return Payvo1->EncashTransaction(); }

void TKarsuAutorizacija::WriteKartesLog(const QString& text) { AppendKartesLog(KartesLogLine(platform::localNow(), text)); }

void TKarsuAutorizacija::Payvo1Prompt(std::int32_t dispid, std::vector<platform::com::Variant>& args) {
    const std::optional<PromptForm> form = PromptFormOf(dispid);
    if (!form || args.size() < 4 || !GetKvitsNumurs) return;
    TGetKvitsNumurs& d = *GetKvitsNumurs;
    bool accepted = false;
    // One prompt at a time: a prompt that cannot be shown, because the input dialog is up already,
    // is refused, never answered for the cashier.
    if (!d.isVisible()) {
        d.lbInputCaption->setText(fromCp1257(platform::com::toText(args[0]).value_or(std::string())));
        d.setWindowTitle(form->waiting);
        d.edKvitsNumurs->setVisible(form->editShown);
        d.edKvitsNumurs->setInputMask(form->inputMask);
        d.edKvitsNumurs->setText(PromptInitialText(*form, platform::localNow()));
        d.btOK->setText(form->okCaption);
        d.btCancel->setText(form->cancelCaption);
        d.Sekundes = platform::com::toInteger(args[1]).value_or(0);
        // Only the cashier's OK (or Enter) in this showing accepts: nothing left from an earlier
        // prompt's answer counts.
        d.Rezultats = 2;
        accepted = d.exec() == QDialog::Accepted && d.Rezultats == 1;
    }
    std::optional<QString> answer;
    if (accepted) answer = PromptAnswer(*form, d.edKvitsNumurs->text());
    if (answer) {
        args[2] = std::int32_t(0);
    } else {
        // Refused, timed out, or a date or time that is no valid one.
        args[2] = form->refusal;
        answer = RefusedAnswer(*form);
    }
    if (answer) args[3] = toCp1257(*answer);
}

KartesCeksDati TKarsuAutorizacija::SlipDati() const {
    KartesCeksDati d = ReadKartesCeksDati(*Payvo1);
    d.operacija = Operacija();
    d.iznakumsNezinams = AnswerLost;
    d.summa = cekaOperacija_ ? QString::number(Summa, 'f', 0) : shSumma->text();
    return d;
}

void TKarsuAutorizacija::SetStatus(int panel, const QString& text) {
    StatusBar1[std::size_t(panel)]->setText(text);
    StatusBar1[std::size_t(panel)]->repaint();
}
