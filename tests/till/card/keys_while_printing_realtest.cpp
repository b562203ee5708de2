// A code the cashier (or a scanner that types as a keyboard) types while the receipt just paid is
// printing, with real keys on the real till program under Xvfb: the receipt paid in cash through
// the payment dialog or by card with Enter on "Veikt operāciju", printed at the impact printer's
// 300 ms a line. The code and its Enter, typed once the dialog is gone and before the receipt is
// done, open the next receipt with its line once the till reads the keyboard again; that receipt
// paid, its line is stored and on paper. So do a code and Enter typed while the card dialog waits
// for the terminal's answer.
#include "terminal_real_till.h"

#include "pending_receipt.h"

#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const char* const kPaymentDialog = "^Čeka apmaksa$";
const char* const kMessageBox = "^ $";
const char* const kSaleWindow = "^Tillora Te str";

struct Payment {
    const char* name;
    bool card;  // the total by card (F12), else in cash through the payment dialog ("/")
};

void PrintTo(const Payment& p, std::ostream* os) { *os << p.name; }

class TypingTill : public cardtest::TerminalRealTill {
protected:
    void SetUp() override {
        TerminalRealTill::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
        setupInteger("Printeris", 0);  // the impact printer: 300 ms after each line
    }

    // The receipt's total paid with Enter on the payment's dialog: the payment dialog's cash field
    // given the total, or the card dialog's "Veikt operāciju".
    void payWithEnter(bool card, const QString& total) {
        if (card)
            pressKeys({"F12"});
        else
            typeText("/");
        const QString dialog = waitForWindow(card ? cardtest::kCardDialog : kPaymentDialog);
        ASSERT_FALSE(dialog.isEmpty()) << "no dialog for the payment";
        giveKeyboard(dialog);
        if (!card) typeText(total);
        pressKeys({"Return"});
    }

    bool pendingReceipt() { return fs::exists(dir() / kPendingReceiptFile); }

    bool shows(const std::vector<std::string>& lines, std::size_t from, const std::string& text) {
        return std::any_of(lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

class KeysWhilePrinting : public TypingTill, public ::testing::WithParamInterface<Payment> {};

TEST_P(KeysWhilePrinting, ACodeTypedWhileTheReceiptPrintsOpensTheNextReceipt) {
    const Payment p = GetParam();
    ASSERT_TRUE(startTill());
    typeText("4750001000031");  // Piens 2,5% 1 l, 1.09
    pressKeys({"Return"});
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.09"));
    const std::size_t before = printer->receipt().size();
    ASSERT_NO_FATAL_FAILURE(payWithEnter(p.card, "1.09"));

    // The dialog is gone and the receipt printing: the sale window has the keyboard, as a window
    // manager gives it, and the next customer's sugar is typed, Enter after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer->receipt().size() > before + 2; }, 20000)) << "nothing printed";
    giveKeyboard(waitForWindow(kSaleWindow));
    typeText("4750001000130");  // Cukurs 1 kg, 1.15
    pressKeys({"Return"});
    ASSERT_TRUE(pendingReceipt()) << "the receipt was done before the code was typed";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !pendingReceipt(); }, 30000));
    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.15", std::chrono::seconds(10)))
        << shownText("POSMain/shCekaSumma").value_or("<none>").toStdString() << " / item field \""
        << shownText("POSMain/edArtikuls").value_or("<none>").toStdString() << '"';
    EXPECT_FALSE(windowShown(kMessageBox));
    const std::size_t second = paper().size();

    // The next receipt paid in cash.
    giveKeyboard(waitForWindow(kSaleWindow));
    ASSERT_NO_FATAL_FAILURE(payWithEnter(false, "1.15"));
    EXPECT_TRUE(waitForShownText("POSMain/shSanemts", "1.15", std::chrono::seconds(30)));
    stopTillOncePendingDropped();
    EXPECT_TRUE(shows(paper(), second, "Cukurs 1 kg"));
    EXPECT_FALSE(shows(paper(), second, "Piens"));
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    EXPECT_EQ(value("SELECT ARTIKULS FROM REALIZ WHERE CEKA_NR = (SELECT MAX(CEKA_NR) FROM REALIZ)").toString().trimmed(),
              "4750001000130");
    closeDb();
}

// The card dialog's "Veikt operāciju" pressed and the terminal answering only once the cashier has
// typed the next customer's code and Enter: those keys, typed while the till waits for the
// terminal, press nothing on the dialog. Approved, the receipt is paid once and the code opens the
// next receipt; declined, the terminal's refusal stands on the screen until the cashier closes it,
// and the code is on the receipt still open.
struct Answer {
    const char* name;
    const char* responseCode;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class KeysWhileTerminalWorks : public TypingTill, public ::testing::WithParamInterface<Answer> {};

TEST_P(KeysWhileTerminalWorks, ACodeTypedWhileTheTerminalWorksPressesNothingOnTheDialog) {
    using sim::PaymentTerminalSim;
    const Answer a = GetParam();
    const bool approved = std::string(a.responseCode) == "000";
    terminal.script("1", {});  // taken, answered when the test says
    ASSERT_TRUE(startTill());
    typeText("4750001000031");  // Piens 2,5% 1 l, 1.09
    pressKeys({"Return"});
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.09"));
    ASSERT_NO_FATAL_FAILURE(payWithEnter(true, "1.09"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardtest::requestAmounts(terminal, "0").size() == 1; }, 20000)) << "no request";

    typeText("4750001000130");  // Cukurs 1 kg, 1.15
    pressKeys({"Return"});
    terminal.sendNow({PaymentTerminalSim::frame(PaymentTerminalSim::authorisation(a.responseCode))});
    if (approved) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return paper().size() > 0 && !pendingReceipt(); }, 30000));
        EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", "1.15", std::chrono::seconds(10)))
            << shownText("POSMain/shCekaSumma").value_or("<none>").toStdString() << " / item field \""
            << shownText("POSMain/edArtikuls").value_or("<none>").toStdString() << '"';
    } else {
        // The refusal waits for the cashier.
        const QString box = waitForWindow(kMessageBox);
        ASSERT_FALSE(box.isEmpty()) << "no refusal shown";
        QTest::qWait(1000);
        EXPECT_TRUE(windowShown(kMessageBox));
        EXPECT_TRUE(shownText("/qt_msgbox_label").value_or(QString()).contains("Autorizācijas kļūda (5) !!!"));
        giveKeyboard(box);
        pressKeys({"Return"});
        EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.24", std::chrono::seconds(10)))
            << shownText("POSMain/shCekaSumma").value_or("<none>").toStdString() << " / item field \""
            << shownText("POSMain/edArtikuls").value_or("<none>").toStdString() << '"';
    }
    EXPECT_FALSE(windowShown(cardtest::kCardDialog));
    EXPECT_FALSE(windowShown(kMessageBox));
    EXPECT_EQ(shownText("POSMain/edArtikuls").value_or("<none>"), QString());

    // The receipt open now paid in cash.
    const QString total = approved ? "1.15" : "2.24";
    giveKeyboard(waitForWindow(kSaleWindow));
    ASSERT_NO_FATAL_FAILURE(payWithEnter(false, total));
    EXPECT_TRUE(waitForShownText("POSMain/shSanemts", total, std::chrono::seconds(30)));
    stopTillOncePendingDropped();
    EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), std::vector<std::string>{"109"});
    EXPECT_TRUE(cardtest::requestAmounts(terminal, "1").empty());
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), approved ? 2 : 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ARTIKULS = '4750001000130' AND ANULETS = 'F'").toInt(), 1);
    closeDb();
}

INSTANTIATE_TEST_SUITE_P(Answers, KeysWhileTerminalWorks,
                         ::testing::Values(Answer{"Approved", "000"}, Answer{"Declined", "051"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Payments, KeysWhilePrinting,
                         ::testing::Values(Payment{"Cash", false}, Payment{"Card", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
