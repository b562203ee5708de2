// The real sale window, offscreen, on a demo database with the fiscal-memory module, the receipt
// printer and the customer display simulated: a receipt rung up, paid in the payment dialog and
// closed, then paper, counters, journal rows and the drawer-limit notice checked together.
#include "payment_dialog.h"
#include "drawer_limit.h"
#include "fmproc.h"
#include "payment_kinds.h"
#include "posmain.h"
#include "sale_engine.h"

#include "till_window.h"
#include "ui_services.h"

#include <QFocusEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

class PaymentWindow : public testsupport::TillWindowTest {
protected:
    PaymentWindow() : TillWindowTest({.printerType = 1}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(writeRecords(
            {{"CEKAGALVA1", "SIA Veikals"}, {"NOD_D_SUM", testsupport::departmentRates(21)}, {"CEKANRCOUN", "00000000041"}}));
        ASSERT_TRUE(startTill());
    }

    // Types a text into the item field and presses Enter.
    void enter(const QString& text) {
        POSMain->edArtikuls->setText(text);
        POSMain->edArtikulsKeyPress(13);
    }

    // Presses "/" in the item field and pays in the dialog with these amounts, kind by kind.
    void payInDialog(const std::vector<std::pair<int, QString>>& amounts) {
        QTimer::singleShot(0, [amounts] {
            ASSERT_TRUE(CekaApmaksaForm && CekaApmaksaForm->isVisible());
            for (const auto& [kind, amount] : amounts) CekaApmaksaForm->edApmSum[std::size_t(kind)]->setText(amount);
            CekaApmaksaForm->btOKClick();
        });
        POSMain->edArtikuls->setFocus();
        QTest::keyClick(POSMain->edArtikuls, '/');
    }

    QString record(const QString& name) {
        QString text;
        EXPECT_TRUE(POSMain->FMProc->FMRead(name, text));
        return text;
    }

    std::vector<std::string> paper() {
        printer->waitIdle();
        return printer->receipt();
    }
};

TEST_F(PaymentWindow, RingUpPayInTheDialogAndClose) {
    TPOSMain& w = *POSMain;
    enter("2*4750001000017");  // 2 x 2.15
    ASSERT_EQ(w.RinduSkaits, 1) << messages().texts().join(" | ").toStdString();
    payInDialog({{0, "5"}});

    EXPECT_EQ(w.RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w.edArtikuls->text(), "");
    EXPECT_EQ(w.shCekaSumma->text(), "   4.30");
    EXPECT_EQ(w.shSanemts->text(), "   5.00");
    EXPECT_EQ(w.shIzdot->text(), "   0.70");
    EXPECT_FALSE(w.shNodotKasi->isVisible());

    const auto p = paper();
    const auto has = [&](const std::string& line) { return std::find(p.begin(), p.end(), line) != p.end(); };
    EXPECT_TRUE(has("Čeks Nr 42")) << printer->paperText();
    EXPECT_TRUE(has("Likme 1-21% PVN   0.75 b/n   3.55"));
    EXPECT_TRUE(has("Saņ.EUR     5.00 Izd.EUR     0.70"));
    EXPECT_TRUE(has("0-Skaidra nauda EUR          5.00"));
    EXPECT_TRUE(has(("Kasieris : " + w.KasierisFullName).toStdString()));

    EXPECT_EQ(record("NOD_D_SUM").left(10), "21     430");
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    QSqlQuery row = exec("SELECT CEKA_NR, ARTIKULS, DAUDZUMS, CENA, SANEMTS, IZDOTS, APM_VEIDS, KASIERIS, ANULETS FROM REALIZ");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 42);
    EXPECT_EQ(row.value(1).toString(), "4750001000017");
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 2.15);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 5);
    EXPECT_NEAR(row.value(5).toDouble(), 0.70, 1e-9);
    EXPECT_EQ(row.value(6).toInt(), 1);
    EXPECT_EQ(row.value(7).toString(), "ADMIN");
    EXPECT_EQ(row.value(8).toString(), "F");
    EXPECT_FALSE(row.next());

    // The next entry clears the sums; a second receipt passes the drawer limit of 5.00.
    exec("UPDATE N_ISI SET ISINAUDALADELIMITS=5");
    enter("4750001000017");
    enter("/0=2.15");
    EXPECT_EQ(w.RinduSkaits, 0);
    EXPECT_TRUE(w.shNodotKasi->isVisibleTo(&w));
    EXPECT_EQ(record("CEKANRCOUN"), "00000000043");
}

// A return paid "/0=4.30" while the payment-kind list shows the card: the paper, the counters and
// the journal all say cash.
TEST_F(PaymentWindow, AReturnPaidInCashWithTheListOnTheCardIsStoredAsCash) {
    TPOSMain& w = *POSMain;
    w.rdPirkumsStorno->SetItemIndex(1);
    w.SetPirkumsStorno();
    enter("2*4750001000017");
    ASSERT_EQ(w.RinduSkaits, 1);
    w.cmbApmaksasVeids->setCurrentIndex(w.ApmaksasVeidi.positionOf(kCardKind));
    enter("/0=4.30");
    ASSERT_EQ(w.RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    const auto p = paper();
    EXPECT_NE(std::find(p.begin(), p.end(), "0-Skaidra nauda EUR         -4.30"), p.end()) << printer->paperText();
    EXPECT_EQ(record("STORNO_SUM").trimmed(), "-430");
    EXPECT_EQ(record("BANKA_ATGR").trimmed().toInt(), 0);
    EXPECT_EQ(value("SELECT DISTINCT APM_VEIDS FROM REALIZ").toInt(), 1);
}

// Whatever the payment-kind list shows, a row is booked and checked by its own kind: dollars are
// cash in dollars, never the card; cash gives change; a row typed without a kind while the list
// shows none is refused, and the list is left as it was.
struct ListCase {
    const char* name;
    int listKind;  // -1: the list shows no kind
    const char* text;
    QString refusal;  // empty: paid
    int bankaSum;          // BANKA_SUM after it, cents
    const char* change;    // the change shown
};

TEST_F(PaymentWindow, TheListDoesNotDecideARowsKind) {
    TPOSMain& w = *POSMain;
    const ListCase cases[] = {
        // 5.00 dollars at 0.92: 4.60 for 4.30, 0.30 back, and nothing on the card.
        {"dollars with the list on the card", kCardKind, "/USD5", {}, 0, "   0.30"},
        {"dollars to the cent, the list on the card", kCardKind, "/USD4.673913", {}, 0, "   0.00"},
        {"cash with change, the list on the card", kCardKind, "/0=5", {}, 0, "   0.70"},
        {"a row without a kind, the list showing none", -1, "/4.30", kWrongKindMessage, 0, nullptr},
        {"the card row of its own kind", kCardKind, "/1=4.30", {}, 430, "   0.00"},
    };
    for (const ListCase& c : cases) {
        enter("2*4750001000017");  // 4.30
        ASSERT_EQ(w.RinduSkaits, 1) << c.name;
        w.cmbApmaksasVeids->setCurrentIndex(c.listKind < 0 ? -1 : w.ApmaksasVeidi.positionOf(c.listKind));
        messages().clear();
        enter(c.text);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(w.RinduSkaits, 0) << c.name << ": " << messages().texts().join(" | ").toStdString();
            EXPECT_EQ(w.shIzdot->text(), c.change) << c.name;
        } else {
            EXPECT_EQ(w.RinduSkaits, 1) << c.name;
            EXPECT_TRUE(messages().texts().contains(c.refusal)) << c.name << ": " << messages().texts().join(" | ").toStdString();
            EXPECT_EQ(w.cmbApmaksasVeids->currentIndex(), -1) << c.name;
            w.cmbApmaksasVeids->setCurrentIndex(0);
            enter("/0=4.30");
            ASSERT_EQ(w.RinduSkaits, 0) << c.name;
        }
        EXPECT_EQ(record("BANKA_SUM").trimmed().toInt(), c.bankaSum) << c.name;
    }
    // Stored as cash, each but the last.
    QSqlQuery kinds = exec("SELECT CEKA_NR, MAX(APM_VEIDS) FROM REALIZ GROUP BY CEKA_NR ORDER BY CEKA_NR");
    std::vector<int> stored;
    while (kinds.next()) stored.push_back(kinds.value(1).toInt());
    EXPECT_EQ(stored, (std::vector<int>{1, 1, 1, 1, 2}));
}

TEST_F(PaymentWindow, CopyOfTheLastReceiptFromTheMenu) {
    TPOSMain& w = *POSMain;
    w.Iepriekjekakopija1Click();
    EXPECT_TRUE(messages().shown("Čeka kopiju izdrukāt nevar (nav datu) !!!"));

    enter("2*4750001000017");
    enter("/0=5");
    ASSERT_EQ(w.RinduSkaits, 0);
    enter("4750001000017");  // the next receipt is open: no copy now
    w.Iepriekjekakopija1Click();
    EXPECT_TRUE(messages().shown("Ir jau iesākts nākošais čeks, kopiju izdrukāt nevar !!!"));
    enter("--");  // annulled

    printer->waitIdle();
    const std::size_t before = printer->receipt().size();
    w.Iepriekjekakopija1Click();
    const auto p = paper();
    ASSERT_GT(p.size(), before);
    const std::vector<std::string> copy(p.begin() + long(before), p.end());
    const auto has = [&](const std::string& line) { return std::find(copy.begin(), copy.end(), line) != copy.end(); };
    // The annulled receipt 43 in between does not take the copy's number.
    EXPECT_TRUE(has("             KOPIJA ČEKAM Nr 42")) << printer->paperText();
    EXPECT_TRUE(has("Saņ.EUR     5.00 Izd.EUR     0.70")) << printer->paperText();

    w.PdjsBankaskarteskopija1Click();
    EXPECT_TRUE(messages().shown("Nav informācijas par pēdējo Bankas kartes čeka kopiju !!!"));
}

TEST_F(PaymentWindow, DialogLeftWithEscapeKeepsTheReceipt) {
    TPOSMain& w = *POSMain;
    enter("4750001000017");
    QTimer::singleShot(0, [] {
        QTest::keyClick(CekaApmaksaForm->edApmSum[0], Qt::Key_Escape);
    });
    QTest::keyClick(w.edArtikuls, '/');
    EXPECT_EQ(w.RinduSkaits, 1);
    EXPECT_EQ(w.edArtikuls->text(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

TEST_F(PaymentWindow, CardFieldOfTheDialogAndACardPayment) {
    TPOSMain& w = *POSMain;
    enter("999=10");  // an article sold at a typed price
    ASSERT_EQ(w.RinduSkaits, 1);
    bool stayedOpen = false;
    QTimer::singleShot(0, [this, &stayedOpen] {
        TCekaApmaksa& form = *CekaApmaksaForm;
        form.edApmSum[1]->setText("10.01");
        QTest::keyClick(form.edApmSum[1], Qt::Key_Return);
        stayedOpen = form.isVisible() && messages().shown(TCekaApmaksa::kCardAboveTotal);
        form.edApmSum[1]->setText("10.003");  // within half a cent
        QTest::keyClick(form.edApmSum[1], Qt::Key_Return);
    });
    QTest::keyClick(w.edArtikuls, '/');
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(w.RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(record("BANKA_SUM").trimmed(), "1000");
    EXPECT_EQ(value("SELECT APM_VEIDS FROM REALIZ").toInt(), 2);
    EXPECT_EQ(value("SELECT PIEZIMES FROM REALIZ").toString(), "BR.CENA");
    EXPECT_EQ(w.cmbApmaksasVeids->currentIndex(), 0);
}

TEST_F(PaymentWindow, AFailedDrawerLimitCheckIsToldAndTheReceiptStillCloses) {
    TPOSMain& w = *POSMain;
    exec("ALTER TABLE N_ISI DROP ISINAUDALADELIMITS");
    enter("4750001000017");
    messages().clear();
    enter("/0=5");
    EXPECT_EQ(w.RinduSkaits, 0);
    EXPECT_EQ(w.edArtikuls->text(), "");
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='F'").toInt(), 1);
    const QStringList shown = messages().texts();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].startsWith(kDrawerLimitFailed + "limits (N_ISI): ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("ISINAUDALADELIMITS")) << shown[0].toStdString();
}

// A field holding what is no amount (a row of the payment text typed into it) is named in a
// message and the dialog stays, Enter or the keypad's "Enter" alike: nothing is paid and the
// receipt stays open until the cashier mends it or leaves with Esc.
TEST_F(PaymentWindow, AnAmountTheDialogCannotReadIsNamedAndTheDialogStays) {
    TPOSMain& w = *POSMain;
    enter("2*4750001000017");  // 2 x 2.15
    ASSERT_EQ(w.RinduSkaits, 1);
    // Each refusal names the field and says why as the item field says it, quoting what was typed:
    // a decimal comma is told to be a ".", a number above what the records hold is bounded, and a
    // minus (on 0 too) is no amount to pay with.
    struct Typed {
        int kind;
        QString text;
        QString caption;
        bool keypad;
        QString says;
    };
    const Typed cases[] = {{0, "0=20", "0-Skaidra nauda EUR", false, "tas nav skaitlis"},
                           {1, "1=4.30", "1-Bankas karte", false, "tas nav skaitlis"},
                           {0, "20,00", "0-Skaidra nauda EUR", true, "\".\""},
                           {0, "4,47", "0-Skaidra nauda EUR", false, "\".\""},
                           {0, "12345678901234567890", "0-Skaidra nauda EUR", false, "'12345678901234567890'"},
                           {0, "-0", "0-Skaidra nauda EUR", false, kNegativeAmountMessage},
                           {1, "-4.30", "1-Bankas karte", false, kNegativeAmountMessage}};
    for (const Typed& c : cases) {
        messages().clear();
        bool stayedOpen = false;
        QTimer::singleShot(0, [&c, &stayedOpen] {
            TCekaApmaksa& form = *CekaApmaksaForm;
            QLineEdit* field = form.edApmSum[std::size_t(c.kind)];
            field->setText(c.text);
            if (c.keypad) form.KeypadClick("Enter");
            else QTest::keyClick(field, Qt::Key_Return);
            stayedOpen = form.isVisible();
            QTest::keyClick(field, Qt::Key_Escape);
        });
        QTest::keyClick(w.edArtikuls, '/');
        EXPECT_TRUE(stayedOpen) << c.text.toStdString();
        EXPECT_EQ(messages().texts(), QStringList{TCekaApmaksa::UnreadableAmountMessage(c.caption, c.text)})
            << c.text.toStdString();
        EXPECT_TRUE(messages().texts().value(0).contains(c.caption)) << messages().texts().join(" | ").toStdString();
        EXPECT_TRUE(messages().texts().value(0).contains(c.says)) << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(w.RinduSkaits, 1) << c.text.toStdString();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);

    // Mended, the same dialog pays.
    QTimer::singleShot(0, [] {
        QLineEdit* cash = CekaApmaksaForm->edApmSum[0];
        cash->setText("0=20");
        QTest::keyClick(cash, Qt::Key_Return);
        cash->setText("20");
        QTest::keyClick(cash, Qt::Key_Return);
    });
    QTest::keyClick(w.edArtikuls, '/');
    EXPECT_EQ(w.RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w.shIzdot->text(), "  15.70");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
}

// Enter on an empty amount field pays what is left in that field's kind: the whole receipt in
// cash, the rest beside an amount typed, lats at the rate (rounded up to the cent, so they cover
// it); with nothing to pay with in any field the dialog says so and stays.
TEST_F(PaymentWindow, EnterOnAnEmptyFieldPaysTheRestInItsKind) {
    TPOSMain& w = *POSMain;
    enter("2*4750001000017");  // 2 x 2.15
    ASSERT_EQ(w.RinduSkaits, 1);
    QTimer::singleShot(0, [] { QTest::keyClick(CekaApmaksaForm->edApmSum[0], Qt::Key_Return); });
    QTest::keyClick(w.edArtikuls, '/');
    EXPECT_EQ(w.RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w.shSanemts->text(), "   4.30");
    EXPECT_EQ(w.shIzdot->text(), "   0.00");
    EXPECT_DOUBLE_EQ(value("SELECT SANEMTS FROM REALIZ").toDouble(), 4.30);
    EXPECT_EQ(value("SELECT APM_VEIDS FROM REALIZ").toInt(), 1);

    enter("4750001000017");
    ASSERT_EQ(w.RinduSkaits, 1);
    TCekaApmaksa& form = *CekaApmaksaForm;
    struct Case {
        const char* what;
        QString cash;      // typed into the cash field first
        int enterOn;       // the field Enter is pressed on
        bool keypad;       // the keypad's "Enter" in place of the keyboard's
        QString paid;      // the payment text the dialog closes with (none: it stays)
    };
    const double kurss = w.EUR_Kurss = 1.422872;  // euros for a lats
    const QString lats = QString::number(std::ceil(1.15 / kurss * 100 - 1e-6) / 100, 'f', 2);
    const Case cases[] = {
        {"the rest in cash", "1", 0, false, "/0=1.00"},  // the field is not empty: as typed
        {"the rest in lats", "1", 12, true, "/0=1.00/12=" + lats},
        {"the whole in cash by the keypad", "", 0, true, "/0=2.15"},
        {"nothing to pay with", "0", 0, false, {}},
    };
    for (const Case& c : cases) {
        messages().clear();
        form.FormActivate();
        form.RefreshSummas();
        form.edApmSum[0]->setText(c.cash);
        QLineEdit* field = form.edApmSum[std::size_t(c.enterOn)];
        form.AktivaisEdit = field;
        if (c.keypad) form.KeypadClick("Enter");
        else QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(form.ApmaksasTeksts, c.paid) << c.what;
        EXPECT_EQ(messages().texts(), c.paid.isEmpty() ? QStringList{kNoAmountMessage} : QStringList()) << c.what;
    }
    EXPECT_EQ(w.RinduSkaits, 1);
}

TEST_F(PaymentWindow, CardAboveTheTotalIsToldOnceForOneEnter) {
    TPOSMain& w = *POSMain;
    enter("999=10");
    ASSERT_EQ(w.RinduSkaits, 1);
    int told = 0;
    bool boxUp = false;
    platform::ui::setMessageHandler([&](const platform::ui::MessageRequest& box) {
        if (box.text == TCekaApmaksa::kCardAboveTotal) ++told;
        // A real box takes the focus from the card field while it is up (once), and gives it
        // back when it goes.
        if (!boxUp && CekaApmaksaForm) {
            boxUp = true;
            QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(CekaApmaksaForm->edApmSum[1], &away);
            boxUp = false;
        }
        return int(platform::ui::Ok);
    });
    bool stayedOpen = false;
    QTimer::singleShot(0, [&stayedOpen] {
        TCekaApmaksa& form = *CekaApmaksaForm;
        form.edApmSum[1]->setText("10.01");
        QTest::keyClick(form.edApmSum[1], Qt::Key_Return);
        stayedOpen = form.isVisible();
        form.edApmSum[1]->clear();
        QTest::keyClick(form.edApmSum[1], Qt::Key_Escape);
    });
    QTest::keyClick(w.edArtikuls, '/');
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(w.RinduSkaits, 1);
}

TEST_F(PaymentWindow, DialogRowsFollowTheKindsInUse) {
    TPOSMain& w = *POSMain;
    ASSERT_TRUE(w.FMProc->FMWrite("APMVEID1", "Dāvanu karte"));
    ASSERT_TRUE(w.FMProc->FMWrite("APMVEID2", "Apmaksas veids 3"));
    ASSERT_TRUE(w.FMProc->FMWrite("APMVEID3", "   "));
    ASSERT_TRUE(w.FMProc->FMWrite("APMVEID4", "Pārskaitījums"));
    TCekaApmaksa dialog(&w);
    struct Row {
        int kind;
        bool shown;
        QString caption;
    };
    const Row rows[] = {
        {0, true, "0-Skaidra nauda EUR"}, {1, true, "1-Bankas karte"}, {2, true, "Dāvanu karte"},
        {3, false, {}},                   {4, false, {}},              {5, true, "Pārskaitījums"},
        {6, false, {}},                   {12, true, "Skaidra nauda LVL"},  // receipts in euros take lats
    };
    for (const Row& row : rows) {
        EXPECT_EQ(!dialog.edApmSum[std::size_t(row.kind)]->isHidden(), row.shown) << row.kind;
        EXPECT_EQ(!dialog.captions[std::size_t(row.kind)]->isHidden(), row.shown) << row.kind;
        if (row.shown) { EXPECT_EQ(dialog.captions[std::size_t(row.kind)]->text().trimmed(), row.caption) << row.kind; }
    }
}

TEST_F(PaymentWindow, LatsTypedOnTheDialogsKeypad) {
    TPOSMain& w = *POSMain;
    enter("2*4750001000017");
    TCekaApmaksa& form = *CekaApmaksaForm;
    form.FormActivate();
    form.AktivaisEdit = form.edApmSum[12];
    for (const char* key : {"1", "0", "00", "<-", "&5"}) form.KeypadClick(QString::fromLatin1(key));
    EXPECT_EQ(form.edApmSum[12]->text(), "1005");
    form.KeypadClick("Enter");
    EXPECT_EQ(form.ApmaksasTeksts, "/12=1005.00");
    EXPECT_EQ(form.PedejaisVeids, 12);
    EXPECT_EQ(w.RinduSkaits, 1);
}

TEST_F(PaymentWindow, SummaryDiscountStopsAtTheCashiersMaximum) {
    TPOSMain& w = *POSMain;
    enter("4750001000017");
    enter("4750001000017");
    ASSERT_EQ(w.RinduSkaits, 2);
    for (int i = 0; i < 2; ++i) w.CekaRindas[std::size_t(i)].Atlaide = 3;
    w.MaxAtlaide = 6;
    TCekaApmaksa& form = *CekaApmaksaForm;
    form.FormActivate();
    const auto leaveDiscount = [&form](const QString& text) {
        form.shAtlaide->setText(text);
        QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(form.shAtlaide, &away);
    };
    messages().clear();
    leaveDiscount("5");  // 3 + 5 is above 6: each line told, each keeps 3
    EXPECT_EQ(messages().texts().count(sale_messages::kAtlaideKasierim), 2);
    EXPECT_DOUBLE_EQ(w.CekaRindas[0].Atlaide, 3);
    EXPECT_DOUBLE_EQ(w.CekaRindas[1].Atlaide, 3);

    messages().clear();
    leaveDiscount("3");  // up to the maximum itself
    EXPECT_TRUE(messages().shown(TCekaApmaksa::kDiscountQuestion));
    EXPECT_FALSE(messages().shown(sale_messages::kAtlaideKasierim));
    EXPECT_DOUBLE_EQ(w.CekaRindas[0].Atlaide, 6);
    EXPECT_DOUBLE_EQ(w.CekaRindas[1].Atlaide, 6);
    EXPECT_EQ(form.shCekaSumma->text(), "   4.04");  // 2 x 2.15 less 6 %
    EXPECT_EQ(w.shCekaSumma->text(), "   4.04");

    messages().clear();
    leaveDiscount("100");  // above the cashier's maximum, as the discount field says: nothing changes
    EXPECT_EQ(messages().texts(), QStringList{sale_messages::kAtlaideKasierim});
    EXPECT_DOUBLE_EQ(w.CekaRindas[0].Atlaide, 6);

    // Above 100 % whatever the cashier's maximum, in the item field's words: a line would pay out.
    w.MaxAtlaide = 150;
    messages().clear();
    leaveDiscount("95");
    EXPECT_EQ(messages().texts().count(sale_messages::kAtlaidesRobezas), 2) << messages().texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(w.CekaRindas[0].Atlaide, 6);
    EXPECT_DOUBLE_EQ(w.CekaRindas[1].Atlaide, 6);
    EXPECT_EQ(w.shCekaSumma->text(), "   4.04");
}

// A card row the terminal approved stands on the receipt (the next row declined): the summary
// discount is refused with the reason, no question asked, and the lines keep their sums.
TEST_F(PaymentWindow, SummaryDiscountIsRefusedWhileTheTerminalsMoneyStandsOnTheReceipt) {
    TPOSMain& w = *POSMain;
    enter("4750001000017");
    enter("4750001000017");
    w.MaxAtlaide = 50;
    w.approvedCards = {{2.15, kCardKind, "000042"}};
    TCekaApmaksa& form = *CekaApmaksaForm;
    form.FormActivate();
    messages().clear();
    form.shAtlaide->setText("10");
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.shAtlaide, &away);
    EXPECT_EQ(messages().texts(), QStringList{sale_messages::kRindasNemainamas});
    EXPECT_DOUBLE_EQ(w.CekaRindas[0].Atlaide, 0);
    EXPECT_DOUBLE_EQ(w.CekaRindas[1].Atlaide, 0);
    EXPECT_DOUBLE_EQ(w.CekaSumma, 4.30);
    w.approvedCards.clear();
}

// ---------------------------------------------------------------- the dialog's rules

TEST(PaymentDialogRules, ExtraKindsShownByTheirNames) {
    const std::pair<const char*, bool> cases[] = {
        {"Dāvanu karte", true}, {"  Kupons ", true},   {"", false},
        {"   ", false},         {"Apmaksas veids 7", false}, {"Vecās Apmaksas v.", false},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(PaymentKindInUse(QString::fromUtf8(name)), shown) << name;
}

TEST(PaymentDialogRules, SummaryDiscountAgainstTheMaximum) {
    const QString kAboveMaximum = sale_messages::kAtlaideKasierim;
    const QString kAbove100 = sale_messages::kAtlaidesRobezas;
    const struct {
        std::vector<double> before;
        double value;
        double maximum;
        std::vector<double> after;
        QStringList refused;
    } cases[] = {
        {{0, 0}, 5, 10, {5, 5}, {}},
        {{3, 3}, 5, 6, {3, 3}, {kAboveMaximum, kAboveMaximum}},
        {{0, 3, 5}, 3, 6, {3, 6, 5}, {kAboveMaximum}},  // the maximum itself is allowed
        {{}, 5, 10, {}, {}},
        {{2}, 5, 0, {2}, {kAboveMaximum}},              // a cashier with no discount at all
        // A line that takes no discount (marked so, or a voucher) keeps its 0, and is no refusal.
        {{0, -1, 0}, 10, 20, {10, 0, 10}, {}},
        // Above 100 % by the rule a typed discount keeps, in its words, whatever the cashier's
        // maximum: a line would pay out.
        {{50, 0}, 60, 100, {50, 60}, {kAbove100}},
        {{50, 40}, 60, 150, {50, 100}, {kAbove100}},
    };
    for (const auto& c : cases) {
        std::vector<TCekaRinda> lines(c.before.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i].NedotAtlaidi = c.before[i] < 0;
            lines[i].Atlaide = std::max(c.before[i], 0.0);
        }
        EXPECT_EQ(AddSummaryDiscount(lines, c.value, c.maximum), c.refused);
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_DOUBLE_EQ(lines[i].Atlaide, c.after[i]) << i;
    }
}

}  // namespace
