// The Z report's key, Ctrl+Z, pressed with real keys in the item field of the real till program
// under Xvfb. A cashier without the Z right (the demo's ANNA), whose menu item is greyed, is told
// why the key does nothing, and no Z is made; a cashier with it (ADMIN) is asked and, answering
// yes, gets exactly one Z.
#include "real_till.h"

#include "cashier_rights.h"
#include "xz_report.h"

#include <QTest>
#include <algorithm>

namespace {

// The till's messages and questions come in a box with a blank title.
const char* const kMessageBox = "^ $";

struct Cashier {
    const char* name;
    const char* password;
    bool mayClose;  // holds VAR_Z_ATSKAITI
};

void PrintTo(const Cashier& c, std::ostream* os) { *os << c.name; }

class ZReportKey : public testsupport::RealTillTest, public ::testing::WithParamInterface<Cashier> {
protected:
    // The box that shows: its text checked, then answered with Return (a question's "Yes").
    void answerBox(const QString& text) {
        const QString box = waitForWindow(kMessageBox);
        ASSERT_FALSE(box.isEmpty()) << "no box for " << text.toStdString();
        EXPECT_TRUE(waitForShownText("/qt_msgbox_label", text)) << shownText("/qt_msgbox_label").value_or("(none)").toStdString();
        giveKeyboard(box);
        pressKeys({"Return"});
        ASSERT_TRUE(waitUntilGone(kMessageBox));
    }
    long long zTitlesPrinted() {
        const std::vector<std::string> lines = paper();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Z atskaites Nr") != std::string::npos; });
    }
};

TEST_P(ZReportKey, CtrlZIsRefusedWithoutTheRightAndMakesOneZWithIt) {
    const Cashier c = GetParam();
    logInAs(c.name, c.password);
    ASSERT_TRUE(startTill());

    pressKeys({"ctrl+z"});
    if (!c.mayClose) {
        ASSERT_NO_FATAL_FAILURE(answerBox(RightRefusal({}, CashierRight::ZReport)));
    } else {
        ASSERT_NO_FATAL_FAILURE(answerBox(kZQuestion));
        // The key again until the window takes it once the Z is printed: its question answered
        // "No".
        QString again;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                giveKeyboard(waitForWindow("^Tillora Te str"));
                pressKeys({"ctrl+z"});
                again = waitForWindow(kMessageBox, std::chrono::seconds(1));
                return !again.isEmpty();
            },
            60000))
            << "no question for the second press";
        giveKeyboard(again);
        pressKeys({"Escape"});
    }
    EXPECT_EQ(zTitlesPrinted(), c.mayClose ? 1 : 0);
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE PIEZIMES LIKE 'Z=%'").toInt(), c.mayClose ? 1 : 0);
    closeDb();
}

INSTANTIATE_TEST_SUITE_P(Cashiers, ZReportKey,
                         ::testing::Values(Cashier{"ANNA", "2", false}, Cashier{"ADMIN", "1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
