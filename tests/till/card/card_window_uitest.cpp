// Card payments on the real sale window, offscreen, against the terminal, printer, display and
// fiscal-memory simulators: a receipt paid by card with F12, a declined card, the command file's
// payment answered "EFT - Cancel", and the bank-card report.
#include "card_test_support.h"
#include "card_operation.h"

#include "bank_report.h"
#include "payment_dialog.h"
#include "closing_steps.h"
#include "codepage_1257.h"
#include "command_file_exchange.h"
#include "fmproc.h"
#include "item_entry.h"
#include "karsu_autorizacija.h"
#include "payment_entry.h"
#include "payment_text.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "posmain.h"
#include "prepaid_voucher_steps.h"
#include "receipt_printing.h"
#include "receipt_recovery.h"
#include "recovery_messages.h"
#include "receipt_return.h"
#include "sale_engine.h"
#include "small_dialogs.h"
#include "till_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <fstream>

namespace {

using sim::PaymentTerminalSim;

class CardWindow : public testsupport::TillWindowTest {
protected:
    CardWindow() : TillWindowTest({.printerType = 1}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        // The terminal answers in its own time: the till's waits are real ones.
        platform::setClock(nullptr);
        ASSERT_EQ(DllRegisterServer(), 0);
        ASSERT_TRUE(terminal.start(portsDir(), "COM4"));
        setupText("EFT", "2");
        setupInteger("CHIPReader", 4);
        setupText("SerialPortSpeed", "115200");
        ASSERT_NO_FATAL_FAILURE(writeRecords({{"CEKAGALVA1", "SIA Veikals"}, {"NOD_D_SUM", testsupport::departmentRates(21)}}));
        ASSERT_TRUE(startTill());
    }
    void TearDown() override {
        testsupport::closeTill();
        terminal.stop();
        payvo::closeProcessPort();
        TillWindowTest::TearDown();
    }

    // The cashier presses "Veikt operāciju" once the card dialog shows.
    void processOnTheTerminal() {
        cardtest::whenVisible([] { return KarsuAutorizacija.data(); }, [] { KarsuAutorizacija->btProcess->click(); });
    }
    // The cashier presses "Veikt operāciju" every time the card dialog shows, while `cashier` runs.
    static void processEveryCard(QTimer& cashier) {
        QObject::connect(&cashier, &QTimer::timeout, [] {
            if (KarsuAutorizacija && KarsuAutorizacija->isVisible() && KarsuAutorizacija->btProcess->isEnabled())
                KarsuAutorizacija->btProcess->click();
        });
        cashier.start(5);
    }
    int find(const std::vector<std::string>& paper, const std::string& line, int from = 0) {
        const auto it = std::find(paper.begin() + from, paper.end(), line);
        return it == paper.end() ? -1 : int(it - paper.begin());
    }

    sim::PaymentTerminalSim terminal;
    cardtest::NoFiskonToEnd noFiskon;
};

TEST_F(CardWindow, AReceiptPaidByCardWithF12) {
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 1);
    const QString cents = QString::number(std::lround(w().CekaSumma * 100));
    processOnTheTerminal();
    w().ApmaksaArKartiEFTClick();

    EXPECT_EQ(w().RinduSkaits, 0);
    const auto sent = terminal.requestsOfType("1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(cardtest::field(sent[0], 2), cents.toStdString());
    EXPECT_EQ(terminal.requestsOfType("8").size(), 1u);  // the approved payment settled
    // The receipt, the customer's copy below it, then on the next paper the merchant's copy.
    const std::vector<std::string> p = paper();
    const int customer = find(p, "Saglabājiet čeku informācijai !");
    ASSERT_GE(customer, 0);
    const int merchant = find(p, "Pirkuma apmaksa", customer);
    EXPECT_GT(merchant, customer);
    EXPECT_GT(find(p, "SIA Veikals", customer), customer);
    // The customer's copy shows what the terminal answered, as a real slip does.
    const int slip = find(p, "Pirkuma apmaksa");
    ASSERT_GE(slip, 0);
    ASSERT_LT(slip, customer);
    const std::vector<std::string> copy(p.begin() + slip, p.begin() + customer);
    for (const char* line : {"TID:                   T0000001", "Tirgotāja ID:             M0001", "Kartes veids:              VISA",
                             "Kartes Nr : ****0119 VISA DEBIT", "A0000000031010", "Auth. code:              480213", "PIN ievadīts"})
        EXPECT_GE(find(copy, line), 0) << line << "\n" << printer->paperText();
    const QRegularExpression date(QStringLiteral(R"(^Datums  \d\d\.\d\d\.20\d\d \d\d:\d\d:\d\d$)"));
    EXPECT_TRUE(std::any_of(copy.begin(), copy.end(), [&](const std::string& l) { return date.match(QString::fromStdString(l)).hasMatch(); }))
        << printer->paperText();
    EXPECT_TRUE(std::filesystem::exists(dir() / "LastCC_Ceks1.rep"));
    EXPECT_TRUE(std::filesystem::exists(dir() / "LastCC_Ceks2.rep"));
    // The card day counter and the journal row (its kind stored one up: the card is 2).
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_SUM", banka));
    EXPECT_EQ(banka.trimmed(), cents);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE APM_VEIDS = 2 AND ANULETS = 'F'").toInt(), 1);
    const std::string log = testsupport::readFile(dir() / "KARTES.LOG");
    EXPECT_NE(log.find("Transaction Type=0\t PrePaidCode=0\t Ticket Number=\t Summa=" + cents.toStdString()), std::string::npos)
        << log;
}

TEST_F(CardWindow, ADeclinedCardLeavesTheReceiptOpen) {
    enter("4750001000017");
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    processOnTheTerminal();
    w().ApmaksaArKartiEFTClick();

    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().Sanemts, 0);
    EXPECT_TRUE(w().edArtikuls->text().isEmpty());
    ASSERT_FALSE(messages().texts().isEmpty());
    EXPECT_TRUE(messages().texts()[0].startsWith("Autorizācijas kļūda (5) !!!\n51-")) << messages().texts()[0].toStdString();
    EXPECT_TRUE(printed("***      PIRKUMS ATTEIKTS        ***"));
    EXPECT_EQ(terminal.requestsOfType("8").size(), 0u);
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_SUM", banka));
    EXPECT_EQ(banka.trimmed().toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

// A card request goes out only once it is on record: a till killed while the terminal takes the
// money cancels it at its next start from that record. One that cannot be written is not sent.
TEST_F(CardWindow, ACardRequestThatCannotBeRecordedIsNeverSent) {
    enter("4750001000017");
    // A folder in the pending file's place: nothing can be written there.
    ASSERT_TRUE(std::filesystem::create_directory(dir() / kPendingReceiptFile));
    processOnTheTerminal();
    w().ApmaksaArKartiEFTClick();

    EXPECT_TRUE(terminal.requestsOfType("1").empty());
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().Sanemts, 0);
    EXPECT_TRUE(messages().texts().contains(kCardRequestNotRecorded)) << messages().texts().join(" | ").toStdString();
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_SUM", banka));
    EXPECT_EQ(banka.trimmed().toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);

    // Once the file can be written, the same receipt is paid, once.
    std::filesystem::remove(dir() / kPendingReceiptFile);
    processOnTheTerminal();
    w().ApmaksaArKartiEFTClick();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
}

TEST_F(CardWindow, TheCommandFilesCardPaymentDeclinedAnswersEftCancel) {
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    processOnTheTerminal();
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary)
        << "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n";
    w().TimerFiskPrinterisTimer();
    const std::string reply = testsupport::readFile(dir() / "ret.pos");
    EXPECT_NE(reply.find("EFT - Cancel"), std::string::npos) << reply;
    EXPECT_EQ(w().RinduSkaits, 1);
}

TEST_F(CardWindow, ATopUpLineIsIssuedAfterTheReceiptWithItsTwoVoucherSlips) {
    enter("4750000000001");  // a top-up of 5.00, department 70
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 2);
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation(
                             "000", 57,
                             {"PREPAID", "LMT Karte", "500", "31.12.2027", "30 dienas", "-", "1234-5678", "000123",
                              "Zvaniet *123*kods#"}))});
    processOnTheTerminal();
    enter("/0=10");

    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);
    EXPECT_EQ(terminal.requestsOfType("8").size(), 1u);  // the approved top-up settled
    const std::vector<std::string> p = paper();
    const int receipt = int(std::find_if(p.begin(), p.end(), [](const std::string& l) { return l.rfind("Čeks Nr", 0) == 0; }) - p.begin());
    const int shop = find(p, "       ATJAUNOŠANAS KARTE");
    const int customer = find(p, "       ATJAUNOŠANAS KARTE", shop + 1);
    ASSERT_GE(shop, 0) << printer->paperText();
    EXPECT_LT(receipt, shop);
    EXPECT_GT(customer, shop);
    // The paper shows lines without their trailing blanks; only the customer's copy has the code.
    EXPECT_GT(find(p, "KODS       1234-5678"), customer) << printer->paperText();
    EXPECT_EQ(std::count(p.begin(), p.end(), "KODS       1234-5678"), 1);
    EXPECT_GT(find(p, "Zvaniet *123*kods#"), customer);
    EXPECT_GT(find(p, "Atjaunošanas karte        5.00", customer), customer);
    EXPECT_NE(testsupport::readFile(dir() / "LastPrepaid2.rep").find("KODS       1234-5678 "), std::string::npos);
    EXPECT_EQ(testsupport::readFile(dir() / "LastPrepaid1.rep").find("KODS"), std::string::npos);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ARTIKULS = '4750000000001'").toInt(), 1);
}

TEST_F(CardWindow, TheBankCardReport) {
    enter("4750001000017");
    w().Bankaskaruatskaite1Click();
    EXPECT_TRUE(messages().shown(kReportWhileOpenMessage));
    EXPECT_TRUE(terminal.requests().empty());
    w().AnuletCeku();

    terminal.script("1", {PaymentTerminalSim::frame("9|KARTES ATSKAITE"), PaymentTerminalSim::frame("9|VISA 2 24.60"),
                          PaymentTerminalSim::raw({0x04})});  // the printout ends the batch
    w().Bankaskaruatskaite1Click();
    const auto sent = terminal.requestsOfType("1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(cardtest::field(sent[0], 1), "9");
    EXPECT_TRUE(printed("VISA 2 24.60"));
    EXPECT_EQ(w().StatusText(0), kReportPrintedStatus);
}

// A return of a purchase by card: the terminal has no refund with an amount and its type 9 closes
// the batch, so the return's card row offers no "Pirkuma atgriešana" (a click on it leaves the
// cancel chosen), and a dialog closed unused sends and counts nothing; a cancel of the payment
// carries the amount and, approved, is counted as the card return.
TEST_F(CardWindow, ACardReturnIsRefundedWithItsAmountOrRefusedNeverCountedWithoutARefund) {
    w().rdPirkumsStorno->SetItemIndex(1);
    w().PirkumsStorno = 1;
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 1);
    const QString cents = QString::number(std::lround(w().CekaSumma * 100));
    terminal.bookPurchase(cents.toLongLong());  // the purchase returned was paid on this terminal
    // The day's card returns in cents (no record before the first).
    const auto returnCounter = [this] {
        QString text;
        return w().FMProc->FMRead("BANKA_ATGR", text) ? std::abs(text.trimmed().toInt()) : 0;
    };

    cardtest::whenVisible([] { return KarsuAutorizacija.data(); }, [] {
        EXPECT_TRUE(KarsuAutorizacija->rdApmaksasAtcelsana->isChecked());
        EXPECT_FALSE(KarsuAutorizacija->rdPirkumaAtgriesana->isEnabled());
        QTest::mouseClick(KarsuAutorizacija->rdPirkumaAtgriesana, Qt::LeftButton);
        EXPECT_TRUE(KarsuAutorizacija->rdApmaksasAtcelsana->isChecked());
        KarsuAutorizacija->btClose->click();
    });
    w().ApmaksaArKartiEFTClick();
    EXPECT_TRUE(terminal.requests().empty());  // neither a batch nor anything else
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(returnCounter(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);

    processOnTheTerminal();  // the cancel of the payment, as the dialog offers it
    w().ApmaksaArKartiEFTClick();
    const auto sent = terminal.requestsOfType("1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(cardtest::field(sent[0], 1), "1");
    EXPECT_EQ(cardtest::field(sent[0], 2), cents.toStdString());
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(QString::number(returnCounter()), cents);
}

// A stored card receipt returned by its number: "Yes" refunds it through the terminal once, as the
// payment's cancellation with the receipt's amount, and the return's card row is then booked
// without a second request.
TEST_F(CardWindow, AReceiptReturnedByItsNumberIsRefundedOnTheTerminalOnce) {
    enter("4750001000017");
    const QString cents = QString::number(std::lround(w().CekaSumma * 100));
    processOnTheTerminal();
    w().ApmaksaArKartiEFTClick();
    ASSERT_EQ(w().RinduSkaits, 0);
    const QString number = value("SELECT MAX(CEKA_NR) FROM REALIZ").toString();

    w().rdPirkumsStorno->SetItemIndex(1);
    w().PirkumsStorno = 1;
    messages().answerNext(platform::ui::Yes);  // return the receipt
    messages().answerNext(platform::ui::Yes);  // onto the card
    processOnTheTerminal();
    w().shAtgrnr->setText(number);
    w().ReturnReceipt();

    EXPECT_TRUE(messages().shown(kUzliktUzKartes)) << messages().texts().join(" | ").toStdString();
    const auto sent = terminal.requestsOfType("1");
    ASSERT_EQ(sent.size(), 2u);  // the sale and the refund, nothing more
    EXPECT_EQ(cardtest::field(sent[1], 1), "1");
    EXPECT_EQ(cardtest::field(sent[1], 2), cents.toStdString());
    EXPECT_EQ(w().RinduSkaits, 0);
    QString returned;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_ATGR", returned));
    EXPECT_EQ(QString::number(std::abs(returned.trimmed().toInt())), cents);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE APM_VEIDS = 2 AND ANULETS = 'F'").toInt(), 2);
}

// A receipt is returned by its number once: the return pays back its own payment text (the card
// row refunded on the terminal, the cash row out of the drawer) with its rows keeping the number;
// a second return of the same receipt is refused before the terminal is asked or anything is
// printed. The terminal's refunds, the counters and REALIZ agree.
TEST_F(CardWindow, AReceiptIsReturnedByItsNumberOnce) {
    QTimer cashier;
    processEveryCard(cashier);
    enter("3*4750001000024");  // 4.47
    enter("/0=2.47/1=2.00");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    const int sold = value("SELECT MAX(CEKA_NR) FROM REALIZ").toInt();
    const auto refunds = [this] {
        const std::vector<std::string> sent = terminal.requestsOfType("1");
        return std::count_if(sent.begin(), sent.end(), [](const std::string& r) { return cardtest::field(r, 1) == "1"; });
    };
    const auto counter = [this](const char* name) {
        QString text;
        EXPECT_TRUE(w().FMProc->FMRead(name, text)) << name;
        return text;
    };

    for (const int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        w().rdPirkumsStorno->SetItemIndex(1);
        w().PirkumsStorno = 1;
        const QString number = counter("CEKANRCOUN");
        const std::size_t printed = paper().size();
        messages().clear();
        messages().answerNext(platform::ui::Yes);
        w().shAtgrnr->setText(QString::number(sold));
        w().ReturnReceipt();
        EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(refunds(), 1);
        EXPECT_EQ(std::abs(counter("BANKA_ATGR").trimmed().toInt()), 200);
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ATGR_CEKA_NR = :N", {{"N", sold}}).toInt(), 1);
        EXPECT_NEAR(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 0, 1e-9);
        if (attempt == 1) {
            EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(4.47, 1)});
            EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE ATGR_CEKA_NR = :N", {{"N", sold}}).toString(), "/0=2.47/1=2.00");
        } else {
            EXPECT_EQ(messages().texts(), QStringList{AlreadyReturnedMessage(sold)});
            EXPECT_EQ(counter("CEKANRCOUN"), number);
            EXPECT_EQ(paper().size(), printed);
        }
    }
    // The X report: nothing sold on balance, the card's refund once, the cash paid back once.
    w().Xatskaite1Click();
    const std::vector<std::string> p = paper();
    const auto x = std::find_if(p.rbegin(), p.rend(), [](const std::string& l) { return l.find("X atskaites Nr") != std::string::npos; });
    ASSERT_NE(x, p.rend());
    const std::vector<std::string> report(x.base(), p.end());
    for (const char* line : {"Kopā realizēts=      0.00", "Bankas k.atgr.=      2.00", "Skaidra nauda =      0.00"})
        EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line << "\n" << printer->paperText();
}

// A receipt's own card money goes to the terminal as the receipt books it: at the card dialog of a
// return's card row, of a return by its number put back on the card, and of the cancellation of an
// annulled receipt's approval, the cashier can change neither the operation nor the amount (the
// cancellation goes out as its dialog shows, before anyone can touch it), and the terminal is asked
// for exactly the receipt's amount as a refund. The loyalty credit belongs
// to no receipt: in return mode its amount may still be changed, and what is typed is sent.
enum class CardRoad { ReturnRow, ReturnByNumber, Cancellation, LoyaltyCredit };

struct DialogAmountCase {
    const char* name;
    CardRoad road;
    int dialog;          // the showing of the card dialog the cashier tries to change (1 the first)
    bool receiptsOwn;    // the operation and the amount are the receipt's
    const char* asked;   // the cents the terminal is asked to cancel at that showing
    bool pressed = true;  // that showing waits for the cashier's press (a cancellation does not)
};

void PrintTo(const DialogAmountCase& c, std::ostream* os) { *os << c.name; }

class CardDialogAmount : public CardWindow, public ::testing::WithParamInterface<DialogAmountCase> {
protected:
    // The cashier presses "Veikt operāciju" at every showing of the card dialog (and "Aizvērt" when
    // the dialog refuses the operation); at showing `dialog`, first tries each other operation and
    // types 10000 over the amount.
    void cashierTriesToChange(QTimer& cashier, int dialog) {
        QObject::connect(&cashier, &QTimer::timeout, [this, dialog] {
            if (!KarsuAutorizacija || !KarsuAutorizacija->isVisible() || !KarsuAutorizacija->btProcess->isEnabled()) return;
            TKarsuAutorizacija& d = *KarsuAutorizacija;
            if (++showings == dialog) {
                amountEditable = d.shSumma->isEnabled();
                if (GetParam().receiptsOwn) {
                    for (QRadioButton* r : {d.rdApmaksa, d.rdApmaksasAtcelsana, d.rdPirkumaAtgriesana}) {
                        if (r->isChecked()) continue;
                        otherOperationOffered = otherOperationOffered || r->isEnabled();
                        QTest::mouseClick(r, Qt::LeftButton);
                    }
                }
                QTest::mouseClick(d.shSumma, Qt::LeftButton);
                QTest::keyClick(d.shSumma, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(d.shSumma, "10000");
            }
            d.btProcess->click();
            if (d.isVisible()) d.btClose->click();  // an operation the dialog refused: given up
        });
        cashier.start(5);
    }

    int showings = 0;
    bool amountEditable = false;
    bool otherOperationOffered = false;
};

TEST_P(CardDialogAmount, OnlyACardOperationOfNoReceiptHasItsAmountChanged) {
    const DialogAmountCase c = GetParam();
    QTimer cashier;
    cashierTriesToChange(cashier, c.dialog);
    const auto toReturn = [this] {
        w().rdPirkumsStorno->SetItemIndex(1);
        w().PirkumsStorno = 1;
    };
    switch (c.road) {
    case CardRoad::ReturnRow:
        toReturn();
        enter("4750001000017");  // 2.15, bought by card before
        terminal.bookPurchase(215);
        w().cmbApmaksasVeids->setCurrentIndex(w().ApmaksasVeidi.positionOf(kCardKind));
        enter("/1=2.15");
        break;
    case CardRoad::ReturnByNumber:
        enter("4750001000017");
        w().ApmaksaArKartiEFTClick();
        ASSERT_EQ(w().RinduSkaits, 0);
        toReturn();
        messages().answerNext(platform::ui::Yes);  // return the receipt
        messages().answerNext(platform::ui::Yes);  // onto the card
        w().shAtgrnr->setText(value("SELECT MAX(CEKA_NR) FROM REALIZ").toString());
        w().ReturnReceipt();
        break;
    case CardRoad::Cancellation:
        terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
        terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
        enter("4750001000017");
        enter("/1=1.00/1=1.15");
        ASSERT_EQ(w().RinduSkaits, 1);
        w().AnuletCeku();
        break;
    case CardRoad::LoyaltyCredit:
        toReturn();
        enter("4750001000017");
        w().cmbApmaksasVeids->setCurrentIndex(w().ApmaksasVeidi.positionOf(kCardKind));
        w().MOLAlojalitteskarte1Click();
        break;
    }
    // The cashier's timer works only the showings that wait for a press.
    ASSERT_EQ(showings, c.pressed ? c.dialog : c.dialog - 1) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(amountEditable, c.pressed && !c.receiptsOwn);
    EXPECT_FALSE(otherOperationOffered);
    const std::vector<std::string> sent = terminal.requestsOfType("1");
    ASSERT_EQ(sent.size(), std::size_t(c.dialog)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(cardtest::field(sent.back(), 1), "1");  // the payment's cancellation: money back to the card
    EXPECT_EQ(cardtest::field(sent.back(), 2), c.asked);
    if (c.road == CardRoad::ReturnRow) {
        // What the terminal refunded is what the slips and the receipt book.
        EXPECT_EQ(w().RinduSkaits, 0);
        const std::vector<std::string> p = paper();
        EXPECT_EQ(std::count(p.begin(), p.end(), TwoColumnLine("Summa : -2.15 EUR").toStdString()), 2) << printer->paperText();
        QString returned;
        ASSERT_TRUE(w().FMProc->FMRead("BANKA_ATGR", returned));
        EXPECT_EQ(std::abs(returned.trimmed().toInt()), 215);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, CardDialogAmount,
                         ::testing::Values(DialogAmountCase{"AReturnsCardRow", CardRoad::ReturnRow, 1, true, "215"},
                                           DialogAmountCase{"AReturnByItsNumber", CardRoad::ReturnByNumber, 2, true, "215"},
                                           DialogAmountCase{"AnAnnulledReceiptsApproval", CardRoad::Cancellation, 3, true, "100", false},
                                           DialogAmountCase{"TheLoyaltyCredit", CardRoad::LoyaltyCredit, 1, false, "10000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The loyalty credit runs the card operation; its outcome is said once the card dialog exists.
TEST_F(CardWindow, TheLoyaltyCredit) {
    enter("4750001000017");
    w().MOLAlojalitteskarte1Click();  // the payment kind on cash, no card row: no terminal run
    EXPECT_TRUE(messages().shown(kLoyaltyNotCredited));
    EXPECT_TRUE(terminal.requests().empty());

    w().cmbApmaksasVeids->setCurrentIndex(w().ApmaksasVeidi.positionOf(1));
    processOnTheTerminal();
    w().MOLAlojalitteskarte1Click();
    EXPECT_TRUE(messages().shown(kLoyaltyCredited));
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);
    EXPECT_EQ(w().RinduSkaits, 1);  // the receipt is not paid by it
}

// Two card rows, the second declined: the first stays charged, so the cashier's retry charges only
// what is still owed and never sends the approved row again; a receipt annulled after such a
// decline cancels its approved row on the terminal with its amount.
TEST_F(CardWindow, ARowTheTerminalApprovedIsNeverChargedAgainAndAnAnnulmentCancelsIt) {
    QTimer cashier;
    processEveryCard(cashier);
    const auto purchases = [this](const std::string& type) {
        std::vector<std::string> amounts;
        for (const std::string& request : terminal.requestsOfType("1"))
            if (cardtest::field(request, 1) == type) amounts.push_back(cardtest::field(request, 2));
        return amounts;
    };
    const auto declineSecond = [this] {
        terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
        terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    };
    const QString payment = "/1=1.00/0=2.15/1=0.50";  // 2.15 + 1.49 = 3.64 owed

    enter("4750001000017");
    enter("4750001000024");
    declineSecond();
    enter(payment);
    ASSERT_EQ(w().RinduSkaits, 2);
    EXPECT_EQ(purchases("0"), (std::vector<std::string>{"100", "50"}));
    enter(payment);
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(purchases("0"), (std::vector<std::string>{"100", "50", "50"}));
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_SUM", banka));
    EXPECT_EQ(banka.trimmed(), "150");

    terminal.clearRequests();
    enter("4750001000017");
    enter("4750001000024");
    declineSecond();
    enter(payment);
    ASSERT_EQ(w().RinduSkaits, 2);
    w().AnuletCeku();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(purchases("1"), (std::vector<std::string>{"100"}));
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
}

// A return of three items at 1.49 paid back on two card rows, "/1=2.00/1=2.47", the terminal
// refunding the 2.00 and declining the 2.47 (it holds no more of the customer's purchases). The
// moment the decline leaves the return open, the sums show the refund as the money given back and
// the status line what is left, as a start that brings the return back shows them. The rest paid,
// as "/" fills it or in cash, the sums show the whole return, as for a return paid in one go.
class CardWindowRest : public CardWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(CardWindowRest, TheSumsShowAReturnRefundedInPartAndThenTheWholeReturn) {
    QTimer cashier;
    processEveryCard(cashier);
    w().PirkumsAtgrieana1Click();
    enter("3*4750001000024");
    terminal.bookPurchase(200);
    enter("/1=2.00/1=2.47");
    ASSERT_EQ(w().RinduSkaits, 1);
    // The total, the money given back or received, and the change.
    const auto sums = [this] {
        return QStringList{w().shCekaSumma->text().trimmed(), w().shSanemts->text().trimmed(), w().shIzdot->text().trimmed()}
            .join(" | ")
            .toStdString();
    };
    EXPECT_EQ(sums(), "4.47 | 2.00 | 0.00");
    EXPECT_EQ(w().shSanetanaudaTXT->text().toStdString(), "Atgrieztā nauda :");
    EXPECT_EQ(w().StatusPanels[0]->text().toStdString(), ReturnRestStatus(2.00, 2.47).toStdString());
    EXPECT_TRUE(messages().shown(ReturnRestMessage(2.00, 2.47))) << messages().texts().join(" | ").toStdString();

    enter(GetParam());
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(sums(), "4.47 | 4.47 | 0.00");
    EXPECT_EQ(w().StatusPanels[0]->text().toStdString(), "");
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.00/0=2.47");
    EXPECT_DOUBLE_EQ(value("SELECT MAX(SANEMTS) FROM REALIZ").toDouble(), 4.47);
    EXPECT_DOUBLE_EQ(value("SELECT MAX(ABS(IZDOTS)) FROM REALIZ").toDouble(), 0.0);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 2u);  // nothing asked of the terminal again
}

INSTANTIATE_TEST_SUITE_P(Rest, CardWindowRest, ::testing::Values("/", "/0=2.47"),
                         [](const auto& info) { return std::string(info.index == 0 ? "AsTheSlashFillsIt" : "InCash"); });

// A return of 2.15 and 1.49 paid back "/1=2.15/1=1.49", the terminal refunding the 2.15 and
// declining the 1.49. While that refund stands on the open return its lines are fixed: a
// take-back, the "-" key (typed, or its button) on the bread line and a new line are refused with
// the reason, the return unchanged; "--" is refused with what is left to pay; the pending file is
// never set aside as spoiled. "/" then pays the rest as the list shows it, on the card or in cash:
// the return is registered once, and the terminal's money is the card money booked.
struct FixedLinesRest {
    const char* name;
    int kind;             // the payment-kind list's entry when "/" is entered
    long long purchase;   // a further purchase the terminal holds for the card's refund of the rest
    const char* booked;   // the payment text stored
    long long cardCents;  // the card money booked
};

void PrintTo(const FixedLinesRest& r, std::ostream* os) { *os << r.name; }

class CardWindowFixedLines : public CardWindow, public ::testing::WithParamInterface<FixedLinesRest> {};

TEST_P(CardWindowFixedLines, ARefundStandingFixesTheLinesAndTheRestPaysTheReturnOnce) {
    const FixedLinesRest& c = GetParam();
    QTimer cashier;
    processEveryCard(cashier);
    std::filesystem::path aside = dir() / kPendingReceiptFile;
    aside += kUnreadableRecordSuffix;
    w().PirkumsAtgrieana1Click();
    enter("4750001000017");
    enter("4750001000024");
    w().cmbApmaksasVeids->setCurrentIndex(w().ApmaksasVeidi.positionOf(kCardKind));
    terminal.bookPurchase(215);  // the customer's purchase of the 2.15 only
    enter("/1=2.15/1=1.49");
    ASSERT_EQ(w().RinduSkaits, 2);
    ASSERT_EQ(w().approvedCards.size(), 1u);

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"take-back", [this] { enter("-1*4750001000017"); }},
        {"\"-\" typed", [this] { enter("-"); }},
        {"\"-\" button", [this] { w().btAnuletRindinuClick(); }},
        {"a new line", [this] { enter("4750001000024"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        messages().clear();
        change();
        EXPECT_EQ(w().RinduSkaits, 2);
        EXPECT_DOUBLE_EQ(w().CekaSumma, 3.64);
        EXPECT_TRUE(messages().shown(sale_messages::kRindasNemainamas)) << messages().texts().join(" | ").toStdString();
    }
    messages().clear();
    enter("--");
    EXPECT_EQ(w().RinduSkaits, 2);
    EXPECT_TRUE(messages().shown(sale_messages::kAtgriesanaNeanulejama + ReturnRestMessage(2.15, 1.49)))
        << messages().texts().join(" | ").toStdString();
    EXPECT_FALSE(printed("       ČEKS ANULĒTS "));
    EXPECT_TRUE(LoadPendingReceipt(dir() / kPendingReceiptFile));
    EXPECT_FALSE(std::filesystem::exists(aside));

    w().cmbApmaksasVeids->setCurrentIndex(w().ApmaksasVeidi.positionOf(c.kind));
    if (c.purchase > 0) terminal.bookPurchase(c.purchase);
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_FALSE(std::filesystem::exists(aside));
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), c.booked);
    EXPECT_DOUBLE_EQ(value("SELECT MAX(SANEMTS) FROM REALIZ").toDouble(), 3.64);
    EXPECT_DOUBLE_EQ(value("SELECT MAX(ABS(IZDOTS)) FROM REALIZ").toDouble(), 0.0);
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_ATGR", banka));
    EXPECT_EQ(std::llabs(banka.trimmed().toLongLong()), c.cardCents);
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(cardtest::terminalNetCents(terminal), -c.cardCents);
}

INSTANTIATE_TEST_SUITE_P(Rest, CardWindowFixedLines,
                         ::testing::Values(FixedLinesRest{"OnTheCard", kCardKind, 149, "/1=2.15/1=1.49", 364},
                                           FixedLinesRest{"InCash", kCashKind, 0, "/1=2.15/0=1.49", 215}),
                         [](const auto& info) { return std::string(info.param.name); });

// Payments bounded on both sides at the sale window: each entry below is refused before anything
// goes to the terminal, the cashier is told why, and the receipt stays open as it was, nothing
// printed, counted or stored.
struct BoundedEntry {
    const char* name;
    bool isReturn;
    int kind;                         // the payment-kind list's entry
    std::vector<const char*> before;  // entered first
    const char* refused;
    QString message;
    QString daySums = {};  // NOD_D_SUM as the day left it, when not as the till started
};

void PrintTo(const BoundedEntry& e, std::ostream* os) { *os << e.name; }

class CardWindowBounds : public CardWindow, public ::testing::WithParamInterface<BoundedEntry> {};

TEST_P(CardWindowBounds, IsRefusedWithNothingSentAndTheReceiptKept) {
    const BoundedEntry& c = GetParam();
    QTimer cashier;
    processEveryCard(cashier);  // a card dialog, should one show, would be worked
    if (c.isReturn) w().PirkumsAtgrieana1Click();
    // A customer to take a deposit from.
    w().shKlKods->setText("7");
    w().shKlientaNosaukums->setText("SIA Klients");
    for (const char* text : c.before) enter(QString::fromUtf8(text));
    w().cmbApmaksasVeids->setCurrentIndex(c.kind);
    if (!c.daySums.isEmpty()) {
        ASSERT_TRUE(w().FMProc->FMWrite("NOD_D_SUM", c.daySums));
    }
    const int lines = w().RinduSkaits;
    const QString counter = record("CEKANRCOUN");
    messages().clear();

    const double total = w().CekaSumma;
    enter(QString::fromUtf8(c.refused));
    EXPECT_TRUE(messages().shown(c.message)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, lines);
    EXPECT_EQ(w().Sanemts, 0);
    EXPECT_EQ(w().CekaSumma, total);
    EXPECT_EQ(w().shIzdot->text().trimmed(), "0.00");  // no change to hand out
    EXPECT_TRUE(terminal.requests().empty());
    EXPECT_FALSE(printed("Čeks Nr " + QString::number(counter.toInt() + 1).toStdString()));
    EXPECT_EQ(record("CEKANRCOUN"), counter);
    // The card counters, none written yet.
    for (const char* name : {"BANKA_SUM", "BANKA_ATGR"}) {
        QString text;
        EXPECT_TRUE(!w().FMProc->FMRead(name, text) || text.trimmed().toInt() == 0) << name;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, CardWindowBounds,
    ::testing::Values(
        // A return of 4.30, the list on the card.
        BoundedEntry{"ReturnByCardAboveItsTotal", true, 1, {"2*4750001000017"}, "/1=100", ReturnAboveLeftMessage(4.30)},
        BoundedEntry{"ReturnInCashAboveItsTotal", true, 1, {"2*4750001000017"}, "/0=100", ReturnAboveLeftMessage(4.30)},
        // Money paid out as a customer's "deposit", the list on the card.
        BoundedEntry{"NegativeDeposit", false, 1, {}, "/-50", kNegativeAmountMessage},
        // A sale taken back to 0.00 paid 0.01: 0.01 of change.
        BoundedEntry{"SaleBelowACent", false, 0, {"4750001000017", "-1*4750001000017"}, "/0=0.01", MinimumTotalMessage("EUR")},
        // A return taken back to 0.00: nothing to pay out, whatever the text.
        BoundedEntry{"ReturnBelowACent", true, 1, {"4750001000017", "-1*4750001000017"}, "/", MinimumTotalMessage("EUR", true)},
        BoundedEntry{"ReturnBelowACentByCard", true, 1, {"4750001000017", "-1*4750001000017"}, "/1=0",
                     MinimumTotalMessage("EUR", true)},
        BoundedEntry{"ReturnBelowACentInCash", true, 0, {"4750001000017", "-1*4750001000017"}, "/0=0",
                     MinimumTotalMessage("EUR", true)},
        // Money off a receipt at a negative price: beside a return, beside a sale, alone.
        BoundedEntry{"NegativePriceOnAReturn", true, 1, {"4750001000017"}, "4750001000024=-5",
                     sale_messages::kNegativaCenaAtgriesana},
        BoundedEntry{"NegativePriceBesideASale", false, 0, {"4750001000017"}, "4750001000024=-2.14", sale_messages::kNegativaCena},
        BoundedEntry{"NegativePriceAlone", false, 0, {}, "4750001000017=-20", sale_messages::kNegativaCena},
        // Three taken back of the one sold, a blank before the sign.
        BoundedEntry{"TakeBackAfterABlank", false, 0, {"4750001000017"}, " -3*4750001000017", sale_messages::kAtgrieztNedrikst},
        // A sale of 4.47 paid by card rows that together take more than it: change is cash only.
        BoundedEntry{"CardRowsTogetherAboveTheSale", false, 1, {"3*4750001000024"}, "/1=4.47/1=4.47",
                     NonCashAboveTotalMessage(4.47)},
        // One card row pays the total exactly, whatever the list shows.
        BoundedEntry{"ACardRowAboveTheSaleTheListOnCash", false, 0, {"4750001000017"}, "/1=99.00", kCardEqualMessage},
        // Card rows whose cents would overflow when summed, and a price or an amount that is not a
        // number: never wrapped to a payment, nor read as 0.01.
        BoundedEntry{"CardRowsThatWouldOverflow", false, 0, {"4750001000017"}, "/1=1e308/1=1e308/0=10.00",
                     kGuardMessage + ReadEntryNumber("1e308", NumberField::Amount).refusal},
        BoundedEntry{"AnAmountWithAComma", false, 0, {"4750001000017"}, "/0=2,15",
                     kGuardMessage + ReadEntryNumber("2,15", NumberField::Amount).refusal},
        BoundedEntry{"APriceOfLetters", false, 0, {"4750001000017"}, "4750001000024=abc",
                     ReadEntryNumber("abc", NumberField::Price).refusal},
        BoundedEntry{"APriceWithAComma", false, 0, {"4750001000017"}, "4750001000024=1,49",
                     ReadEntryNumber("1,49", NumberField::Price).refusal},
        BoundedEntry{"AQuantityAboveThePendingFiles", false, 0, {"4750001000017"}, "1e10*4750001000024=0",
                     ReadEntryNumber("1e10", NumberField::Quantity).refusal},
        BoundedEntry{"ATakeBackAtAHugePrice", false, 0, {"4750001000017"}, "-1*4750001000017=1e308",
                     ReadEntryNumber("1e308", NumberField::Price).refusal},
        // A card return its department's day counter cannot take: refused before the refund, which
        // the close would refuse to book.
        BoundedEntry{"AReturnPastItsDepartmentCounter", true, 1, {"4750001000017"}, "/1=2.15", kCounterFullMessage,
                     QString(testsupport::departmentRates(21)).replace(0, 10, "21-9999900")}),
    [](const auto& info) { return std::string(info.param.name); });

// A return of a loaf at 2.15 with a loaf at -5.00 typed beside it, the list on the card: the line is
// refused, and "/" refunds the loaf's 2.15 once, the terminal's refund, the card return counter
// and REALIZ's card money all the same 2.15.
TEST_F(CardWindow, ANegativePriceOnAReturnIsRefusedAndTheRefundIsTheGoodsReturned) {
    QTimer cashier;
    processEveryCard(cashier);
    w().PirkumsAtgrieana1Click();
    enter("4750001000017");
    enter("4750001000024=-5");
    EXPECT_TRUE(messages().shown(sale_messages::kNegativaCenaAtgriesana)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().edArtikuls->text(), "");
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().shCekaSumma->text().trimmed(), "2.15");

    terminal.bookPurchase(215);
    w().cmbApmaksasVeids->setCurrentIndex(1);
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    const auto sent = terminal.requestsOfType("1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(cardtest::field(sent[0], 2), "215");
    EXPECT_EQ(std::abs(record("BANKA_ATGR").trimmed().toInt()), 215);
    EXPECT_EQ(record("BANKA_SUM").trimmed().toInt(), 0);
    // One receipt, the loaf's goods.
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CENA < 0").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA * DAUDZUMS) FROM REALIZ").toDouble(), -2.15);
}

// The "/" key on a return taken back to 0.00 says so at once, as on such a sale, and the "/" it
// leaves in the field pays out nothing either.
TEST_F(CardWindow, TheSlashKeyOnAReturnBelowACentIsRefused) {
    w().PirkumsAtgrieana1Click();
    enter("4750001000017");
    enter("-1*4750001000017");
    w().cmbApmaksasVeids->setCurrentIndex(1);
    messages().clear();
    w().btMaksaClick();
    EXPECT_EQ(messages().texts(), QStringList{MinimumTotalMessage("EUR", true)});
    EXPECT_EQ(w().edArtikuls->text(), "/");
    enter(w().edArtikuls->text());
    EXPECT_EQ(messages().texts().size(), 2);
    EXPECT_EQ(w().RinduSkaits, 2);
    EXPECT_TRUE(terminal.requests().empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

// A weighed label's weight field holds digits. With a minus in it ("21000777-5004", -0.5 kg at
// 10.00) it is no label, in a sale as in a return: it neither takes back goods the return check
// never saw nor turns a return's refund around as a negative price would. The take-back typed as
// such is checked: refused on a receipt that never held the goods, taken on one that did.
TEST_F(CardWindow, AWeighedLabelWithAMinusInItsWeightIsNoLabel) {
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('000777', 'Siers svērtais', 'kg', 1, 10)");
    w().SvaruPrefix = "21";
    for (const bool isReturn : {false, true}) {
        SCOPED_TRACE(isReturn ? "return" : "sale");
        if (isReturn) w().PirkumsAtgrieana1Click();
        enter("2100077705004");
        ASSERT_EQ(w().RinduSkaits, 1);
        EXPECT_EQ(w().shCekaSumma->text().trimmed(), "5.00");
        messages().clear();
        enter("21000777-5004");
        EXPECT_TRUE(messages().shown(NumberConversionMessage("-500"))) << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(w().edArtikuls->text(), "");
        EXPECT_EQ(w().RinduSkaits, 1);
        EXPECT_EQ(w().shCekaSumma->text().trimmed(), "5.00");
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0);
    }
    enter("-0.5*000777");
    EXPECT_TRUE(messages().shown(sale_messages::kAtgrieztNedrikst));
    EXPECT_EQ(w().RinduSkaits, 0);
    enter("2100077710004");  // 1 kg
    enter("-0.5*000777");
    ASSERT_EQ(w().RinduSkaits, 2);
    EXPECT_EQ(w().shCekaSumma->text().trimmed(), "5.00");
    EXPECT_TRUE(terminal.requests().empty());
}

// The printer gone right after the receipt and its customer's slip: the merchant's slip cannot be
// followed by the next header. The card has paid, so the receipt is counted and stored, not
// annulled, and the cashier is told to print its copy.
TEST_F(CardWindow, APrinterFailureAfterTheCardSlipNeverAnnulsTheCardPaidReceipt) {
    enter("4750001000017");
    const QString cents = QString::number(std::lround(w().CekaSumma * 100));
    SetClosingStepHook([this](std::string_view step) {
        if (step == "printed") printer.reset();
    });
    processOnTheTerminal();
    EXPECT_NO_THROW(w().ApmaksaArKartiEFTClick());
    SetClosingStepHook({});

    EXPECT_TRUE(messages().shown(kPaidReceiptReprintMessage)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_SUM", banka));
    EXPECT_EQ(banka.trimmed(), cents);
}

// The printer goes off the line once the terminal confirmed a top-up: the customer paid and the
// top-up is issued, so the receipt is never annulled; both slips are kept for the reprint, and the
// program ends with the receipt marked for its next start to finish as paid.
TEST_F(CardWindow, APrinterFailingAfterATopUpNeverAnnulsTheReceipt) {
    enter("4750000000001");  // a top-up of 5.00, department 70
    enter("4750001000017");
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation(
                             "000", 57,
                             {"PREPAID", "LMT Karte", "500", "31.12.2027", "30 dienas", "-", "1234-5678", "000123",
                              "Zvaniet *123*kods#"}))});
    SetClosingStepHook([this](std::string_view step) {
        if (step == "top-up-confirmed") printer.reset();
    });
    processOnTheTerminal();
    // The end of the program is thrown through the till's own code only, not through a key event
    // Qt is delivering.
    w().edArtikuls->setText("/0=10");
    EXPECT_THROW(w().edArtikulsKeyPress(13), platform::ui::ProgramEnded);
    SetClosingStepHook({});

    EXPECT_TRUE(messages().shown(kVoucherPrinterFailed)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    EXPECT_NE(testsupport::readFile(dir() / "LastPrepaid2.rep").find("KODS       1234-5678 "), std::string::npos);
    EXPECT_EQ(PendingReceiptIsPaid(*w().FMProc, dir() / kPendingReceiptFile), std::optional<bool>(true));
}

// A stored card receipt returned by its number with "Yes" to the card while the printer is gone:
// the refund goes to the terminal once, with the payment, before the return takes its number; the
// return cannot print, so it is not counted yet, and its refund stays on record with its number.
TEST_F(CardWindow, AReturnThatCannotPrintKeepsItsRefundOnRecord) {
    enter("4750001000017");
    processOnTheTerminal();
    w().ApmaksaArKartiEFTClick();
    ASSERT_EQ(w().RinduSkaits, 0);
    const QString number = value("SELECT MAX(CEKA_NR) FROM REALIZ").toString();
    const auto refunds = [this] {
        int count = 0;
        for (const std::string& request : terminal.requestsOfType("1")) count += cardtest::field(request, 1) == "1";
        return count;
    };

    w().rdPirkumsStorno->SetItemIndex(1);
    w().PirkumsStorno = 1;
    messages().answerNext(platform::ui::Yes);  // return the receipt
    messages().answerNext(platform::ui::Yes);  // onto the card
    printer.reset();
    processOnTheTerminal();
    w().shAtgrnr->setText(number);
    // The refund is paid out and the number taken: not even the return's reprint can be made, so
    // the program ends and its next start, the printer back, finishes the return as refunded.
    EXPECT_THROW(w().ReturnReceipt(), platform::ui::ProgramEnded);
    EXPECT_EQ(refunds(), 1);
    QString returned;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_ATGR", returned));
    EXPECT_EQ(returned.trimmed().toInt(), 0);
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->approvedCards.size(), 1u);
    EXPECT_LT(kept->approvedCards[0].Summa, 0);
    EXPECT_GE(kept->number, 1);
    w().RinduSkaits = 0;
}

// A top-up the terminal does not approve issues no code: the printed receipt is not counted but
// annulled under its number at once, the cashier told to sell again without it, so the customer
// never pays for it and the number is accounted for.
TEST_F(CardWindow, ATopUpTheTerminalDeclinesIsNeverCounted) {
    enter("4750000000001");  // a top-up of 5.00, department 70
    enter("4750001000017");
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    processOnTheTerminal();
    enter("/0=10");

    const QString told = messages().texts().join(u'\n');
    EXPECT_TRUE(told.contains(kTopUpNotIssuedMessage)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("anulēts"))) << told.toStdString();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    QString marker, sums;
    ASSERT_TRUE(w().FMProc->FMRead("CSLEGSANA", marker));
    EXPECT_TRUE(marker.trimmed().isEmpty());
    ASSERT_TRUE(w().FMProc->FMRead("NOD_D_SUM", sums));
    EXPECT_EQ(sums.mid(2, 8).trimmed().toLongLong(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
}

// A top-up goes to the terminal only once it is on record. Kept before the receipt is numbered:
// unwritable, the payment stops with the receipt open and unnumbered. Marked asked just before it
// is sent: unwritable, nothing is sent and the printed receipt is annulled as for a declined one.
TEST_F(CardWindow, ATopUpThatCannotBeRecordedIsNeverSent) {
    enter("4750000000001");  // a top-up of 5.00, department 70
    enter("4750001000017");
    const std::filesystem::path pending = dir() / kPendingReceiptFile, aside = dir() / "pending-aside";
    ASSERT_TRUE(std::filesystem::create_directory(pending));
    enter("/0=10");
    EXPECT_TRUE(messages().shown(kCardRequestNotRecorded)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 2);
    EXPECT_EQ(w().Sanemts, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    std::filesystem::remove(pending);

    messages().clear();
    SetClosingStepHook([&](std::string_view step) {
        if (step == "printed") {
            std::filesystem::rename(pending, aside);
            std::filesystem::create_directory(pending);
        } else if (step == "top-up-answered") {
            std::filesystem::remove(pending);
            std::filesystem::rename(aside, pending);
        }
    });
    processOnTheTerminal();
    enter("/0=10");
    SetClosingStepHook({});

    EXPECT_TRUE(terminal.requestsOfType("1").empty());
    const QString told = messages().texts().join(u'\n');
    EXPECT_TRUE(told.contains(kCardRequestNotRecorded)) << told.toStdString();
    EXPECT_TRUE(told.contains(kTopUpNotIssuedMessage)) << told.toStdString();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    QString sums;
    ASSERT_TRUE(w().FMProc->FMRead("NOD_D_SUM", sums));
    EXPECT_EQ(sums.mid(2, 8).trimmed().toLongLong(), 0);
    EXPECT_FALSE(std::filesystem::exists(pending));
}

// A customer walks away from a sale of 4.47 paid "/1=2.00/1=2.47": the terminal approves the
// 2.00 and the cashier closes the second card dialog. The window shows the 2.00 as received and
// what is left in the status line. "--" asks the terminal to cancel the 2.00 before anything of
// the annulment is printed, with nobody's press: refused by the terminal, the receipt stays open
// with the charge standing and the cashier is told how to go on (no unknown outcome). Then either
// the cancellation approved annuls the receipt, terminal and books at 0, or the payment dialog
// shows what is left after the charge and pays it in cash, the terminal asked nothing more.
class WalkAwayWindow : public CardWindow {
protected:
    static void closeCardDialog() { KarsuAutorizacija->btCloseClick(); }
    // The terminal refuses the next cancellation ("051"), which goes out with nobody's press.
    void refuseTheNextCancellation() {
        terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    }
    // A sale of 4.47 paid "/1=2.00/1=2.47", the terminal approving the 2.00, the second card
    // dialog closed: the 2.00 stands on the open receipt.
    void chargeStanding() {
        enter("3*4750001000024");
        cardtest::whenVisible([] { return KarsuAutorizacija.data(); }, [] {
            KarsuAutorizacija->btProcess->click();
            cardtest::whenVisible([] { return KarsuAutorizacija.data(); }, closeCardDialog);
        });
        enter("/1=2.00/1=2.47");
    }
    std::string sums() {
        return QStringList{w().shCekaSumma->text().trimmed(), w().shSanemts->text().trimmed()}.join(" | ").toStdString();
    }
    bool annulmentPrinted() {
        const std::vector<std::string> p = paper();
        return std::any_of(p.begin(), p.end(), [](const std::string& l) { return l.find("ČEKS ANULĒTS") != std::string::npos; });
    }
    bool toldUnknownOutcome() {
        const QStringList said = messages().texts();
        return std::any_of(said.begin(), said.end(), [](const QString& text) { return text.contains("NEZINĀMS"); });
    }
    long long cardCounter() {
        QString banka;
        if (!w().FMProc->FMRead("BANKA_SUM", banka)) ADD_FAILURE() << "BANKA_SUM not read";
        return banka.trimmed().toLongLong();
    }
};

class CardWindowWalkAway : public WalkAwayWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(CardWindowWalkAway, TheChargeIsCancelledBeforeTheAnnulmentOrStaysShownOnTheOpenReceipt) {
    const bool cancelApproved = GetParam();
    chargeStanding();
    ASSERT_EQ(w().RinduSkaits, 1);
    ASSERT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{"200"});
    EXPECT_EQ(sums(), "4.47 | 2.00");
    EXPECT_EQ(w().StatusPanels[0]->text(), StandingChargeStatus(2.00, 2.47));

    // The walk-away: the cancellation refused by the terminal.
    messages().clear();
    refuseTheNextCancellation();
    enter("--");
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_FALSE(annulmentPrinted());
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
    ASSERT_FALSE(messages().texts().isEmpty());
    EXPECT_EQ(messages().texts().last(), ChargeNotCancelledMessage(2.00, 2.47));
    EXPECT_FALSE(toldUnknownOutcome());
    EXPECT_EQ(sums(), "4.47 | 2.00");
    EXPECT_EQ(w().StatusPanels[0]->text(), StandingChargeStatus(2.00, 2.47));
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->approvedCards.size(), 1u);
    EXPECT_DOUBLE_EQ(kept->approvedCards[0].Summa, 2.00);
    EXPECT_FALSE(kept->cancelRequest);
    EXPECT_EQ(kept->number, 0);

    if (cancelApproved) {
        enter("--");
        EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"200", "200"}));
        EXPECT_TRUE(annulmentPrinted());
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
        EXPECT_GT(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
        for (const QString& text : messages().texts()) EXPECT_FALSE(text.contains("NEZINĀMS")) << text.toStdString();
    } else {
        // The rest in cash through the payment dialog, which shows what the charge leaves.
        QString left;
        QTimer::singleShot(0, [&left] {
            ASSERT_TRUE(CekaApmaksaForm && CekaApmaksaForm->isVisible());
            left = CekaApmaksaForm->shVelJamaksa->text().trimmed();
            CekaApmaksaForm->edApmSum[0]->setText("2.47");
            CekaApmaksaForm->btOKClick();
        });
        w().edArtikuls->setFocus();
        QTest::keyClick(w().edArtikuls, '/');
        EXPECT_EQ(left, "2.47");
        EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.00/0=2.47");
        EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
        EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{"200"});
    }
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(w().StatusPanels[0]->text(), "");  // nothing stands any more
    QString banka;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_SUM", banka));
    EXPECT_EQ(banka.trimmed().toLongLong(), cancelApproved ? 0 : 200);
}

// The program's end would annul the open sale as "--" does: the standing charge is cancelled
// first, and with the cancellation refused the till stays, the receipt open with the charge.
TEST_F(CardWindowWalkAway, TheProgramsEndKeepsAChargeItCouldNotCancel) {
    chargeStanding();
    ASSERT_EQ(w().approvedCards.size(), 1u);
    messages().clear();
    refuseTheNextCancellation();
    QCloseEvent event;
    QCoreApplication::sendEvent(&w(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().approvedCards.size(), 1u);
    EXPECT_FALSE(annulmentPrinted());
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
    ASSERT_FALSE(messages().texts().isEmpty());
    EXPECT_EQ(messages().texts().last(), ChargeNotCancelledMessage(2.00, 2.47));

    // Cancelled, the end goes on.
    QCloseEvent again;
    QCoreApplication::sendEvent(&w(), &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_TRUE(w().approvedCards.empty());
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"200", "200"}));
}

INSTANTIATE_TEST_SUITE_P(WalkAway, CardWindowWalkAway, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "CancellationApproved" : "RestPaidInCash"); });

// The walk-away's cancellation goes out only once it is on record: a till killed before its answer
// then asks no second one and books nothing of it. With the record unreadable when "--" is pressed,
// or unwritable when the cashier sends the cancellation, nothing is sent: the dialog says so and the
// receipt stays open with the charge standing, on record as before, to be cancelled once the
// record can be written.
class CardWindowUnrecordedCancellation : public WalkAwayWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(CardWindowUnrecordedCancellation, IsNeverSentAndLeavesTheChargeStanding) {
    const bool unwritableWhenSent = GetParam();
    chargeStanding();
    ASSERT_EQ(w().approvedCards.size(), 1u);
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    const std::string kept = testsupport::readFile(file);
    ASSERT_FALSE(kept.empty());
    // A folder in the record's place: it can be neither read nor written.
    const auto folderInItsPlace = [file] {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    };
    if (!unwritableWhenSent) folderInItsPlace();
    messages().clear();
    // The cancellation goes out as its dialog shows.
    SetClosingStepHook([&](std::string_view step) {
        if (unwritableWhenSent && step == "card-dialog-shown") folderInItsPlace();
    });
    enter("--");
    SetClosingStepHook({});

    EXPECT_TRUE(cardtest::requestAmounts(terminal, "1").empty());
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().approvedCards.size(), 1u);
    EXPECT_FALSE(annulmentPrinted());
    EXPECT_EQ(messages().texts(), (QStringList{kCardRequestNotRecorded, ChargeNotCancelledMessage(2.00, 2.47)}));
    EXPECT_EQ(sums(), "4.47 | 2.00");

    // The record back as it was kept: the same charge is cancelled, once, and the receipt annulled.
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << kept;
    enter("--");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(cardCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(WalkAway, CardWindowUnrecordedCancellation, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "UnwritableWhenSent" : "Unreadable"); });

// What the terminal makes of the walk-away's cancellation decides what stands. Given back: the
// receipt is annulled. Refused by the terminal (its "888", or another code): the receipt stays open
// with the charge, on record, the cashier told how to go on, no unknown outcome. Sent and its answer
// lost (the terminal gave the 2.00 back, the till read nothing): the till cannot tell whether the
// card holds the money, so it settles the charge as a start settles a cancellation found asked with
// no answer: neither asked again nor kept on the receipt to be paid beside, the receipt annulled,
// the cashier told to check the terminal.
struct CancellationAnswer {
    const char* name;
    std::function<void(sim::PaymentTerminalSim&)> terminalDoes;
    bool annulled;
    bool unknownOutcome;
};

void PrintTo(const CancellationAnswer& row, std::ostream* os) { *os << row.name; }

class CardWindowCancellationAnswer : public WalkAwayWindow, public ::testing::WithParamInterface<CancellationAnswer> {};

TEST_P(CardWindowCancellationAnswer, DecidesWhetherTheChargeStands) {
    const CancellationAnswer& row = GetParam();
    chargeStanding();
    ASSERT_EQ(w().approvedCards.size(), 1u);
    row.terminalDoes(terminal);
    messages().clear();
    enter("--");

    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
    const QStringList said = messages().texts();
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    if (row.annulled) {
        EXPECT_EQ(w().RinduSkaits, 0) << said.join(" | ").toStdString();
        EXPECT_TRUE(w().approvedCards.empty());
        EXPECT_TRUE(annulmentPrinted());
        EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
        EXPECT_GT(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    } else {
        EXPECT_EQ(w().RinduSkaits, 1);
        EXPECT_FALSE(annulmentPrinted());
        EXPECT_TRUE(said.contains(ChargeNotCancelledMessage(2.00, 2.47))) << said.join(" | ").toStdString();
        EXPECT_EQ(sums(), "4.47 | 2.00");
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->approvedCards.size(), 1u);
        EXPECT_DOUBLE_EQ(kept->approvedCards[0].Summa, 2.00);
        EXPECT_FALSE(kept->cancelRequest);
    }
    EXPECT_EQ(toldUnknownOutcome(), row.unknownOutcome) << said.join(" | ").toStdString();
    EXPECT_EQ(said.contains(CancellationUnansweredMessage(2.00)), row.unknownOutcome) << said.join(" | ").toStdString();
    // Nothing is booked while the charge stands or after it went back or was left to a person.
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(cardCounter(), 0);
    if (row.annulled) return;
    // The charge left standing is cancelled by the next "--", once.
    enter("--");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), (std::vector<std::string>{"200", "200"}));
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
}

INSTANTIATE_TEST_SUITE_P(
    WalkAway, CardWindowCancellationAnswer,
    ::testing::Values(CancellationAnswer{"GivenBack", [](sim::PaymentTerminalSim&) {}, true, false},
                      CancellationAnswer{"RefusedWith888",
                                         [](sim::PaymentTerminalSim& t) {
                                             t.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("888"))});
                                         },
                                         false, false},
                      CancellationAnswer{"RefusedWithItsCode",
                                         [](sim::PaymentTerminalSim& t) {
                                             t.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
                                         },
                                         false, false},
                      // Its answer lost, the terminal's record of the charge tells what it did; only a
                      // terminal that cannot tell leaves it to a person.
                      CancellationAnswer{"AnswerLostGivenBack", [](sim::PaymentTerminalSim& t) { t.faults().arm("lost-answer"); }, true, false},
                      CancellationAnswer{"AnswerLostNotDone", [](sim::PaymentTerminalSim& t) { t.faults().arm("lost-request"); }, false, false},
                      CancellationAnswer{"AnswerLostTerminalCannotTell",
                                         [](sim::PaymentTerminalSim& t) {
                                             t.faults().arm("lost-answer");
                                             t.faults().arm("no-records");
                                         },
                                         true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A card row's purchase the terminal approves, its answer lost on the way, and the terminal's record
// of it cannot tell (it is silent): the till cannot tell a charge from none, so it cancels the
// amount on the terminal at once, as a start cancels a request it finds in flight, and never takes
// the row as paid. What the terminal makes of the cancellation decides what the cashier is told:
// given back, the receipt may be paid again; refused or itself unanswered, a person checks the
// terminal before the amount is taken again. The cancellation goes out with nobody's press. Either
// way the receipt stays open with no money booked and no request left on record.
struct LostCharge {
    const char* name;
    std::function<void(sim::PaymentTerminalSim&)> terminalDoes;
    bool stillCharged;        // the card holds the charge once it is settled
    QString (*told)(double);
};

void PrintTo(const LostCharge& row, std::ostream* os) { *os << row.name; }

class CardWindowLostCharge : public WalkAwayWindow, public ::testing::WithParamInterface<LostCharge> {};

TEST_P(CardWindowLostCharge, IsCancelledAtOnceAndNeverTakenAsPaid) {
    const LostCharge& row = GetParam();
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 1);
    const long long cents = std::lround(w().CekaSumma * 100);
    terminal.faults().arm("lost-answer");
    terminal.faults().arm("no-records");
    row.terminalDoes(terminal);
    processOnTheTerminal();  // the purchase; its cancellation goes out with nobody's press
    w().ApmaksaArKartiEFTClick();

    const std::string amount = std::to_string(cents);
    EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{amount});
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{amount});
    EXPECT_EQ(terminal.chargedCents(), row.stillCharged ? cents : 0);
    const QStringList said = messages().texts();
    EXPECT_TRUE(said.contains(row.told(double(cents) / 100))) << said.join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().Sanemts, 0);
    EXPECT_TRUE(w().approvedCards.empty());
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    EXPECT_FALSE(kept && (kept->holdsCardMoney()));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    EXPECT_EQ(cardCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    LostAnswer, CardWindowLostCharge,
    ::testing::Values(LostCharge{"GivenBack", [](sim::PaymentTerminalSim&) {}, false, LostAnswerCancelledMessage},
                      LostCharge{"NotGivenBack",
                                 [](sim::PaymentTerminalSim& t) {
                                     t.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
                                     t.script("1", {PaymentTerminalSim::raw({0x04})});  // the record: none
                                     t.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
                                 },
                                 true, CardRequestNotCancelledMessage},
                      // The cancellation's own answer lost: the terminal's record tells it was given back;
                      // one that cannot tell leaves it to a person.
                      LostCharge{"CancellationAnswerLost", [](sim::PaymentTerminalSim& t) { t.faults().arm("lost-answer", 2); },
                                 false, LostAnswerCancelledMessage},
                      LostCharge{"CancellationAnswerLostTerminalCannotTell",
                                 [](sim::PaymentTerminalSim& t) {
                                     t.faults().arm("lost-answer", 2);
                                     t.faults().arm("no-records", 2);
                                 },
                                 false, CancellationUnansweredMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// A card row's purchase whose answer is lost is settled at once from the terminal's record of its
// TransactionID, with nobody's press and nothing cancelled: a charge the terminal holds whole is
// the row paid (the customer is not asked again), the receipt closed once and booked as the
// terminal holds it; one the terminal never made is a plain decline with nothing left to a person,
// and the receipt is paid again, once.
struct LostChargeRecord {
    const char* name;
    const char* fault;  // "lost-answer": the terminal charged; "lost-request": it did nothing
    bool charged;
};

void PrintTo(const LostChargeRecord& row, std::ostream* os) { *os << row.name; }

class CardWindowLostChargeRecord : public WalkAwayWindow, public ::testing::WithParamInterface<LostChargeRecord> {};

TEST_P(CardWindowLostChargeRecord, IsSettledByTheTerminalsRecord) {
    const LostChargeRecord& row = GetParam();
    enter("4750001000017");
    const long long cents = std::lround(w().CekaSumma * 100);
    terminal.faults().arm(row.fault);
    QTimer cashier;
    processEveryCard(cashier);
    w().ApmaksaArKartiEFTClick();

    const QStringList said = messages().texts();
    EXPECT_TRUE(cardtest::requestAmounts(terminal, "1").empty()) << "a cancellation went out";
    EXPECT_EQ(cardtest::requestIds(terminal, std::to_string(kRecordType)), cardtest::requestIds(terminal, "0"));
    EXPECT_FALSE(toldUnknownOutcome()) << said.join(" | ").toStdString();
    EXPECT_FALSE(said.contains(LostAnswerCancelledMessage(double(cents) / 100))) << said.join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, row.charged ? 0 : 1);
    EXPECT_EQ(terminal.chargedCents(), row.charged ? cents : 0);
    EXPECT_EQ(cardCounter(), row.charged ? cents : 0);
    if (!row.charged) {
        const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
        EXPECT_FALSE(kept && kept->holdsCardMoney());
        w().ApmaksaArKartiEFTClick();
        EXPECT_EQ(w().RinduSkaits, 0);
        EXPECT_EQ(terminal.chargedCents(), cents);
        EXPECT_EQ(cardCounter(), cents);
    }
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
}

INSTANTIATE_TEST_SUITE_P(LostAnswer, CardWindowLostChargeRecord,
                         ::testing::Values(LostChargeRecord{"Charged", "lost-answer", true},
                                           LostChargeRecord{"NeverMade", "lost-request", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Given back after its answer was lost, the charge leaves the receipt to be paid again, once.
TEST_F(WalkAwayWindow, AChargeGivenBackAfterItsAnswerWasLostIsPaidAgainOnce) {
    enter("4750001000017");
    const long long cents = std::lround(w().CekaSumma * 100);
    terminal.faults().arm("lost-answer");
    terminal.faults().arm("no-records");
    QTimer cashier;
    processEveryCard(cashier);
    w().ApmaksaArKartiEFTClick();
    ASSERT_EQ(w().RinduSkaits, 1);
    w().ApmaksaArKartiEFTClick();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(terminal.chargedCents(), cents);
    EXPECT_EQ(cardCounter(), cents);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
}

// A host's card payment whose answer is lost and whose cancellation the terminal refuses is not
// answered "EFT - Cancel", which would have the program take the amount again, nor "OK": the answer
// is the unknown outcome, for a person to check the terminal.
TEST_F(CardWindow, TheCommandFilesCardPaymentWithItsAnswerLostAnswersTheUnknownOutcome) {
    terminal.faults().arm("lost-answer");
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {PaymentTerminalSim::raw({0x04})});  // its record: the terminal cannot tell
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    QTimer cashier;
    processEveryCard(cashier);
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary)
        << "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n";
    w().TimerFiskPrinterisTimer();
    const std::string reply = testsupport::readFile(dir() / "ret.pos");
    const QStringList lines = fromCp1257(reply).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << reply;
    EXPECT_EQ(lines.back().toStdString(), CardRequestNotCancelledMessage(2.15).toStdString()) << reply;
    EXPECT_FALSE(lines.contains(QStringLiteral("EFT - Cancel"))) << reply;
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"215"});
}

// A return's refund whose answer is lost may have been paid out: it is neither sent again nor
// annulled away by the till. Named by no charge, it carries a TransactionID of its own, which the
// terminal's record finds as the refund it gave back: booked as paid out, nobody asked. A terminal
// that cannot tell leaves it to the cashier, who is asked what the terminal shows; the answer is
// booked: paid out (as the terminal did). Either way the return is registered with its refund,
// sent once.
class CardWindowLostRefund : public CardWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(CardWindowLostRefund, IsNeverSentAgainAndSettledByTheTerminalBeforeAnyPerson) {
    const bool recordsKept = GetParam();
    w().rdPirkumsStorno->SetItemIndex(1);
    w().PirkumsStorno = 1;
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 1);
    const long long cents = std::lround(w().CekaSumma * 100);
    terminal.bookPurchase(cents);
    terminal.faults().arm("lost-answer");
    if (!recordsKept) terminal.faults().arm("no-records");
    QTimer cashier;
    processEveryCard(cashier);
    // Unanswered, the cashier's box answers Yes: paid out.
    w().ApmaksaArKartiEFTClick();

    EXPECT_EQ(terminal.requestsOfType("1").size(), 2u);  // the refund and the question of its record
    EXPECT_EQ(cardtest::field(terminal.requestsOfType("1").back(), 1), std::to_string(kRecordType));
    EXPECT_EQ(terminal.chargedCents(), 0);  // paid out
    const QStringList said = messages().texts();
    EXPECT_EQ(said.contains(LostRefundQuestion(-double(cents) / 100)), !recordsKept) << said.join(" | ").toStdString();
    EXPECT_FALSE(said.contains(RefundUnansweredMessage(-double(cents) / 100))) << said.join(" | ").toStdString();
    EXPECT_FALSE(said.contains(RefundNotGivenBackMessage(-double(cents) / 100))) << said.join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
    EXPECT_GT(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    QString returned;
    ASSERT_TRUE(w().FMProc->FMRead("BANKA_ATGR", returned));
    EXPECT_EQ(std::llabs(returned.trimmed().toLongLong()), cents) << returned.toStdString();
}
INSTANTIATE_TEST_SUITE_P(Records, CardWindowLostRefund, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TerminalTells" : "TerminalCannotTell"; });

}  // namespace

// With the keyboard alone, as at the till: a payment whose terminal asks a yes/no question and the
// card's last four digits, a payment whose question is refused (the terminal then declines), and
// another payment. Each prompt is shown and answered by the keys; the card dialog comes up the
// same way every time, with its caption and the keyboard on "Veikt operāciju".
TEST_F(CardWindow, PaymentsAndPromptsWithTheKeyboardAlone) {
    auto prompt = [](const char* header) {
        return [header]() -> QWidget* { return GetKvitsNumurs && GetKvitsNumurs->lbInputCaption->text() == header ? GetKvitsNumurs.data() : nullptr; };
    };
    auto cardDialog = []() -> QWidget* { return KarsuAutorizacija.data(); };
    auto pay = [&] {
        const int before = int(terminal.requestsOfType("1").size());
        enter("4750001000017");
        w().ApmaksaArKartiEFTClick();
        return int(terminal.requestsOfType("1").size()) - before;
    };

    terminal.script("1", {PaymentTerminalSim::frame("FR|1004|||30|||1|APSTIPRINIET?|"), PaymentTerminalSim::awaitRequest("FA"),
                          PaymentTerminalSim::frame("FR|1002|||30|||4|PEDEJIE 4|"), PaymentTerminalSim::awaitRequest("FA"),
                          PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    cardtest::Keyboard keys({{cardDialog, {Qt::Key_Space}}, {prompt("APSTIPRINIET?"), {Qt::Key_Return}}, {prompt("PEDEJIE 4"), {"4321", Qt::Key_Return}}});
    EXPECT_EQ(pay(), 1);
    EXPECT_EQ(w().RinduSkaits, 0) << "the first payment closed its receipt";

    terminal.script("1", {PaymentTerminalSim::frame("FR|1004|||30|||1|VAI TURPINAT?|"), PaymentTerminalSim::awaitRequest("FA"),
                          PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("888"))});
    cardtest::Keyboard refuse({{cardDialog, {Qt::Key_Space}}, {prompt("VAI TURPINAT?"), {Qt::Key_Escape}}});
    EXPECT_EQ(pay(), 1);
    EXPECT_EQ(w().RinduSkaits, 1) << "the declined payment left its receipt open";

    terminal.script("1", {PaymentTerminalSim::frame("FR|1004|||30|||1|VAI MAKSAT?|"), PaymentTerminalSim::awaitRequest("FA"),
                          PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    cardtest::Keyboard again({{cardDialog, {Qt::Key_Space}}, {prompt("VAI MAKSAT?"), {Qt::Key_Return}}});
    w().ApmaksaArKartiEFTClick();
    EXPECT_EQ(w().RinduSkaits, 0) << "the payment after a refused prompt reached the terminal";

    std::vector<std::string> answers;
    for (const std::string& a : terminal.requestsOfType("FA")) answers.push_back(a);
    EXPECT_EQ(answers, (std::vector<std::string>{"FA|1004|0|1", "FA|1002|0|4321", "FA|1004|4|2", "FA|1004|0|1"}));
    EXPECT_EQ(terminal.requestsOfType("1").size(), 3u);
    EXPECT_TRUE(keys.done() && refuse.done() && again.done()) << "a window the keys waited for never came";
    EXPECT_TRUE(KarsuAutorizacija->btProcess->isDefault());
    EXPECT_FALSE(KarsuAutorizacija->btClose->isDefault()) << "Enter would close the dialog";
    const std::pair<QString, QString> onTheButton{"Norēķins ar magnētisko/chip karti", "btProcess"};
    for (const cardtest::Keyboard* k : {&keys, &refuse, &again}) {
        ASSERT_FALSE(k->seen.empty());
        EXPECT_EQ(k->seen[0], onTheButton);
        // Every prompt shows its own count-down from its full time-out.
        for (std::size_t i = 1; i < k->seen.size(); ++i) EXPECT_TRUE(k->seen[i].first.startsWith("(30) ")) << k->seen[i].first.toStdString();
    }
}
