// TKarsuAutorizacija ("Norēķins ar magnētisko/chip karti"): the till's one window onto the payment
// terminal. It holds the terminal control Payvo1, sets it up once from the settings, runs one card
// transaction per press of "Veikt operāciju", answers the terminal's prompts through the timed
// input dialog and writes the card log. The outcome is Apstiprinats.
#pragma once

#include "card_press_steps.h"
#include "card_request.h"
#include "card_slip.h"
#include "payvo_control.h"

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TKarsuAutorizacija : public QDialog {
    Q_OBJECT
public:
    // Creates the control and runs FormCreate; throws PayvoCreateError when the control cannot be
    // created. eft is the till's card-terminal kind.
    TKarsuAutorizacija(QWidget* owner, int eft);
    ~TKarsuAutorizacija() override;

    QLabel* Label5;
    QLineEdit* shSumma;
    QPushButton* btProcess;
    QPushButton* btClose;
    QRadioButton* rdApmaksa;
    QRadioButton* rdApmaksasAtcelsana;
    QRadioButton* rdPirkumaAtgriesana;
    std::array<QLabel*, 2> StatusBar1{};
    std::unique_ptr<TPayvo> Payvo1;

    int ChipPorts = 0;        // the reader's (kind 1) or the terminal's (kind 2) port; 0 none
    int Nodala = 0;           // a prepaid line's department, 0 for a card payment
    double Summa = 0;         // the operation's amount in cents
    bool Apstiprinats = false;
    // The showing's request may have been taken by the terminal and no answer of it was read (the
    // exchange failed or ended without one): the terminal may have done it or not. A request the
    // terminal refused (NAK to every send) or that never reached the line is a known refusal.
    bool AnswerLost = false;
    // The showing's cancellation was answered that the terminal made no payment with the
    // TransactionID it named (kUnknownChargeCode).
    bool UnknownCharge = false;

    // The declined-purchase slip (copy 3); the main window prints it.
    std::function<void(int copy)> PrintSlip;
    // The caller's record of the showing's request: `sending` just before the transaction request
    // goes to the terminal (never while the dialog waits for the cashier), `approved` the moment
    // the terminal's approval is read (Apstiprinats already set), before the dialog's wait and its
    // close. A caller that moves money keeps the request and the approval on record there, so a
    // till that stops from then on finds them at its next start.
    CardRequestHooks Hooks;

    void FormCreate();
    void FormActivate();
    void RadioClick();
    void btProcessClick();
    void btCloseClick();
    bool EncashTransaction();
    void WriteKartesLog(const QString& text);
    // One terminal prompt (EnterReceiptNr, AskYesNo, EnterLast4Digits, EnterDate, EnterSTAN,
    // EnterTime, EnterMerchantPwd) answered through GetKvitsNumurs; other events are left to the
    // control's defaults.
    void Payvo1Prompt(std::int32_t dispid, std::vector<platform::com::Variant>& args);

    // Checks one operation button and leaves the others unchecked (none with Nav); the caller
    // enables the buttons the cashier may choose, and a cancel's amount may be changed.
    void SetOperacija(KartesOperacija operacija);
    // A receipt's own card money (its card row, a return's refund, the cancellation of an approval):
    // the operation and the amount in cents are the receipt's, and neither can be changed in the
    // dialog, so the terminal is asked for what the receipt books. Holds until SetOperacija.
    void SetCekaOperacija(KartesOperacija operacija, double cents);
    KartesOperacija Operacija() const;
    // The slip's values: the control's, the chosen operation and the amount.
    KartesCeksDati SlipDati() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // How a press ends short of an approval: the message for the cashier (none when the terminal's
    // code has no text) and whether the declined-purchase slip is printed.
    struct CardStop {
        QString message;
        bool declinedSlip = false;
    };
    // The steps of btProcessClick, in their order.
    void ReadShownSumma();
    void Refuse(const CardPressRefusal& refusal);
    void SetUpTransaction(const TransactionSetup& setup);
    std::optional<CardStop> TerminalStop();  // the terminal's connection and state
    std::optional<CardStop> RecordRequest();  // the TransactionID, and the caller's record
    int RequestTransaction(KartesOperacija operacija);  // the request, its answer and the wait
    CardStop DeclinedStop(const QString& text) const;
    void Stop(const CardStop& stop);

    void SetStatus(int panel, const QString& text);
    // The operation buttons checked as given, the others unchecked.
    void CheckOperacija(KartesOperacija operacija);

    int eft_;
    QButtonGroup* operations_;
    std::optional<KartesOperacija> cekaOperacija_;  // set by SetCekaOperacija
};

extern QPointer<TKarsuAutorizacija> KarsuAutorizacija;
