#include "payment_dialog.h"

#include "fmproc.h"
#include "frame_objects.h"
#include "keypad.h"
#include "line_entry_steps.h"
#include "payment_kinds.h"
#include "posmain.h"
#include "printclass.h"
#include "sale_engine.h"
#include "take_back.h"
#include "text_format.h"

#include "ui_services.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QPointer<TCekaApmaksa> CekaApmaksaForm;

namespace {

const char* const kKeypad[] = {"C", "<-", "Enter", "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "00", "."};

// The start-up makes the one payment dialog through the frame's maker.
const bool kMakerInstalled = [] {
    ObjectMakers().CekaApmaksa = [](TPOSMain* window) -> QDialog* {
        CekaApmaksaForm = new TCekaApmaksa(window);
        return CekaApmaksaForm;
    };
    return true;
}();

}  // namespace

QStringList AddSummaryDiscount(std::span<TCekaRinda> lines, double value, double maxAtlaide) {
    QStringList refusals;
    for (TCekaRinda& line : lines) {
        if (line.NedotAtlaidi) continue;
        // The discount the line would have is bounded as a typed one: 0 .. 100 and the cashier's
        // maximum, whichever is lower.
        if (const QString refused = DiscountRefusal(line.Atlaide + value, maxAtlaide); !refused.isEmpty())
            refusals << refused;
        else
            line.Atlaide += value;
    }
    // What the lines now bring in, their take-backs take off.
    SettleTakeBacks(lines);
    return refusals;
}

TCekaApmaksa::TCekaApmaksa(TPOSMain* owner) : QDialog(owner), w_(owner) {
    (void)kMakerInstalled;
    setObjectName("CekaApmaksa");
    setWindowTitle(QStringLiteral("Čeka apmaksa"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Čeka summa"), this), 0, 0);
    shCekaSumma = new QLabel(this);
    shCekaSumma->setObjectName("shCekaSumma");
    grid->addWidget(shCekaSumma, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vēl jāmaksā :"), this), 1, 0);
    shVelJamaksa = new QLabel(this);
    shVelJamaksa->setObjectName("shVelJamaksa");
    grid->addWidget(shVelJamaksa, 1, 1);
    for (int kind = 0; kind < 13; ++kind) {
        captions[std::size_t(kind)] = new QLabel(this);
        edApmSum[std::size_t(kind)] = new QLineEdit(this);
        edApmSum[std::size_t(kind)]->setObjectName(QStringLiteral("edApmSum%1").arg(kind));
        edApmSum[std::size_t(kind)]->installEventFilter(this);
        grid->addWidget(captions[std::size_t(kind)], kind + 2, 0);
        grid->addWidget(edApmSum[std::size_t(kind)], kind + 2, 1);
    }
    captions[0]->setObjectName("lbSkaidraNauda");
    captions[1]->setObjectName("lbBankasKarte");
    for (int kind = 2; kind <= 11; ++kind) captions[std::size_t(kind)]->setObjectName(QStringLiteral("Label%1").arg(kind));
    captions[12]->setObjectName("lbSkaidraNaudaLVL");

    pnlCipari = new QWidget(this);
    pnlCipari->setObjectName("pnlCipari");
    auto* keys = new QGridLayout(pnlCipari);
    int at = 0;
    for (const char* caption : kKeypad) {
        auto* button = new QPushButton(QString::fromLatin1(caption), pnlCipari);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, button] { KeypadClick(button->text()); });
        keys->addWidget(button, at / 3, at % 3);
        ++at;
    }
    layout->addWidget(pnlCipari);

    pnlSummaUnOK = new QWidget(this);
    auto* bottom = new QGridLayout(pnlSummaUnOK);
    bottom->addWidget(new QLabel(QStringLiteral("Summārā atlaide"), pnlSummaUnOK), 0, 0);
    shAtlaide = new QLineEdit(pnlSummaUnOK);
    shAtlaide->setObjectName("shAtlaide");
    shAtlaide->installEventFilter(this);
    bottom->addWidget(shAtlaide, 0, 1);
    btClose = new QPushButton(QStringLiteral("OK"), pnlSummaUnOK);
    connect(btClose, &QPushButton::clicked, this, &TCekaApmaksa::btOKClick);
    bottom->addWidget(btClose, 0, 2);
    layout->addWidget(pnlSummaUnOK);
    FormCreate();
}

void TCekaApmaksa::FormCreate() {
    captions[0]->setText(w_->CekaValuta == 1 ? QStringLiteral("0-Skaidra nauda EUR") : QStringLiteral("0-Skaidra nauda"));
    captions[1]->setText(QStringLiteral("1-Bankas karte"));
    for (int n = 1; n <= 10; ++n) {
        QString name;
        if (w_->FMProc) w_->FMProc->FMRead(QStringLiteral("APMVEID%1").arg(n), name);
        captions[std::size_t(n + 1)]->setText(name);
    }
    captions[12]->setText(QStringLiteral("Skaidra nauda LVL"));
    for (int kind = 2; kind <= 11; ++kind) {
        // A kind that is not in use has no row.
        const bool used = PaymentKindInUse(captions[std::size_t(kind)]->text());
        captions[std::size_t(kind)]->setVisible(used);
        edApmSum[std::size_t(kind)]->setVisible(used);
    }
    captions[12]->setVisible(w_->CekaValuta == 1);
    edApmSum[12]->setVisible(w_->CekaValuta == 1);
    pnlCipari->setVisible(!w_->NeraditTouchPogas);
    shAtlaide->setEnabled(w_->VarMainitAtlaidi);
    AktivaisEdit = edApmSum[0];
    adjustSize();
}

void TCekaApmaksa::FormActivate() {
    for (QLineEdit* edit : edApmSum) edit->clear();
    LastKey = 0;
    ApmaksasTeksts.clear();
    PedejaisVeids = 0;
    shAtlaide->setText(QStringLiteral("0"));
    AktivaisEdit = edApmSum[0];
    edApmSum[0]->setFocus();
}

PaymentFields TCekaApmaksa::fields() const {
    PaymentFields out;
    for (std::size_t kind = 0; kind < out.size(); ++kind) out[kind] = edApmSum[kind]->text();
    return out;
}

void TCekaApmaksa::RefreshSummas() {
    shCekaSumma->setText(FixedText(w_->CekaSumma, 7, 2));
    Samaksats = PaymentDialogSum(fields(), w_->EUR_Kurss);
    // A card charge standing on the receipt is paid already.
    shVelJamaksa->setText(FixedText(w_->CekaSumma - w_->StandingCharge() - Samaksats, 7, 2));
}

bool TCekaApmaksa::cardAmountAccepted() {
    const std::optional<double> card = ParseEntryNumber(edApmSum[1]->text());
    // Enter and leaving the field judge alike, in cents: the total is a sum of doubles.
    if (!card || !ExceedsInCents(*card + w_->StandingCharge(), w_->CekaSumma)) return true;
    platform::ui::showMessage(kCardAboveTotal);
    return false;
}

QString TCekaApmaksa::UnreadableAmountMessage(const QString& caption, const QString& text) {
    return QStringLiteral("Laukā \"%1\": ").arg(caption.trimmed()) + AmountRefusal(text);
}

QString TCekaApmaksa::AmountRefusal(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    // Read as the item field reads a number, bounds and a decimal comma's hint included: the
    // payment text the dialog makes is then one the payment takes as typed.
    const EntryNumber read = ReadEntryNumber(text, NumberField::Amount);
    if (!read.value) return read.refusal;
    // The sale or the return gives a row its sign: a minus (even on 0, which would leave the
    // dialog as Esc does, nothing paid and nothing said) is a slip.
    if (std::signbit(*read.value)) return kNegativeAmountMessage;
    return {};
}

bool TCekaApmaksa::unreadableAmountTold() {
    for (std::size_t kind = 0; kind < edApmSum.size(); ++kind) {
        QLineEdit* field = edApmSum[kind];
        if (AmountRefusal(field->text()).isEmpty()) continue;
        platform::ui::showMessage(UnreadableAmountMessage(captions[kind]->text(), field->text()));
        field->setFocus();
        field->selectAll();
        return true;
    }
    return false;
}

bool TCekaApmaksa::summaryDiscountRefused() {
    const EntryStep<double> read = ReadDiscount(shAtlaide->text(), w_->MaxAtlaide);
    if (!std::holds_alternative<EntryRefusal>(read)) return false;
    platform::ui::showMessage(std::get<EntryRefusal>(read).text);
    shAtlaide->setFocus();
    shAtlaide->selectAll();
    return true;
}

void TCekaApmaksa::btOKClick() {
    ApmaksasTeksts.clear();
    if (LastKey != 27) {
        // Read as no amount, the field would leave the dialog with the receipt unpaid and nothing
        // said, and a discount refused would be paid past: the cashier mends them here.
        if (summaryDiscountRefused() || unreadableAmountTold()) return;
        // The amounts typed pay what is left beside the charge standing on the receipt, by the
        // payment text's one rule for it (StandingChargePaidBeside).
        std::tie(ApmaksasTeksts, PedejaisVeids) = PaymentDialogText(fields());
        // Nothing to pay with: the dialog says so and stays, rather than closing as Esc does,
        // the receipt unpaid and no word said.
        if (ApmaksasTeksts.isEmpty()) {
            platform::ui::showMessage(kNoAmountMessage);
            (AktivaisEdit && AktivaisEdit != shAtlaide ? AktivaisEdit : edApmSum[0])->setFocus();
            return;
        }
    }
    accept();
}

void TCekaApmaksa::KeypadClick(const QString& pressed) {
    if (!AktivaisEdit) return;
    if (const std::optional<QString> text = KeypadText(AktivaisEdit->text(), pressed)) AktivaisEdit->setText(*text);
    else EnterOn(AktivaisEdit);
}

std::optional<QString> TCekaApmaksa::RestText(std::size_t kind) const {
    const double rest = w_->CekaSumma - w_->StandingCharge() - PaymentDialogSum(fields(), w_->EUR_Kurss);
    long long cents = Cents(rest);
    // Lats pay the rest at the rate, rounded up to the cent: rounded down they would fall short.
    if (kind == kSecondCurrencyKind) {
        if (!(w_->EUR_Kurss > 0)) return std::nullopt;
        cents = std::llround(std::ceil(double(RoundSumma(rest / w_->EUR_Kurss * 100, 6))));
    }
    if (cents <= 0) return std::nullopt;
    return QString::number(double(cents) / 100, 'f', 2);
}

void TCekaApmaksa::EnterOn(QLineEdit* field) {
    // The keypad's Enter on the summary discount is the keyboard's.
    if (field == shAtlaide) return SummaryDiscountEnter();
    LastKey = 13;
    const auto kind = std::size_t(std::find(edApmSum.begin(), edApmSum.end(), field) - edApmSum.begin());
    // Enter on an empty amount field pays what is left in that field's kind.
    if (kind < edApmSum.size() && field->text().trimmed().isEmpty()) {
        if (const std::optional<QString> rest = RestText(kind)) field->setText(*rest);
    }
    if (unreadableAmountTold()) return;
    if (field == edApmSum[1] && !cardAmountAccepted()) return;
    btOKClick();
}

void TCekaApmaksa::SummaryDiscountEnter() {
    // Leaving the field gives the discount (shAtlaideExit); a refused one keeps the field.
    if (!summaryDiscountRefused()) edApmSum[0]->setFocus();
}

void TCekaApmaksa::shAtlaideExit() {
    // Read as the item field reads its discount; refused, it keeps the field (eventFilter).
    const EntryStep<double> read = ReadDiscount(shAtlaide->text(), w_->MaxAtlaide);
    const double* value = std::get_if<double>(&read);
    if (!value || !(*value > 0 && *value < 100)) return;
    if (!w_->CashierMay(CashierRight::Discount)) {
        shAtlaide->setText(QStringLiteral("0"));
        return;
    }
    if (w_->LinesFixed()) {
        platform::ui::showMessage(sale_messages::RindasNemainamas(*w_));
        shAtlaide->setText(QStringLiteral("0"));
        return;
    }
    if (platform::ui::showMessage(kDiscountQuestion, {}, platform::ui::Buttons::YesNo, platform::ui::Icon::Question) !=
        platform::ui::Yes)
        return;
    for (const QString& refused : AddSummaryDiscount({w_->CekaRindas.data(), std::size_t(w_->RinduSkaits)}, *value, w_->MaxAtlaide))
        w_->ShowPazinojums(refused, false);
    w_->RefreshPirkumuSaraksts();
    w_->ShowSummas();
    RefreshSummas();
    if (w_->PrintClass)
        w_->PrintClass->PrintUzDispleja(QStringLiteral("Čeka summa"), "EUR " + FixedText(w_->CekaSumma, 7, 2));
    edApmSum[0]->setFocus();
}

bool TCekaApmaksa::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (event->type() == QEvent::FocusIn) {
        AktivaisEdit = edit;
    } else if (event->type() == QEvent::FocusOut) {
        // Focus taken by another window (this dialog's own message box among them) is not the
        // cashier leaving the field: the field still has the focus once the box is gone.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) return false;
        if (edit == shAtlaide) {
            // A refused discount holds the focus: the next Enter is the discount's, never a payment's.
            if (!summaryDiscountRefused()) shAtlaideExit();
        } else if (edit != edApmSum[1] || cardAmountAccepted()) {
            RefreshSummas();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (edit == shAtlaide) {
            if (enter) SummaryDiscountEnter();
            return enter;
        }
        if (enter) {
            EnterOn(edit);
            return true;
        }
        if (key != Qt::Key_Escape) return false;
        LastKey = 27;
        btOKClick();
        return true;
    }
    return false;
}
