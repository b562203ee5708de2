// TCekaApmaksa, "Čeka apmaksa": the modal form in which the cashier splits the receipt total over
// the payment kinds; it hands back one payment text for the item field.
#pragma once

#include "payment_text.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <span>

class TPOSMain;
struct TCekaRinda;

// The summary discount: `value` is added to the discount of each line that takes discounts and
// whose discount stays one the sale window takes (DiscountRefusal: within 0 .. 100 and the
// cashier's maximum); the others keep theirs. Returns the refusal of each line refused.
QStringList AddSummaryDiscount(std::span<TCekaRinda> lines, double value, double maxAtlaide);

class TCekaApmaksa : public QDialog {
    Q_OBJECT
public:
    explicit TCekaApmaksa(TPOSMain* owner);

    // Lays the form out for this till: the kinds the fiscal memory names, lats when receipts are
    // in euros, the discount field by the cashier's right.
    void FormCreate();
    // Resets the dialog for a new payment.
    void FormActivate();
    void RefreshSummas();
    void btOKClick();
    void KeypadClick(const QString& caption);
    // Enter on an amount field (the keyboard's or the keypad's): an empty field takes the rest to
    // pay in its kind; then the dialog closes with the amounts, or says why it cannot.
    void EnterOn(QLineEdit* field);
    // Enter on the summary discount (the keyboard's or the keypad's): refused in the item field's
    // words, the field keeps the focus; else the focus moves to the cash field, which gives it.
    void SummaryDiscountEnter();

    QLabel* shCekaSumma;
    QLabel* shVelJamaksa;
    std::array<QLabel*, 13> captions{};   // lbSkaidraNauda, lbBankasKarte, Label2..Label11, lbSkaidraNaudaLVL
    std::array<QLineEdit*, 13> edApmSum{};
    QWidget* pnlCipari;
    QWidget* pnlSummaUnOK;
    QLineEdit* shAtlaide;
    QPushButton* btClose;

    // The result and the state of one payment.
    QString ApmaksasTeksts;
    int LastKey = 0;
    int PedejaisVeids = 0;
    QLineEdit* AktivaisEdit = nullptr;
    double Samaksats = 0;

    inline static const QString kCardAboveTotal = QStringLiteral("Bankas apmaksas summa nedrīkst pārsniegt čeka summu !!!");
    inline static const QString kDiscountQuestion = QStringLiteral("Vai piešķirt visām precēm atlaidi par jaunu ?");
    // Why an amount field's text is no amount the dialog may pay with (not a number, "4,47", more
    // than the records hold, a minus); empty for an amount or an empty field.
    static QString AmountRefusal(const QString& text);
    // The same named by its row's caption.
    static QString UnreadableAmountMessage(const QString& caption, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A card amount above the total: the message, and false.
    bool cardAmountAccepted();
    // The first amount field whose text is no amount: the message, the field focused, and true.
    bool unreadableAmountTold();
    // The summary discount the item field's discount rule refuses (not a number, outside 0 .. 100,
    // above the cashier's maximum): the refusal told, the field focused, and true.
    bool summaryDiscountRefused();
    // What is left to pay, as the amount field of `kind` reads it; none when nothing is left.
    std::optional<QString> RestText(std::size_t kind) const;
    void shAtlaideExit();
    PaymentFields fields() const;

    TPOSMain* w_;
};

extern QPointer<TCekaApmaksa> CekaApmaksaForm;
