// Customers, returns by receipt number and the touch keys on the real sale window, offscreen, on
// the demo database with the fiscal-memory module and the receipt printer simulated: the code
// field's look-ups with PIN and scan-only timing, a stored receipt taken back by its number, the
// keypad and quick keys, deleting a line, a whole touch-only sale and its return, and the demo's
// cashiers choosing a customer as their rights say.
#include "customer_choice.h"
#include "datumodelis.h"
#include "fmproc.h"
#include "frame_objects.h"
#include "klaviatura.h"
#include "password_dlg.h"
#include "payment_text.h"
#include "posmain.h"
#include "receipt_print.h"
#include "receipt_return.h"
#include "small_dialogs.h"

#include "till_window.h"
#include "ui_services.h"

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

std::chrono::system_clock::time_point At(const QDate& day, const QTime& time) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(QDateTime(day, time).toMSecsSinceEpoch()));
}

class CustomerWindow : public testsupport::TillWindowTest {
protected:
    CustomerWindow() : TillWindowTest({.printerType = 1, .display = false}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        {
            TFMProc fm;
            ASSERT_TRUE(fm.FMWrite("NOD_D_SUM", testsupport::departmentRates(21)));
            ASSERT_TRUE(fm.FMWrite("CEKANRCOUN", "00000000041"));
            // Kinds 2 and 4 in use, kind 3 not: the list has a gap.
            ASSERT_TRUE(fm.FMWrite("APMVEID1", "Dāvanu karte"));
            ASSERT_TRUE(fm.FMWrite("APMVEID2", "Apmaksas veids 2"));
            ASSERT_TRUE(fm.FMWrite("APMVEID3", "Pārskaitījums"));
        }
        const struct {
            const char* kods;
            const char* gnos;
            double atlaide;
            const char* pin;
        } customers[] = {
            {"12345", "Alfa 12345", 2, nullptr},  {";=12", "Semikols", 0, nullptr},   {"1234", "Viens divi", 1, nullptr},
            {"00123", "Nulles", 0, nullptr},      {"0000000999", "Garie", 0, nullptr}, {"abc", "Mazie burti", 4, nullptr},
            {"P1", "Ar PIN", 7, "Ab12"},           {"000777", "Nulle PIN", 3, "55"},
        };
        for (const auto& c : customers)
            exec("INSERT INTO N_KLIENTI (KODS, GNOS, ADRESE, PVN_KODS, ATLAIDE, PINKODS) VALUES (:K, :G, 'Adrese 1', 'LV9', :A, :P)",
                 {{"K", c.kods}, {"G", QString::fromUtf8(c.gnos)}, {"A", c.atlaide}, {"P", c.pin ? QVariant(c.pin) : QVariant()}});
        ASSERT_TRUE(startTill());
        // ADMIN may choose customers only by scanning; the tests of the timing say so themselves.
        PasswordDlg->KlElektron = false;
        messages().clear();
    }

    // Runs `action` while a modal dialog of this kind may open; the first one that does gets
    // `fill` and is closed. True when one opened.
    template <typename Dialog>
    bool answering(QPointer<Dialog>& dialog, const std::function<void(Dialog&)>& fill, const std::function<void()>& action) {
        bool opened = false;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!dialog || !dialog->isVisible()) return;
            opened = true;
            timer.stop();
            fill(*dialog);
            dialog->accept();
        });
        timer.start();
        action();
        return opened;
    }

    // The code field left with this text; true when the PIN was asked (and answered with `pin`).
    bool chooseByCode(const QString& code, const QString& pin = {}) {
        w().shKlKods->setText(code);
        return answering<TPinKods>(::PinKods, [&](TPinKods& d) { d.shPinKods->setText(pin); }, [&] { w().shKlKodsExit(); });
    }

    void leave(QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(field, &out);
    }

    void click(const char* name) {
        auto* key = w().findChild<QPushButton*>(name);
        ASSERT_NE(key, nullptr) << name;
        key->click();
    }

    void addStoredRow(int cekaNr, const QDate& datums, const char* artikuls, double cena, double daudzums, int apmVeids,
                      const QString& apmRinda = {}, const QString& klKods = {}, const QString& klNosaukums = {},
                      const QString& klRegNr = {}) {
        exec("INSERT INTO REALIZ (CEKA_NR, DATUMS, LAIKS, KL_KODS, KL_NOSAUKUMS, KL_REG_NR, ARTIKULS, CENA, NODOKLIS, "
             "DAUDZUMS, ATLAIDE, APM_VEIDS, NODALA, APM_RINDA, CITASZINAS, ANULETS) VALUES (:N, :D, '10:00:00', :KK, :KN, :KR, "
             ":A, :C, 1, :Q, 0, :AV, 1, :AR, 'Piezīme', 'F')",
             {{"N", cekaNr}, {"D", datums}, {"KK", klKods}, {"KN", klNosaukums}, {"KR", klRegNr}, {"A", artikuls},
              {"C", cena}, {"Q", daudzums}, {"AV", apmVeids}, {"AR", apmRinda}});
    }

    void returnMode() {
        if (w().rdPirkumsStorno->ItemIndex() == 0) w().PirkumsAtgrieana1Click();
        ASSERT_EQ(w().rdPirkumsStorno->ItemIndex(), 1);
    }

    int counter() { return record("CEKANRCOUN").toInt(); }

    // The receipt `number` asked back by its number, the question answered yes.
    void returnByNumber(int number) {
        ASSERT_NO_FATAL_FAILURE(returnMode());
        messages().clear();
        messages().answerNext(platform::ui::Yes);
        w().shAtgrnr->setText(QString::number(number));
        w().ReturnReceipt();
    }
    // What a stored receipt's rows come to, in cents (a return's below 0).
    long long centsOf(int cekaNr) {
        return std::llround(100 * value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE CEKA_NR = :N AND "
                                        "ANULETS = 'F'",
                                        {{"N", cekaNr}})
                                      .toDouble());
    }
    // The day on balance, in REALIZ and in the X report: nothing sold, no tax.
    void dayNetsToNothing() {
        EXPECT_NEAR(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS = 'F'").toDouble(), 0, 1e-9);
        xReportSoldNothing();
    }
    // The day's X report: nothing sold on balance, no tax.
    void xReportSoldNothing() {
        w().Xatskaite1Click();
        const std::vector<std::string> p = paper();
        const auto x = std::find_if(p.rbegin(), p.rend(), [](const std::string& line) { return line.find("X atskaites Nr") != std::string::npos; });
        ASSERT_NE(x, p.rend());
        const std::vector<std::string> report(x.base(), p.end());
        for (const char* line : {"Kopā realizēts=      0.00", "PVN summa     =      0.00"})
            EXPECT_NE(std::find(report.begin(), report.end(), line), report.end()) << line << "\n" << printer->paperText();
    }

    std::vector<QSqlRecord> rowsOf(int cekaNr) {
        std::vector<QSqlRecord> rows;
        QSqlQuery q = exec("SELECT * FROM REALIZ WHERE CEKA_NR = :N ORDER BY ISN", {{"N", cekaNr}});
        while (q.next()) rows.push_back(q.record());
        return rows;
    }
};

TEST_F(CustomerWindow, CodeLookUpsAndPins) {
    const struct {
        const char* code;
        const char* pin;  // the answer, when asked
        bool pinAsked;
        const char* shownCode;  // the field afterwards
        const char* name;       // empty: nobody chosen
        const char* discount;
        QString message;
    } cases[] = {
        {"12345=6789", "", false, "12345", "Alfa 12345", "2", {}},
        {";=12", "", false, ";=12", "Semikols", "0", {}},
        {"=5", "", false, "", "", "9", kKlientsNavAtrasts},
        {"0001234", "", false, "1234", "Viens divi", "1", {}},
        {"0000000123", "", false, "00123", "Nulles", "0", {}},
        {"0000000999", "", false, "00999", "Garie", "0", {}},  // found only with its zeros
        {"ABC", "", false, "ABC", "Mazie burti", "4", {}},
        {"P1", "Ab12", true, "P1", "Ar PIN", "7", {}},
        {"p1", "Ab12", true, "p1", "Ar PIN", "7", {}},
        {"P1", "0000", true, "", "", "9", kPinNepareizs},
        {"P1", "ab12", true, "", "", "9", kPinNepareizs},
        {"000777", "55", true, "777", "Nulle PIN", "3", {}},  // zeros kept: the PIN is asked all the same
        {"000777", "", true, "", "", "9", kPinNepareizs},
        {"K9", "", false, "", "", "9", kKlientsNavAtrasts},
    };
    for (const auto& c : cases) {
        w().ClearKlients();
        w().edAtlaide->setText("9");
        messages().clear();
        EXPECT_EQ(chooseByCode(c.code, c.pin), c.pinAsked) << c.code;
        EXPECT_EQ(w().shKlKods->text(), c.shownCode) << c.code;
        EXPECT_EQ(w().shKlientaNosaukums->text(), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(w().shAdrese->text(), *c.name ? "Adrese 1" : "") << c.code;
        EXPECT_EQ(w().shRegNr->text(), *c.name ? "LV9" : "") << c.code;
        EXPECT_EQ(w().edAtlaide->text(), c.discount) << c.code;
        EXPECT_EQ(w().dblKlientuSaraksts->currentText(), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(messages().texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.code;
    }
    // The list loads without a PIN.
    messages().clear();
    w().dblKlientuSaraksts->setCurrentIndex(w().dblKlientuSaraksts->findText("Ar PIN"));
    w().dblKlientuSarakstsCloseUp();
    EXPECT_EQ(w().edAtlaide->text(), "7");
    EXPECT_TRUE(messages().texts().isEmpty());
}

TEST_F(CustomerWindow, ScanOnlyCashierIsTimedFromTheFirstKey) {
    PasswordDlg->KlElektron = true;
    const QDate day(2024, 5, 10);
    const struct {
        QTime firstKey;
        int exitAfterMs;
        bool refused;
    } cases[] = {
        {QTime(23, 59, 59, 900), 400, false},  // past midnight
        {QTime(10, 0), 430, false},
        {QTime(10, 0), 440, true},
    };
    for (const auto& c : cases) {
        w().ClearKlients();
        w().shKlientaNosaukums->setText("Iepriekšējais");
        messages().clear();
        clock().set(At(day, c.firstKey));
        QTest::keyClicks(w().shKlKods, "12345");
        clock().advance(std::chrono::milliseconds(c.exitAfterMs));
        w().shKlKodsExit();
        EXPECT_EQ(messages().texts(), c.refused ? QStringList{kTikaiElektroniski} : QStringList()) << c.exitAfterMs;
        EXPECT_EQ(w().shKlKods->text(), c.refused ? "" : "12345");
        EXPECT_EQ(w().shKlientaNosaukums->text(), c.refused ? "Iepriekšējais" : "Alfa 12345");
    }
    // An empty field left long after the last stamp.
    messages().clear();
    w().ClearKlients();
    clock().advance(std::chrono::minutes(5));
    leave(w().shKlKods);
    EXPECT_EQ(messages().texts(), QStringList{kTikaiElektroniski});
}

TEST_F(CustomerWindow, TheCodeFieldIsLookedUpOncePerLeaving) {
    // Enter moves on to the item field; leaving for a dialog or a pop-up is no leaving.
    w().shKlKods->setText("K9");
    QFocusEvent toDialog(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w().shKlKods, &toDialog);
    EXPECT_TRUE(messages().texts().isEmpty());
    leave(w().shKlKods);
    EXPECT_EQ(messages().texts(), QStringList{kKlientsNavAtrasts});
    // The payer fields are edits the keyboard writes.
    messages().clear();
    answering<TKlaviatura>(::Klaviatura, [](TKlaviatura& k) { k.shRinda->setText("SIA Pircējs"); },
                           [&] { click("btMaksatajs"); });
    EXPECT_EQ(w().shKlientaNosaukums->text(), "SIA Pircējs");
    answering<TKlaviatura>(::Klaviatura, [](TKlaviatura& k) { k.shRinda->setText("K002"); }, [&] { click("btF5_Key"); });
    EXPECT_EQ(w().shKlKods->text(), "K002");  // not looked up until the field is left
    EXPECT_EQ(w().shKlientaNosaukums->text(), "SIA Pircējs");

    // The second screen, when there is one, shows the payer as it is typed.
    QWidget screen;
    auto* name = new QLabel(&screen);
    name->setObjectName("shKlientaNosaukums");
    auto* regNr = new QLineEdit(&screen);
    regNr->setObjectName("shRegNr");
    ::KlientLielaisEkrans = &screen;
    w().shRegNr->setText("LV40003000009");
    EXPECT_EQ(name->text(), "SIA Pircējs");
    EXPECT_EQ(regNr->text(), "LV40003000009");
    ::KlientLielaisEkrans = nullptr;
    w().shRegNr->setText("LV1");  // none now: nothing to copy into
}

TEST_F(CustomerWindow, KeypadAndQuickKeys) {
    // B3 is 203 at 4.20, A1 is 101 at 1.80.
    const struct {
        std::vector<const char*> keys;  // keypad captions, or "qB3" for a quick key
        const char* field;              // the item field before the entry
        int lines;
        double total;
    } cases[] = {
        {{"1", "2", "Daudzums *", "qB3"}, "12*203", 1, 50.40},
        {{"Cena =", "2", ".", "5", "qA1"}, "101=2.5", 1, 2.50},
        {{"7", "C", "Cena =", "<-", "qA1"}, "101", 1, 1.80},
        {{"3", "Daudzums *", "4750001000017", "Enter"}, "3*4750001000017", 1, 6.45},
    };
    for (const auto& c : cases) {
        QString seen;
        const auto watch = QObject::connect(w().edArtikuls, &QLineEdit::textChanged, [&](const QString& t) {
            if (!t.isEmpty()) seen = t;
        });
        for (const char* key : c.keys) {
            const QString k = QString::fromUtf8(key);
            if (k.startsWith('q')) w().QuickKeyClick(QuickKeyIndex(k.mid(1)));
            else if (k.size() > 3 && k.at(0).isDigit()) w().edArtikuls->insert(k);
            else w().KeypadClick(k);
        }
        QObject::disconnect(watch);
        EXPECT_EQ(seen, c.field);
        EXPECT_EQ(w().RinduSkaits, c.lines) << c.field;
        EXPECT_NEAR(w().CekaSumma, c.total, 1e-9) << c.field;
        EXPECT_EQ(w().edArtikuls->text(), "");  // Enter reached the item field
        click("btAnuletCeku");
        EXPECT_EQ(w().RinduSkaits, 0);
    }
    // "<-" on an empty field does nothing; "Anul.pēd.rindu" voids the last line.
    w().KeypadClick("<-");
    EXPECT_EQ(w().edArtikuls->text(), "");
    w().QuickKeyClick(0);
    click("btAnuletRindinu");
    EXPECT_EQ(w().RinduSkaits, 2);
    EXPECT_NEAR(w().CekaSumma, 0, 1e-9);
    click("btAnuletCeku");
}

TEST_F(CustomerWindow, DeletingLines) {
    for (const char* key : {"A1", "A2", "B1", "B2", "B3"}) w().QuickKeyClick(QuickKeyIndex(key));  // 101 102 201 202 203
    ASSERT_EQ(w().RinduSkaits, 5);
    const auto rowOf = [&](int line) {
        for (int i = 0; i < w().PirkumuSaraksts->count(); ++i)
            if (w().PirkumuSaraksts->item(i)->text().endsWith("|" + QString::number(line) + "|")) return i;
        return -1;
    };
    w().PirkumuSaraksts->setCurrentRow(rowOf(1));
    w().Dzstierakstu1Click();
    ASSERT_EQ(w().RinduSkaits, 4);
    const char* left[] = {"101", "201", "202", "203"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w().CekaRindas[std::size_t(i)].Artikuls, left[i]);
    EXPECT_NEAR(w().CekaSumma, 1.80 + 3.90 + 7.50 + 4.20, 1e-9);
    EXPECT_EQ(w().shCekaSumma->text().trimmed(), "17.40");
    // The closing empty row and no selection delete nothing.
    w().PirkumuSaraksts->setCurrentRow(w().PirkumuSaraksts->count() - 1);
    w().Dzstierakstu1Click();
    w().PirkumuSaraksts->setCurrentRow(-1);
    w().Dzstierakstu1Click();
    EXPECT_EQ(w().RinduSkaits, 4);
    // A name holding "|" deletes its own line.
    w().CekaRindas[3].Nosaukums = "Zupa |0| ar maizi";
    w().RefreshPirkumuSaraksts();
    w().PirkumuSaraksts->setCurrentRow(rowOf(3));
    w().Dzstierakstu1Click();
    ASSERT_EQ(w().RinduSkaits, 3);
    EXPECT_EQ(w().CekaRindas[0].Artikuls, "101");
    EXPECT_EQ(w().CekaRindas[2].Artikuls, "202");
    click("btAnuletCeku");
}

TEST_F(CustomerWindow, ReturnsByNumber) {
    const QDate old(2013, 11, 5), now(2024, 5, 10);
    addStoredRow(501, old, "4750001000017", 1.51, 2, 1);  // 3.02 lats
    addStoredRow(501, old, "4750001000024", 4.01, 1, 1);  // 4.01 lats
    addStoredRow(502, now, "4750001000017", 2.15, 2, 1, "/0=3.30/1=1.00");
    addStoredRow(503, now, "4750001000024", 1.49, 1, 1, {}, "K002");
    addStoredRow(504, now, "4750001000024", 1.49, 1, 1, {}, {}, "SIA Pircējs", "LV40003000009");
    addStoredRow(505, now, "4750001000024", 1.49, 1, 5);  // kind 4, after the gap
    addStoredRow(506, now, "4750001000024", 1.49, 1, 13);  // lats cash: back in cash
    addStoredRow(507, now, "4770001000021", 9000, 1.0005, 1);  // sold as 1.0005*4770001000021=9000: 9004.50

    const struct {
        const char* number;
        QString question;      // empty: none asked
        int apmVeids;          // of the return rows; 0: nothing stored
        double total;          // of the return rows
        const char* apmRinda;
        const char* klKods;
        const char* klNosaukums;
        const char* payerLine;  // on the paper
    } cases[] = {
        {"501", ReturnQuestion(7.03, kLatiParEiro), 1, -10.00, "", "", "", nullptr},
        {"502", ReturnQuestion(4.30, 1), 1, -4.30, "/0=3.30/1=1.00", "", "", nullptr},
        {"503", ReturnQuestion(1.49, 1), 1, -1.49, "", "K002", "", "Maksātājs Jānis Bērziņš"},
        {"504", ReturnQuestion(1.49, 1), 1, -1.49, "", "", "SIA Pircējs", "Maksātājs SIA Pircējs"},
        {"505", ReturnQuestion(1.49, 1), 5, -1.49, "", "", "", nullptr},
        {"506", ReturnQuestion(1.49, 1), 1, -1.49, "", "", "", nullptr},
        // The quantity sold taken back as it was, four decimals and all.
        {"507", ReturnQuestion(9004.50, 1), 1, -9004.50, "", "", "", nullptr},
    };
    for (const auto& c : cases) {
        messages().clear();
        returnMode();
        const int before = counter();
        w().shAtgrnr->setText(c.number);
        w().shAtgrnrKeyPress(13);
        EXPECT_EQ(messages().texts(), c.question.isEmpty() ? QStringList() : QStringList{c.question}) << c.number;
        EXPECT_EQ(w().RinduSkaits, 0) << c.number << messages().texts().join("|").toStdString();
        if (!c.apmVeids) {
            EXPECT_EQ(counter(), before) << c.number;
            continue;
        }
        ASSERT_EQ(counter(), before + 1) << c.number;
        const auto rows = rowsOf(before + 1);
        ASSERT_FALSE(rows.empty()) << c.number;
        double total = 0;
        for (const QSqlRecord& row : rows) {
            EXPECT_LT(row.value("DAUDZUMS").toDouble(), 0) << c.number;
            EXPECT_EQ(row.value("APM_VEIDS").toInt(), c.apmVeids) << c.number;
            EXPECT_EQ(row.value("APM_RINDA").toString(), c.apmRinda) << c.number;
            EXPECT_EQ(row.value("KL_KODS").toString(), c.klKods) << c.number;
            EXPECT_EQ(row.value("KL_NOSAUKUMS").toString(), QString::fromUtf8(c.klNosaukums)) << c.number;
            EXPECT_EQ(row.value("CITASZINAS").toString(), "Piezīme") << c.number;
            total += row.value("CENA").toDouble() * row.value("DAUDZUMS").toDouble();
        }
        EXPECT_NEAR(total, c.total, 1e-9) << c.number;
        if (c.payerLine) { EXPECT_TRUE(printed(c.payerLine)) << c.number; }
        EXPECT_EQ(w().rdPirkumsStorno->ItemIndex(), 0);  // the stored return ends return mode
    }
}

TEST_F(CustomerWindow, ReturnRefusalsAndTheCardQuestion) {
    const QDate now(2024, 5, 10);
    // Paid by bank card; each returned once.
    for (const int number : {601, 602, 603}) addStoredRow(number, now, "4750001000024", 1.49, 1, 2);

    // "Atcelt" to the return itself.
    returnMode();
    messages().answerNext(platform::ui::Cancel);
    w().shAtgrnr->setText("601");
    w().ReturnReceipt();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(w().shAtgrnr->text(), "");

    // A receipt already open.
    w().shAtgrnr->setText("601");
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 1);
    messages().clear();
    w().KeypadClick("Enter");  // the keypad serves the item field
    EXPECT_EQ(w().RinduSkaits, 1);
    w().AktivaisEdit = w().shAtgrnr;
    w().KeypadClick("Enter");
    EXPECT_EQ(messages().texts(), QStringList{kIepriekshejaisCeks});
    click("btAnuletCeku");
    ASSERT_EQ(w().RinduSkaits, 0);

    // With a card terminal: "Yes" refunds once through it; "No" books nothing: the return stays
    // open and unpaid, no card row without a refund.
    w().EFT = 1;
    int refunds = 0;
    w().KartesAtgriesana = [&](double amount, const CardRequestHooks&) {
        EXPECT_NEAR(amount, 1.49, 1e-9);
        ++refunds;
        return true;
    };
    for (const int answer : {int(platform::ui::Yes), int(platform::ui::No)}) {
        returnMode();
        const int before = counter();
        messages().clear();
        messages().answerNext(platform::ui::Yes);
        messages().answerNext(answer);
        w().shAtgrnr->setText(answer == int(platform::ui::Yes) ? "601" : "602");
        w().ReturnReceipt();
        EXPECT_EQ(messages().texts().value(1), kUzliktUzKartes);
        if (answer == int(platform::ui::Yes)) {
            EXPECT_EQ(counter(), before + 1);
            EXPECT_EQ(rowsOf(before + 1).at(0).value("APM_VEIDS").toInt(), 2);
        } else {
            EXPECT_EQ(counter(), before);
            EXPECT_GT(w().RinduSkaits, 0);
            click("btAnuletCeku");
        }
    }
    EXPECT_EQ(refunds, 1);

    // No terminal to take the refund: said, and the return stays open.
    w().KartesAtgriesana = nullptr;
    returnMode();
    messages().clear();
    w().shAtgrnr->setText("603");
    w().ReturnReceipt();
    EXPECT_TRUE(messages().shown(kKartesAtgriesanaNav));
    EXPECT_EQ(w().RinduSkaits, 1);
    // Nothing the receipt did not sell goes onto its return; its own line may be taken back.
    messages().clear();
    enter("4750001000017");
    EXPECT_EQ(messages().texts(), QStringList{sale_messages::kCitasPreces});
    EXPECT_EQ(w().RinduSkaits, 1);
    enter("-1*4750001000024");
    EXPECT_EQ(w().RinduSkaits, 2);
    click("btAnuletCeku");
}

// A return by receipt number pays back what the receipt took, whatever became of its items since:
// each line at its own price, discount and department (so at the rate the receipt printed) with
// the receipt's rounding, its rows keeping the number they return. The day nets to nothing:
// REALIZ, the counters and the X report agree. A receipt holding a row at a negative price (an
// earlier version's) is refused whole, before anything is printed.
TEST_F(CustomerWindow, AReturnByNumberPaysBackWhatTheReceiptTook) {
    // Department 3 at 5 %, the others at 21 %.
    QString rates = testsupport::departmentRates(21);
    rates.replace(20, 2, QStringLiteral(" 5"));
    ASSERT_TRUE(w().FMProc->FMWrite("NOD_D_SUM", rates));
    const auto item = [&](const char* code, double price, int department) {
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES (:A, 'Prece', 'gab.', :N, :C)",
             {{"A", code}, {"N", department}, {"C", price}});
    };
    item("7000000000011", 2.16, 1);
    item("7000000000028", 1.23456, 1);
    item("7000000000035", 10.00, 3);
    // A sale through the window, paid in cash; its number.
    const auto sell = [&](const char* discount, const QString& entry) {
        w().edAtlaide->setText(discount);
        enter(entry);
        w().edAtlaide->clear();
        enter(QString::asprintf("/0=%.2f", w().CekaSumma));
        EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
        return counter();
    };
    const struct {
        const char* name;
        std::function<int()> receipt;  // sold and changed since; its number
        long long cents;               // what the receipt took
        QString refusal;
    } cases[] = {
        {"an item made no-discount since",
         [&] {
             const int number = sell("50", "7000000000011");
             exec("UPDATE N_PRECE SET NEDOT_ATL='T' WHERE ARTIKULS='7000000000011'");
             return number;
         },
         108, {}},
        {"a price of five decimals",
         [&] {
             const int number = sell("", "1000*7000000000028");
             exec("UPDATE N_PRECE SET CENA=1.2 WHERE ARTIKULS='7000000000028'");
             return number;
         },
         123456, {}},
        {"an item moved to another department",
         [&] {
             const int number = sell("", "7000000000035");
             exec("UPDATE N_PRECE SET NODALA=1 WHERE ARTIKULS='7000000000035'");
             return number;
         },
         1000, {}},
        {"a row stored at a negative price",
         [&] {
             addStoredRow(701, QDate(2024, 5, 10), "4750001000017", 2.15, 1, 1);
             addStoredRow(701, QDate(2024, 5, 10), "4750001000024", -2.00, 1, 1);
             return 701;
         },
         15, NegativePriceRowMessage(701)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int sold = c.receipt();
        const auto soldRows = rowsOf(sold);
        const int before = counter();
        const std::size_t printedBefore = paper().size();
        returnMode();
        messages().clear();
        messages().answerNext(platform::ui::Yes);
        w().shAtgrnr->setText(QString::number(sold));
        w().ReturnReceipt();
        EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages().texts(), QStringList{c.refusal});
            EXPECT_EQ(counter(), before);
            EXPECT_EQ(paper().size(), printedBefore);
            w().rdPirkumsStorno->SetItemIndex(0);
            continue;
        }
        EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(double(c.cents) / 100, 1)});
        ASSERT_EQ(counter(), before + 1);
        const auto back = rowsOf(before + 1);
        ASSERT_EQ(back.size(), soldRows.size());
        long long cents = 0;
        for (std::size_t i = 0; i < back.size(); ++i) {
            const QSqlRecord& row = back[i];
            cents += Cents(row.value("CENA").toDouble() * row.value("DAUDZUMS").toDouble() *
                           (1 - row.value("ATLAIDE").toDouble() / 100));
            EXPECT_EQ(row.value("DAUDZUMS").toDouble(), -soldRows[i].value("DAUDZUMS").toDouble());
            for (const char* column : {"ATLAIDE", "NODOKLIS", "PVN_LIKME"})
                EXPECT_EQ(row.value(column), soldRows[i].value(column)) << column;
            EXPECT_EQ(row.value("ATGR_CEKA_NR").toInt(), sold);
            EXPECT_TRUE(soldRows[i].value("ATGR_CEKA_NR").isNull());
        }
        EXPECT_EQ(cents, -c.cents);
        xReportSoldNothing();
    }
}

// A receipt an earlier return by its number took part of back: the rest is returned, asked about
// with its own sum and paid back in the receipt's kind; then nothing is left to return.
TEST_F(CustomerWindow, WhatAReturnByNumberLeftIsReturnedOnce) {
    const QDate now(2024, 5, 10);
    addStoredRow(801, now, "4750001000017", 2.15, 3, 1, "/0=5.00/0=3.00");
    addStoredRow(801, now, "4750001000024", 1.49, 1, 1, "/0=5.00/0=3.00");
    addStoredRow(802, now, "4750001000017", 2.15, -1, 1);  // its earlier return of one loaf
    exec("UPDATE REALIZ SET ATGR_CEKA_NR = 801 WHERE CEKA_NR = 802");
    for (const int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        returnMode();
        const int before = counter();
        messages().clear();
        messages().answerNext(platform::ui::Yes);
        w().shAtgrnr->setText("801");
        w().ReturnReceipt();
        EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
        if (attempt == 2) {
            EXPECT_EQ(messages().texts(), QStringList{AlreadyReturnedMessage(801)});
            EXPECT_EQ(counter(), before);
            continue;
        }
        EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(2 * 2.15 + 1.49, 1)});
        ASSERT_EQ(counter(), before + 1);
        const auto back = rowsOf(before + 1);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].value("ARTIKULS").toString(), "4750001000017");
        EXPECT_DOUBLE_EQ(back[0].value("DAUDZUMS").toDouble(), -2);
        EXPECT_DOUBLE_EQ(back[1].value("DAUDZUMS").toDouble(), -1);
        for (const QSqlRecord& row : back) {
            EXPECT_EQ(row.value("ATGR_CEKA_NR").toInt(), 801);
            EXPECT_EQ(row.value("APM_VEIDS").toInt(), 1);
            EXPECT_EQ(row.value("APM_RINDA").toString(), "");  // not the whole receipt's payment text
        }
    }
}

// The receipt's own take-back rows are netted into the row they took back: a receipt of 2.98 (3
// sold, 1 taken back) comes back as one line of 2, which "-" voids and brings back but never
// turns into more than the receipt took.
TEST_F(CustomerWindow, AReturnByNumberGivesTheReceiptsTakeBacksNetted) {
    enter("3*4750001000024");
    enter("-1*4750001000024");
    enter("/0=5");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    w().EFT = 3;  // the outside card library: the return waits for the cashier's payment
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(2.98, 1)});
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Daudzums, 2);
    enter("-");
    enter("-");
    enter("-");
    EXPECT_EQ(w().shCekaSumma->text(), "   0.00");
    enter("-");
    EXPECT_EQ(w().shCekaSumma->text(), "   2.98");
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    EXPECT_EQ(counter(), sold + 1);
    EXPECT_EQ(centsOf(sold + 1), -298);
    dayNetsToNothing();
}

// Two prices of one article returned in two parts: each returned row names the row it took back,
// so the second return offers what the first left, and a third finds nothing.
TEST_F(CustomerWindow, EachRowOfAReceiptIsReturnedOnce) {
    enter("4750001000017=1.00");
    enter("4750001000017=9.00");
    enter("/0=10");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    const auto soldRows = rowsOf(sold);
    ASSERT_EQ(soldRows.size(), 2u);
    w().EFT = 3;
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    ASSERT_EQ(w().RinduSkaits, 2);
    enter("-1*4750001000017=1.00");  // the 1.00 line left out
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    EXPECT_EQ(centsOf(sold + 1), -900);
    for (const QSqlRecord& row : rowsOf(sold + 1)) {
        EXPECT_EQ(row.value("ATGR_CEKA_NR").toInt(), sold);
        EXPECT_EQ(row.value("ATGR_ISN").toInt(), soldRows[row.value("CENA").toDouble() > 5 ? 1 : 0].value("ISN").toInt());
    }

    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(1.00, 1)});
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Cena, 1.00);
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    EXPECT_EQ(centsOf(sold + 2), -100);

    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{AlreadyReturnedMessage(sold)});
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(counter(), sold + 2);
    w().rdPirkumsStorno->SetItemIndex(0);
    dayNetsToNothing();
}

// ANNA may take returns but not delete: on a return by number she leaves no line out, neither by
// a take-back nor by voiding the last line; the whole receipt goes back.
TEST_F(CustomerWindow, LeavingALineOutOfAReturnByNumberAsksTheDeleteRight) {
    enter("4750001000017");
    enter("4750001000024");
    enter("/0=5");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    ASSERT_NO_FATAL_FAILURE(changeCashier("ANNA", "2"));
    w().EFT = 3;  // the outside card library: the return waits for the cashier's payment
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    ASSERT_EQ(w().RinduSkaits, 2) << messages().texts().join("|").toStdString();
    for (const char* entry : {"-1*4750001000024", "-"}) {
        messages().clear();
        enter(entry);
        EXPECT_EQ(messages().texts(), QStringList{"Jums nav tiesības dzēst rindas vai anulēt čeku !!!"}) << entry;
        EXPECT_EQ(w().RinduSkaits, 2) << entry;
        EXPECT_EQ(w().shCekaSumma->text(), "   3.64") << entry;
    }
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    EXPECT_EQ(centsOf(sold + 1), -364);
}

// A receipt paid in two kinds with change is returned by its number: each kind gets back what it
// paid, the card its part, the cash what the receipt left in the drawer after its change.
TEST_F(CustomerWindow, AReceiptPaidInTwoKindsWithChangeIsReturnedByItsNumber) {
    enter("3*4750001000024");  // 4.47
    enter("/1=2.00/0=5.00");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(4.47, 1)});
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    ASSERT_EQ(counter(), sold + 1);
    const auto back = rowsOf(sold + 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].value("APM_RINDA").toString(), "/1=2.00/0=2.47");
    EXPECT_DOUBLE_EQ(back[0].value("SANEMTS").toDouble(), 4.47);
    EXPECT_DOUBLE_EQ(back[0].value("IZDOTS").toDouble(), 0);
    EXPECT_EQ(centsOf(sold + 1), -447);
    dayNetsToNothing();
}

// A receipt of 2.24 in cash and 5.00 by card returned in two parts: the card gets back at most
// 5.00 (refunded on the terminal), the drawer pays out at most the 2.24 it took, whatever the
// cashier types.
TEST_F(CustomerWindow, APartReturnIsPaidBackInTheReceiptsKinds) {
    enter("4750001000017=4.75");
    enter("4750001000024=2.49");
    enter("/0=2.24/1=5.00");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    w().EFT = 1;
    std::vector<double> refunds;
    bool decline = true;  // the terminal declines the first refund: the return stays open
    w().KartesAtgriesana = [&](double amount, const CardRequestHooks&) {
        if (decline) {
            decline = false;
            return false;
        }
        refunds.push_back(amount);
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    ASSERT_EQ(w().RinduSkaits, 2) << messages().texts().join("|").toStdString();
    EXPECT_EQ(counter(), sold);
    enter("-1*4750001000024=2.49");
    // Cash for the rest is refused: the drawer took 2.24.
    messages().clear();
    enter("/0=4.75");
    EXPECT_EQ(w().RinduSkaits, 3);
    EXPECT_EQ(messages().texts(), QStringList{ReturnKindsMessage({{0, 224}, {1, 500}}, &w().ApmaksasVeidi)});
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    EXPECT_EQ(refunds, std::vector<double>{4.75});
    EXPECT_EQ(centsOf(sold + 1), -475);
    EXPECT_EQ(rowsOf(sold + 1).at(0).value("APM_VEIDS").toInt(), 2);

    // The rest: the card's 0.25 to the card, the cash's 2.24 out of the drawer.
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(2.49, 1)});
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    ASSERT_EQ(refunds.size(), 2u);
    EXPECT_NEAR(refunds[1], 0.25, 1e-9);
    EXPECT_EQ(rowsOf(sold + 2).at(0).value("APM_RINDA").toString(), "/0=2.24/1=0.25");
    EXPECT_EQ(centsOf(sold + 2), -249);
    w().KartesAtgriesana = nullptr;
    dayNetsToNothing();
}

// A receipt paid in cash alone is returned by its number in two parts: "Pa rindām" leaves its
// lines on the return, the cashier takes back what stays with the customer and "/" pays the rest
// back; the next return by its number gives back what is left, and nothing after that.
TEST_F(CustomerWindow, ACashReceiptIsReturnedByItsNumberInTwoParts) {
    enter("4750001000017=5.20");
    enter("4750001000024=5.20");
    enter("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    const auto soldRows = rowsOf(sold);
    ASSERT_EQ(soldRows.size(), 2u);

    ASSERT_NO_FATAL_FAILURE(returnMode());
    messages().clear();
    messages().answerNext(platform::ui::No);  // "Pa rindām"
    w().shAtgrnr->setText(QString::number(sold));
    w().ReturnReceipt();
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(10.40, 1)});
    ASSERT_EQ(w().RinduSkaits, 2);
    EXPECT_EQ(counter(), sold);  // nothing paid back or printed yet
    enter("-1*4750001000024=5.20");  // it stays with the customer
    ASSERT_EQ(w().RinduSkaits, 3) << messages().texts().join("|").toStdString();
    enter("-2*4750001000017=5.20");  // never more than its row holds
    EXPECT_EQ(w().RinduSkaits, 3);
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    ASSERT_EQ(counter(), sold + 1);
    EXPECT_EQ(centsOf(sold + 1), -520);
    for (const QSqlRecord& row : rowsOf(sold + 1)) {
        EXPECT_EQ(row.value("APM_VEIDS").toInt(), 1);
        EXPECT_EQ(row.value("ATGR_CEKA_NR").toInt(), sold);
    }

    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));  // the whole of what is left, at once
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(5.20, 1)});
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    ASSERT_EQ(counter(), sold + 2);
    const auto second = rowsOf(sold + 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].value("ATGR_ISN").toInt(), soldRows[1].value("ISN").toInt());
    EXPECT_EQ(centsOf(sold + 2), -520);

    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{AlreadyReturnedMessage(sold)});
    EXPECT_EQ(counter(), sold + 2);
    w().rdPirkumsStorno->SetItemIndex(0);
    dayNetsToNothing();
}

// Each kind is paid back at most what it paid, in the receipt currency as the drawer took it: lats
// at the lats rate, and a receipt of lats (before the euro) to the cent, rounded once over what it
// paid, not row by row.
TEST_F(CustomerWindow, AReceiptPaidInLatsIsReturnedByItsNumberToTheCent) {
    w().EUR_Kurss = 1.422872;
    const auto sell = [&](const char* price, const char* payment) {
        enter(QStringLiteral("4750001000017=") + price);
        enter(payment);
        EXPECT_EQ(w().RinduSkaits, 0) << payment << messages().texts().join("|").toStdString();
        return counter();
    };
    const struct {
        const char* name;
        std::function<int()> receipt;
        QString question;
        long long cents;       // the return's
        const char* apmRinda;  // the return's
    } cases[] = {
        // 5 LVL are 7.11 EUR: 10.11 paid, 0.25 change out of the euros.
        {"9.86 paid /12=5/0=3", [&] { return sell("9.86", "/12=5/0=3"); }, ReturnQuestion(9.86, 1), 986, ""},
        {"4.47 paid /1=2.00/12=2", [&] { return sell("4.47", "/1=2.00/12=2"); }, ReturnQuestion(4.47, 1), 447,
         "/1=2.00/0=2.47"},
        {"10.00 paid /12=5.00/0=2.89", [&] { return sell("10.00", "/12=5.00/0=2.89"); }, ReturnQuestion(10.00, 1), 1000, ""},
        // Ten rows of 0.21 LVL: 2.10 LVL, 2.99 EUR (each row alone would come to 0.30).
        {"ten rows of lats",
         [&] {
             for (int row = 0; row < 10; ++row) addStoredRow(901, QDate(2013, 11, 5), "4750001000024", 0.21, 1, 1);
             return 901;
         },
         ReturnQuestion(2.10, kLatiParEiro), 299, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int sold = c.receipt();
        const int before = counter();
        ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
        EXPECT_EQ(messages().texts(), QStringList{c.question});
        ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
        ASSERT_EQ(counter(), before + 1);
        EXPECT_EQ(centsOf(before + 1), -c.cents);
        const auto back = rowsOf(before + 1);
        EXPECT_EQ(back.at(0).value("APM_RINDA").toString(), c.apmRinda);
        EXPECT_NEAR(back.at(0).value("SANEMTS").toDouble(), double(c.cents) / 100, 1e-9);
    }
}

// A payment typed with a row of the kind the list shows, or a kind written "1.0", is stored as it
// was taken, each row's kind and amount written out, and its return by number gives each kind back
// at most what it paid: the card its 10.00, the drawer its 4.30.
TEST_F(CustomerWindow, EachKindComesBackAtMostWhatItPaid) {
    for (const char* payment : {"/1=10.00/4.30", "/1.0=10.00/0=4.30"}) {
        SCOPED_TRACE(payment);
        w().EFT = 0;
        enter("4750001000017=14.30");
        enter(payment);
        ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
        const int sold = counter();
        EXPECT_EQ(rowsOf(sold).at(0).value("APM_RINDA").toString(), "/1=10.00/0=4.30");
        w().EFT = 1;
        std::vector<double> refunds;
        w().KartesAtgriesana = [&](double amount, const CardRequestHooks&) {
            refunds.push_back(amount);
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
        ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
        ASSERT_EQ(counter(), sold + 1);
        EXPECT_EQ(refunds, std::vector<double>{10.00});
        EXPECT_EQ(rowsOf(sold + 1).at(0).value("APM_RINDA").toString(), "/1=10.00/0=4.30");
        EXPECT_EQ(centsOf(sold + 1), -1430);
        w().KartesAtgriesana = nullptr;
    }
    w().EFT = 0;
}

// A take-back within a receipt names the row it takes back, and its return by number takes it off
// that row, not off another line whose price after discount is as near: 5.00 sold, then 10.00 at
// 50 % of which the customer gave the 10.00 back; the return gives back the 5.00 line.
TEST_F(CustomerWindow, ATakeBackNamesTheRowItTakesBack) {
    enter("4750001000017=5.00");
    w().edAtlaide->setText("50");
    enter("4750001000017=10.00");
    w().edAtlaide->clear();
    enter("-1*4750001000017=10.00");
    ASSERT_EQ(w().RinduSkaits, 3) << messages().texts().join("|").toStdString();
    enter("/0=5");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    const auto soldRows = rowsOf(sold);
    ASSERT_EQ(soldRows.size(), 3u);
    EXPECT_TRUE(soldRows[0].value("ATGR_ISN").isNull());
    EXPECT_TRUE(soldRows[1].value("ATGR_ISN").isNull());
    EXPECT_EQ(soldRows[2].value("ATGR_ISN").toInt(), soldRows[1].value("ISN").toInt());
    EXPECT_TRUE(soldRows[2].value("ATGR_CEKA_NR").isNull());

    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{ReturnQuestion(5.00, 1)});
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const auto back = rowsOf(sold + 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].value("ATGR_ISN").toInt(), soldRows[0].value("ISN").toInt());
    EXPECT_DOUBLE_EQ(back[0].value("ATLAIDE").toDouble(), 0);
    EXPECT_EQ(centsOf(sold + 1), -500);
}

// A number that names no receipt the till can return is refused with the reason: nothing asked,
// printed or numbered, the field emptied.
TEST_F(CustomerWindow, ANumberOfNoReturnableReceiptIsRefusedSayingWhy) {
    enter("4750001000017");
    enter("/0=5");
    const int sold = counter();
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    ASSERT_EQ(counter(), sold + 1) << messages().texts().join("|").toStdString();
    const int returned = counter();
    enter("4750001000024");
    enter("--");
    ASSERT_EQ(w().RinduSkaits, 0);
    const int annulled = counter();
    ASSERT_EQ(annulled, returned + 1);
    const struct {
        QString typed;
        QString told;
    } cases[] = {
        {"9999", "Čeks Nr 9999 nav atrasts, atgriezt to nevar !!!"},
        {"abc", "\"abc\" nav čeka numurs: jāievada pārdošanas čeka numurs (vesels skaitlis, lielāks par 0) !!!"},
        {"-5", "\"-5\" nav čeka numurs: jāievada pārdošanas čeka numurs (vesels skaitlis, lielāks par 0) !!!"},
        {QString::number(returned),
         QStringLiteral("Čeks Nr %1 ir atgriešanas čeks, pēc tā numura atgriezt nevar !!!").arg(returned)},
        {QString::number(annulled), QStringLiteral("Čeks Nr %1 ir anulēts, atgriezt to nevar !!!").arg(annulled)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_NO_FATAL_FAILURE(returnMode());
        const std::size_t printedBefore = paper().size();
        messages().clear();
        w().shAtgrnr->setText(c.typed);
        w().ReturnReceipt();
        EXPECT_EQ(messages().texts(), QStringList{c.told});
        EXPECT_EQ(w().RinduSkaits, 0);
        EXPECT_EQ(w().shAtgrnr->text(), "");
        EXPECT_EQ(counter(), annulled);
        EXPECT_EQ(paper().size(), printedBefore);
    }
}

// A prepaid card topped up on the terminal does not come back through the till, which the
// terminal lets cancel card payments only: refused by its receipt's number and by its code on a
// return, before anything is asked or paid. A till that tops up nothing takes it back.
TEST_F(CustomerWindow, APrepaidTopUpIsNotReturned) {
    enter("4750000000001");  // 5.00, sold without the terminal's top-ups
    enter("4750001000017");
    enter("/0=10");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    const int sold = counter();
    w().EFT = 1;
    ASSERT_NO_FATAL_FAILURE(returnByNumber(sold));
    EXPECT_EQ(messages().texts(), QStringList{TopUpOnReceiptMessage(sold)});
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(counter(), sold);
    messages().clear();
    enter("4750000000001");
    EXPECT_EQ(messages().texts(), QStringList{kTopUpNotReturned});
    EXPECT_EQ(w().RinduSkaits, 0);
    w().EFT = 0;
    enter("4750000000001");
    EXPECT_EQ(w().RinduSkaits, 1);
    enter("--");
}

TEST_F(CustomerWindow, TouchOnlySaleAndItsReturn) {
    // The customer card scanned into the code field, its PIN, the field left for the item field.
    QTest::keyClicks(w().shKlKods, "P1");
    answering<TPinKods>(::PinKods, [](TPinKods& d) { d.shPinKods->setText("Ab12"); }, [&] { leave(w().shKlKods); });
    EXPECT_EQ(w().shKlientaNosaukums->text(), "Ar PIN");
    EXPECT_EQ(w().edAtlaide->text(), "7");
    click("bt2");
    click("btDaudzums");
    w().QuickButtons[0]->click();  // A1, 101 at 1.80
    QTest::mouseClick(w().QuickLabels[6], Qt::LeftButton);  // the label of B1 acts as its key
    ASSERT_EQ(w().RinduSkaits, 2);
    const double total = double(RoundSumma(2 * 1.80 * 0.93, 2) + RoundSumma(3.90 * 0.93, 2));
    EXPECT_NEAR(w().CekaSumma, total, 1e-9);
    const int number = counter() + 1;
    click("btSkNauda");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join("|").toStdString();
    EXPECT_EQ(counter(), number);
    EXPECT_TRUE(printed("Maksātājs Ar PIN"));
    auto sale = rowsOf(number);
    ASSERT_EQ(sale.size(), 2u);
    EXPECT_EQ(sale[0].value("KL_KODS").toString(), "P1");
    EXPECT_EQ(sale[0].value("KL_NOSAUKUMS").toString(), "");

    // Back by its number, touch only: the switch, the keypad's digits into the return field, Enter.
    w().rdPirkumsStorno->SetItemIndex(1);
    w().rdPirkumsStornoClick();
    w().AktivaisEdit = w().shAtgrnr;
    for (const QChar digit : QString::number(number)) w().KeypadClick(digit);
    w().KeypadClick("Enter");
    ASSERT_EQ(counter(), number + 1) << messages().texts().join("|").toStdString();
    const auto back = rowsOf(number + 1);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(back[i].value("DAUDZUMS").toDouble(), -sale[i].value("DAUDZUMS").toDouble());
        EXPECT_NEAR(back[i].value("CENA").toDouble(), sale[i].value("CENA").toDouble(), 1e-9);
        EXPECT_DOUBLE_EQ(back[i].value("ATLAIDE").toDouble(), 7);
        EXPECT_EQ(back[i].value("KL_KODS").toString(), "P1");
    }
    EXPECT_TRUE(printed(kAtgriesanasBanneris.toStdString()));
}

// The demo's cashiers as a new user meets them: ADMIN may choose a customer only by scanning a
// card (the list greyed, a code typed by hand refused), ANNA (password 2) chooses one by hand, as
// the demo in docs/installer.md does, and sells to the customer at the customer's discount.
struct DemoCashier {
    const char* user;
    const char* password;
    bool byHand;
};

void PrintTo(const DemoCashier& cashier, std::ostream* os) { *os << cashier.user; }

class DemoCashiers : public testsupport::TillWindowTest, public ::testing::WithParamInterface<DemoCashier> {
protected:
    DemoCashiers() : TillWindowTest({.printerType = 1, .display = false}) {}
};

TEST_P(DemoCashiers, ChooseACustomerAsTheirRightSays) {
    const DemoCashier cashier = GetParam();
    logIn(cashier.user, cashier.password);
    ASSERT_TRUE(PasswordDlg->Ok);
    ASSERT_TRUE(start());
    w().FormActivate();
    EXPECT_EQ(w().dblKlientuSaraksts->isEnabled(), cashier.byHand);
    // The demo customer's code typed a key a second.
    messages().clear();
    for (const char key : std::string("K004")) {
        QTest::keyClick(w().shKlKods, key);
        clock().advance(std::chrono::seconds(1));
    }
    w().shKlKodsExit();
    EXPECT_EQ(w().shKlientaNosaukums->text(), cashier.byHand ? QString::fromUtf8("Līga Ūdre") : QString());
    EXPECT_EQ(messages().texts(), cashier.byHand ? QStringList() : QStringList{kTikaiElektroniski});
    messages().clear();
    enter("4750001000017");
    ASSERT_EQ(w().RinduSkaits, 1) << messages().texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Atlaide, cashier.byHand ? 3.0 : 0.0);
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoCashiers,
                         ::testing::Values(DemoCashier{"ADMIN", "1", false}, DemoCashier{"ANNA", "2", true}),
                         [](const auto& info) { return std::string(info.param.user); });

}  // namespace
