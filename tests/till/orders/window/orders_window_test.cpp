// The orders window on the real till window: opening, settings, the list and its tabs, entering
// lines, the service charge, quick items, deleting lines, the order discount and the customer.
#include "orders_window.h"

#include "order_printing.h"

#include "klaviatura.h"
#include "password_dlg.h"
#include "sale_engine.h"

#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

TEST_F(OrdersWindow, OneWindowWithTheCashiersRightAtEachOpening) {
    TPasutijumi& form = open();
    EXPECT_EQ(form.windowTitle(), "Pasūtījumu sastādīšana");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.tabBarmeni->count(), 1);
    EXPECT_EQ(form.tabBarmeni->tabText(0), "Visi Bārmeņi");
    EXPECT_EQ(form.tabGaldi->tabText(0), "Visi");
    EXPECT_EQ(form.shSumma->text(), "      0.00");
    EXPECT_EQ(form.GetNextPasutNr(), 1);
    EXPECT_TRUE(form.btDzest->isEnabled());

    form.close();
    EXPECT_FALSE(form.isVisible());
    w().VarAtgreizt = false;
    EXPECT_EQ(&open(), &form);
    EXPECT_FALSE(form.btDzest->isEnabled());
    w().VarAtgreizt = true;
    open();
    EXPECT_TRUE(form.btDzest->isEnabled());
}

TEST_F(OrdersWindow, ServiceSettingsFromTheRegistryAndBack) {
    settings().writeText(kPasutijumiKey, "ApkArtikuls", "APK");
    settings().writeInteger(kPasutijumiKey, "Apkalposana", 12);  // of the other kind: the layout's text stays
    TPasutijumi& form = open();
    EXPECT_EQ(form.shApkalposana->text(), "10");
    EXPECT_EQ(form.shApkArtikuls->text(), "APK");
    form.shApkalposana->setText("12.5");
    form.move(40, 30);
    testsupport::closeTill();
    EXPECT_EQ(settings().readText(kPasutijumiKey, "Apkalposana").value_or(""), "12.5");
    EXPECT_EQ(settings().readText(kPasutijumiKey, "ApkArtikuls").value_or(""), "APK");
    EXPECT_TRUE(settings().readInteger(kPasutijumiKey, "Top").has_value());
}

TEST_F(OrdersWindow, TwelveKeyedItemsShowTheFirstElevenByName) {
    // The demo's four quick keys F5 .. F8 and eight more.
    for (int i = 0; i < 8; ++i)
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, CENA, NODALA, SHORTKEY) VALUES (:A, :G, 1, 1, :K)",
             {{"A", QString("Z%1").arg(i)}, {"G", QString("Zz %1").arg(i)}, {"K", QString("Ctrl+%1").arg(i)}});
    TPasutijumi& form = open();
    int shown = 0;
    for (QAction* item : form.Prece) shown += item->isVisible();
    EXPECT_EQ(shown, 11);
    EXPECT_EQ(form.Prece[0]->text(), "Cepta zivs ar kartupeļiem");
    EXPECT_EQ(form.Prece[0]->shortcut().toString(), "F8");
    EXPECT_EQ(form.Prece[10]->text(), "Zz 6");
    EXPECT_EQ(form.Prece[10]->shortcut().toString(), "Ctrl+6");

    // A quick item replaces whatever was typed and enters one unit of its item.
    serve("Anna", "1");
    form.shAtlaide->setText("10");
    form.shArtikuls->setText("2*202");
    form.Prece[1]->trigger();  // "Kafija ar pienu", F5
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].artikuls, "101");
    EXPECT_DOUBLE_EQ(rows[0].daudzums, 1);
    EXPECT_DOUBLE_EQ(rows[0].atlaide, -10);
    EXPECT_EQ(form.shArtikuls->text(), "");
}

// A quick item's key works from the field that has the keyboard, even a key the field edits with.
TEST_F(OrdersWindow, AQuickItemsKeyWorksFromTheItemField) {
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, CENA, NODALA, SHORTKEY) VALUES ('Z1', 'Zupa', 1, 1, 'Ctrl+Z')");
    TPasutijumi& form = open();
    serve("Anna", "1");
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.shArtikuls->setFocus();
    form.shArtikuls->setText("2");
    QTest::keyClick(form.shArtikuls, Qt::Key_Z, Qt::ControlModifier);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].artikuls, "Z1");
}

const char* const kNegativePrice = "Cena nedrīkst būt negatīva, preci atgriež ar negatīvu daudzumu (-daudzums*artikuls) !!!";

TEST_F(OrdersWindow, EnteredLines) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    const struct {
        const char* text;
        const char* atlaide;
        bool stored;
        const char* artikuls;
        double cena, daudzums, storedAtlaide;
        const char* message;
        const char* left;  // the field afterwards
    } cases[] = {
        {"2*101", "", true, "101", 1.80, 2, 0, nullptr, ""},
        {"101", "15", true, "101", 1.80, 1, -15, nullptr, ""},
        {"2*101=4.5", "100", true, "101", 4.5, 2, -100, nullptr, ""},
        // A quantity or a price that is not a number is refused, never taken as 1 or 0.01.
        {"2,5*101", "-5", false, "", 0, 0, 0, "Nepareizs daudzums '2,5': decimāldaļu atdala ar punktu \".\", nevis ar komatu !!!",
         "2,5*101"},
        {"101=abc", "", false, "", 0, 0, 0, "Nepareiza cena 'abc': tas nav skaitlis !!!", "101=abc"},
        {"999", "", false, "", 0, 0, 0, "Artikuls 999 nav atrasts !!!", ""},
        {"999=3", "15", true, "999", 3, 1, 0, nullptr, ""},
        {"101", "101", false, "", 0, 0, 0, "Atlaide nedrīkst pārsniegt 100 % vai būt mazāka par 0", "101"},
        // The till takes no line at a negative price.
        {"2*101=-4.5", "", false, "", 0, 0, 0, kNegativePrice, "2*101=-4.5"},
        // The promotion's 15 % lowers the line like a typed discount, and takes the place of one
        // typed, as at the sale window.
        {"4750003000015", "", true, "4750003000015", 1.49, 1, -15, nullptr, ""},
        {"4750003000015", "10", true, "4750003000015", 1.49, 1, -15, nullptr, ""},
        // An item that takes no discount takes none typed either, as the sale window charges it.
        {"4750004000014", "15", true, "4750004000014", 5.20, 1, 0, nullptr, ""},
        // A box code is stored under the article as the units its boxes hold: two boxes of 12.
        {"2*14750002000013", "", true, "4750002000016", 0.65, 24, 0, nullptr, ""},
        {"14750002000013=0.5", "", true, "4750002000016", 0.5, 12, 0, nullptr, ""},
        // A surcharge is no line the sale window takes.
        {"101", "-5", false, "", 0, 0, 0, "Atlaide nedrīkst pārsniegt 100 % vai būt mazāka par 0", "101"},
        // A discount that is not a number is refused as the sale window refuses it, never taken as none.
        {"101", "nan", false, "", 0, 0, 0, "Nepareiza atlaide 'nan': tas nav skaitlis !!!", "101"},
        {"101", "0x10", false, "", 0, 0, 0, "Nepareiza atlaide '0x10': tas nav skaitlis !!!", "101"},
        {"101", "5,5", false, "", 0, 0, 0,
         "Nepareiza atlaide '5,5': decimāldaļu atdala ar punktu \".\", nevis ar komatu !!!", "101"},
    };
    for (const auto& c : cases) {
        messages().clear();
        const std::size_t before = stored().size();
        form.shAtlaide->setText(c.atlaide);
        type(c.text);
        const auto rows = stored();
        EXPECT_EQ(rows.size(), before + (c.stored ? 1 : 0)) << c.text;
        if (c.stored && rows.size() > before) {
            EXPECT_EQ(rows.back().artikuls, c.artikuls) << c.text;
            EXPECT_DOUBLE_EQ(rows.back().cena, c.cena) << c.text;
            EXPECT_DOUBLE_EQ(rows.back().daudzums, c.daudzums) << c.text;
            EXPECT_DOUBLE_EQ(rows.back().atlaide, c.storedAtlaide) << c.text;
            EXPECT_EQ(rows.back().apmaksats, "F") << c.text;
            EXPECT_EQ(form.CurrentIsn(), rows.back().isn) << c.text;
        }
        EXPECT_EQ(messages().texts(), c.message ? QStringList{c.message} : QStringList{}) << c.text;
        EXPECT_EQ(form.shArtikuls->text(), c.left) << c.text;
    }
    // Every line joined the first one's order.
    for (const auto& row : stored()) EXPECT_EQ(row.pasutNr, 1);

    // The letter "p" enters the line typed so far.
    form.shAtlaide->clear();
    form.shArtikuls->setText("3*102");
    form.shArtikuls->setFocus();
    QTest::keyClick(form.shArtikuls, 'p');
    EXPECT_EQ(stored().back().artikuls, "102");
    EXPECT_DOUBLE_EQ(stored().back().daudzums, 3);
    EXPECT_EQ(form.shArtikuls->text(), "");
}

// What the sale window refuses of a line is refused when the line is typed into an order, in the
// sale window's words: each text is tried in both.
TEST_F(OrdersWindow, LinesTheSaleWindowRefusesAreRefusedInItsWords) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    const QString tooMuch = sale_messages::SummaParLielu(w().CekaValutaKods);
    const struct {
        const char* text;
        QString message;
    } cases[] = {
        {"1e9*101", tooMuch},
        {"101=1e9", tooMuch},
        {"5000*14750002000013", tooMuch},  // 60 000 units at 0.65
        {"-0*101", sale_messages::kRindaBezSummas},
        {"0*101", sale_messages::kRindaBezSummas},
        {"101=1e-3", sale_messages::kRindaBezSummas},
        // A typed price of 0 is a line of nothing, as the payment would hand it over.
        {"101=0", sale_messages::kRindaBezSummas},
        {"101=-0", sale_messages::kRindaBezSummas},
        {"14750002000013=0", sale_messages::kRindaBezSummas},
        {"0.0004*101", sale_messages::kRindaBezSummas},
        {"1e10*101", "Nepareizs daudzums '1e10': skaitlis nedrīkst pārsniegt 1 000 000 000 !!!"},
    };
    for (const auto& c : cases) {
        messages().clear();
        type(c.text);
        EXPECT_TRUE(stored().empty()) << c.text;
        EXPECT_EQ(messages().texts(), QStringList{c.message}) << c.text;
        EXPECT_EQ(form.shArtikuls->text(), c.text) << c.text;

        messages().clear();
        enter(c.text);
        EXPECT_EQ(w().RinduSkaits, 0) << c.text;
        EXPECT_EQ(messages().texts(), QStringList{c.message}) << c.text;
    }
}

// A text the sale window's item field reads as anything but an item line is stored as no order
// line: handed over at the payment it would pay, annul or void the receipt, or stop the payment.
TEST_F(OrdersWindow, TextsTheSaleWindowReadsAsNoItemLineAreRefused) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    using namespace sale_messages;
    const struct {
        const char* text;
        QString message;
    } cases[] = {
        {"2*/0=100", kNesapratu},      // a payment of 100
        {"--=5", kNesapratu},          // the receipt annulled
        {"2*vv=5", kNesapratu},        // the same
        {"-5=3", kNesapratu},          // the last line voided
        {"2*-5=3", kZvaigzneMinuss},
        {";abc=5", kSemikols},
        {"=5", kNesapratu},            // nothing
        {"2* =5", kNesapratu},
    };
    for (const auto& c : cases) {
        messages().clear();
        type(c.text);
        EXPECT_EQ(messages().texts(), QStringList{c.message}) << c.text;
        EXPECT_TRUE(stored().empty()) << c.text;
        EXPECT_EQ(form.shArtikuls->text(), c.text) << c.text;
    }
    // An article no item has, at a typed price, is still a line.
    type("2*abc=5");
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().back().artikuls, "abc");
}

// A take-back in an order is one of the lines the order's payment hands over, asked under the
// rights the sale window asks, at that line's price and discount, in the sale window's words.
TEST_F(OrdersWindow, ATakeBackIsBoundedByTheOrdersLinesAndAsksTheRights) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    type("2*101");
    form.shAtlaide->setText("10");
    type("101");
    form.shAtlaide->clear();
    using namespace sale_messages;
    const struct {
        const char* text;
        const char* atlaide;
        QString message;  // empty: stored
        double cena, storedAtlaide;
    } cases[] = {
        {"-4*101", "", kAtgrieztNedrikst, 0, 0},
        {"-1*102", "", kAtgrieztNedrikst, 0, 0},
        {"-1*101=1.5", "", kAtgrieztCitaCena, 0, 0},
        {"-1*101", "5", kAtgrieztCitaCena, 0, 0},
        // At the line's own price and discount, whatever the item costs today.
        {"-1*101", "10", {}, 1.80, -10},
        {"-2*101", "", {}, 1.80, 0},
        {"-1*101", "", kAtgrieztNedrikst, 0, 0},
    };
    exec("UPDATE N_PRECE SET CENA=9 WHERE ARTIKULS='101'");
    for (const auto& c : cases) {
        messages().clear();
        const std::size_t before = stored().size();
        form.shAtlaide->setText(c.atlaide);
        type(c.text);
        const auto rows = stored();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(rows.size(), before) << c.text;
            EXPECT_EQ(messages().texts(), QStringList{c.message}) << c.text;
            continue;
        }
        ASSERT_EQ(rows.size(), before + 1) << c.text << " " << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(rows.back().artikuls, "101");
        EXPECT_DOUBLE_EQ(rows.back().cena, c.cena) << c.text;
        EXPECT_DOUBLE_EQ(rows.back().atlaide, c.storedAtlaide) << c.text;
        EXPECT_DOUBLE_EQ(rows.back().daudzums, -std::atof(c.text + 1)) << c.text;
    }
    // A new order has nothing to take back.
    form.shAtlaide->clear();
    type("101");
    form.chkNewPasut->setChecked(true);
    messages().clear();
    type("-1*101");
    EXPECT_EQ(messages().texts(), QStringList{sale_messages::kAtgrieztNedrikst});
    // Nor has a paid order.
    form.chkNewPasut->setChecked(false);
    exec("UPDATE O_PASUT SET APMAKSATS='T'");
    form.AtlaseApmaksa->Item(2)->click();
    messages().clear();
    type("-1*101");
    EXPECT_EQ(messages().texts(), QStringList{sale_messages::kAtgrieztNedrikst});
    EXPECT_EQ(stored().size(), 5u);
}

// A box's goods come back out of an order as out of a receipt: by the box's code a box, by the
// unit's code units, bounded by the units the lines hold. Each text is tried in both windows.
TEST_F(OrdersWindow, ABoxComesBackByItsCodeOrByTheUnitsAsAtTheSaleWindow) {
    open();
    serve("Anna", "1");
    type("2*14750002000013");
    enter("2*14750002000013");
    ASSERT_EQ(stored().size(), 1u);
    ASSERT_EQ(w().RinduSkaits, 1);
    using sale_messages::kAtgrieztNedrikst;
    const struct {
        const char* text;
        QString message;  // empty: taken back
        double units;
    } cases[] = {
        {"-1*14750002000013", {}, -12},
        {"-1*4750002000016", {}, -1},
        {"-1*14750002000013", kAtgrieztNedrikst, 0},  // 11 bottles left
        {"-11*4750002000016", {}, -11},
        {"-1*4750002000016", kAtgrieztNedrikst, 0},
    };
    for (const auto& c : cases) {
        messages().clear();
        const std::size_t before = stored().size();
        type(c.text);
        EXPECT_EQ(messages().texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.text;
        const auto rows = stored();
        ASSERT_EQ(rows.size(), before + (c.message.isEmpty() ? 1 : 0)) << c.text;
        if (c.message.isEmpty()) {
            EXPECT_EQ(rows.back().artikuls, "4750002000016") << c.text;
            EXPECT_DOUBLE_EQ(rows.back().daudzums, c.units) << c.text;
            EXPECT_DOUBLE_EQ(rows.back().cena, 0.65) << c.text;
        }

        messages().clear();
        const int lines = w().RinduSkaits;
        enter(c.text);
        EXPECT_EQ(messages().texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.text;
        ASSERT_EQ(w().RinduSkaits, lines + (c.message.isEmpty() ? 1 : 0)) << c.text;
        if (c.message.isEmpty()) {
            const TCekaRinda& line = w().CekaRindas[std::size_t(lines)];
            EXPECT_DOUBLE_EQ(line.Daudzums * line.Iepakojums, c.units) << c.text;
        }
    }
}

// ANNA may take returns but not delete: she takes nothing back in an order, as at the sale window.
TEST_F(OrdersWindow, ATakeBackAsksTheDeleteRight) {
    asAnna();
    const QString refused = "Jums nav tiesības dzēst rindas vai anulēt čeku !!!";
    open();
    serve("Anna", "1");
    type("2*101");
    for (const char* text : {"-1*101", "-5*101"}) {
        messages().clear();
        type(text);
        EXPECT_EQ(messages().texts(), QStringList{refused}) << text;
    }
    ASSERT_EQ(stored().size(), 1u);

    enter("2*101");
    messages().clear();
    enter("-1*101");
    EXPECT_EQ(messages().texts(), QStringList{refused});
    EXPECT_EQ(w().RinduSkaits, 1);
}

// ANNA may take returns but not delete: "Dzēst" (enabled by her returns right) leaves her order's
// unpaid line on the bill, as it leaves her take-back off it.
TEST_F(OrdersWindow, DeletingALineAsksTheDeleteRight) {
    asAnna();
    TPasutijumi& form = open();
    ASSERT_TRUE(form.btDzest->isEnabled());
    serve("Anna", "1");
    type("2*101");
    form.RefreshPasutijumi(0);
    ASSERT_EQ(stored().size(), 1u);
    const QString sum = form.shSumma->text();
    messages().clear();
    form.btDzestClick();
    EXPECT_EQ(messages().texts(), QStringList{"Jums nav tiesības dzēst rindas vai anulēt čeku !!!"});
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_NE(stored()[0].dzests, "T");
    EXPECT_EQ(form.shSumma->text(), sum);
}

TEST_F(OrdersWindow, WaiterAndTableAreRequired) {
    TPasutijumi& form = open();
    const struct {
        const char *barmenis, *galds, *message;
        QWidget* focus;
    } cases[] = {
        {"", "1", "Nav ievadīts Bārmenis !!!", form.cmbBarmens},
        {"Anna", "", "Nav ievadīts galds !!!", form.cmbGalds},
    };
    for (const auto& c : cases) {
        messages().clear();
        serve(c.barmenis, c.galds);
        type("101");
        EXPECT_EQ(messages().texts(), QStringList{c.message});
        EXPECT_EQ(form.shArtikuls->text(), "101");
        EXPECT_TRUE(stored().empty());
    }
}

TEST_F(OrdersWindow, OrderNumbersAndTabs) {
    exec("INSERT INTO O_PASUT (DATUMS, PASUT_NR, GALDS, BARMENIS, ARTIKULS, CENA, DAUDZUMS, APMAKSATS) "
         "VALUES ('2020-01-01', 7, 'Vecais', 'Jānis', '101', 1, 1, 'T')");
    TPasutijumi& form = open();
    EXPECT_EQ(form.Lines().size(), 0u);
    serve("Anna", "Terase'2");
    type("101");  // the list is empty: a new order
    type("102");  // joins it: the list moved to the new line
    form.chkNewPasut->setChecked(true);
    type("201");
    EXPECT_FALSE(form.chkNewPasut->isChecked());
    serve("Anna", "5");
    type("202");  // a table without a tab: a new order, and the tab
    type("203");
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<int> numbers{rows[1].pasutNr, rows[2].pasutNr, rows[3].pasutNr, rows[4].pasutNr, rows[5].pasutNr};
    EXPECT_EQ(numbers, (std::vector<int>{8, 8, 9, 10, 10}));

    EXPECT_EQ(form.tabBarmeni->tabText(form.tabBarmeni->currentIndex()), "Anna");
    EXPECT_EQ(form.tabGaldi->tabText(form.tabGaldi->currentIndex()), "5");
    EXPECT_EQ(form.cmbBarmens->currentText(), "Anna");
    EXPECT_EQ(form.cmbGalds->currentText(), "5");
    EXPECT_EQ(form.FindGaldsTab("Terase'2"), form.FindGaldsTab("5") + 1);
    EXPECT_EQ(form.FindBarmenisTab("anna"), -1);
    // The list shows table 5's lines, named, with their total.
    ASSERT_EQ(form.Lines().size(), 2u);
    EXPECT_EQ(form.Lines()[0].nosaukums, "Cepta zivs ar kartupeļiem");
    EXPECT_EQ(form.shSumma->text(), "     11.70");

    // Choosing the tab of all tables lists the waiter's four orders' lines; the quoted table too.
    form.tabGaldi->setCurrentIndex(0);
    EXPECT_EQ(form.Lines().size(), 5u);
    EXPECT_EQ(form.cmbGalds->currentText(), "");
    form.tabGaldi->setCurrentIndex(form.FindGaldsTab("Terase'2"));
    EXPECT_EQ(form.Lines().size(), 3u);
    EXPECT_EQ(form.cmbGalds->currentText(), "Terase'2");
    // Paid lines show under "Apmaksātie" only.
    form.tabBarmeni->setCurrentIndex(0);
    form.DatumsNo->setDate(QDate(2019, 1, 1));
    form.AtlaseApmaksa->Item(1)->click();
    ASSERT_EQ(form.Lines().size(), 1u);
    EXPECT_EQ(form.Lines()[0].pasutNr, 7);
}

TEST_F(OrdersWindow, NamesThatReadLikeTheAllTabsFilterNothing) {
    for (const char* names : {"'Visi Bārmeņi', 'Visi'", "'Anna', '1'"})
        exec(QString("INSERT INTO O_PASUT (DATUMS, PASUT_NR, BARMENIS, GALDS, ARTIKULS, CENA, DAUDZUMS, APMAKSATS) "
                     "VALUES ('2026-03-02', 1, %1, '101', 1, 1, 'F')")
                 .arg(names));
    TPasutijumi& form = open();
    ASSERT_EQ(form.tabBarmeni->count(), 3);
    form.tabBarmeni->setCurrentIndex(2);  // the waiter named "Visi Bārmeņi"
    EXPECT_EQ(form.cmbBarmens->currentText(), "Visi Bārmeņi");
    EXPECT_EQ(form.Lines().size(), 2u);
    form.tabBarmeni->setCurrentIndex(1);
    EXPECT_EQ(form.Lines().size(), 1u);
    form.tabBarmeni->setCurrentIndex(0);
    form.tabGaldi->setCurrentIndex(form.tabGaldi->count() - 1);  // the table named "Visi"
    EXPECT_EQ(form.Lines().size(), 2u);
}

TEST_F(OrdersWindow, ServiceCharge) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    form.shApkArtikuls->setText("APK");
    form.shApkalposana->setText("10");
    // No lines yet: a charge of 0 would be a line the order's payment could not hand over.
    messages().clear();
    form.BitBtn5Click();
    EXPECT_EQ(messages().texts(), QStringList{sale_messages::kRindaBezSummas});
    EXPECT_TRUE(stored().empty());
    type("10*101=2.5");
    form.BitBtn5Click();
    form.BitBtn5Click();  // figured on the goods alone: the first charge is no part of its base
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].artikuls, "APK");
    EXPECT_DOUBLE_EQ(rows[1].cena, 2.5);
    EXPECT_DOUBLE_EQ(rows[1].daudzums, 1);
    EXPECT_EQ(rows[2].artikuls, "APK");
    EXPECT_NEAR(rows[2].cena, 2.5, 1e-9);

    const struct {
        const char *percent, *article, *message;
    } refused[] = {
        {"", "APK", "Nav ievadīts apkalpošanas % !!!"},
        {"-10", "APK", kNegativePrice},
        {"10", "", "Nav ievadīts apkalpošanas artikuls !!!"},
    };
    for (const auto& r : refused) {
        messages().clear();
        form.shApkalposana->setText(r.percent);
        form.shApkArtikuls->setText(r.article);
        form.BitBtn5Click();
        EXPECT_EQ(messages().texts(), QStringList{r.message});
        EXPECT_EQ(stored().size(), 3u);
    }
    // Typed by hand, with a quantity: 10 % of the 25.00 of goods, the service lines left out.
    form.shApkArtikuls->setText("APK");
    type("2*101=AP");
    const auto typed = stored();
    ASSERT_EQ(typed.size(), 4u);
    EXPECT_EQ(typed[3].artikuls, "101");
    EXPECT_DOUBLE_EQ(typed[3].daudzums, 2);
    EXPECT_NEAR(typed[3].cena, 2.5, 1e-9);
}

// Alt+P twice on 3.90 + 3 x 1.20: each charge is 10 % of the 7.50 of goods, none of a charge.
TEST_F(OrdersWindow, AltPTwiceChargesTheGoodsAloneEachTime) {
    TPasutijumi& form = open();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    serve("Anna", "2");
    form.shApkArtikuls->setText("APK");
    form.shApkalposana->setText("10");
    type("101=3.90");
    type("3*101=1.20");
    form.shArtikuls->setFocus();
    // The button's mnemonic clicks it a moment after the key (as a click shows on screen).
    for (std::size_t lines : {3u, 4u}) {
        QTest::keyClick(form.shArtikuls, Qt::Key_P, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == lines; }, 5000)) << lines;
    }
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(rows[i].artikuls, "APK") << i;
        EXPECT_NEAR(rows[i].cena, 0.75, 1e-9) << i;
        EXPECT_EQ(rows[i].pasutNr, rows[0].pasutNr) << i;
    }
}

TEST_F(OrdersWindow, WaiterAndTableFromTheOnScreenKeyboard) {
    TPasutijumi& form = open();
    ASSERT_TRUE(Klaviatura);
    Klaviatura->shRinda->setText("vecais");
    const auto typeOnKeyboard = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            Klaviatura->shRinda->insert(text);
            Klaviatura->btClose->click();
        });
    };
    typeOnKeyboard("Jānis");
    form.BitBtn6Click();  // the keyboard's line is emptied first
    EXPECT_EQ(form.cmbBarmens->currentText(), "Jānis");
    typeOnKeyboard("2");
    form.BitBtn8Click();  // it starts from what was typed last
    EXPECT_EQ(form.cmbGalds->currentText(), "Jānis2");
}

TEST_F(OrdersWindow, DeletingLines) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    type("101");
    type("201");
    exec("UPDATE O_PASUT SET PRN_VIRTUVE='T' WHERE ARTIKULS='201'");
    type("102");
    type("202");
    form.RefreshPasutijumi(0);
    const auto at = [&](const char* artikuls) {
        for (const auto& row : stored())
            if (row.artikuls == artikuls) return row.isn;
        return 0;
    };
    const struct {
        const char* artikuls;
        int answer;
        bool kept;     // printed before: marked, not removed
        bool slip;     // the cancellation slip went to the default printer
        bool printer;  // the printer takes it
    } cases[] = {
        {"102", platform::ui::No, false, false, true},
        {"201", platform::ui::Yes, true, true, true},
        {"101", platform::ui::Yes, false, true, true},
        {"202", platform::ui::Yes, false, true, false},
    };
    for (const auto& c : cases) {
        slips.clear();
        printerReady = c.printer;
        const int isn = at(c.artikuls);
        ASSERT_NE(isn, 0) << c.artikuls;
        const int row = [&] {
            for (std::size_t i = 0; i < form.Lines().size(); ++i)
                if (form.Lines()[i].isn == isn) return int(i);
            return -1;
        }();
        ASSERT_GE(row, 0) << c.artikuls;
        form.grdO_PASUT->setCurrentIndex(form.grdO_PASUT->model()->index(row, 0));
        messages().clear();
        messages().answerNext(c.answer);
        form.btDzestClick();
        // A slip the printer did not take is told: the kitchen learns of the cancellation only from it.
        QStringList told{"Vai drukāt atteikumu uz virtuves printera ?"};
        if (!c.printer) told << kCancellationSlipNotPrinted;
        EXPECT_EQ(messages().texts(), told) << c.artikuls;
        const QVariant dzests = value("SELECT DZESTS FROM O_PASUT WHERE ISN=:I", {{"I", isn}});
        EXPECT_EQ(dzests.isValid(), c.kept) << c.artikuls;
        if (c.kept) {
            EXPECT_EQ(dzests.toString(), "T");
        }
        ASSERT_EQ(slips.size(), c.slip ? 1u : 0u) << c.artikuls;
        if (c.slip) {
            EXPECT_EQ(slips[0].headLines,
                      (QStringList{"Anulēts pasūtījums", "Bārmenis-Anna Galds-1 Pasūtījums Nr 1"}));
            ASSERT_EQ(slips[0].rows.size(), 1u);
        }
        for (const OrderLine& l : form.Lines()) EXPECT_NE(l.isn, isn) << c.artikuls;
    }
    EXPECT_TRUE(previews.empty());  // nothing waits on screen for the waiter to close
    EXPECT_EQ(form.shSumma->text(), "      0.00");
}

TEST_F(OrdersWindow, OnlyTheLinesMarkedWithCtrlClickMoveToANewOrder) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    type("101");
    type("201");
    form.chkNewPasut->setChecked(true);
    serve("Anna", "2");
    type("102");  // another table's order, listed last
    form.tabGaldi->setCurrentIndex(0);  // every table
    ASSERT_EQ(form.Lines().size(), 3u);
    ASSERT_EQ(form.Lines().back().artikuls, "102");

    QTableView& grid = *form.grdO_PASUT;
    for (int row : {0, 1}) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        ASSERT_TRUE(grid.viewport()->rect().contains(cell.center()));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);

    QStringList orders;
    for (const Stored& row : stored()) orders << row.artikuls + ":" + QString::number(row.pasutNr);
    EXPECT_EQ(orders, (QStringList{"101:3", "201:3", "102:2"}));
}

// The order's discount and the customer's go onto every line of the order as the sale window
// gives them to its item: the promotion's 15 % stays on its line, an item that takes no discount
// takes none.
TEST_F(OrdersWindow, OrderDiscountAndCustomer) {
    TPasutijumi& form = open();
    serve("Anna", "1");
    type("101");
    type("2*102");
    type("4750003000015");
    type("4750004000014");
    form.chkNewPasut->setChecked(true);
    type("201");  // another order, untouched
    form.grdO_PASUT->setCurrentIndex(form.grdO_PASUT->model()->index(0, 0));
    const auto discounts = [&] {
        std::vector<double> d;
        for (const auto& row : stored()) d.push_back(row.atlaide);
        return d;
    };
    const struct {
        const char* field;
        std::vector<double> expected;
        const char* message;
    } cases[] = {
        {"10", {-10, -10, -15, 0, 0}, nullptr},
        {"101", {-10, -10, -15, 0, 0}, "Atlaide nedrīkst pārsniegt 100 % vai būt mazāka par 0"},
        // A surcharge is on no line the sale window takes.
        {"-5", {-10, -10, -15, 0, 0}, "Atlaide nedrīkst pārsniegt 100 % vai būt mazāka par 0"},
        // Not a number: refused, the order's discount kept.
        {"nan", {-10, -10, -15, 0, 0}, "Nepareiza atlaide 'nan': tas nav skaitlis !!!"},
        {"0x10", {-10, -10, -15, 0, 0}, "Nepareiza atlaide '0x10': tas nav skaitlis !!!"},
        {"", {0, 0, -15, 0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        messages().clear();
        form.grdO_PASUT->setCurrentIndex(form.grdO_PASUT->model()->index(0, 0));
        form.shAtlaide->setText(c.field);
        form.btAtlaideVisamClick();
        EXPECT_EQ(discounts(), c.expected) << c.field;
        EXPECT_EQ(messages().texts(), c.message ? QStringList{c.message} : QStringList{}) << c.field;
    }

    // A customer of 5 % (K002), then a code nobody has: on every line of the current order.
    form.grdO_PASUT->setCurrentIndex(form.grdO_PASUT->model()->index(0, 0));
    type(">K002");
    EXPECT_EQ(discounts(), (std::vector<double>{-5, -5, -15, 0, 0}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE KL_KODS='K002'").toInt(), 4);
    form.grdO_PASUT->setCurrentIndex(form.grdO_PASUT->model()->index(0, 0));
    type(">NAV");
    EXPECT_EQ(discounts(), (std::vector<double>{0, 0, -15, 0, 0}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE KL_KODS='NAV'").toInt(), 4);
    EXPECT_EQ(form.shArtikuls->text(), "");
}

// A discount given in an order, on a line or on the whole order, asks the discount right of the
// cashier at work, as the sale window's field does; none given asks nothing. A customer's discount
// is not the cashier's.
TEST_F(OrdersWindow, ADiscountAsksTheDiscountRight) {
    ASSERT_NO_FATAL_FAILURE(asAnna());
    TPasutijumi& form = open();
    serve("Anna", "1");
    const QString refused = "Jums nav tiesības mainīt atlaidi !!!";
    form.shAtlaide->setText("5");
    type("101");
    EXPECT_EQ(messages().texts(), QStringList{refused});
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(form.shArtikuls->text(), "101");
    form.shAtlaide->clear();
    type("101");
    ASSERT_EQ(stored().size(), 1u);

    messages().clear();
    form.shAtlaide->setText("5");
    form.btAtlaideVisamClick();
    EXPECT_EQ(messages().texts(), QStringList{refused});
    EXPECT_DOUBLE_EQ(stored().back().atlaide, 0);

    // The customer's 10 % is within her maximum; ending every discount of the order takes
    // nothing off.
    messages().clear();
    type(">K003");
    EXPECT_EQ(messages().texts(), QStringList{});
    EXPECT_DOUBLE_EQ(stored().back().atlaide, -10);
    form.shAtlaide->clear();
    form.btAtlaideVisamClick();
    EXPECT_EQ(messages().texts(), QStringList{});
    EXPECT_DOUBLE_EQ(stored().back().atlaide, 0);
}

// Under the right, a discount above the cashier's maximum or outside 0 .. 100 is refused in the
// sale window's words, typed for a line or given to the whole order; each line text is tried in
// both windows.
TEST_F(OrdersWindow, ADiscountIsBoundedByTheCashiersMaximum) {
    exec("UPDATE O_USERS SET VARMAINITATLAIDI='T' WHERE GNOS='ANNA'");
    ASSERT_NO_FATAL_FAILURE(asAnna());
    TPasutijumi& form = open();
    serve("Anna", "1");
    using namespace sale_messages;
    const struct {
        const char* field;
        QString message;  // empty: taken
    } lines[] = {{"15", kAtlaideKasierim}, {"10.01", kAtlaideKasierim}, {"101", kAtlaidesRobezas},
                 {"100.01", kAtlaidesRobezas}, {"-5", kAtlaidesRobezas}, {"10", {}}};
    for (const auto& c : lines) {
        messages().clear();
        const std::size_t before = stored().size();
        form.shAtlaide->setText(c.field);
        type("101");
        EXPECT_EQ(messages().texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.field;
        ASSERT_EQ(stored().size(), before + (c.message.isEmpty() ? 1 : 0)) << c.field;

        messages().clear();
        const int receipt = w().RinduSkaits;
        w().edAtlaide->setText(c.field);
        enter("101");
        EXPECT_EQ(messages().texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.field;
        EXPECT_EQ(w().RinduSkaits, receipt + (c.message.isEmpty() ? 1 : 0)) << c.field;
    }
    ASSERT_DOUBLE_EQ(stored().back().atlaide, -10);

    const auto discounts = [&] {
        std::vector<double> d;
        for (const auto& row : stored()) d.push_back(row.atlaide);
        return d;
    };
    messages().clear();
    form.shAtlaide->setText("15");
    form.btAtlaideVisamClick();
    EXPECT_EQ(messages().texts(), QStringList{kAtlaideKasierim});
    EXPECT_EQ(discounts(), std::vector<double>{-10});
    form.shAtlaide->setText("7");
    form.btAtlaideVisamClick();
    EXPECT_EQ(discounts(), std::vector<double>{-7});
}

// An order's customer's discount goes onto every line of the order, which the sale window takes
// with no discount above the cashier's maximum nor any surcharge: such a customer is refused in
// its words, the order's discounts kept.
TEST_F(OrdersWindow, ACustomersDiscountIsBoundedAsTheSaleWindowBoundsIt) {
    ASSERT_NO_FATAL_FAILURE(asAnna());
    TPasutijumi& form = open();
    serve("Anna", "1");
    type("101");
    type(">K003");
    const auto discounts = [&] {
        std::vector<double> d;
        for (const auto& row : stored()) d.push_back(row.atlaide);
        return d;
    };
    ASSERT_EQ(discounts(), std::vector<double>{-10});
    using namespace sale_messages;
    const struct {
        double customer;
        QString message;
        double stored;
    } customers[] = {{15, kAtlaideKasierim, -10}, {-5, kAtlaidesRobezas, -10}, {3, {}, -3}};
    for (const auto& c : customers) {
        exec("UPDATE N_KLIENTI SET ATLAIDE=:A WHERE KODS='K004'", {{"A", c.customer}});
        messages().clear();
        type(">K004");
        EXPECT_EQ(messages().texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.customer;
        EXPECT_EQ(discounts(), std::vector<double>{c.stored}) << c.customer;
        EXPECT_EQ(form.shArtikuls->text(), c.message.isEmpty() ? "" : ">K004") << c.customer;
    }
}

}  // namespace
