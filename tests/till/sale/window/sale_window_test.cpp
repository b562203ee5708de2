// The sale engine in the real sale window, started offscreen on the demo database with the
// fiscal-memory module on COM1 and the receipt printer on COM2: ringing up, voiding, refusals and
// annulling.
#include "cashier_rights.h"
#include "command_file_exchange.h"
#include "datumodelis.h"
#include "fmproc.h"
#include "password_dlg.h"
#include "pending_receipt.h"
#include "posmain.h"
#include "receipt_list.h"

#include "till_window.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace sale_messages;

class SaleWindowTest : public testsupport::TillWindowTest {
protected:
    SaleWindowTest() : TillWindowTest({.display = false}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        setupText("EFT", "3");
        ASSERT_TRUE(startTill());
        messages().clear();
    }

    bool printed(const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        printer->waitIdle(100);
        for (const std::string& line : printer->receipt())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SaleWindowTest, RingUpVoidAndAnnul) {
    enter("3*4750001000185");  // chocolate at 1.99
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().edArtikuls->text(), "");
    EXPECT_EQ(w().shCekaSumma->text(), "   5.97");
    ASSERT_EQ(w().PirkumuSaraksts->count(), 2);
    EXPECT_TRUE(w().PirkumuSaraksts->item(0)->text().endsWith("|0|"));
    EXPECT_EQ(w().PirkumuSaraksts->currentRow(), 1);

    // The grave accent enters like Enter and is not typed.
    w().edArtikuls->setText("4750001000024");
    QTest::keyClick(w().edArtikuls, '`');
    ASSERT_EQ(w().RinduSkaits, 2);
    EXPECT_EQ(w().edArtikuls->text(), "");
    EXPECT_EQ(w().shCekaSumma->text(), "   7.46");

    enter("-");
    ASSERT_EQ(w().RinduSkaits, 3);
    EXPECT_EQ(w().shCekaSumma->text(), "   5.97");

    enter("--");
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(w().shCekaSumma->text(), "   0.00");
    EXPECT_EQ(w().PirkumuSaraksts->count(), 0);
    QString counter;
    ASSERT_TRUE(w().FMProc->FMRead("CEKANRCOUN", counter));
    EXPECT_EQ(counter, "00000000002");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='T' AND CEKA_NR=2").toInt(), 3);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ").toDouble(), 5.97);
    EXPECT_TRUE(printed("ČEKS ANULĒTS"));
    EXPECT_TRUE(printed("Čeks Nr 2"));
}

// A refusal says what was wrong and leaves the item field empty, so the next code (a keyboard
// scanner's) is entered alone, not typed behind the refused text.
TEST_F(SaleWindowTest, RefusalsEmptyTheFieldAndUseTheirChannel) {
    enter("2*-5");
    EXPECT_EQ(w().edArtikuls->text(), "");
    EXPECT_TRUE(messages().shown(kZvaigzneMinuss));
    enter("-");
    EXPECT_EQ(w().edArtikuls->text(), "");
    EXPECT_TRUE(messages().shown(kNesapratu));
    EXPECT_EQ(w().RinduSkaits, 0);
    enter("-5*4750001000017");
    EXPECT_EQ(w().edArtikuls->text(), "");
    EXPECT_EQ(w().RinduSkaits, 0);
    enter("4750001000017");
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().shCekaSumma->text(), "   2.15");
}

TEST_F(SaleWindowTest, ClosingTheWindowAnnulsAnOpenReceipt) {
    enter("4750001000031");
    delete POSMain;
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='T'").toInt(), 1);
}

TEST_F(SaleWindowTest, ColumnHeadingsOverTheReceiptList) {
    const auto* header1 = w().findChild<QLabel*>("lbHeader1");
    const auto* header2 = w().findChild<QLabel*>("lbHeader2");
    ASSERT_TRUE(header1 && header2);
    enter("4750001000031");
    EXPECT_EQ(header1->text().simplified(), kVirsraksts1Rinda.simplified());
    EXPECT_TRUE(header2->isHidden());

    w().EkrNosaukDivasRindas = true;
    w().RefreshPirkumuSaraksts();
    EXPECT_EQ(header1->text().simplified(), kVirsraksts1DivasRindas.simplified());
    EXPECT_FALSE(header2->isHidden());
    EXPECT_EQ(header2->text().simplified(), kVirsraksts2DivasRindas.simplified());
}

// A closed return puts the switch back on sale; the figures of a return paid back stay under the
// return's captions (not "Saņemtā nauda 3.64") until the next entry, which shows a sale's.
TEST_F(SaleWindowTest, AClosedReturnKeepsItsCaptionsWhileItsFiguresStand) {
    // Annulled, and paid back in cash (a lone "/" on a return).
    for (const QString& ending : {QStringLiteral("--"), QStringLiteral("/")}) {
        w().PirkumsAtgrieana1Click();
        ASSERT_EQ(w().rdPirkumsStorno->ItemIndex(), 1);
        ASSERT_EQ(w().shSanetanaudaTXT->text(), "Atgrieztā nauda :");
        ASSERT_TRUE(w().Label4->isHidden());
        enter("4750001000031");
        ASSERT_EQ(w().RinduSkaits, 1) << messages().texts().join(" | ").toStdString();
        enter(ending);
        ASSERT_EQ(w().RinduSkaits, 0) << ending.toStdString() << ": " << messages().texts().join(" | ").toStdString();
        EXPECT_EQ(w().rdPirkumsStorno->ItemIndex(), 0) << ending.toStdString();
        EXPECT_TRUE(w().shAtgrnr->isHidden()) << ending.toStdString();
        const bool paidBack = ending == "/";
        EXPECT_EQ(w().shCekaSumma->text().trimmed() != "0.00", paidBack) << ending.toStdString();  // the return's figures stand
        EXPECT_EQ(w().shSanetanaudaTXT->text(), paidBack ? "Atgrieztā nauda :" : "Saņemtā nauda :") << ending.toStdString();
        EXPECT_EQ(w().Label4->isHidden(), paidBack) << ending.toStdString();
    }
    // The next entry is a sale's.
    enter("4750001000031");
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(w().shSanetanaudaTXT->text(), "Saņemtā nauda :");
    EXPECT_FALSE(w().Label4->isHidden());
}

TEST_F(SaleWindowTest, ADatabaseErrorUnderTheSlashKeyIsShownAndTheReceiptStays) {
    enter("4750001000031");
    ASSERT_EQ(w().RinduSkaits, 1);
    exec("ALTER TABLE N_ISI DROP PIEVARTIK3");  // the add-on article offer reads it first
    w().edArtikuls->clear();
    EXPECT_NO_THROW(QTest::keyClick(w().edArtikuls, '/'));
    EXPECT_EQ(messages().texts().size(), 1) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

TEST_F(SaleWindowTest, CancellingACashierChangeKeepsTheCashierAndTheOpenReceipt) {
    enter("4750001000031");
    QTimer::singleShot(0, [] {
        PasswordDlg->shLietotajs->setText("ANNA");
        PasswordDlg->BtAtliktClick();
    });
    EXPECT_NO_THROW(w().Kasieramaia1Click());
    EXPECT_EQ(w().Kasieris, "ADMIN");
    EXPECT_EQ(PasswordDlg->shLietotajs->text(), "ADMIN");
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);

    changeCashier("ANNA", "2");
    EXPECT_EQ(w().RinduSkaits, 1);
}

// Closed with a receipt open whose annulled rows the database refuses: the annulment is printed
// under its number and kept for the next start (its pending file and marker), the cashier told
// why, and the window still goes.
TEST_F(SaleWindowTest, AnAnnulmentWhoseRowsAreRefusedAtCloseIsKeptAndTheWindowGoes) {
    enter("4750001000031");
    exec("CREATE EXCEPTION REALIZ_REFUSED 'REALIZ takes no rows now'");
    exec("CREATE TRIGGER REALIZ_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN EXCEPTION REALIZ_REFUSED; END");
    delete POSMain;  // must not end the process
    EXPECT_TRUE(POSMain.isNull());
    EXPECT_TRUE(printed("ČEKS ANULĒTS"));
    EXPECT_TRUE(messages().texts().join(" | ").contains("REALIZ takes no rows now")) << messages().texts().join(" | ").toStdString();
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(std::filesystem::current_path() / kPendingReceiptFile);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->annulled);
    EXPECT_EQ(kept->number, 2);
    EXPECT_EQ(kept->lines.size(), 1u);
}

TEST_F(SaleWindowTest, SellsWhatAnotherProgramChangedWhileTheTillRuns) {
    enter("4750001000017");  // bread at 2.15: the look-up has run
    ASSERT_EQ(w().RinduSkaits, 1);

    ASSERT_NO_FATAL_FAILURE(testsupport::changeDemoItemsFromAnotherProcess(databaseFile(), "9002", 3.30));

    enter("4750001000017");
    EXPECT_EQ(w().shCekaSumma->text(), "  12.14");
    // An article not found stops at a dialog: closed, the failure shows instead of a wait.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    enter("9002");
    ASSERT_EQ(w().RinduSkaits, 3) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().shCekaSumma->text(), "  15.44");
    enter("4750001000024");
    ASSERT_EQ(w().RinduSkaits, 4);
    bool renamed = false;
    for (int i = 0; i < w().PirkumuSaraksts->count(); ++i)
        renamed = renamed || w().PirkumuSaraksts->item(i)->text().contains("Baltmaize jaunā");
    EXPECT_TRUE(renamed);
}

// A cashier without one right, every road to what it guards: each is refused with the right's
// message and leaves the till as it was (nothing printed, the receipt and the mode unchanged).
// The greyed controls show the cashier the same: without the Z right both Z items are greyed, so
// Ctrl+Z reaches neither. A driving program's commands are answered with the refusal.
struct RightRoad {
    const char* name;
    CashierRight right;
    std::function<void(TPOSMain&)> before;  // with every right: the receipt the road acts on
    std::function<void(TPOSMain&)> road;
    const char* command;                     // a driving program's command file instead, or null
};

void PrintTo(const RightRoad& r, std::ostream* os) { *os << r.name; }

class CashierRights : public SaleWindowTest, public ::testing::WithParamInterface<RightRoad> {};

void enterText(TPOSMain& w, const QString& text) {
    w.edArtikuls->setText(text);
    w.edArtikulsKeyPress(13);
}

TEST_P(CashierRights, EveryRoadIsRefusedWithTheRightsMessage) {
    const RightRoad& c = GetParam();
    if (c.before) c.before(w());
    const int lines = w().RinduSkaits;
    const double total = w().CekaSumma;
    const int mode = w().rdPirkumsStorno->ItemIndex();
    const QString discount = w().edAtlaide->text();
    printer->waitIdle(100);
    const std::size_t paperBefore = printer->receipt().size();
    switch (c.right) {
    case CashierRight::Returns: w().VarAtgreizt = false; break;
    case CashierRight::ZReport: w().VarZAtskaiti = false; break;
    case CashierRight::Discount: w().VarMainitAtlaidi = false; break;
    case CashierRight::Delete: w().VarDzest = false; break;
    }
    w().ApplyRights();
    messages().clear();
    const QString refusal = RightRefusal({}, c.right);
    if (c.command) {
        std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary) << c.command;
        w().TimerFiskPrinterisTimer();
        const std::string reply = testsupport::readFile(dir() / command_file::kReplyFileName);
        EXPECT_NE(reply.find("Jums nav ties"), std::string::npos) << reply;
        EXPECT_EQ(reply.find("OK"), std::string::npos) << reply;
    } else {
        c.road(w());
        EXPECT_TRUE(messages().shown(refusal)) << messages().texts().join(" | ").toStdString();
    }
    EXPECT_EQ(w().RinduSkaits, lines);
    EXPECT_DOUBLE_EQ(w().CekaSumma, total);
    EXPECT_EQ(w().rdPirkumsStorno->ItemIndex(), mode);
    EXPECT_EQ(w().edAtlaide->text(), discount);
    printer->waitIdle(100);
    EXPECT_EQ(printer->receipt().size(), paperBefore) << printer->paperText();
}

const auto kLine = [](TPOSMain& w) { enterText(w, "3*4750001000185"); };

INSTANTIATE_TEST_SUITE_P(
    Roads, CashierRights,
    ::testing::Values(
        RightRoad{"ZFromItsItem", CashierRight::ZReport, nullptr, [](TPOSMain& w) { w.Zatskaite1Click(); }, nullptr},
        RightRoad{"ZWithTheAnnulledReceipts", CashierRight::ZReport, nullptr,
                  [](TPOSMain& w) {
                      EXPECT_FALSE(w.findChild<QAction*>("Zatskaitekoparanultajiemekiem1")->isEnabled());
                      w.Zatskaitekoparanultajiemekiem1Click();
                  },
                  nullptr},
        RightRoad{"ZFromTheHost", CashierRight::ZReport, nullptr, nullptr, "Z_REPORT:\r\n"},
        RightRoad{"ReturnByF6", CashierRight::Returns, nullptr, [](TPOSMain& w) { w.PirkumsAtgrieana1Click(); }, nullptr},
        RightRoad{"ReturnByNumber", CashierRight::Returns, nullptr,
                  [](TPOSMain& w) {
                      // The switch reached before the right was taken away: the number still asks.
                      w.rdPirkumsStorno->SetItemIndex(1);
                      w.shAtgrnr->setText("1");
                      w.ReturnReceipt();
                      w.rdPirkumsStorno->SetItemIndex(0);
                  },
                  nullptr},
        RightRoad{"ReturnLineTyped", CashierRight::Returns, nullptr,
                  [](TPOSMain& w) {
                      w.rdPirkumsStorno->SetItemIndex(1);
                      enterText(w, "4750001000185");
                      w.rdPirkumsStorno->SetItemIndex(0);
                  },
                  nullptr},
        RightRoad{"ReturnFromTheHost", CashierRight::Returns, nullptr, nullptr,
                  "RETURN:PLU=4750001000185;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=1.99;\r\n"},
        RightRoad{"DiscountFromTheHost", CashierRight::Discount, nullptr, nullptr, "DISC:PRC=10;\r\n"},
        RightRoad{"VoidTheLastLine", CashierRight::Delete, kLine, [](TPOSMain& w) { enterText(w, "-"); }, nullptr},
        RightRoad{"VoidByTheKeypad", CashierRight::Delete, kLine, [](TPOSMain& w) { w.btAnuletRindinuClick(); }, nullptr},
        RightRoad{"TakeBack", CashierRight::Delete, kLine, [](TPOSMain& w) { enterText(w, "-1*4750001000185"); }, nullptr},
        RightRoad{"Annul", CashierRight::Delete, kLine, [](TPOSMain& w) { enterText(w, "--"); }, nullptr},
        RightRoad{"AnnulByTheKeypad", CashierRight::Delete, kLine, [](TPOSMain& w) { w.btAnuletCekuClick(); }, nullptr},
        RightRoad{"DeleteAnEntry", CashierRight::Delete, kLine,
                  [](TPOSMain& w) {
                      w.PirkumuSaraksts->setCurrentRow(0);
                      w.Dzstierakstu1Click();
                  },
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
