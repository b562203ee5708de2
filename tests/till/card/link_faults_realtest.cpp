// A driving program's card payment on the real till program, on either fiscal-memory kind, with a
// fault on the terminal's line as the purchase request goes out. A request the terminal refused
// (NAK to every send) or that never reached the line (a write the port refused) is declined at
// once with the link's code, and one with no line at all (the terminal's device gone) with the
// connection's fault: nothing cancelled, no unknown outcome, the host answered "EFT - Cancel"
// without anyone at the till. A request the terminal may have taken (sent three
// times with no acknowledgement, taken and answered with a spoiled frame, or taken and answered
// after the till stopped waiting) is cancelled on the terminal at once, with nobody's press: the
// cancellation names the purchase's TransactionID, so the terminal gives back that purchase, or,
// having never made it, says so and takes nothing of another purchase it holds; the till then
// knows it as a plain decline, nothing left to a person. Either way the receipt stays open with no
// card money on record, and the host's cash payment then stores it with nothing on the card. A
// terminal whose device went away and came back takes the next payment.
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "fiscal_kind_till.h"
#include "pending_receipt.h"
#include "recovery_messages.h"
#include "unknown_outcome.h"

#include "control.h"

#include <QRegularExpression>

#include <atomic>
#include <tuple>

namespace {

namespace fs = std::filesystem;

using cardtest::kCardDialog;
using sim::PaymentTerminalSim;

// 4750001000017 costs 2.15.
const QString kCardPayment = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n";

struct LinkFault {
    const char* name;
    // The terminal's fault, armed as it answers the till's state request (the purchase request
    // comes next), and `times` uses of it; none when empty.
    const char* fault;
    int times;
    // The purchase's answer, scripted before the till starts; none: the terminal's own.
    std::vector<sim::TerminalStep> answer;
    // Declined with this message; none: the request may have been taken, and is cancelled.
    const char* refusal;
    // What the host is told last of the payment when it is cancelled.
    QString (*cancelledAnswer)(double);
    // The slips' headings on the paper, in order: a request never taken is declined, one that may
    // have been taken is of unknown outcome (its cancellation's refusal declined).
    std::vector<std::string> slips;
    // The terminal never made the purchase: it answers the cancellation that names it "no such
    // payment".
    bool neverMade = false;
    // Another purchase the terminal holds meanwhile, in cents (0: none), made with another ID.
    long long held = 0;
};

void PrintTo(const LinkFault& row, std::ostream* os) { *os << row.name; }

QString EftCancel(double) { return command_file::messages::kEftCancel; }

const std::string kDeclined = "***      PIRKUMS ATTEIKTS";
const std::string kUnknown = "***      IZNĀKUMS NEZINĀMS";

const LinkFault kFaults[] = {
    {"NakToEverySend", "nak", 3, {}, "Tranzakcija kancelēta (1) !!!\n2104-", nullptr, {kDeclined}},
    {"WriteError", "hold-line", 1, {}, "Tranzakcija kancelēta (1) !!!\n2105-", nullptr, {kDeclined}},
    // The terminal's device gone before the till starts: its port cannot be opened (no slip).
    {"PortGone", "port-gone", 0, {}, "Kļūda savienojumā (1) !!!", nullptr, {}},
    // Never taken by the terminal, which answers the cancellation naming it that it never made it:
    // declined, and nobody is left to check. Another purchase it holds is left as it was.
    {"NoAcknowledgement", "silent", 3, {}, nullptr, EftCancel, {kUnknown, kDeclined}, true},
    {"NoAcknowledgementAnotherHeld", "silent", 3, {}, nullptr, EftCancel, {kUnknown, kDeclined}, true, 1000},
    {"SpoiledAnswer", nullptr, 0, {PaymentTerminalSim::badFrame(PaymentTerminalSim::authorisation("000"))}, nullptr, EftCancel,
     {kUnknown}},
    // Approved, its answer held past the till's wait (shortened below): it never comes in time.
    {"LateAnswer", nullptr, 0,
     {PaymentTerminalSim::frame("2|LUDZU GAIDIET|1"), PaymentTerminalSim::awaitRequest("never"),
      PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))},
     nullptr, EftCancel, {kUnknown}},
};

class LinkFaultTill : public testsupport::OnFiscalKind<cardtest::TerminalRealTill, std::tuple<LinkFault, testsupport::FiscalKind>> {
protected:
    // The till waits 3 s for an answer instead of 120.
    testsupport::EnvironmentValue shortAnswerWait{"PAYVO_ANSWER_WAIT_MS", "3000"};
    std::atomic<bool> faultArmed{false};
};

TEST_P(LinkFaultTill, ARequestNeverTakenIsDeclinedAndOneMaybeTakenIsCancelled) {
    const LinkFault& row = std::get<LinkFault>(GetParam());
    if (!row.answer.empty()) terminal.script("1", row.answer);
    if (row.held) terminal.bookPurchase(row.held, "EARLIER-PURCHASE");
    const bool portGone = row.fault && std::string(row.fault) == "port-gone";
    if (portGone) {
        fs::remove(portsDir() / "COM4");
        fs::create_symlink(dir() / "no-such-device", portsDir() / "COM4");
    } else if (row.fault)
        terminal.whenSent([this, &row](const std::string& frame) {
            if (frame.rfind("B|", 0) == 0 && !faultArmed.exchange(true)) terminal.faults().arm(row.fault, row.times);
        });
    ASSERT_TRUE(startTill());
    sendCommands(kCardPayment);
    ASSERT_NO_FATAL_FAILURE(workCardDialogs(1));
    // Nobody at the till presses anything more: a cancellation goes out by itself (after the
    // request's three sends of 5 s each at most).
    const QStringList paid = waitForReply(std::chrono::seconds(60));
    terminal.releaseLine();
    terminal.waitIdle(100, 5000);
    ASSERT_FALSE(paid.isEmpty()) << "the host was not answered";
    const std::string said = paid.join(" | ").toStdString();
    const bool unknownTold = std::any_of(paid.begin(), paid.end(), [](const QString& l) { return l.startsWith(kUnknownOutcome); });
    if (row.refusal) {
        EXPECT_EQ(paid.last(), command_file::messages::kEftCancel) << said;
        EXPECT_TRUE(paid.join('\n').contains(QString::fromUtf8(row.refusal))) << said;
        EXPECT_FALSE(unknownTold) << said;
        EXPECT_TRUE(terminal.requestsOfType("1").empty()) << "the terminal took a request";
    } else {
        EXPECT_EQ(paid.last(), row.cancelledAnswer(2.15)) << said;
        // Given back: the host is told so before its "EFT - Cancel"; never made: nothing is said
        // of it but the decline.
        EXPECT_EQ(paid.contains(LostAnswerCancelledMessage(2.15)), !row.neverMade) << said;
        EXPECT_FALSE(unknownTold) << said;
        EXPECT_EQ(cardtest::requestAmounts(terminal, "1"), std::vector<std::string>{"215"});
        // The cancellation names the purchase, whether or not the terminal took it.
        const std::vector<std::string> cancelled = cardtest::requestIds(terminal, "1");
        ASSERT_EQ(cancelled.size(), 1u);
        EXPECT_FALSE(cancelled[0].empty());
        EXPECT_NE(cancelled[0], "EARLIER-PURCHASE");
        if (!row.neverMade) {
            EXPECT_EQ(cardtest::requestIds(terminal, "0"), cancelled);
        }
    }
    EXPECT_FALSE(windowShown(kCardDialog)) << "a card dialog waits for a person";
    EXPECT_EQ(terminal.chargedCents(), row.held);
    // Each slip says what is known of its request, and is dated (the terminal gave no date: the
    // till's own).
    std::vector<std::string> headings;
    std::size_t dated = 0;
    const QRegularExpression date("^Datums  \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$");
    for (const std::string& line : paperLinesStarting({kDeclined, kUnknown, "Datums  "})) {
        if (line.starts_with("Datums  ")) {
            EXPECT_TRUE(date.match(QString::fromStdString(line)).hasMatch()) << line;
            ++dated;
        } else {
            headings.push_back(line.starts_with(kDeclined) ? kDeclined : kUnknown);
        }
    }
    EXPECT_EQ(headings, row.slips);
    EXPECT_EQ(dated, row.slips.size());
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    EXPECT_FALSE(kept && kept->holdsCardMoney());

    // The receipt stayed open: the host pays it in cash.
    fs::remove(dir() / command_file::kReplyFileName);
    sendCommands("PAYM:MEDIA=0;AMOUNT=2.15;\r\n");
    EXPECT_EQ(waitForReply(), QStringList{command_file::messages::kOk});
    stopTillOncePendingDropped();
    EXPECT_GT(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 0);
}

// The terminal's device pulled off its port after a payment (a cable pulled, the terminal
// restarted) and plugged back in: a payment while it is gone is refused at once with the
// connection's fault, and the next one after it is back is approved, the till not restarted.
class ReplugTill : public testsupport::OnFiscalKind<cardtest::TerminalRealTill> {};

TEST_P(ReplugTill, ATerminalPluggedBackInTakesTheNextPayment) {
    ASSERT_TRUE(startTill());
    const auto pay = [this](const QString& commands) {
        fs::remove(dir() / command_file::kReplyFileName);
        sendCommands(commands);
        workCardDialogs(1);
        return waitForReply();
    };
    EXPECT_EQ(pay(kCardPayment), (QStringList{command_file::messages::kOk, command_file::messages::kOk}));
    waitUntilReplySettled();
    terminal.waitIdle();

    terminal.unplug();
    const QStringList gone = pay(kCardPayment);
    ASSERT_FALSE(gone.isEmpty()) << "the host was not answered";
    EXPECT_EQ(gone.last(), command_file::messages::kEftCancel) << gone.join(" | ").toStdString();
    EXPECT_TRUE(gone.contains(QStringLiteral("Kļūda savienojumā (1) !!!"))) << gone.join(" | ").toStdString();
    waitUntilReplySettled();

    ASSERT_TRUE(terminal.plugBackIn());
    const QStringList back = pay("PAYM:MEDIA=1;AMOUNT=2.15;\r\n");
    EXPECT_EQ(back, QStringList{command_file::messages::kOk}) << back.join(" | ").toStdString();
    terminal.waitIdle();
    EXPECT_EQ(cardtest::requestAmounts(terminal, "0"), (std::vector<std::string>{"215", "215"}));
    EXPECT_EQ(terminal.chargedCents(), 430);
    stopTillOncePendingDropped();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    closeDb();
    EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 430);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplugTill,
                         ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

INSTANTIATE_TEST_SUITE_P(Kinds, LinkFaultTill,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == testsupport::FiscalKind::Module ? "_Module" : "_Usb");
                         });

}  // namespace
