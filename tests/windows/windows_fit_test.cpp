// Every window of the till, the set-up program and the back office, opened offscreen on the
// screen and with the font set the test runs with (1024x768, 1280x800; DejaVu, URW): no visible
// control smaller than it needs, no text cut in its field, no wrapped text lower than its lines,
// no list column narrower than its heading, no list line cut, no window past the screen, no date
// edit showing a date but as day.month.year or with a calendar not in Latvian. The till's message
// boxes and report previews are opened as the till opens them, with their longest texts.
#include "window_fit.h"

#include "till_window.h"

#include "atminas_karte.h"
#include "cekulentas_caurskate.h"
#include "clock.h"
#include "control.h"
#include "frame_objects.h"
#include "get_datums_form.h"
#include "iestadisana.h"
#include "karsu_autorizacija.h"
#include "klaviatura.h"
#include "ledvikdati.h"
#include "ledvikform.h"
#include "mainainkasacija.h"
#include "password_dlg.h"
#include "pasutijumi.h"
#include "posmain.h"
#include "precu_caurskate.h"
#include "receipt_return.h"
#include "report.h"
#include "setup_form.h"
#include "small_dialogs.h"
#include "start_form.h"
#include "till_fleet.h"
#include "ui_services.h"
#include "xz_report.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An item whose name takes the receipt line's whole 30 characters.
constexpr const char* kLongItem = "4759999000018";

// A notice of an age-restricted item as long as its record holds it (250 characters).
const QString kAgeNotice = QString::fromUtf8(
    "Pārbaudiet pircēja vecumu – alkohols un tabakas izstrādājumi tikai no 18 gadiem! Ja šaubāties, lūdziet "
    "uzrādīt personu apliecinošu dokumentu ar fotogrāfiju; bez tā preci nepārdodiet un pasauciet maiņas vadītāju. "
    "Paldies par sapratni – tā ir likuma prasība visiem.")
                                 .left(250);
// The age-restricted item, its name the 60 characters its record holds.
constexpr const char* kAgeItem = "4759999000025";
const QString kAgeItemName = QString::fromUtf8("Dzirkstošais vīns \"Rīgas Šampanietis\" pussausais 0,75 l Gold");

class WindowsFit;

struct Form {
    const char* name;
    std::vector<std::pair<const char*, int>> setup;  // Setup values the till starts with
    // Opens the form as its program shows it; the fixture keeps what it made.
    std::function<QWidget*(WindowsFit&)> open;
    bool centred = false;  // the program opens it in the middle of the screen
    const char* caption = nullptr;  // the caption it shows, where that is checked
    QStringList wholeColumns = {};  // grid columns shown whole besides a line's own
};

void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class WindowsFit : public testsupport::TillWindowTest, public ::testing::WithParamInterface<Form> {
public:
    using TillWindowTest::enter;
    using TillWindowTest::exec;
    using TillWindowTest::w;
    using TillWindowTest::writeRecords;

    void TearDown() override {
        forms.clear();
        ledvik.reset();
        ledvikDati.reset();
        TillWindowTest::TearDown();
    }

    // The till started with the form's Setup values and the items its windows show (one named as
    // long as a receipt line, one age-restricted with its notice), then the form opened as its
    // program shows it; null when either fails.
    QWidget* startTillAndOpen() {
        for (const auto& [name, value] : GetParam().setup) setupInteger(name, value);
        exec("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA) VALUES (9001, '" + QString(kLongItem) +
             "', 'Šokolādes konfektes Gotiņa 1kg', 1, 1234.5678)");
        exec("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA, WARNING) VALUES (9002, '" + QString(kAgeItem) +
             "', :NAME, 1, 9.99, :NOTICE)",
             {{"NAME", kAgeItemName}, {"NOTICE", kAgeNotice}});
        if (!startTill()) {
            ADD_FAILURE() << messages().texts().join(" | ").toStdString();
            return nullptr;
        }
        return GetParam().open(*this);
    }

    // The sale window as the till shows it, with a few lines on the receipt.
    QWidget* saleWindow() {
        w().show();
        enter(kLongItem);
        enter("2*" + QString(kLongItem));
        enter("4750001000017");
        w().TimerPulkstenisTimer();  // the clock in the status bar
        return &w();
    }
    // The sale window once a receipt of one item at `price` is paid with 10000.00 in cash: the
    // total, the money received and the change as wide as the till's sums get (a line and a
    // payment of 10000.00 at most). The sums had their room from the start: the window needs no
    // more width for them than it did at 0.00, so it never grows past the screen as they grow.
    QWidget* saleWindowPaid(const QString& price) {
        exec("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA) VALUES (9003, '4759999000032', "
             "'Kafijas automāts', 1, :CENA)",
             {{"CENA", price.toDouble()}});
        w().show();
        // Activated, as the cashier works it: a till without touch keys hides them then.
        w().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w()));
        QApplication::processEvents();
        const int before = w().minimumSizeHint().width();
        enter("4759999000032");
        enter("/0=10000.00");
        QApplication::processEvents();
        EXPECT_EQ(w().shCekaSumma->text().trimmed(), price);
        EXPECT_EQ(w().shSanemts->text().trimmed(), "10000.00");
        EXPECT_EQ(w().minimumSizeHint().width(), before) << "the sums made the window wider";
        return &w();
    }
    // The back office's window on one of its pages, its till list naming this till's database.
    QWidget* backOffice(int page) { return backOffice(page, {{"K1", QString::fromStdString(databaseFile().string()), "F", {}}}); }
    // The back office's window on one of its pages over the till list `tills`.
    QWidget* backOffice(int page, const std::vector<std::vector<QString>>& tills) {
        tills::TillFleet::WriteKases(dir(), tills);
        ledvikDati = std::make_unique<TLedvikDati>();
        ledvik = std::make_unique<TLedvik>(*ledvikDati, false);
        ledvik->show();
        ledvik->PageControl->setCurrentIndex(page);
        return ledvik.get();
    }
    template <typename Dialog, typename... Arguments>
    QWidget* dialog(Arguments&&... arguments) {
        auto* made = new Dialog(std::forward<Arguments>(arguments)...);
        forms.emplace_back(made);
        made->show();
        return made;
    }

    // The box the till asks with while `action` runs (the first whose text begins with `start`),
    // as the message service shows it; the till gets `answer` to it and the first answer to others.
    QWidget* messageBox(const QString& start, const std::function<void()>& action, int answer = platform::ui::No) {
        std::optional<platform::ui::MessageRequest> asked;
        platform::ui::setMessageHandler([&](const platform::ui::MessageRequest& request) {
            if (asked || !request.text.startsWith(start)) return platform::ui::defaultAnswer(request.buttons);
            asked = request;
            return answer;
        });
        action();
        platform::ui::setMessageHandler({});
        if (!asked) {
            ADD_FAILURE() << "no box began with \"" << start.toStdString() << "\"";
            return nullptr;
        }
        return keep(platform::ui::messageBox(*asked));
    }
    // The preview of the report the till previews while `action` runs, as the till shows it.
    QWidget* preview(const std::function<void()>& action) {
        std::optional<platform::report::Report> previewed;
        platform::report::setPreviewHandler([&](const platform::report::Report& report) {
            previewed = report;
            return false;
        });
        action();
        platform::report::setPreviewHandler({});
        if (!previewed) {
            ADD_FAILURE() << "no report was previewed";
            return nullptr;
        }
        QWidget* window = keep(platform::report::previewWindow(*previewed));
        // The page as wide as the window, for its lines to be read.
        EXPECT_EQ(window->findChild<QPrintPreviewWidget*>()->zoomMode(), QPrintPreviewWidget::FitToWidth);
        return window;
    }
    template <typename Window>
    QWidget* keep(std::unique_ptr<Window> window) {
        window->show();
        forms.emplace_back(window.release());
        return forms.back().get();
    }
    // The customer's second screen beside the sale window, as large as the main screen, brought
    // from the second monitor onto the test's one.
    QWidget* secondScreen() {
        w().ShowKlientLielaisEkrans();
        QApplication::processEvents();
        QWidget* screen = ::KlientLielaisEkrans;
        screen->move(0, 0);
        expectTotalsAsOnSaleWindow(*screen);
        return screen;
    }
    // The customer reads the totals of the second screen as the cashier reads the sale window's:
    // the same rows shown, under the same captions (the second screen's without the colon).
    void expectTotalsAsOnSaleWindow(QWidget& screen) {
        for (const char* name : {"shCekaSumma", "shSanetanaudaTXT", "shSanemts", "Label4", "shIzdot"}) {
            const auto* cashiers = w().findChild<QLabel*>(name);
            const auto* customers = screen.findChild<QLabel*>(name);
            ASSERT_TRUE(cashiers && customers) << name;
            EXPECT_EQ(customers->isVisible(), cashiers->isVisible()) << name;
        }
        for (const char* caption : {"shSanetanaudaTXT", "Label4"}) {
            const auto bare = [caption](const QWidget& window) {
                return window.findChild<QLabel*>(caption)->text().remove(u':').trimmed().toStdString();
            };
            EXPECT_EQ(bare(screen), bare(w())) << caption;
        }
    }
    // The customer `code` chosen as a card reader enters it: its keys, then Enter.
    void chooseCustomer(const QString& code) {
        w().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w()));
        w().shKlKods->setFocus();
        QTest::keyClicks(w().shKlKods, code);
        QTest::keyClick(w().shKlKods, Qt::Key_Return);
    }
    // Receipt 601 of the till's today: the long-named item, paid in the payment kind `kind`.
    void storedReceipt(int kind) {
        const platform::LocalTime now = platform::localNow();
        exec("INSERT INTO REALIZ (CEKA_NR, DATUMS, LAIKS, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, ATLAIDE, APM_VEIDS, NODALA, "
             "ANULETS) VALUES (601, :DATUMS, '10:00:00', :ITEM, 1234.57, 1, 1, 0, :KIND, 1, 'F')",
             {{"DATUMS", QDate(now.year, now.month, now.day)}, {"ITEM", kLongItem}, {"KIND", kind}});
        w().show();
    }

    std::vector<std::unique_ptr<QWidget>> forms;
    std::unique_ptr<TLedvikDati> ledvikDati;
    std::unique_ptr<TLedvik> ledvik;
};

QWidget* ShownPage(QWidget* window, int page) {
    window->findChild<QTabWidget*>()->setCurrentIndex(page);
    return window;
}

// The dialog the till waits on next closed as soon as it shows.
void CloseNextDialog() {
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
}

// A customer's name and address near the 140 and 100 characters their records hold.
const QString kLongCustomerName = QString::fromUtf8(
    "Sabiedrība ar ierobežotu atbildību \"Vidzemes lauksaimniecības produktu pārstrādes un tirdzniecības "
    "kooperatīvs Ēdināšanas serviss\" filiāle");
const QString kLongAddress =
    QString::fromUtf8("Brīvības gatve 101 k-3, dzīvoklis 45, Rīga, LV-1001, Latvija (ieeja no pagalma, 2. stāvs, kods 4521)");

// The orders window as the cashier opens it, a waiter's line entered at table 12.
QWidget* OpenOrders(WindowsFit& t) {
    t.w().show();
    t.w().Pastjumasastdana1Click();
    Pasutijumi->cmbBarmens->setEditText("Anna");
    Pasutijumi->cmbGalds->setEditText("12");
    Pasutijumi->shArtikuls->setText(kLongItem);
    Pasutijumi->shArtikulsKeyPress(13);
    return Pasutijumi;
}

const Form kForms[] = {
    {"SaleWindow", {}, [](WindowsFit& t) { return t.saleWindow(); }},
    {"SaleWindowFullScreen", {{"FullScreen", 1}}, [](WindowsFit& t) { return t.saleWindow(); }},
    {"SaleWindowPaid100", {}, [](WindowsFit& t) { return t.saleWindowPaid("100.00"); }},
    {"SaleWindowPaid10000", {}, [](WindowsFit& t) { return t.saleWindowPaid("10000.00"); }},
    // Without the touch keys the top row alone sets the window's width.
    {"SaleWindowPaid100WithoutTouchKeys", {{"NeraditTouchPogas", 1}}, [](WindowsFit& t) { return t.saleWindowPaid("100.00"); }},
    {"SaleWindowPaid10000WithoutTouchKeys", {{"NeraditTouchPogas", 1}}, [](WindowsFit& t) { return t.saleWindowPaid("10000.00"); }},
    {"SaleWindowTwoRowLines", {{"EkrNosaukDivasRindas", 1}}, [](WindowsFit& t) { return t.saleWindow(); }},
    {"SaleWindowWithoutTouchKeys", {{"NeraditTouchPogas", 1}}, [](WindowsFit& t) { return t.saleWindow(); }},
    {"SaleWindowWithCustomer",
     {},
     [](WindowsFit& t) {
         // A customer with a VAT number, a name and an address as long as their records hold
         // them.
         t.exec("UPDATE N_KLIENTI SET GNOS = :GNOS, ADRESE = :ADRESE WHERE KODS = 'K001'",
                {{"GNOS", kLongCustomerName}, {"ADRESE", kLongAddress}});
         t.saleWindow();
         t.chooseCustomer("K001");
         EXPECT_EQ(t.w().shAdrese->text(), kLongAddress);
         return &t.w();
     }},
    {"SaleWindowReturning",
     {},
     [](WindowsFit& t) {
         // The number of the receipt the goods come back from, being typed.
         t.w().show();
         t.w().PirkumsAtgrieana1Click();
         t.w().shAtgrnr->setText("123456");
         return &t.w();
     }},
    {"Orders", {}, OpenOrders},
    // Opened a second time, after its first closing with a line entered: as whole as at the first.
    {"OrdersSecondOpening",
     {},
     [](WindowsFit& t) -> QWidget* {
         QWidget* form = OpenOrders(t);
         Pasutijumi->close();
         t.w().Pastjumasastdana1Click();
         QApplication::processEvents();
         return form;
     }},
    {"Payment",
     {},
     [](WindowsFit& t) -> QWidget* {
         t.saleWindow();
         ::CekaApmaksa->show();
         return ::CekaApmaksa;
     }},
    {"CardTerminal",
     {},
     [](WindowsFit& t) {
         DllRegisterServer();  // the terminal's control, as its installer registers it
         return t.dialog<TKarsuAutorizacija>(&t.w(), 2);
     }},
    {"TillSettings", {}, [](WindowsFit& t) { return t.dialog<TIestadisana>(&t.w()); }},
    {"Password", {}, [](WindowsFit& t) { return t.dialog<TPasswordDlg>(nullptr); }},
    {"Help", {}, [](WindowsFit& t) { return t.dialog<TPaligs>(&t.w()); }},
    {"PinCode", {}, [](WindowsFit& t) { return t.dialog<TPinKods>(&t.w()); }},
    {"GiftCards", {}, [](WindowsFit& t) { return t.dialog<TDavanuKartes>(&t.w()); }},
    {"DidYouCheck", {}, [](WindowsFit& t) { return t.dialog<TVaiParbaudijat>(&t.w()); }},
    {"ReceiptNumber", {}, [](WindowsFit& t) { return t.dialog<TGetKvitsNumurs>(&t.w()); }},
    {"Keyboard", {}, [](WindowsFit& t) { return t.dialog<TKlaviatura>(&t.w()); }},
    {"ReportDates", {}, [](WindowsFit& t) { return t.dialog<TGetDatumsForm>(&t.w()); }},
    {"JournalReview", {}, [](WindowsFit& t) { return t.dialog<TCekuLentasCaurskate>(&t.w()); }},
    {"CashInOut", {}, [](WindowsFit& t) { return t.dialog<TMainaInkasacija>(&t.w(), 3); }},
    {"GoodsBrowser", {}, [](WindowsFit& t) { return t.dialog<TPrecuCaurskate>(&t.w()); }},
    {"StartForm", {}, [](WindowsFit&) -> QWidget* { return StartForm; }},
    {"SecondScreen",
     {{"KlientLielaisEkrans", 1}},
     [](WindowsFit& t) {
         t.saleWindow();
         return t.secondScreen();
     }},
    {"SecondScreenReturning",
     {{"KlientLielaisEkrans", 1}},
     [](WindowsFit& t) {
         t.w().show();
         t.w().PirkumsAtgrieana1Click();
         return t.secondScreen();
     }},
    {"SetUp", {},
     [](WindowsFit& t) {
         // A VAT number and a receipt counter as wide as their records hold them.
         t.writeRecords({{"VID_ID", "LV40003000001"}, {"CEKANRCOUN", "00000000001"}});
         return t.dialog<TSetup>();
     },
     true},
    {"SetUpTerminalPage", {}, [](WindowsFit& t) { return ShownPage(t.dialog<TSetup>(), 1); }},
    {"MemoryCard",
     {},
     [](WindowsFit& t) {
         auto* setUp = static_cast<TSetup*>(t.dialog<TSetup>());
         auto* card = new TAtminasKarte(setUp);
         card->FMProc = setUp->FMProc.get();
         card->show();
         return card;
     }},
    {"AgeCheck",
     {},
     [](WindowsFit& t) -> QWidget* {
         t.w().show();
         CloseNextDialog();
         t.enter(kAgeItem);
         // Shown again as the item left it.
         ::VaiParbaudijat->show();
         return ::VaiParbaudijat;
     },
     false, "Preces paziņojums !!!"},
    {"AddOnQuestion",
     {},
     [](WindowsFit& t) {
         t.exec("UPDATE N_ISI SET PIEVARTIK1='" + QString(kAgeItem) + "', PIEVSUMMA1=1");
         t.w().show();
         t.enter(kLongItem);
         // "/" after a typed amount asks for the add-on and opens no payment dialog.
         return t.messageBox("Vai pievienot", [&t] {
             t.w().edArtikuls->setText("10");
             t.w().edArtikulsKeyPressed('/');
         });
     },
     false, ""},
    {"ZQuestion",
     {},
     [](WindowsFit& t) { return t.messageBox(kZQuestion, [&t] { t.w().Zatskaite1Click(); }); },
     false, ""},
    {"ReturnQuestion",
     {},
     [](WindowsFit& t) {
         t.storedReceipt(1);
         t.w().PirkumsAtgrieana1Click();
         t.w().shAtgrnr->setText("601");
         return t.messageBox("Čeka summa", [&t] { t.w().ReturnReceipt(); });
     },
     false, "TOVEL Tillora 2013"},
    {"ReturnOnCardQuestion",
     {},
     [](WindowsFit& t) {
         t.storedReceipt(2);
         t.w().EFT = 1;
         t.w().PirkumsAtgrieana1Click();
         t.w().shAtgrnr->setText("601");
         return t.messageBox(kUzliktUzKartes, [&t] { t.w().ReturnReceipt(); });
     },
     false, "TOVEL Tillora 2013"},
    {"DatabaseErrorNotice",
     {},
     [](WindowsFit& t) {
         t.w().show();
         t.enter(kLongItem);
         t.exec("ALTER TABLE N_ISI DROP PIEVARTIK3");  // the add-on offer reads it first
         return t.messageBox({}, [&t] { t.w().edArtikulsKeyPressed('/'); });
     }},
    {"LongestNotice",
     {},
     [](WindowsFit& t) {
         // A failure's own text after its lead, thousands of characters long: wrapped wider, not
         // run down past the screen.
         t.w().show();
         const QString notice = "Problēmas ar fiskālo bloku !!!\n\n" + QString("/var/lib/tillora/").repeated(20) + " " +
                                QString("Nevarēju ierakstīt čeku žurnālā ").repeated(110);
         return t.messageBox("Problēmas", [&t, notice] { t.w().ShowPazinojums(notice, false); });
     }},
    {"TaxReportPreview",
     {},
     [](WindowsFit& t) {
         t.storedReceipt(1);
         return t.preview([&t] {
             CloseNextDialog();
             t.w().Kopsavilkumsparnodokulikmmunprecm1Click();
         });
     }},
    {"CustomerReportPreview",
     {},
     [](WindowsFit& t) {
         t.storedReceipt(1);
         return t.preview([&t] {
             CloseNextDialog();
             t.w().Realizcijaparklientiem1Click();
         });
     }},
    {"JournalPreview",
     {},
     [](WindowsFit& t) {
         t.storedReceipt(1);
         auto* journal = static_cast<TCekuLentasCaurskate*>(t.dialog<TCekuLentasCaurskate>(&t.w()));
         return t.preview([journal] { journal->BitBtn2Click(); });
     }},
    {"BackOfficeSending", {}, [](WindowsFit& t) { return t.backOffice(0); }, true},
    {"BackOfficeCashiers", {}, [](WindowsFit& t) { return t.backOffice(1); }, true},
    {"BackOfficeItems", {}, [](WindowsFit& t) { return t.backOffice(2); }},
    {"BackOfficeCustomers", {}, [](WindowsFit& t) { return t.backOffice(3); }},
    {"BackOfficeAddOnItems", {}, [](WindowsFit& t) { return t.backOffice(4); }},
};

// A date as the shop reads every date the suite shows or prints: day, month and year with dots
// between, the day and month in two digits ("05.01.2026").
QString DayMonthYear(QDate date) { return QString::asprintf("%02d.%02d.%04d", date.day(), date.month(), date.year()); }

// A date edit named by its window and its own name.
QString WhereIs(const QDateTimeEdit& edit) {
    return edit.window()->windowTitle() + " / " + (edit.objectName().isEmpty() ? QStringLiteral("(unnamed)") : edit.objectName());
}

// The date edits of every window made so far, whichever window holds them, that show their date
// other than as day.month.year (and so would read one typed so), as the locale's own form ("13 Dec
// 2026", "12/13/26") would.
QStringList DateEditsNotDayMonthYear() {
    QStringList unlike;
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* edit = qobject_cast<QDateTimeEdit*>(widget);
        if (!edit) continue;
        if (edit->displayFormat() != QLatin1String("dd.MM.yyyy") || edit->text() != DayMonthYear(edit->date()))
            unlike << WhereIs(*edit) + ": \"" + edit->text() + "\" for " + DayMonthYear(edit->date()) + ", form " + edit->displayFormat();
    }
    return unlike;
}

// The date edits of every window made so far whose calendar does not name months and days in
// Latvian ("decembris", "pirmd.") from Monday, as it would in the machine's locale.
QStringList DateCalendarsNotLatvian() {
    QStringList unlike;
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* edit = qobject_cast<QDateTimeEdit*>(widget);
        if (!edit || !edit->calendarPopup()) continue;
        const QCalendarWidget* calendar = edit->calendarWidget();
        const QLocale names = calendar->locale();
        if (names.standaloneMonthName(12) != QStringLiteral("decembris") ||
            names.dayName(1, QLocale::ShortFormat) != QStringLiteral("pirmd.") || calendar->firstDayOfWeek() != Qt::Monday)
            unlike << WhereIs(*edit) + ": " + names.standaloneMonthName(12) + ", " +
                          names.dayName(calendar->firstDayOfWeek(), QLocale::ShortFormat) + " first";
    }
    return unlike;
}

TEST_P(WindowsFit, EveryControlWholeAndEveryListLineShown) {
    QWidget* form = startTillAndOpen();
    ASSERT_TRUE(form);
    const QStringList cut = testsupport::CutParts(*form);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    if (GetParam().centred) {
        // Within the frame's few pixels of the middle.
        const QPoint off = form->frameGeometry().center() - form->screen()->availableGeometry().center();
        EXPECT_LE(off.manhattanLength(), 20) << "off the middle by " << off.x() << "," << off.y();
    }
    if (GetParam().caption) { EXPECT_EQ(form->windowTitle().trimmed(), QString::fromUtf8(GetParam().caption)); }
    const QStringList unlike = DateEditsNotDayMonthYear();
    EXPECT_TRUE(unlike.isEmpty()) << unlike.join("\n").toStdString();
    const QStringList english = DateCalendarsNotLatvian();
    EXPECT_TRUE(english.isEmpty()) << english.join("\n").toStdString();
}

// The run has the fonts its name gives: with a set's fonts missing, the windows would be tried
// with other fonts unnoticed.
TEST(FontSet, TimesNewRomanIsTheSetsSerif) {
    const QString serif = qEnvironmentVariable("FIT_SERIF_FAMILY");
    if (serif.isEmpty()) GTEST_SKIP() << "run without a font set";
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Times New Roman"))).family(), serif);
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsFit, ::testing::ValuesIn(kForms), [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- grids and their lines

// The windows whose grids list lines with names, quantities and prices, opened on full lists.
class GridsFit : public WindowsFit {
public:
    // A waiter's order of twelve lines, the longest an order's quantities and prices usually get.
    QWidget* fullOrder() {
        w().show();
        w().Pastjumasastdana1Click();
        Pasutijumi->cmbBarmens->setEditText("Anna Bērziņa");
        Pasutijumi->cmbGalds->setEditText("12");
        for (int line = 0; line < 12; ++line) {
            Pasutijumi->shArtikuls->setText(QStringLiteral("%1*%2=%3").arg(line % 2 ? "12.5" : "1").arg(kLongItem).arg(1234.57 + line));
            Pasutijumi->shArtikulsKeyPress(13);
        }
        return Pasutijumi;
    }
    // The back office on a page whose lists hold values an edit shows otherwise than the locale
    // would: a price with two decimals, a discount with three, a date as dd.MM.yyyy.
    QWidget* backOfficeOnEveryFormat(int page) {
        exec("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA, ATLAIDE, IZP_SAK_D, IZP_BEIG_D) VALUES "
             "(9002, '0000000000001', 'Piens 1 l', 1, 2.1, 5, '1899-12-30', '2026-12-31')");
        exec("INSERT INTO N_KLIENTI (KODS, GNOS, ATLAIDE, BEZATLAIDES) VALUES ('K900', 'SIA Klients', 2.5, 100)");
        exec("INSERT INTO N_VALUTAS (VAL_KODS, GNOS, KURSS) VALUES ('USD', 'ASV dolārs', 1.08)");
        exec("UPDATE O_USERS SET MAXATLAIDE = 10");
        return backOffice(page);
    }
};

const Form kGridForms[] = {
    {"FullOrder", {}, [](WindowsFit& t) { return static_cast<GridsFit&>(t).fullOrder(); }},
    {"JournalReview",
     {},
     [](WindowsFit& t) {
         t.storedReceipt(1);
         return t.dialog<TCekuLentasCaurskate>(&t.w());
     }},
    {"GoodsBrowser", {}, [](WindowsFit& t) { return t.dialog<TPrecuCaurskate>(&t.w()); }},
    {"ReportDates",
     {},
     [](WindowsFit& t) {
         // A customer of the journal, to be chosen by name.
         t.storedReceipt(1);
         t.exec("UPDATE REALIZ SET KL_KODS = 'K001'");
         QWidget* dialog = t.dialog<TGetDatumsForm>(&t.w());
         // The cashier reads captions, not the database's column names.
         const QStringList raw = testsupport::HeadingsNamingTheirFields(*dialog);
         EXPECT_TRUE(raw.isEmpty()) << raw.join("\n").toStdString();
         return dialog;
     }},
    {"BackOfficeTills",
     {},
     [](WindowsFit& t) {
         // Tills' databases as long as a shop's network usually names them.
         return t.backOffice(0, {{"Kase Nr.12", "192.168.100.112:C:\\Tillora\\Dati\\POS_DATI.GDB", "F", {}},
                                 {"Bārs", "\\\\VEIKALS-KASE-02\\Tillora\\Dati\\POS_DATI.GDB", "T", {}}});
     },
     false, nullptr, {"Kases v.", "Katalogs", "Neat."}},
    {"BackOfficeCashiers", {}, [](WindowsFit& t) { return static_cast<GridsFit&>(t).backOfficeOnEveryFormat(1); }},
    {"BackOfficeItems", {}, [](WindowsFit& t) { return static_cast<GridsFit&>(t).backOfficeOnEveryFormat(2); }},
    {"BackOfficeCustomers", {}, [](WindowsFit& t) { return static_cast<GridsFit&>(t).backOfficeOnEveryFormat(3); }},
};

TEST_P(GridsFit, EveryLineNameQuantityAndPriceShownWithoutScrolling) {
    exec("INSERT INTO N_PRECE (ISN, ARTIKULS, GNOS, NODALA, CENA) VALUES (9001, '" + QString(kLongItem) +
         "', 'Šokolādes konfektes Gotiņa 1kg', 1, 1234.5678)");
    ASSERT_TRUE(startTill()) << messages().texts().join(" | ").toStdString();
    QWidget* form = GetParam().open(*this);
    ASSERT_TRUE(form);
    const QStringList cut = testsupport::CutParts(*form) + testsupport::LineColumnsOutOfSight(*form) +
                            testsupport::ColumnsOutOfSight(*form, GetParam().wholeColumns);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    const QStringList unlike = testsupport::CellsUnlikeTheirEdits(*form);
    EXPECT_TRUE(unlike.isEmpty()) << unlike.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, GridsFit, ::testing::ValuesIn(kGridForms), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
