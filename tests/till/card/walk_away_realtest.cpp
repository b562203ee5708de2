// The real till driven through the command file, on either fiscal-memory kind, with the terminal
// (kind 2) on its serial line. A cashier without the Z, discount and return rights: a driving
// program's Z_REPORT, DISC and RETURN are answered with the right's refusal, and nothing of them is
// done. A sale of 4.47 paid "/1=2.00/1=2.47", the terminal approving the 2.00 and declining the
// 2.47, killed while the 2.00 stands on the open receipt: the next start cancels it on the terminal
// (nobody pressing anything), the terminal and the books both at 0.
#include "terminal_real_till.h"

#include "cashier_rights.h"
#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "fiscal_kind_till.h"
#include "pending_receipt.h"

#include "control.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

const char* const kCardDialog = "^Norēķins ar magnētisko/chip karti$";
const char* const kMessageBox = "^ $";

class WalkAwayTill : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {
protected:
    // The card dialog's next showing worked by the cashier ("Veikt operāciju" has the keyboard).
    void workCardDialog() {
        shownDialog_ = waitForWindow(kCardDialog, std::chrono::seconds(15), shownDialog_);
        ASSERT_FALSE(shownDialog_.isEmpty());
        giveKeyboard(shownDialog_);
        pressKeys({"space"});
    }
    bool onPaper(const std::string& text) {
        const std::vector<std::string> p = paper();
        return std::any_of(p.begin(), p.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    QString shownDialog_;
};

TEST_P(WalkAwayTill, AHostReachesNothingTheCashierMayNot) {
    exec("UPDATE O_USERS SET VARATGREIZT = 'F', VAR_Z_ATSKAITI = 'F', VARMAINITATLAIDI = 'F' WHERE GNOS = 'ADMIN'");
    closeDb();
    ASSERT_TRUE(startTill());
    sendCommands("Z_REPORT:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{RightRefusal({}, CashierRight::ZReport)});
    fs::remove(dir() / command_file::kReplyFileName);
    sendCommands("DISC:PRC=10;\r\nRETURN:PLU=4750001000024;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=1.49;\r\n");
    // Each refused in one shape: the reason, then the line's answer.
    EXPECT_EQ(waitForReply(), (QStringList{RightRefusal({}, CashierRight::Discount), command_file::messages::kRindaNavPievienota,
                                           RightRefusal({}, CashierRight::Returns), command_file::messages::kRindaNavPievienota,
                                           command_file::messages::kCeksBezRindas}));
    EXPECT_FALSE(onPaper("atskaite")) << printer->paperText();
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

TEST_P(WalkAwayTill, AChargeStandingAtAKillIsCancelledByTheNextStart) {
    using sim::PaymentTerminalSim;
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());
    sendCommands("SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n");
    ASSERT_NO_FATAL_FAILURE(workCardDialog());
    ASSERT_NO_FATAL_FAILURE(workCardDialog());
    const QStringList paid = waitForReply();
    ASSERT_FALSE(paid.isEmpty());
    EXPECT_EQ(paid.last(), command_file::messages::kEftCancel) << paid.join(" | ").toStdString();
    fs::remove(dir() / command_file::kReplyFileName);
    const std::optional<PendingReceipt> standing = LoadPendingReceipt(dir() / kPendingReceiptFile);
    ASSERT_TRUE(standing);
    ASSERT_EQ(standing->approvedCards.size(), 1u);
    stopTillOnceReplySettled();  // a power cut, the 2.00 standing

    ASSERT_TRUE(startTill());  // the 2.00's cancellation goes out with nobody's press
    for (QString box; !(box = waitForWindow(kMessageBox, std::chrono::seconds(3), box)).isEmpty();) {
        giveKeyboard(box);
        pressKeys({"Return"});
    }
    stopTillOncePendingDropped();
    EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), (std::vector<std::string>{"200", "247"}));
    EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"200"});
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkAwayTill, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
