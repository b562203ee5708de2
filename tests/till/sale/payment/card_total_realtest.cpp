// The payment dialog on the real till program under Xvfb, worked with a cashier's real keys and a
// mouse click: lines of 0.70 and 0.10 (a total summed as 0.7999999999999999), the card field
// given the exact total and OK clicked takes the payment; a cent more is refused and the dialog
// stays.
#include "real_till.h"

#include <QTest>

#include <algorithm>

namespace {

const char* const kPaymentDialog = "^Čeka apmaksa$";
// The till's messages come in a box with no caption of its own (a blank title).
const char* const kMessageBox = "^ $";

struct CardAmount {
    const char* typed;
    bool taken;
};

void PrintTo(const CardAmount& c, std::ostream* os) { *os << c.typed; }

class CardTotal : public testsupport::RealTillTest, public ::testing::WithParamInterface<CardAmount> {};

TEST_P(CardTotal, OkClickedOnTheCardFieldJudgesTheAmountInCents) {
    const CardAmount c = GetParam();
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('70', 'Tēja', 'gab.', 1, 0.70)");
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('10', 'Maisiņš', 'gab.', 1, 0.10)");
    ASSERT_TRUE(startTill());

    // The sale window has the keyboard, its item field the focus.
    typeText("70");
    pressKeys({"Return"});
    typeText("10");
    pressKeys({"Return"});
    typeText("/");
    const QString dialog = waitForWindow(kPaymentDialog);
    ASSERT_FALSE(dialog.isEmpty()) << "no payment dialog";
    giveKeyboard(dialog);
    pressKeys({"Tab"});  // from the cash field to the card field
    typeText(c.typed);
    // OK is the bottom row's last control, in the dialog's lower right corner.
    const QRect at = geometry(dialog);
    ASSERT_FALSE(at.isEmpty());
    clickAt(at.right() - 40, at.bottom() - 28);

    if (c.taken) {
        EXPECT_TRUE(waitUntilGone(kPaymentDialog, std::chrono::seconds(5)));
        EXPECT_FALSE(windowShown(kMessageBox));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto p = paper();
                return std::any_of(p.begin(), p.end(), [](const std::string& l) { return l.find("Čeks Nr") != std::string::npos; });
            },
            10000));
    } else {
        EXPECT_FALSE(waitForWindow(kMessageBox, std::chrono::seconds(5)).isEmpty()) << "the card amount was not refused";
        EXPECT_TRUE(windowShown(kPaymentDialog));
    }
    // The number is on paper before the receipt is stored: the kill waits for its close to end.
    if (c.taken)
        stopTillOncePendingDropped();
    else
        stopTill();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), c.taken ? 1 : 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_SUM").trimmed().toLongLong(), c.taken ? 80 : 0);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CardTotal, ::testing::Values(CardAmount{"0.80", true}, CardAmount{"0.81", false}),
                         [](const auto& info) { return info.param.taken ? "ExactTotalTaken" : "CentAboveRefused"; });

}  // namespace
