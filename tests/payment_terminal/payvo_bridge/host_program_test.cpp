// A host program driving every member of the bridge over the serial line and over TCP/IP against
// the simulated terminal.
#include "bridge_fixture.h"
#include "errors.h"

#include <filesystem>
#include <functional>
#include <future>

using namespace bridgetest;
using sim::PaymentTerminalSim;

namespace {

// Runs each test once per line. SetUp switches the bridge to the line under test after the base
// fixture's setup, and report starts zeroed and is reused across calls within a test.
class HostProgramTest : public BridgeTest, public ::testing::WithParamInterface<Line> {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        useLine(GetParam());
    }
    T_Payvo payvo;
    T_PayvoTransactionReport report{};
};

// Blocks until the terminal has taken a request of this type.
void waitForRequest(PaymentTerminalSim& terminal, const std::string& type) {
    // Polls every millisecond, up to 10,000 times (about ten seconds). On time-out it returns
    // without a signal, leaving the expectations that follow to fail.
    for (int i = 0; i < 10'000 && terminal.requestsOfType(type).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// Each test is instantiated for Line::Serial and Line::Tcp, named by lineName.
INSTANTIATE_TEST_SUITE_P(Lines, HostProgramTest, ::testing::Values(Line::Serial, Line::Tcp), lineName);

TEST_P(HostProgramTest, SaleIsAuthorisedAndTheReportFilledFromTheAnswer) {
    // Type 0 with amount 1234. The sent request carries type, amount, receipt reference R1 and
    // currency 978 in the fields checked below.
    auto request = transaction(0, 1234);
    ASSERT_TRUE(payvo.TransactionRequest(&request, &report));
    EXPECT_EQ(report.TransactionReturn, 0);
    EXPECT_STREQ(report.StatusDisplayMsg, "APPROVED");
    EXPECT_STREQ(report.CardName, "VISA");
    EXPECT_STREQ(report.AuthCode, "Auth. code: 480213");
    EXPECT_STREQ(report.AppLabel, "VISA DEBIT");
    EXPECT_STREQ(report.TransactionID, "000000123");
    // The date is checked only for being 14 digits, matching the ddmmyyyyhhnnss layout.
    EXPECT_EQ(std::string(report.TransactionDate).find_first_not_of("0123456789"), std::string::npos) << report.TransactionDate;
    EXPECT_EQ(std::strlen(report.TransactionDate), 14u) << "ddmmyyyyhhnnss";
    EXPECT_STREQ(report.MerchantCashNr, "1");
    EXPECT_EQ(sent("1"), std::vector<std::string>{"1|0|1234|0|1|0|R1|978|||0||4.4.12"});
    EXPECT_TRUE(logged("AUTHORIZATION SUCCESSFUL"));
}

TEST_P(HostProgramTest, ResponseCodesGiveTheirResults) {
    const struct {
        const char* code;
        int transactionReturn;
    } cases[] = {{"000", 0}, {"888", 1}, {"051", 5}};
    for (const auto& c : cases) {
        terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation(c.code))});
        auto request = transaction(1, 500);
        EXPECT_TRUE(payvo.TransactionRequest(&request, &report)) << c.code;
        EXPECT_EQ(report.TransactionReturn, c.transactionReturn) << c.code;
    }
}

TEST_P(HostProgramTest, PrepaidPartFillsThePrepaidFields) {
    // Response 000 with prepaid fields. Its 2500-character description comes back cut to 1999
    // characters.
    terminal.script("1", {PaymentTerminalSim::frame(PaymentTerminalSim::authorisation(
                             "000", 57, {"PREPAID", "LMT KARTE", "500", "30", "60", "2027-01-01", "5.00", "SN77", std::string(2500, 'd')}))});
    auto request = transaction(4, 500);
    // The prepaid code travels as the ninth field of the request, "7" in the expected line.
    request.PrePaidCode = 7;
    ASSERT_TRUE(payvo.TransactionRequest(&request, &report));
    EXPECT_STREQ(report.PrePaidName, "LMT KARTE");
    EXPECT_STREQ(report.PrePaidNominal, "500");
    EXPECT_STREQ(report.PrePaidSerial, "SN77");
    EXPECT_EQ(std::string(report.PrePaidDescription), std::string(1999, 'd')) << "cut at its field";
    EXPECT_EQ(sent("1"), std::vector<std::string>{"1|4|500|0|1|0|R1|978|7||0||4.4.12"});
}

TEST_P(HostProgramTest, CancelAnswerToAnAuthorisationFails) {
    // An answer of type 7 to an authorisation fails the request with TransactionReturn 5.
    terminal.script("1", {PaymentTerminalSim::frame("7|0")});
    auto request = transaction(0, 100);
    EXPECT_FALSE(payvo.TransactionRequest(&request, &report));
    EXPECT_EQ(report.TransactionReturn, 5);
    EXPECT_STREQ(report.StatusDisplayMsg, "Authorisation error.");
}

TEST_P(HostProgramTest, AnswerOfAnotherTypeIsDeclinedAtTheTerminal) {
    // An answer of an unexpected type is declined: the bridge sends "8|1" to the terminal and
    // reports TransactionReturn 4.
    terminal.script("1", {PaymentTerminalSim::frame("E|0")});
    auto request = transaction(0, 100);
    EXPECT_FALSE(payvo.TransactionRequest(&request, &report));
    EXPECT_EQ(report.TransactionReturn, 4);
    EXPECT_STREQ(report.StatusDisplayMsg, "DECLINED");
    EXPECT_EQ(sent("8"), std::vector<std::string>{"8|1"});
}

TEST_P(HostProgramTest, BatchTakesTheStatusAndCollectsThePrintLines) {
    // Type-9 frames are print lines, appended to Receipt with no separator. The closing F frame's
    // status becomes StatusDisplayMsg.
    terminal.script("1", {PaymentTerminalSim::frame("9|SLEGUMS 01"), PaymentTerminalSim::frame("9|KOPA 12.34"),
                          PaymentTerminalSim::frame("F|000")});
    auto request = transaction(9, 1234);
    request.PrintingDevice = 1;
    std::strcpy(request.HostID, "01");
    request.BatchType = 2;
    ASSERT_TRUE(payvo.TransactionRequest(&request, &report));
    EXPECT_EQ(report.TransactionReturn, 0);
    EXPECT_STREQ(report.StatusDisplayMsg, "000");
    EXPECT_STREQ(payvo.Receipt, "SLEGUMS 01KOPA 12.34");
    EXPECT_EQ(sent("1"), std::vector<std::string>{"1|9|0|1|1|0|R1|978||01|0|2|4.4.12"});

    // With status 051 the batch call still returns true, with TransactionReturn 1.
    terminal.script("1", {PaymentTerminalSim::frame("F|051")});
    EXPECT_TRUE(payvo.TransactionRequest(&request, &report));
    EXPECT_EQ(report.TransactionReturn, 1);
}

// The terminal answers the receipt data of a TransactionID, and a transaction 7 naming it, from
// what it did: the purchase R1 it approved, what it holds of it.
TEST_P(HostProgramTest, ReceiptDataRequestFillsTheReport) {
    // Seeds the simulator with an approved purchase R1 of 1230, which the receipt-data request
    // ("10|R1|1|0||") then looks up.
    terminal.bookPurchase(1230, "R1");
    auto request = transaction(7, 0);
    ASSERT_TRUE(payvo.GetTrxReceiptData(&request, &report));
    EXPECT_STREQ(report.CardNumber, "476173******0119");
    EXPECT_STREQ(report.MerchantName, "TILLORA DEMO VEIKALS");
    EXPECT_STREQ(report.RespTransactionAmount, "1230");
    EXPECT_STREQ(report.OperationName, "PIRKUMS");
    EXPECT_EQ(sent("10"), std::vector<std::string>{"10|R1|1|0||"});

    // A type-7 request for the same TransactionID answers from that booked purchase too.
    ASSERT_TRUE(payvo.TransactionRequest(&request, &report));
    EXPECT_STREQ(report.TransactionID, "R1");
    EXPECT_STREQ(report.RespTransactionAmount, "1230");

    // One it never made: "025", naming it.
    std::strcpy(request.TransactionID, "R9");
    // For an unknown TransactionID the call still succeeds, echoing the id with an empty amount.
    ASSERT_TRUE(payvo.GetTrxReceiptData(&request, &report));
    EXPECT_STREQ(report.TransactionID, "R9");
    EXPECT_STREQ(report.RespTransactionAmount, "");
}

TEST_P(HostProgramTest, EncashCollectsThePrintLinesAfterAPrintingSale) {
    auto request = transaction(0, 1230);
    request.PrintingDevice = 1;
    ASSERT_TRUE(payvo.TransactionRequest(&request, &report));
    ASSERT_TRUE(payvo.EncashTransaction());
    // The bridge collects the slip lines with no separator between them (the control joins them
    // with CRLF), and sends the approval "8|0".
    EXPECT_STREQ(payvo.Receipt, "KARTES MAKSAJUMSSUMMA EUR 12.30PALDIES");
    EXPECT_EQ(sent("8"), std::vector<std::string>{"8|0"});
}

TEST_P(HostProgramTest, EncashWithoutPrintCollectionSendsTheApprovalOnly) {
    // With no printing sale before it, encash still sends "8|0" and leaves Receipt empty.
    ASSERT_TRUE(payvo.EncashTransaction());
    EXPECT_STREQ(payvo.Receipt, "");
    EXPECT_EQ(sent("8"), std::vector<std::string>{"8|0"});
}

TEST_P(HostProgramTest, StateAnswerFillsTheRecord) {
    T_PayvoState state{};
    ASSERT_TRUE(payvo.GetState(&state));
    EXPECT_EQ(state.TerminalState, 0);
    EXPECT_EQ(state.ConnectionState, 1);
    EXPECT_STREQ(state.TerminalID, "T0000001");
    EXPECT_STREQ(state.AppVersion, "1.2.3");
    EXPECT_STREQ(state.ProtocolVersion, "4.4.12");
    EXPECT_EQ(sent("A"), std::vector<std::string>{"A|2.2.5.1|4.4.12"});
}

TEST_P(HostProgramTest, StateValuesOutsideTheRange) {
    // TerminalState 12 is out of range and reads as 99, while ConnectionState 3 reads as 1.
    // In-range values 5 and 0 pass through as they are.
    terminal.script("A", {PaymentTerminalSim::frame("B|12|3|T1")});
    T_PayvoState state{};
    ASSERT_TRUE(payvo.GetState(&state));
    EXPECT_EQ(state.TerminalState, 99);
    EXPECT_EQ(state.ConnectionState, 1);
    terminal.script("A", {PaymentTerminalSim::frame("B|5|0|T1")});
    ASSERT_TRUE(payvo.GetState(&state));
    EXPECT_EQ(state.TerminalState, 5);
    EXPECT_EQ(state.ConnectionState, 0);
}

TEST_P(HostProgramTest, StateAndCancelWhileAnAuthorisationWaits) {
    terminal.script("1", {PaymentTerminalSim::frame("2|IEVADIET PIN|1")});  // and then no answer
    auto request = transaction(0, 1000);
    // The sale runs on its own thread so that GetState and Cancel can be called while it is
    // blocked waiting for an answer.
    auto sale = std::async(std::launch::async, [&] { return payvo.TransactionRequest(&request, &report); });
    waitForRequest(terminal, "1");
    settle();

    T_PayvoState state{};
    // While the sale is pending, GetState refuses and returns false, yet it reports TerminalState
    // 1.
    EXPECT_FALSE(payvo.GetState(&state));
    EXPECT_EQ(state.TerminalState, 1);
    int id = -1;
    char info[kPayvoInfoTextSize];
    // The info text holds the last display text the terminal sent during the sale.
    payvo.vcb_GetInfoText(&id, info);
    EXPECT_EQ(id, 0);
    EXPECT_STREQ(info, "IEVADIET PIN");

    // Cancel sends "6". The blocked sale then returns false with the authorisation-error report.
    EXPECT_TRUE(payvo.Cancel());
    EXPECT_FALSE(sale.get());
    EXPECT_EQ(report.TransactionReturn, 5);
    EXPECT_STREQ(report.StatusDisplayMsg, "Authorisation error.");
    EXPECT_EQ(sent("6"), std::vector<std::string>{"6"});
    EXPECT_TRUE(payvo.GetState(&state)) << "the library is free again";
}

TEST_P(HostProgramTest, CancelRefusedByTheTerminalIsNotASuccess) {
    // A cancel answer "7|1" is a refusal and makes Cancel return false, while "7|0" lets it
    // succeed.
    terminal.script("6", {PaymentTerminalSim::frame("7|1")});
    EXPECT_FALSE(payvo.Cancel());
    EXPECT_TRUE(logged("Cancellation refused, the transaction goes on."));
    terminal.script("6", {PaymentTerminalSim::frame("7|0")});
    EXPECT_TRUE(payvo.Cancel());
}

TEST_P(HostProgramTest, CancelIsRefusedWhileHostTotalsRun) {
    // An empty script makes the terminal take IR and stay silent until sendNow, so the totals
    // request is still running when Cancel is tried. No "6" is ever sent.
    terminal.script("IR", {});
    T_HostTotalData totals{};
    auto running = std::async(std::launch::async, [&] { return payvo.GetHostTotal(2, &totals); });
    waitForRequest(terminal, "IR");
    EXPECT_FALSE(payvo.Cancel());
    EXPECT_TRUE(logged("Cancel not allowed!"));
    terminal.sendNow({PaymentTerminalSim::frame("IA|1|0|2|02|4|4000|1|100")});
    EXPECT_TRUE(running.get());
    EXPECT_STREQ(totals.HostID, "02");
    EXPECT_STREQ(totals.DebitTotal, "4000");
    EXPECT_STREQ(totals.CreditTotal, "100");
    EXPECT_TRUE(sent("6").empty());
}

TEST_P(HostProgramTest, HostListWalksThreeHosts) {
    // One answer carries three hosts separated by \x1d, and the extra "x" field of the first is
    // skipped. The walk runs on this single answer, since only one IR request is sent, and it ends
    // with false after the third host.
    terminal.script("IR", {PaymentTerminalSim::frame("IA|0|0|3|01|SWEDBANK|x|\x1d|02|SEB|\x1d|03|CITADELE")});
    T_HostListData host{};
    ASSERT_TRUE(payvo.GetHostList(&host));
    EXPECT_STREQ(host.HostID, "01");
    EXPECT_STREQ(host.HostName, "SWEDBANK");
    ASSERT_TRUE(payvo.GetNextHostList(&host));
    EXPECT_STREQ(host.HostName, "SEB");
    ASSERT_TRUE(payvo.GetNextHostList(&host));
    EXPECT_STREQ(host.HostID, "03");
    EXPECT_STREQ(host.HostName, "CITADELE");
    EXPECT_FALSE(payvo.GetNextHostList(&host));
    EXPECT_EQ(sent("IR"), std::vector<std::string>{"IR|0|"});
}

TEST_P(HostProgramTest, InformationAnswersAreChecked) {
    // Each answer breaks one check of the requested host totals for host 2: the packet type, the
    // information type, the status, a host ID that is not a number, and a host ID other than 2.
    const struct {
        const char* answer;
        const char* logLine;
    } cases[] = {
        {"TA|1|0|2|02", "Got invalid response packet type"},
        {"IA|0|0|2|02", "Got invalid response information type"},
        {"IA|1|5|2|02", "Status code no 0."},
        {"IA|1|0|X|02", "Host ID not valid value."},
        {"IA|1|0|3|02", "Host ID not same as requested."},
    };
    for (const auto& c : cases) {
        terminal.script("IR", {PaymentTerminalSim::frame(c.answer)});
        T_HostTotalData totals{};
        EXPECT_FALSE(payvo.GetHostTotal(2, &totals)) << c.answer;
        EXPECT_TRUE(logged(c.logLine)) << c.answer;
    }
}

TEST_P(HostProgramTest, LoyaltyDataIsRead) {
    T_LoyaltyCardData data{};
    // The loyalty request sends type 2 with the caller's name.
    ASSERT_TRUE(payvo.GetLoyaltyCardData("BONUS", &data));
    EXPECT_STREQ(data.LoyaltyData1, "LOJ1");
    EXPECT_STREQ(data.LoyaltyData2, "LOJ2");
    EXPECT_EQ(sent("IR"), std::vector<std::string>{"IR|2|BONUS"});
    EXPECT_FALSE(payvo.GetLoyaltyCardData("BO\x1cNUS", &data)) << "a separator in the caller's text is not sent";
}

TEST_P(HostProgramTest, TerminalFunctionTextIsBoundedByTheCallersBuffer) {
    // Function 5 with its two parameters is sent as "TR|5|1|0".
    T_PayvoFunctionRequest function{5, 1, 0};
    char text[kPayvoFunctionTextSize];
    ASSERT_TRUE(payvo.TerminalFunction(&function, text));
    EXPECT_STREQ(text, "FUNCTION 5 DONE");
    EXPECT_EQ(sent("TR"), std::vector<std::string>{"TR|5|1|0"});

    // A 3000-character answer text is cut to kPayvoFunctionTextSize - 1 characters so that it fits
    // the caller's buffer with its terminator.
    terminal.script("TR", {PaymentTerminalSim::frame("TA|5|" + std::string(3000, 'z'))});
    ASSERT_TRUE(payvo.TerminalFunction(&function, text));
    EXPECT_EQ(std::string(text), std::string(kPayvoFunctionTextSize - 1, 'z'));

    // An answer for function 6 to a request for function 5 is rejected and logged.
    terminal.script("TR", {PaymentTerminalSim::frame("TA|6|X")});
    EXPECT_FALSE(payvo.TerminalFunction(&function, text));
    EXPECT_TRUE(logged("Got invalid function type form terminal."));
}

TEST_P(HostProgramTest, CardRemoval) {
    // The default script answers at once. A display frame followed by "D|1" makes the wait fail
    // and logs "Card forgotten".
    EXPECT_TRUE(payvo.WaitForCardRemoving());
    terminal.script("C", {PaymentTerminalSim::frame("2|IZNEMIET KARTI|1"), PaymentTerminalSim::frame("D|1")});
    EXPECT_FALSE(payvo.WaitForCardRemoving());
    EXPECT_TRUE(logged("Card forgotten"));
}

TEST_P(HostProgramTest, DisplayTextsBeforeTheAnswerGoToTheInfoText) {
    // Display frames before the answer only update the info text, and the last one, "GAIDIET", is
    // what remains.
    terminal.script("IR", {PaymentTerminalSim::frame("2|SAZINA AR BANKU|1"), PaymentTerminalSim::frame("2|GAIDIET|1"),
                           PaymentTerminalSim::frame("IA|2|0|A|B")});
    T_LoyaltyCardData data{};
    ASSERT_TRUE(payvo.GetLoyaltyCardData("X", &data));
    EXPECT_STREQ(data.LoyaltyData1, "A");
    int id = -1;
    char info[kPayvoInfoTextSize];
    payvo.vcb_GetInfoText(&id, info);
    EXPECT_STREQ(info, "GAIDIET");
}

TEST_P(HostProgramTest, RefusedRequestsLeaveTheLibraryFree) {
    const struct {
        int type;
        int amount;
        int transactionReturn;
    } cases[] = {{5, 100, 3}, {0, 100000000, 2}, {0, -1, 2}};
    for (const auto& c : cases) {
        auto request = transaction(c.type, c.amount);
        EXPECT_FALSE(payvo.TransactionRequest(&request, &report));
        EXPECT_EQ(report.TransactionReturn, c.transactionReturn) << c.type << " " << c.amount;
    }
    T_PayvoState state{};
    EXPECT_TRUE(payvo.GetState(&state));
    EXPECT_TRUE(sent("1").empty());
}

// A failed request ("Authorisation error.") says how it ended on the line, by the same link codes on
// both lines: refused with NAK to every copy, or the link not opened (the terminal's device gone,
// nobody listening on its port), it was never taken; a copy sent with no acknowledgement, one
// acknowledged whose answer never came, or came spoilt (refused, and not sent again), may have
// been done. The same rule as the control's reads it.
TEST_P(HostProgramTest, TheLinkStatusTellsARequestNeverTakenFromOneThatMayHaveBeenDone) {
    const bool serial = GetParam() == Line::Serial;
    // onTheClock defaults to true, and only the NAK case turns it off.
    const struct Case {
        const char* what;
        std::function<void()> terminalDoes;
        int statusCode;
        int acknowledged;
        bool neverTaken;
        // The terminal's NAKs come at once: a clock moved on before the last of them is read would
        // end the send as a time-out, so that case runs on the real clock.
        bool onTheClock = true;
    } cases[] = {
        {"NAK to every send", [&] { terminal.faults().arm("nak", 3); }, 2104, 0, true, false},
        {"the link not opened",
         [&] {
             payvo_bridge::BridgeSettings s;
             s.tcp = !serial;
             s.serialPort = "COM9";
             // COM9 points at a device that does not exist, so opening the serial line fails. Port
             // 1 stands in for a TCP/IP address where nobody listens.
             std::filesystem::create_symlink(dir() / "no-such-device", portsDir() / "COM9");
             s.ipPort = "1";  // nobody listens there
             payvo_bridge::CCom::instance().configure(s);
         },
         2110, 0, true},
        {"no acknowledgement", [&] { terminal.faults().arm("silent", 3); }, 2102, 0, false},
        {"no answer", [&] { terminal.script("1", {PaymentTerminalSim::awaitRequest("never")}); }, 2102, 1, false},
        {"the answer spoilt", [&] { terminal.faults().arm("bad-check"); }, 2102, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left by an approved request before.
        auto request = transaction(0, 1234);
        // Every case starts after an approved request (code 0, acknowledged 1), so the status read
        // after the failure is shown to have replaced it.
        ASSERT_TRUE(payvo.TransactionRequest(&request, &report));
        int code = -7, acknowledged = -7;
        payvo.GetRequestLinkStatus(&code, &acknowledged);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(acknowledged, 1);
        settle();
        // The link is closed so that the fault set up next applies to a freshly opened link.
        payvo_bridge::CCom::instance().close();

        c.terminalDoes();
        terminal.clearRequests();
        // The frame count taken here tells when the failing request has reached the terminal.
        const int framesBefore = terminal.framesReceived();
        if (c.onTheClock) {
            useSteppedClock();
            // The line's drain and the TCP/IP link's pause after connecting pass in small steps
            // until the request is on the line; its waits then run a second at a time.
            EXPECT_FALSE(payvotest::whileAdvancing(stepped, [&] { return payvo.TransactionRequest(&request, &report); },
                                                   [&] {
                                                       // Stepping stops once the terminal has received a
                                                       // frame. It stops at once for 2110, where no frame
                                                       // is ever sent.
                                                       if (terminal.framesReceived() > framesBefore || c.statusCode == 2110) return true;
                                                       stepped.advance(10);
                                                       return false;
                                                   }));
            // The real clock is put back before the checks, so settle and the next case run on
            // real time.
            platform::setClock(nullptr);
        } else {
            EXPECT_FALSE(payvo.TransactionRequest(&request, &report));
        }
        EXPECT_EQ(report.TransactionReturn, 5);
        EXPECT_STREQ(report.StatusDisplayMsg, "Authorisation error.");
        payvo.GetRequestLinkStatus(&code, &acknowledged);
        EXPECT_EQ(code, c.statusCode);
        EXPECT_EQ(acknowledged, c.acknowledged);
        // The request counts as never taken only for 2104 and 2110 with no acknowledgement. Code
        // 2102 counts as possibly done, whether acknowledged or not.
        EXPECT_EQ(payvo::RequestNeverTaken(code, acknowledged != 0), c.neverTaken);
        settle();
        payvo_bridge::CCom::instance().close();
        // Restores the line settings, which the "link not opened" case overwrote.
        useLine(GetParam());
    }
}
