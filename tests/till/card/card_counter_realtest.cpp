// A driving program's split card payment on the real till program: the terminal (kind 2) on its
// serial line approves the first card row and the second is refused, by the terminal or by the
// cashier's Esc in the card dialog; the program sends the payment again with the approved amount
// kept on the card and the rest in cash. The resent payment is answered "OK", its receipt is
// stored once, and the kept approval is settled on the terminal and its slip printed, as a fresh
// one is.
#include "card_test_support.h"
#include "real_till.h"

#include "control.h"

#include <QTest>

#include <algorithm>

namespace {

const char* const kCardDialog = "^Norēķins ar magnētisko/chip karti$";

// 4750001000017 costs 2.15: 1.00 and 1.15 by card, then 1.00 kept on the card and 1.15 in cash.
const QString kSplitCardPayment = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=1.00;MEDIA=1;AMOUNT=1.15;\r\n";
const QString kResentPayment = "PAYM:MEDIA=1;AMOUNT=1.00;MEDIA=0;AMOUNT=1.15;\r\n";

enum class Refusal { Terminal, Escape };

void PrintTo(Refusal r, std::ostream* os) { *os << (r == Refusal::Terminal ? "declined" : "Esc"); }

class CardAtTheCounter : public testsupport::RealTillTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override {
        RealTillTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(DllRegisterServer(), 0);
        ASSERT_TRUE(terminal.start(portsDir(), "COM4"));
        setupText("EFT", "2");
        setupInteger("CHIPReader", 4);
        setupText("SerialPortSpeed", "115200");
        setupInteger("FiskPrinteris", 1);
    }
    void TearDown() override {
        stopTill();
        if (HasFailure()) std::fprintf(stderr, "terminal's trace:\n%s\n", terminal.trace().text().c_str());
        terminal.stop();
        RealTillTest::TearDown();
    }

    // The terminal's purchase requests, each as its amount in cents.
    std::vector<std::string> purchases() {
        std::vector<std::string> amounts;
        for (const std::string& request : terminal.requestsOfType("1"))
            if (cardtest::field(request, 1) == "0") amounts.push_back(cardtest::field(request, 2));
        return amounts;
    }

    sim::PaymentTerminalSim terminal;
};

TEST_P(CardAtTheCounter, TheResentPaymentIsAnsweredOkAndItsKeptApprovalSettledAndSlipped) {
    const Refusal refusal = GetParam();
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("000"))});
    if (refusal == Refusal::Terminal)
        terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    ASSERT_TRUE(startTill());

    sendCommands(kSplitCardPayment);
    // The card dialog, shown again for the second row.
    const QString first = waitForWindow(kCardDialog);
    ASSERT_FALSE(first.isEmpty()) << "no card dialog for the first row";
    giveKeyboard(first);
    pressKeys({"space"});  // "Veikt operāciju" has the keyboard: 1.00 approved
    const QString second = waitForWindow(kCardDialog, std::chrono::seconds(15), first);
    ASSERT_FALSE(second.isEmpty()) << "no card dialog for the second row";
    giveKeyboard(second);
    // 1.15 declined by the terminal, or the dialog closed by the cashier.
    pressKeys({refusal == Refusal::Terminal ? "space" : "Escape"});
    QStringList reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty()) << "no reply to the split payment";
    EXPECT_EQ(reply.first(), "OK") << reply.join(" | ").toStdString();
    EXPECT_EQ(reply.last(), "EFT - Cancel") << reply.join(" | ").toStdString();
    const std::size_t paperBefore = paper().size();

    sendCommands(kResentPayment);
    reply = waitForReply();
    EXPECT_EQ(reply, QStringList{"OK"}) << reply.join(" | ").toStdString();
    EXPECT_FALSE(windowShown(kCardDialog));

    // One charge the terminal approved, settled once at the close that stored it.
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(purchases(), refusal == Refusal::Terminal ? (std::vector<std::string>{"100", "115"})
                                                        : (std::vector<std::string>{"100"}));
    EXPECT_EQ(terminal.requestsOfType("8"), (std::vector<std::string>{"8|0"}));

    // The receipt and, under it, the slips of the 1.00 the card paid (customer's and merchant's).
    const std::vector<std::string> all = paper();
    const std::vector<std::string> closing(all.begin() + std::ptrdiff_t(std::min(paperBefore, all.size())), all.end());
    const auto count = [&](auto pred) { return std::count_if(closing.begin(), closing.end(), pred); };
    EXPECT_EQ(count([](const std::string& l) { return l.find("Čeks Nr") != std::string::npos; }), 1);
    EXPECT_EQ(count([](const std::string& l) { return l.find("Saglabājiet čeku informācijai !") != std::string::npos; }), 1);
    EXPECT_EQ(count([](const std::string& l) { return l.rfind("Summa :", 0) == 0 && l.find(" 1.00 EUR") != std::string::npos; }), 2);
    EXPECT_EQ(count([](const std::string& l) { return l.find("1.15 EUR") != std::string::npos; }), 0);

    // Stored and counted once, the card's 1.00 among the card money.
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_SUM").trimmed(), "100");
}

INSTANTIATE_TEST_SUITE_P(SecondRow, CardAtTheCounter, ::testing::Values(Refusal::Terminal, Refusal::Escape),
                         [](const auto& info) { return info.param == Refusal::Terminal ? "Declined" : "ClosedWithEsc"; });

}  // namespace
