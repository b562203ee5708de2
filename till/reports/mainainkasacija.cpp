/*
 * Builds the change-money and collection dialog: four button-and-field rows, where each button
 * opens the shared on-screen keyboard and copies its text into that row's field, plus print and
 * close buttons. Each show the program asks for clears the four fields, Statuss and AnswerOwed.
 * Because of that, the caller must set Kasieris, PrintClass, FMProc, EUR_Kurss and CekaValutaKods
 * before exec. Printing passes the four texts to CashInOut together with the fiscal memory and the
 * printer. An outcome with Statuss 0 keeps the dialog open; any other outcome is copied to Statuss
 * and the dialog is accepted.
 */
#include "mainainkasacija.h"

#include "cash_booking.h"
#include "cash_in_out.h"
#include "datumodelis.h"
#include "klaviatura.h"
#include "report_fiscal_memory.h"
#include "report_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>

#include <filesystem>

// The single instance the main window reuses; QPointer turns null when the dialog is destroyed, so
// the caller's null test builds a new one.
QPointer<TMainaInkasacija> MainaInkasacija;

TMainaInkasacija::TMainaInkasacija(QWidget* owner, int cekaValuta) : QDialog(owner) {
    setObjectName("MainaInkasacija");
    setWindowTitle("Maiņas nauda/Inkasācija");
    auto* grid = new QGridLayout(this);
    // Puts the button in grid column 0 and the field in column 1 of row `at`; with autoDefault
    // off, a focused row button does not become the dialog's default for Enter.
    const auto row = [&](int at, QPushButton*& button, const char* buttonName, const QString& caption, QLineEdit*& field,
                         const char* fieldName) {
        button = new QPushButton(caption, this);
        button->setObjectName(buttonName);
        button->setAutoDefault(false);
        field = new QLineEdit(this);
        field->setObjectName(fieldName);
        grid->addWidget(button, at, 0);
        grid->addWidget(field, at, 1);
    };
    row(0, btIelikts, "btIelikts", "Maiņas nauda", shIelikts, "shIelikts");
    row(1, btInkasacija, "btInkasacija", "Inkasācija", shIznemts, "shIznemts");
    row(2, btMainaLVL, "btMainaLVL", "Maiņa LVL", shIeliktsLVL, "shIeliktsLVL");
    row(3, btInkasacijaLVL, "btInkasacijaLVL", "Inkasācija LVL", shIznemtsLVL, "shIznemtsLVL");
    auto* buttons = new QHBoxLayout;
    btDrukat = new QPushButton("&Drukāt", this);
    btDrukat->setObjectName("btDrukat");
    btClose = new QPushButton("&Aizvērt", this);
    btClose->setObjectName("btClose");
    btClose->setAutoDefault(false);
    buttons->addWidget(btDrukat);
    buttons->addWidget(btClose);
    // The print and close buttons span both columns on grid row 4, below the four entry rows.
    grid->addLayout(buttons, 4, 0, 1, 2);

    // FormCreate: the lats controls only with receipts in euros that take lats too.
    for (QWidget* lats : {static_cast<QWidget*>(btMainaLVL), static_cast<QWidget*>(shIeliktsLVL),
                          static_cast<QWidget*>(btInkasacijaLVL), static_cast<QWidget*>(shIznemtsLVL)})
        lats->setVisible(cekaValuta == 1);

    connect(btIelikts, &QPushButton::clicked, this, &TMainaInkasacija::btIeliktsClick);
    connect(btInkasacija, &QPushButton::clicked, this, &TMainaInkasacija::btInkasacijaClick);
    connect(btMainaLVL, &QPushButton::clicked, this, &TMainaInkasacija::btMainaLVLClick);
    connect(btInkasacijaLVL, &QPushButton::clicked, this, &TMainaInkasacija::btInkasacijaLVLClick);
    connect(btDrukat, &QPushButton::clicked, this, &TMainaInkasacija::btDrukatClick);
    connect(btClose, &QPushButton::clicked, this, &TMainaInkasacija::btCloseClick);
}

// Spontaneous shows come from the window system, such as restoring a minimized window; only shows
// the program requests reset the form.
void TMainaInkasacija::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

// Clears the hidden lats fields too, so a stale value never reaches CashInOut.
void TMainaInkasacija::FormActivate() {
    for (QLineEdit* field : {shIelikts, shIznemts, shIeliktsLVL, shIznemtsLVL}) field->clear();
    Statuss = 0;
    AnswerOwed = false;
}

// One keyboard is shared through the global Klaviatura and parented to this dialog's owner. Its
// line is cleared first so an earlier entry does not carry over. The result of exec is not
// checked.
void TMainaInkasacija::keyboardInto(QLineEdit* field) {
    if (!Klaviatura) Klaviatura = new TKlaviatura(parentWidget());
    Klaviatura->shRinda->clear();
    Klaviatura->exec();
    field->setText(Klaviatura->shRinda->text());
}

void TMainaInkasacija::btIeliktsClick() { keyboardInto(shIelikts); }
void TMainaInkasacija::btInkasacijaClick() { keyboardInto(shIznemts); }
void TMainaInkasacija::btMainaLVLClick() { keyboardInto(shIeliktsLVL); }
void TMainaInkasacija::btInkasacijaLVLClick() { keyboardInto(shIznemtsLVL); }

void TMainaInkasacija::btDrukatClick() {
    // Hidden lats fields read as empty.
    const auto visibleText = [](const QLineEdit* field) { return field->isHidden() ? QString() : field->text(); };
    // Dereferences FMProc here and PrintClass below, so both must be set before printing.
    ReportFiscalMemory fm(*FMProc);
    // Looks up a currency code's rate in the POS database when CashInOut asks for one.
    const auto rate = [](const QString& code) { return DatabaseRate(DatuModelis->POS_DB(), code); };
    // The texts go in the order put-in, put-in lats, taken-out, taken-out lats. The pending-cash
    // file sits in the current directory, and AnswerOwed travels with it.
    const CashOutcome outcome =
        CashInOut({shIelikts->text(), visibleText(shIeliktsLVL), shIznemts->text(), visibleText(shIznemtsLVL)},
                  {CekaValutaKods, EUR_Kurss, rate}, Kasieris, fm, *PrintClass, {std::filesystem::current_path() / kPendingCashFile, AnswerOwed});
    // Statuss 0 means the amounts were refused: the form stays open, with focus moved to a lats
    // field when the outcome names one.
    if (outcome.Statuss == 0) {
        if (outcome.focus == CashField::IeliktsLVL) shIeliktsLVL->setFocus();
        if (outcome.focus == CashField::IznemtsLVL) shIznemtsLVL->setFocus();
        return;
    }
    // Kept so the caller can read it after exec; the main window ends the program on -2.
    Statuss = outcome.Statuss;
    accept();
}

void TMainaInkasacija::btCloseClick() { reject(); }
