// The sale window of the real till program under Xvfb, worked with a cashier's real keys. The "was
// the previous item checked" box, for an article not found and for an item's age notice: Enter at
// once leaves it standing (the focus starts on "Nepārbaudīju", which does nothing); Tab to
// "Pārbaudīju" and Enter or Space closes it, as a click does, and the item field takes the next
// code, and so does a code typed before the box showed. F6 after a paid receipt leaves its sums as
// they were.
#include "real_till.h"

#include "payment_text.h"
#include "sale_engine.h"

#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

struct Stop {
    const char* what;
    const char* code;
    const char* caption;  // the box's window name, as a regular expression
    const char* key;      // pressed on "Pārbaudīju"
    const char* total;    // the receipt's total once the box is closed
    const char* field = nullptr;  // the key that takes the code's field first (none: the item field)
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.what << " " << s.key; }

class CheckBoxKeys : public testsupport::RealTillTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(CheckBoxKeys, TheFocusedButtonTakesEnterAndSpace) {
    const Stop s = GetParam();
    ASSERT_TRUE(startTill());

    typeText(s.code);
    pressKeys({"Return"});
    // An article not found beeps five times, half a second apart, before its box.
    const QString box = waitForWindow(s.caption, std::chrono::seconds(20));
    ASSERT_FALSE(box.isEmpty()) << "no box for " << s.code;
    giveKeyboard(box);
    pressKeys({"Return"});
    QTest::qWait(500);
    EXPECT_TRUE(windowShown(s.caption)) << "Enter on \"Nepārbaudīju\" closed the box";

    pressKeys({"Tab", s.key});
    EXPECT_TRUE(waitUntilGone(s.caption, std::chrono::seconds(5))) << s.key << " on \"Pārbaudīju\" left the box standing";

    // The sale goes on at the keyboard: the item field takes the next code.
    giveKeyboard(waitForWindow("^Tillora Te str"));
    typeText("4750001000017");
    pressKeys({"Return"});
    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", s.total)) << shownText("POSMain/shCekaSumma").value_or("(none)").toStdString();
    stopTill();
    closeDb();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CheckBoxKeys,
    ::testing::Values(Stop{"NotFound", "12345", "^Vai pārbaudījāt iepriekšējo preci \\?$", "Return", "2.15"},
                      Stop{"NotFound", "12345", "^Vai pārbaudījāt iepriekšējo preci \\?$", "space", "2.15"},
                      Stop{"AgeNotice", "4750002000023", "^Preces paziņojums !!!$", "Return", "3.74"},
                      Stop{"AgeNotice", "4750002000023", "^Preces paziņojums !!!$", "space", "3.74"}),
    [](const auto& info) { return std::string(info.param.what) + (std::string(info.param.key) == "space" ? "Space" : "Enter"); });

// A keyboard scanner's next code right behind a code that stops the sale: an article not found
// (five beeps half a second apart, then its box), an item's age notice (its box at once) or a
// customer's code not found (F3, the code and Enter: its box once the customers are read). Typed
// before the box is on the screen, the code and its Enter were typed for the sale window, which the
// box then stands over: they are not lost to it, nor do they press anything on it. The box closed,
// the item field takes them and the line is on the receipt.
class KeysBeforeBox : public CheckBoxKeys {};

TEST_P(KeysBeforeBox, ACodeTypedBeforeTheBoxShowsIsEnteredOnceItIsClosed) {
    const Stop s = GetParam();
    ASSERT_TRUE(startTill());

    // The till held while the keys are typed: they wait behind the first code's Enter, as the
    // scanner's next code does while the till looks the first up and beeps.
    const auto till = pid_t(tillProcessId());
    ASSERT_EQ(::kill(till, SIGSTOP), 0);
    if (s.field) pressKeys({s.field});
    typeText(s.code);
    pressKeys({"Return"});
    typeText("4750001000017");  // Rupjmaize, 2.15
    pressKeys({"Return"});
    ASSERT_EQ(::kill(till, SIGCONT), 0);

    const QString box = waitForWindow(s.caption, std::chrono::seconds(20));
    ASSERT_FALSE(box.isEmpty()) << "no box for " << s.code;
    QTest::qWait(1000);
    EXPECT_TRUE(windowShown(s.caption)) << "the keys typed before it closed the box";
    giveKeyboard(box);
    pressKeys({"Tab", s.key});
    ASSERT_TRUE(waitUntilGone(s.caption, std::chrono::seconds(5)));

    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", s.total, std::chrono::seconds(10)))
        << shownText("POSMain/shCekaSumma").value_or("(none)").toStdString() << " / item field \""
        << shownText("POSMain/edArtikuls").value_or("(none)").toStdString() << '"';
    EXPECT_EQ(shownText("POSMain/edArtikuls").value_or("(none)"), QString());
    EXPECT_FALSE(windowShown(s.caption));
    EXPECT_FALSE(windowShown("^ $")) << shownText("/qt_msgbox_label").value_or(QString()).toStdString();
    stopTill();
    closeDb();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeysBeforeBox,
    ::testing::Values(Stop{"NotFound", "12345", "^Vai pārbaudījāt iepriekšējo preci \\?$", "Return", "2.15"},
                      Stop{"AgeNotice", "4750002000023", "^Preces paziņojums !!!$", "Return", "3.74"},
                      Stop{"CustomerNotFound", "99999", "^ $", "Return", "2.15", "F3"}),
    [](const auto& info) { return std::string(info.param.what); });

const char* const kPaymentDialog = "^Čeka apmaksa$";
const char* const kSaleWindow = "^Tillora Te str";

class SaleWindowKeys : public testsupport::RealTillTest {
protected:
    // Sells 4750001000017 (2.15) and opens the payment dialog with "/", the keyboard given to it.
    void openPaymentOfOneItem() {
        typeText("4750001000017");
        pressKeys({"Return"});
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.15"));
        ASSERT_TRUE(waitForShownText("POSMain/shSanemts", "0.00"));  // no paid receipt's figures
        typeText("/");
        paymentDialog = waitForWindow(kPaymentDialog);
        ASSERT_FALSE(paymentDialog.isEmpty()) << "no payment dialog";
        giveKeyboard(paymentDialog);
    }
    // The message box the till shows (a blank title), its text as `text`, closed with Enter; the
    // payment dialog given the keyboard again.
    void closeMessage(QString& text) {
        const QString box = waitForWindow("^ $", std::chrono::seconds(5));
        ASSERT_FALSE(box.isEmpty()) << "no message";
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").has_value(); }, 5000));
        text = shownText("/qt_msgbox_label").value_or(QString());
        giveKeyboard(box);
        pressKeys({"Return"});
        ASSERT_TRUE(waitUntilGone("^ $"));
        giveKeyboard(paymentDialog);
    }

    QString paymentDialog;
};

// "Summārā atlaide" 150 and Enter is refused in the item field's words and the field keeps the
// focus: the next Enter is the discount's again, never a payment of the receipt.
TEST_F(SaleWindowKeys, ASummaryDiscountAboveAHundredIsRefusedAndPaysNothing) {
    ASSERT_TRUE(startTill());
    ASSERT_NO_FATAL_FAILURE(openPaymentOfOneItem());
    pressKeys({"shift+Tab", "shift+Tab"});  // from the cash field back past "OK" to the discount
    typeText("150");
    ASSERT_TRUE(waitForShownText("CekaApmaksa/shAtlaide", "150"));
    for (int enter = 1; enter <= 2; ++enter) {
        pressKeys({"Return"});
        QString message;
        ASSERT_NO_FATAL_FAILURE(closeMessage(message)) << "Enter " << enter << " was not refused";
        EXPECT_EQ(message, sale_messages::kAtlaidesRobezas) << "Enter " << enter;
        EXPECT_TRUE(windowShown(kPaymentDialog)) << "Enter " << enter;
    }
    QTest::qWait(1000);
    EXPECT_TRUE(windowShown(kPaymentDialog));
    EXPECT_EQ(shownText("POSMain/shSanemts").value_or("(none)").trimmed(), "0.00");
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
}

// "OK" with every field empty says the money received is to be typed and keeps the dialog open;
// the money typed then pays the receipt.
TEST_F(SaleWindowKeys, OkWithNothingTypedAsksForTheMoney) {
    ASSERT_TRUE(startTill());
    ASSERT_NO_FATAL_FAILURE(openPaymentOfOneItem());
    // OK is the bottom row's last control, in the dialog's lower right corner.
    const QRect at = geometry(paymentDialog);
    ASSERT_FALSE(at.isEmpty());
    clickAt(at.right() - 40, at.bottom() - 28);
    QString message;
    ASSERT_NO_FATAL_FAILURE(closeMessage(message)) << "the dialog closed without a word";
    EXPECT_EQ(message, kNoAmountMessage);
    ASSERT_TRUE(windowShown(kPaymentDialog));
    typeText("5");
    pressKeys({"Return"});
    ASSERT_TRUE(waitUntilGone(kPaymentDialog));
    EXPECT_TRUE(waitForShownText("POSMain/shIzdot", "2.85", std::chrono::seconds(15)))
        << shownText("POSMain/shIzdot").value_or("(none)").toStdString();
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND SANEMTS = 5").toInt(), 1);
    closeDb();
}

// The figures of a paid receipt stand until the next entry, through the window's activation as
// the payment dialog closes and F6 (into a return and back): 2.15 paid with 5.00 gives 2.85.
TEST_F(SaleWindowKeys, F6LeavesAPaidReceiptsChangeAsItWas) {
    ASSERT_TRUE(startTill());
    ASSERT_NO_FATAL_FAILURE(openPaymentOfOneItem());
    typeText("5");
    pressKeys({"Return"});
    ASSERT_TRUE(waitUntilGone(kPaymentDialog));
    ASSERT_TRUE(waitForShownText("POSMain/shIzdot", "2.85", std::chrono::seconds(15)));
    for (int press = 0; press < 2; ++press) {
        giveKeyboard(waitForWindow(kSaleWindow));
        pressKeys({"F6"});
        QTest::qWait(300);
        EXPECT_EQ(shownText("POSMain/shCekaSumma").value_or("(none)").trimmed(), "2.15") << "F6 pressed " << press + 1;
        EXPECT_EQ(shownText("POSMain/shSanemts").value_or("(none)").trimmed(), "5.00") << "F6 pressed " << press + 1;
        EXPECT_EQ(shownText("POSMain/shIzdot").value_or("(none)").trimmed(), "2.85") << "F6 pressed " << press + 1;
    }
    stopTillOncePendingDropped();
    closeDb();
}

// A refused entry leaves the item field empty: a keyboard scanner's next code, once the refusal's
// box is closed, is entered alone, not typed behind the refused text and refused with it.
TEST_F(SaleWindowKeys, AScanAfterARefusedEntryIsEnteredAlone) {
    ASSERT_TRUE(startTill());
    typeText("-5*4750001000017");  // a take-back of goods the receipt does not hold
    pressKeys({"Return"});
    const QString box = waitForWindow("^ $");
    ASSERT_FALSE(box.isEmpty()) << "no box for the refused entry";
    const std::string refusal = shownText("/qt_msgbox_label").value_or(QString()).toStdString();
    giveKeyboard(box);
    pressKeys({"Return"});
    ASSERT_TRUE(waitUntilGone("^ $")) << refusal;
    EXPECT_TRUE(waitForShownText("POSMain/edArtikuls", "")) << refusal;
    giveKeyboard(waitForWindow(kSaleWindow));
    typeText("4750001000017");
    pressKeys({"Return"});
    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.15"))
        << shownText("POSMain/shCekaSumma").value_or("(none)").toStdString() << " / item field \""
        << shownText("POSMain/edArtikuls").value_or("(none)").toStdString() << '"';
    EXPECT_FALSE(windowShown("^ $")) << shownText("/qt_msgbox_label").value_or(QString()).toStdString();
    stopTill();
    closeDb();
}

// Enter on the payment dialog's empty cash field pays the receipt in cash: 2.15 received, no change.
TEST_F(SaleWindowKeys, EnterOnTheEmptyCashFieldPaysTheReceipt) {
    ASSERT_TRUE(startTill());
    ASSERT_NO_FATAL_FAILURE(openPaymentOfOneItem());
    pressKeys({"Return"});
    ASSERT_TRUE(waitUntilGone(kPaymentDialog));
    EXPECT_TRUE(waitForShownText("POSMain/shSanemts", "2.15", std::chrono::seconds(15)))
        << shownText("POSMain/shSanemts").value_or("(none)").toStdString();
    EXPECT_TRUE(waitForShownText("POSMain/shIzdot", "0.00"));
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND SANEMTS = 2.15").toInt(), 1);
    closeDb();
}

// A question box of the till reads in Latvian: Ctrl+Z asks whether to print the Z report, "Jā" or
// "Nē"; Esc answers "Nē".
TEST_F(SaleWindowKeys, AQuestionBoxsButtonsReadInLatvian) {
    ASSERT_TRUE(startTill());
    pressKeys({"ctrl+z"});
    const QString box = waitForWindow("^ $");
    ASSERT_FALSE(box.isEmpty()) << "no question for the Z report";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText("/qt_msgbox_buttonbox").has_value(); }, 5000));
    const QStringList buttons = shownText("/qt_msgbox_buttonbox").value_or(QString()).split(u'|');
    EXPECT_TRUE(buttons.contains(QStringLiteral("Jā"))) << buttons.join(" | ").toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Nē"))) << buttons.join(" | ").toStdString();
    EXPECT_EQ(buttons.size(), 2) << buttons.join(" | ").toStdString();
    giveKeyboard(box);
    pressKeys({"Escape"});
    EXPECT_TRUE(waitUntilGone("^ $"));
    stopTill();
    closeDb();
}

}  // namespace
