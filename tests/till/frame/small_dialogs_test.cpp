/*
 * Drives four small forms straight through their members, their timer handler and Qt key clicks,
 * each built without a parent and shown first. A countdown form shows its seconds in the title and
 * closes on its own, or at once on Enter in its field. A check form closes only by one of its
 * buttons. A PIN form empties its field each time it is shown again. A gift-card form enables its
 * number field only in some modes.
 */
#include "small_dialogs.h"

#include "test_environment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

TEST(GetKvitsNumurs, CountsDownAndTimesOutWithResultTwo) {
    TGetKvitsNumurs form(nullptr);
    form.setWindowTitle("Gaidu numuru...");
    form.Sekundes = 2;
    form.show();
    // Stopping the timer after show() lets the test call tmTimerTimer itself, so each step of the
    // count can be checked between ticks.
    form.tmTimer->stop();  // the test ticks by hand
    EXPECT_EQ(form.Rezultats, 2);
    // The full count shows at once; each tick takes one second off; the tick that shows 0 closes.
    EXPECT_EQ(form.windowTitle(), "(2) Gaidu numuru...");
    form.tmTimerTimer();
    EXPECT_EQ(form.windowTitle(), "(1) Gaidu numuru...");
    EXPECT_TRUE(form.isVisible());
    form.tmTimerTimer();
    EXPECT_EQ(form.windowTitle(), "(0) Gaidu numuru...");
    EXPECT_FALSE(form.isVisible());
    // Rezultats stays 2 when the count runs out, while Enter in the field sets 1, as the next test
    // shows.
    EXPECT_EQ(form.Rezultats, 2);
    EXPECT_EQ(form.Sekundes, 0);
}

TEST(GetKvitsNumurs, EnterInTheFieldAcceptsAtOnce) {
    TGetKvitsNumurs form(nullptr);
    form.Sekundes = 30;
    form.show();
    form.edKvitsNumurs->setText("1234");
    QTest::keyClick(form.edKvitsNumurs, Qt::Key_Return);
    EXPECT_EQ(form.Rezultats, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.edKvitsNumurs->text(), "1234");
}

TEST(VaiParbaudijat, EnterRightAwayLeavesItOpen) {
    TVaiParbaudijat form(nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    form.FormActivate();
    QTest::keyClick(&form, Qt::Key_Return);
    // Neither Return nor Escape closes the form here; only the button click below does.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.btParbaudiju->click();
    EXPECT_FALSE(form.isVisible());
}

// Enter presses the focused button: "Nepārbaudīju" does nothing, "Pārbaudīju" closes the form.
TEST(VaiParbaudijat, EnterOnTheFocusedButtonPressesIt) {
    TVaiParbaudijat form(nullptr);
    form.show();
    QApplication::setActiveWindow(&form);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The form is shown again on each pass because the previous pass's press of btParbaudiju
        // hid it.
        form.show();
        form.btOK->setFocus();
        QTest::keyClick(form.btOK, key);
        EXPECT_TRUE(form.isVisible());
        form.btParbaudiju->setFocus();
        QTest::keyClick(form.btParbaudiju, key);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(PinKods, FieldIsEmptyAtEveryShowing) {
    TPinKods form(nullptr);
    form.show();
    form.shPinKods->setText("9999");
    QTest::keyClick(form.shPinKods, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    // Return accepted and hid the form; showing it again must clear the "9999" typed before.
    form.show();
    EXPECT_TRUE(form.shPinKods->text().isEmpty());
}

TEST(DavanuKartes, NumberFieldFollowsTheModeAndResetGoesBackToNav) {
    TDavanuKartes form(nullptr);
    EXPECT_EQ(form.grpDAvKartes->ItemIndex(), 0);
    EXPECT_FALSE(form.shDMNumurs->isEnabled());
    form.grpDAvKartes->Item(1)->click();
    EXPECT_TRUE(form.shDMNumurs->isEnabled());
    form.shDMNumurs->setText("777");
    form.grpDAvKartes->Item(0)->click();
    EXPECT_FALSE(form.shDMNumurs->isEnabled());
    // Item 2 is chosen before Reset to show that Reset brings the group back to index 0 from
    // another mode, clears the "777" still in the field and disables it.
    form.grpDAvKartes->Item(2)->click();
    form.Reset();
    EXPECT_EQ(form.grpDAvKartes->ItemIndex(), 0);
    EXPECT_TRUE(form.shDMNumurs->text().isEmpty());
    EXPECT_FALSE(form.shDMNumurs->isEnabled());
}

}  // namespace
