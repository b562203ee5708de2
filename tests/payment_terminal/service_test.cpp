// The service operations against the simulated terminal: state, card removal, host list and
// totals, loyalty card data and terminal functions.
#include "control.h"
#include "terminal_fixture.h"

using namespace payvo;
using payvotest::TerminalTest;
using sim::PaymentTerminalSim;

namespace {

// Each test gets a fresh control, created after the fixture has the simulated terminal running on
// COM1 and destroyed before the fixture tears down.
class ServiceTest : public TerminalTest {
protected:
    // The base SetUp runs first so the terminal is already listening when the control is built.
    void SetUp() override {
        TerminalTest::SetUp();
        control = std::make_unique<CPayvoCtrl>();
    }
    // The control is reset before the base TearDown, which stops the terminal and closes the
    // process port.
    void TearDown() override {
        control.reset();
        TerminalTest::TearDown();
    }
    T_Payvo& payvo() { return control->payvo(); }
    // Settles first, so a request still arriving on the line is counted before the terminal's
    // requests of that type are read.
    std::vector<std::string> sent(const std::string& type) {
        settle();
        return terminal.requestsOfType(type);
    }
    std::unique_ptr<CPayvoCtrl> control;
};

}  // namespace

// The cases run in order on one control. "B|12|3|T1" gives 99 and 1. An answer other than "B" also
// gives 99, but keeps the connection state 1 left by the case before it.
TEST_F(ServiceTest, StateAnswers) {
    struct Case {
        std::string answer;
        bool result;
        std::int16_t terminalState;
        std::int16_t connectionState;
    } cases[] = {
        {"B|3|0|T1|9.1|4.4.33|SN9|M9", true, 3, 0},
        {"B|12|3|T1", true, 99, 1},
        {"D|0", true, 99, 1},  // another answer: 99, and the connection state remembered from the last
    };
    // Each case scripts the answer to the next "A" request.
    for (const auto& c : cases) {
        terminal.script("A", {PaymentTerminalSim::frame(c.answer)});
        EXPECT_EQ(payvo().GetState(), c.result) << c.answer;
        EXPECT_EQ(payvo().TerminalState, c.terminalState) << c.answer;
        EXPECT_EQ(payvo().ConnectionState, c.connectionState) << c.answer;
    }
    // Fields 3, 4, 6 and 7 of the "B" answer fill TerminalID, AppVersion, TerminalSN and
    // MerchantID. Field 5 is not checked.
    terminal.script("A", {PaymentTerminalSim::frame("B|3|0|T1|9.1|4.4.33|SN9|M9")});
    ASSERT_TRUE(payvo().GetState());
    EXPECT_EQ(payvo().TerminalID, "T1");
    EXPECT_EQ(payvo().AppVersion, "9.1");
    EXPECT_EQ(payvo().TerminalSN, "SN9");
    EXPECT_EQ(payvo().MerchantID, "M9");
    // The "A" request carries the two version strings followed by seven empty fields.
    EXPECT_EQ(sent("A").back(), "A|2.2.5.12|4.4.33|||||||");
}

// The handler calls GetState inside the running transaction's notification. It gets false and
// TerminalState 1, and no "A" goes out.
TEST_F(ServiceTest, StateWhileATransactionRunsSendsNothing) {
    terminal.script("1", {PaymentTerminalSim::frame("2|GAIDU|1")});
    auto recorder = std::make_shared<payvotest::EventRecorder>();
    control->advise(recorder);
    bool state = true;
    std::int16_t terminalState = 0;
    recorder->onFired(kNotification, [&] {
        state = payvo().GetState();
        terminalState = payvo().TerminalState;
        // The authorisation lets the running transaction end.
        terminal.sendNow({PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))});
    });
    payvo().Amount = 100;
    EXPECT_TRUE(payvo().TransactionRequest());
    EXPECT_FALSE(state);
    EXPECT_EQ(terminalState, 1);
    EXPECT_TRUE(sent("A").empty());
}

// Three silences make each acknowledgement wait run out on the stepped clock. GetState then fails
// with TerminalState 88 and ConnectionState 1.
TEST_F(ServiceTest, StateOfASilentTerminal) {
    terminal.faults().arm("silent", 3);
    useSteppedClock();
    EXPECT_FALSE(payvotest::whileAdvancing(stepped, [&] { return payvo().GetState(); }));
    EXPECT_EQ(payvo().TerminalState, 88);
    EXPECT_EQ(payvo().ConnectionState, 1);
}

// The "C" request is answered by a notification and then "D"; StatusCode takes the D's second
// field.
TEST_F(ServiceTest, CardRemoval) {
    const std::pair<std::string, std::int16_t> cases[] = {{"D|0", 0}, {"D|1", 1}};
    for (const auto& [answer, status] : cases) {
        terminal.script("C", {PaymentTerminalSim::frame("2|IZNEMIET KARTI|3"), PaymentTerminalSim::frame(answer)});
        EXPECT_TRUE(payvo().WaitForCardRemoving()) << answer;
        EXPECT_EQ(payvo().StatusCode, status) << answer;
    }
    settle();
    terminal.clearRequests();
    // With only a please-wait, the answer never comes. The clock moves only once the notification
    // is acknowledged, so it can end just the answer wait, leaving StatusCode -1.
    terminal.script("C", {pleaseWait()});
    useSteppedClock();
    EXPECT_FALSE(payvotest::whileAdvancing(stepped, [&] { return payvo().WaitForCardRemoving(); }, controlWaitsForAnswer()));
    EXPECT_EQ(payvo().StatusCode, -1);
}

// Host groups are ID and name, separated by the GS byte. The extra "X" in the first group does not
// change its ID or name.
TEST_F(ServiceTest, HostListWithSeparatorsAndWithOneHost) {
    terminal.script("IR", {PaymentTerminalSim::frame("IA|0|0|2|01|BANKA|X|\x1D|02|BANKB|\x1D")});
    ASSERT_TRUE(payvo().GetHostList());
    EXPECT_EQ(payvo().HostID, "01");
    EXPECT_EQ(payvo().HostName, "BANKA");
    ASSERT_TRUE(payvo().GetNextHostList());
    EXPECT_EQ(payvo().HostID, "02");
    EXPECT_EQ(payvo().HostName, "BANKB");
    EXPECT_FALSE(payvo().GetNextHostList());
    EXPECT_EQ(sent("IR").back(), "IR|0|");

    // A single host needs no trailing GS, and "00" reads as a zero status.
    terminal.script("IR", {PaymentTerminalSim::frame("IA|0|00|1|07|VIENA")});
    ASSERT_TRUE(payvo().GetHostList());
    EXPECT_EQ(payvo().HostID, "07");
    EXPECT_FALSE(payvo().GetNextHostList());

    // An announced count of 0 still succeeds, leaving HostID empty.
    terminal.script("IR", {PaymentTerminalSim::frame("IA|0|0|0")});
    ASSERT_TRUE(payvo().GetHostList());
    EXPECT_EQ(payvo().HostID, "");
    EXPECT_FALSE(payvo().GetNextHostList());

    // A nonzero second or third field, or a count that is not a number, makes the list fail.
    for (const std::string bad : {"IA|0|1|1|01|X", "IA|1|0|1|01|X", "IA|0|0|X"}) {
        terminal.script("IR", {PaymentTerminalSim::frame(bad)});
        EXPECT_FALSE(payvo().GetHostList()) << bad;
    }
}

// Twenty-five hosts are announced but only twenty are kept. The count starts at 1 for the host
// GetHostList already gave.
TEST_F(ServiceTest, AnnouncedHostsBeyondTwentyAreNotKept) {
    std::string answer = "IA|0|0|25";
    for (int i = 1; i <= 25; ++i) answer += "|" + std::to_string(i) + "|H" + std::to_string(i) + "|\x1D";
    terminal.script("IR", {PaymentTerminalSim::frame(answer)});
    ASSERT_TRUE(payvo().GetHostList());
    int hosts = 1;
    while (payvo().GetNextHostList()) ++hosts;
    EXPECT_EQ(hosts, 20);
    EXPECT_EQ(payvo().HostID, "20");
}

// HostID "A1" is refused before any "IR" is sent.
TEST_F(ServiceTest, HostTotals) {
    payvo().HostID = "A1";
    EXPECT_FALSE(payvo().GetHostTotals());
    EXPECT_TRUE(sent("IR").empty());

    // What the terminal did: three purchases of 12.30, 5.00 of one given back.
    for (const char* id : {"P1", "P2", "P3"}) terminal.bookPurchase(1230, id);
    // Type 1 with TransactionID "P2" gives 5.00 back against that purchase, so credits become 1 ×
    // 500 while debits stay 3 × 1230 = 3690.
    payvo().TransactionType = 1;
    payvo().Amount = 500;
    payvo().TransactionID = "P2";
    ASSERT_TRUE(payvo().TransactionRequest());
    ASSERT_EQ(payvo().TransactionReturn, 0);
    payvo().HostID = "1";
    ASSERT_TRUE(payvo().GetHostTotals());
    EXPECT_EQ(sent("IR").back(), "IR|1|1");
    EXPECT_EQ(payvo().RespCurrencyCode, "978");
    EXPECT_EQ(payvo().DebitCount, "3");
    EXPECT_EQ(payvo().DebitTotal, "3690");
    EXPECT_EQ(payvo().CreditCount, "1");
    EXPECT_EQ(payvo().CreditTotal, "500");

    // A nonzero first status field in the totals answer makes GetHostTotals fail.
    terminal.script("IR", {PaymentTerminalSim::frame("IA|1|0|2|978|1|1|1|1")});
    EXPECT_FALSE(payvo().GetHostTotals());
}

// The simulator's default answer gives LOJ1 and LOJ2.
TEST_F(ServiceTest, LoyaltyCardData) {
    ASSERT_TRUE(payvo().GetLoyaltyCardData("MOL"));
    EXPECT_EQ(sent("IR").back(), "IR|2|MOL");
    EXPECT_EQ(payvo().LoyaltyData1, "LOJ1");
    EXPECT_EQ(payvo().LoyaltyData2, "LOJ2");

    struct Case {
        std::string answer;
        bool result;
        std::int16_t status;
    } cases[] = {{"IA|2|05|NEW1|NEW2", true, 5}, {"IA|1|0|X|Y", false, 1}, {"B|2|0|X|Y", false, 99}, {"IA|2", false, 99}};
    // "05" becomes StatusCode 5. A failing answer sets 1 or 99 but leaves LoyaltyData1 as it was;
    // a successful one also leaves it as it was, per the check below.
    for (const auto& c : cases) {
        terminal.script("IR", {PaymentTerminalSim::frame(c.answer)});
        EXPECT_EQ(payvo().GetLoyaltyCardData("MOL"), c.result) << c.answer;
        EXPECT_EQ(payvo().StatusCode, c.status) << c.answer;
        EXPECT_EQ(payvo().LoyaltyData1, "LOJ1") << c.answer;
    }
}

// FunctionType picks the transaction type sent in field 1 of the "1" request. Functions 5 and 10,
// clear type 4, and clear type 1 with HostID "X1" send nothing.
TEST_F(ServiceTest, TerminalFunctions) {
    struct Case {
        std::int16_t function;
        std::int16_t clearType;
        std::string hostId;
        bool runs;
        std::string type;
    } cases[] = {
        {1, 0, "", true, "312"}, {2, 0, "", true, "302"}, {3, 0, "", true, "305"}, {4, 0, "", true, "304"},
        {5, 0, "", false, ""},   {7, 0, "", true, "307"}, {9, 0, "", true, "300"}, {10, 0, "", false, ""},
        {15, 2, "01", true, "403"}, {15, 3, "", true, "404"}, {15, 4, "", false, ""}, {15, 1, "X1", false, ""},
    };
    for (const auto& c : cases) {
        terminal.clearRequests();
        payvo().FunctionType = c.function;
        payvo().ClearType = c.clearType;
        payvo().HostID = c.hostId;
        payvo().Amount = 500;
        // Set to 1 to show a run function clears it: field 16 is empty and the property goes back
        // to 0.
        payvo().bUseECRInput = 1;
        // Each "1" request is answered with a bare EOT, yet the function still counts as run.
        terminal.script("1", {PaymentTerminalSim::raw({0x04})});
        EXPECT_EQ(payvo().TerminalFunction(), c.runs) << c.function;
        auto requests = sent("1");
        if (!c.runs) {
            EXPECT_TRUE(requests.empty()) << c.function;
            continue;
        }
        ASSERT_EQ(requests.size(), 1u) << c.function;
        EXPECT_EQ(sim::ecr::field(requests[0], 1), c.type);
        // The amount goes as 0 even though Amount is 500.
        EXPECT_EQ(sim::ecr::field(requests[0], 2), "0");
        EXPECT_EQ(sim::ecr::field(requests[0], 16), "");  // "UI" cleared
        EXPECT_EQ(payvo().bUseECRInput, 0);
        EXPECT_EQ(sent("8").size(), 1u) << "the encash follows";
    }
}
