// The walk-away typed with real keys on the real till program under Xvfb: "--" and Enter in the
// item field annul the open receipt; with a card charge standing on it, the charge is cancelled on
// the terminal (kind 2, simulated on its serial line) first, with nobody's press.
#include "terminal_real_till.h"

#include "pending_receipt.h"

#include <QTest>

namespace {

namespace fs = std::filesystem;
using cardtest::kCardDialog;
const char* const kMessageBox = "^ $";
const char* const kSaleWindow = "^Tillora Te str";

struct WalkAway {
    const char* name;
    bool chargeStanding;  // 1.00 of the 2.24 approved on the terminal, the rest's dialog closed
};

void PrintTo(const WalkAway& w, std::ostream* os) { *os << w.name; }

class WalkAwayKeys : public cardtest::TerminalRealTill, public ::testing::WithParamInterface<WalkAway> {
protected:
    void SetUp() override {
        TerminalRealTill::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setupInteger("FiskPrinteris", 0);
    }
    // Every message box the till shows closed with Enter; their texts.
    QStringList closeBoxes() {
        QStringList texts;
        for (QString box; !(box = waitForWindow(kMessageBox, std::chrono::seconds(3), box)).isEmpty();) {
            (void)QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").has_value(); }, 5000);
            texts << shownText("/qt_msgbox_label").value_or(QString());
            giveKeyboard(box);
            pressKeys({"Return"});
        }
        return texts;
    }
};

TEST_P(WalkAwayKeys, MinusMinusAndEnterAnnulTheOpenReceipt) {
    const WalkAway p = GetParam();
    ASSERT_TRUE(startTill());
    typeText("4750001000031");  // Piens 2,5% 1 l, 1.09
    pressKeys({"Return"});
    typeText("4750001000130");  // Cukurs 1 kg, 1.15
    pressKeys({"Return"});
    ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", "2.24"));
    QString last;
    if (p.chargeStanding) {
        typeText("1=1.00/1=1.24");
        pressKeys({"Home"});
        typeText("/");
        pressKeys({"Return"});
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, last));
        ASSERT_NO_FATAL_FAILURE(workCardDialogs(1, last, QStringLiteral("Escape")));
        closeBoxes();
        ASSERT_EQ(terminal.chargedCents(), 100);
        giveKeyboard(waitForWindow(kSaleWindow));
    }

    typeText("--");
    EXPECT_TRUE(waitForShownText("POSMain/edArtikuls", "--"));
    pressKeys({"Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 20000));
    const QStringList said = closeBoxes();
    EXPECT_TRUE(waitForShownText("POSMain/shCekaSumma", "0.00")) << said.join(" | ").toStdString();
    EXPECT_EQ(shownText("POSMain/edArtikuls").value_or("<none>"), QString());
    EXPECT_EQ(terminal.chargedCents(), 0);
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 1);
    closeDb();
}

INSTANTIATE_TEST_SUITE_P(Receipts, WalkAwayKeys,
                         ::testing::Values(WalkAway{"Lines", false}, WalkAway{"ChargeStanding", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
