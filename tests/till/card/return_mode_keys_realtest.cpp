// F6 right after a paid receipt, with real keys on the real till program under Xvfb (no window
// manager), the cash receipts printed at the impact printer's 300 ms a line and the terminal
// (kind 2) simulated on its serial line: the cashier presses F6, clicks the receipt number's field, types
// the number of a sale and Enter, while the till still finishes the receipt before (a sale paid
// with change through the payment dialog, a return paid in cash, a return refunded to the card);
// or presses F6 while the terminal still works on the refund. Once the till has finished, the
// window is in return mode, the number in its field asks to return that sale, and the item field
// holds nothing: a mode the cashier chose is not undone by the receipt closing behind the keys.
#include "terminal_real_till.h"

#include "pending_receipt.h"

#include <QTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using sim::PaymentTerminalSim;

const char* const kMessageBox = "^ $";
const char* const kPaymentDialog = "^Čeka apmaksa$";
const char* const kReturnQuestion = "^TOVEL Tillora 2013$";
const char* const kSaleWindow = "^Tillora Te str";
const char* const kNotFoundBox = "^Vai pārbaudījāt iepriekšējo preci \\?$";
// The sale of the first receipt on a fresh fiscal memory, returned by its number at the end.
constexpr int kSaleNumber = 2;

enum class Before { SaleWithChange, CashReturn, CardReturn, CardReturnAnsweredLate };

struct Road {
    const char* name;
    Before before;
    bool impactPrinter;  // 300 ms a line: the cash receipt still printing as the keys come
};

void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class ReturnModeKeys : public cardtest::TerminalRealTill, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        TerminalRealTill::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
        if (GetParam().impactPrinter) setupInteger("Printeris", 0);
    }

    void giveSaleWindowTheKeyboard() {
        const QString sale = waitForWindow(kSaleWindow);
        ASSERT_FALSE(sale.isEmpty());
        giveKeyboard(sale);
    }
    bool pending() { return fs::exists(dir() / kPendingReceiptFile); }
    void waitUntilStored() { ASSERT_TRUE(QTest::qWaitFor([&] { return !pending(); }, 60000)) << "the receipt was not stored"; }
    bool returnMode() { return shownText("POSMain/shAtgrnr").has_value(); }

    // 2.15 paid with 5.00 through the payment dialog: 2.85 change shown.
    void sellWithChange() {
        enter("4750001000017");
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.15"));
        typeText("/");
        const QString dialog = waitForWindow(kPaymentDialog);
        ASSERT_FALSE(dialog.isEmpty()) << "no payment dialog";
        giveKeyboard(dialog);
        typeText("5");
        pressKeys({"Return"});
    }
    // 1.09 taken back in return mode (F6), paid back in cash ("/" and Enter).
    void returnInCash() {
        pressKeys({"F6"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return returnMode(); }, 5000));
        enter("4750001000031");
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.09"));
        enter("/");
    }
    // The card sale of 1.09 (F12), stored; then returned by its number, the refund's card dialog
    // pressed ("Veikt operāciju"), the terminal answering at once or (`answerLate`) when the test
    // says.
    void returnToTheCard(bool answerLate) {
        enter("4750001000031");
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.09"));
        pressKeys({"F12"});
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
        giveSaleWindowTheKeyboard();
        pressKeys({"F6"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return returnMode(); }, 5000));
        typeReturnNumber(kSaleNumber + 1);
        QString box;
        for (const char* question : {"the return", "the card"}) {
            box = waitForWindow(kReturnQuestion, std::chrono::seconds(15), box);
            ASSERT_FALSE(box.isEmpty()) << "no question for " << question;
            giveKeyboard(box);
            pressKeys({"Return"});
        }
        if (answerLate) terminal.script("1", {});
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, lastDialog_));
    }
    // The receipt number's field clicked (F6 gives the item field the keyboard), the number and
    // Enter.
    void typeReturnNumber(int number) {
        clickAt(741, 93);
        typeText(QString::number(number));
        pressKeys({"Return"});
    }

    std::string screen() {
        return QString("return mode %1, item field \"%2\", message \"%3\"")
            .arg(returnMode())
            .arg(shownText("POSMain/edArtikuls").value_or("(none)"))
            .arg(shownText("/qt_msgbox_label").value_or(QString()))
            .toStdString();
    }

    QString lastDialog_;
};

TEST_P(ReturnModeKeys, F6RightAfterAPaidReceiptStaysAReturn) {
    const Road r = GetParam();
    ASSERT_TRUE(startTill());
    ASSERT_NO_FATAL_FAILURE(sellWithChange());  // the sale returned at the end
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    giveSaleWindowTheKeyboard();

    const bool card = r.before == Before::CardReturn || r.before == Before::CardReturnAnsweredLate;
    switch (r.before) {
    case Before::SaleWithChange: ASSERT_NO_FATAL_FAILURE(sellWithChange()); break;
    case Before::CashReturn: ASSERT_NO_FATAL_FAILURE(returnInCash()); break;
    case Before::CardReturn: ASSERT_NO_FATAL_FAILURE(returnToTheCard(false)); break;
    case Before::CardReturnAnsweredLate:
        ASSERT_NO_FATAL_FAILURE(returnToTheCard(true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cardtest::requestAmounts(terminal, "1").size() == 1; }, 20000))
            << "no refund asked";
        break;
    }
    // At once, the till still at the receipt before. A window the card dialog stands over takes no
    // click: there the cashier presses F6 only (the keyboard is the dialog's while it shows, and
    // the sale window's once it is gone), and types the number once the till has finished.
    ASSERT_TRUE(pending()) << "the receipt was done before the keys";
    if (card) {
        pressKeys({"F6"});
    } else {
        giveSaleWindowTheKeyboard();
        pressKeys({"F6"});
        typeReturnNumber(kSaleNumber);
    }
    if (r.before == Before::CardReturnAnsweredLate)
        terminal.sendNow({PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    if (card) {
        QTest::qWait(3000);
        EXPECT_TRUE(returnMode()) << screen();
        giveSaleWindowTheKeyboard();
        typeReturnNumber(kSaleNumber);
    }

    // A few seconds on, the return is what the screen shows and the number asks to return the sale.
    const QString question = waitForWindow(kReturnQuestion, std::chrono::seconds(10));
    QTest::qWait(2000);
    EXPECT_FALSE(question.isEmpty()) << screen();
    EXPECT_TRUE(windowShown(kReturnQuestion)) << screen();
    EXPECT_TRUE(returnMode()) << screen();
    EXPECT_EQ(shownText("POSMain/edArtikuls").value_or("(none)"), QString()) << screen();
    EXPECT_FALSE(windowShown(kMessageBox)) << screen();
    EXPECT_FALSE(windowShown(kNotFoundBox)) << screen();
    stopTill();
    closeDb();
}

INSTANTIATE_TEST_SUITE_P(Roads, ReturnModeKeys,
                         ::testing::Values(Road{"SaleWithChange", Before::SaleWithChange, true},
                                           Road{"CashReturn", Before::CashReturn, true},
                                           Road{"CardReturn", Before::CardReturn, false},
                                           Road{"CardReturnAnsweredLate", Before::CardReturnAnsweredLate, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
