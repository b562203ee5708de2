// A driving program's card payment on the real till program, on either fiscal-memory kind, with a
// fault on the terminal's line as the purchase request goes out. A request the terminal refused
// (NAK to every send) or that never reached the line (a write the port refused) is declined at
// once with the link's code, and one with no line at all (the terminal's device gone) with the
// connection's fault: nothing asked of the terminal, no unknown outcome, the host answered "EFT -
// Cancel" without anyone at the till. A request the terminal may have taken (sent three times with
// no acknowledgement, taken and dropped, taken and answered with a spoiled frame, taken and
// answered after the till stopped waiting, or its answer lost) is settled at once from the
// terminal's record of the purchase's TransactionID, with nobody's press: one the terminal never
// made is a plain decline (nothing cancelled, nothing left to a person, another purchase it holds
// left as it was), and the receipt stays open with no card money on record, which the host's cash
// payment then stores with nothing on the card; one it holds whole is the row paid, booked with
// its TransactionID, and the receipt closes once with the books equal to the terminal. A terminal
// whose device went away and came back takes the next payment.
#include "terminal_real_till.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "fiscal_kind_till.h"
#include "card_operation.h"
#include "pending_receipt.h"
#include "receipt_store.h"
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
    // Declined with this message; none: the request may have been taken, and is asked of the
    // terminal's record.
    const char* refusal;
    // The slips' headings on the paper, in order: a request never taken is declined, one that may
    // have been taken is of unknown outcome.
    std::vector<std::string> slips;
    // The terminal made the purchase: its record holds it whole, and the row is paid by it.
    bool charged = false;
    // Another purchase the terminal holds meanwhile, in cents (0: none), made with another ID.
    long long held = 0;
};

void PrintTo(const LinkFault& row, std::ostream* os) { *os << row.name; }

const std::string kDeclined = "***      PIRKUMS ATTEIKTS";
const std::string kUnknown = "***      IZNĀKUMS NEZINĀMS";

const LinkFault kFaults[] = {
    {"NakToEverySend", "nak", 3, {}, "Tranzakcija kancelēta (1) !!!\n2104-", {kDeclined}},
    {"WriteError", "hold-line", 1, {}, "Tranzakcija kancelēta (1) !!!\n2105-", {kDeclined}},
    // The terminal's device gone before the till starts: its port cannot be opened (no slip).
    {"PortGone", "port-gone", 0, {}, "Kļūda savienojumā (1) !!!", {}},
    // Never taken by the terminal, whose record has no purchase of that ID: declined, and nobody
    // is left to check. Another purchase it holds is left as it was.
    {"NoAcknowledgement", "silent", 3, {}, nullptr, {kUnknown}},
    {"NoAcknowledgementAnotherHeld", "silent", 3, {}, nullptr, {kUnknown}, false, 1000},
    // Taken and dropped before the terminal did anything.
    {"RequestLost", "lost-request", 1, {}, nullptr, {kUnknown}},
    // Approved, and its answer lost on the way.
    {"AnswerLost", "lost-answer", 1, {}, nullptr, {kUnknown}, true},
    {"SpoiledAnswer", nullptr, 0, {PaymentTerminalSim::badFrame(PaymentTerminalSim::authorisation("000"))}, nullptr,
     {kUnknown}, true},
    // Approved, its answer held past the till's wait (shortened below): it never comes in time.
    {"LateAnswer", nullptr, 0,
     {PaymentTerminalSim::frame("2|LUDZU GAIDIET|1"), PaymentTerminalSim::awaitRequest("never"),
      PaymentTerminalSim::frame(PaymentTerminalSim::authorisation("000"))},
     nullptr, {kUnknown}, true},
};

class LinkFaultTill : public testsupport::OnFiscalKind<cardtest::TerminalRealTill, std::tuple<LinkFault, testsupport::FiscalKind>> {
protected:
    // The till waits 3 s for an answer instead of 120.
    testsupport::EnvironmentValue shortAnswerWait{"PAYVO_ANSWER_WAIT_MS", "3000"};
    std::atomic<bool> faultArmed{false};
};

TEST_P(LinkFaultTill, ARequestNeverTakenIsDeclinedAndOneMaybeTakenIsSettledByTheTerminalsRecord) {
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
    // Nobody at the till presses anything more: the terminal's record is asked by itself (after
    // the request's three sends of 5 s each at most).
    const QStringList paid = waitForReply(std::chrono::seconds(60));
    terminal.releaseLine();
    terminal.waitIdle(100, 5000);
    ASSERT_FALSE(paid.isEmpty()) << "the host was not answered";
    const std::string said = paid.join(" | ").toStdString();
    const bool unknownTold = std::any_of(paid.begin(), paid.end(), [](const QString& l) { return l.startsWith(kUnknownOutcome); });
    EXPECT_FALSE(unknownTold) << said;
    // Nothing is cancelled: a charge is settled by what the terminal's record says of it.
    EXPECT_TRUE(cardtest::requestAmounts(terminal, "1").empty()) << "a cancellation went out";
    const std::vector<std::string> purchases = cardtest::requestIds(terminal, "0");
    if (row.refusal) {
        EXPECT_EQ(paid.last(), command_file::messages::kEftCancel) << said;
        EXPECT_TRUE(paid.join('\n').contains(QString::fromUtf8(row.refusal))) << said;
        EXPECT_TRUE(terminal.requestsOfType("1").empty()) << "the terminal took a request";
    } else {
        EXPECT_EQ(paid.last(), row.charged ? command_file::messages::kOk : command_file::messages::kEftCancel) << said;
        EXPECT_FALSE(paid.contains(LostAnswerCancelledMessage(2.15))) << said;
        // Asked once, by the purchase's own TransactionID (which a terminal that never took the
        // purchase has not seen), never another purchase's.
        const std::vector<std::string> asked = cardtest::requestIds(terminal, std::to_string(kRecordType));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(asked[0].empty());
        EXPECT_NE(asked[0], "EARLIER-PURCHASE");
        EXPECT_TRUE(purchases.empty() || purchases == asked);
        EXPECT_EQ(purchases.size(), row.fault && std::string(row.fault) == "silent" ? 0u : 1u);
    }
    EXPECT_FALSE(windowShown(kCardDialog)) << "a card dialog waits for a person";
    EXPECT_EQ(terminal.chargedCents(), row.held + (row.charged ? 215 : 0));
    // Each slip of a request not paid says what is known of it, and is dated (the terminal gave
    // no date: the till's own); a paid one's approval slips follow its receipt.
    std::vector<std::string> headings;
    std::size_t dated = 0;
    const QRegularExpression date("^Datums  \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$");
    for (const std::string& line : paperLinesStarting({kDeclined, kUnknown, "Datums  "})) {
        if (line.starts_with("Datums  ")) {
            EXPECT_TRUE(row.charged || date.match(QString::fromStdString(line)).hasMatch()) << line;
            ++dated;
        } else {
            headings.push_back(line.starts_with(kDeclined) ? kDeclined : kUnknown);
        }
    }
    EXPECT_EQ(headings, row.slips);
    if (!row.charged) {
        EXPECT_EQ(dated, row.slips.size());
    }
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    EXPECT_FALSE(kept && kept->holdsCardMoney());

    if (row.charged) {
        // Paid by the charge the terminal holds: closed once, booked as the terminal holds it.
        stopTillOncePendingDropped();
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 1);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
        const std::vector<ApprovedCard> booked = CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ").toString());
        ASSERT_EQ(booked.size(), 1u);
        EXPECT_DOUBLE_EQ(booked[0].Summa, 2.15);
        EXPECT_EQ(booked[0].transactionId.toStdString(), cardtest::requestIds(terminal, "0").at(0));
        closeDb();
        EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), 215);
        return;
    }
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
