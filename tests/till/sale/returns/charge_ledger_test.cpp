// The record of card cancellations by the charge each names: what it keeps as asked, given or
// declined, read back as written (records of earlier tills too), a spoiled record set aside; and
// what each charge of a receipt still holds by it.
#include "charge_ledger.h"
#include "pending_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using State = CancellationState;
using Ledger = std::vector<ChargeCancellation>;

std::filesystem::path LedgerPath(const std::filesystem::path& folder) { return folder / kChargeCancellationsFile; }

void WriteLedgerText(const std::filesystem::path& folder, const QByteArray& text) {
    QFile file(QString::fromStdString(LedgerPath(folder).string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// What each charge holds is what the terminal holds: the refunds the till booked (stored returns',
// the open return's) and every cancellation on record naming it, given back or of unknown outcome,
// whichever took more; a charge that declined one during the return holds nothing for it, and the
// declined one took nothing of it.
TEST(ReceiptReturnPayment, ChargesHeldCountEveryCancellationOnRecord) {
    const auto card = [](long long cents, const char* id) { return ApprovedCard{double(cents) / 100, kCardKind, "T", {}, id}; };
    const std::vector<ApprovedCard> sold{card(300, "a"), card(686, "b")};
    const struct {
        std::vector<ApprovedCard> booked;  // less the stored returns' refunds
        std::vector<ApprovedCard> refunded;
        Ledger ledger;
        std::vector<long long> held;
        long long possiblyGiven;
    } cases[] = {
        {sold, {}, {}, {300, 686}, 0},
        // A cancellation given back for a return that was then annulled: on record only.
        {sold, {}, {{"a", 300, State::Given}}, {0, 686}, 0},
        // One whose answer was lost: possibly taken until settled.
        {sold, {}, {{"a", 300, State::Asked}}, {0, 686}, 300},
        // The open return's refund is on record as well: counted once.
        {sold, {card(-300, "a")}, {{"a", 300, State::Given}}, {0, 686}, 0},
        // A stored return's refund on record, and one from before the record was kept: the larger.
        {{card(200, "a"), card(686, "b")}, {}, {{"b", 186, State::Given}}, {200, 500}, 0},
        {sold, {}, {{"a", 300, State::Declined}, {"b", 100, State::Given}, {"b", 86, State::Asked}}, {0, 500}, 86},
        // Declined after one given back: nothing more of it, and what was given stays counted.
        {sold, {card(-300, "a")}, {{"a", 300, State::Given}, {"b", 686, State::Declined}}, {0, 0}, 0},
        // A cancellation of another receipt's charge takes nothing of these.
        {sold, {}, {{"c", 300, State::Given}, {"c", 50, State::Asked}, {"c", 10, State::Declined}}, {300, 686}, 0},
    };
    for (const auto& c : cases) {
        std::vector<long long> held;
        for (const ApprovedCard& charge : ChargesHeld(sold, c.booked, c.refunded, c.ledger)) held.push_back(Cents(charge.Summa));
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(PossiblyGivenBack(sold, c.ledger), c.possiblyGiven);
    }
}

// A return's card share the charges can no longer give goes to cash, less what a cancellation of
// unknown outcome may have given already: the customer is paid once.
TEST(ReceiptReturnPayment, CardShareTheChargesCannotGiveIsPaidInCash) {
    using Kinds = std::vector<KindCents>;
    const struct {
        Kinds left;
        long long refunded, held, possiblyGiven;
        Kinds expected;
    } cases[] = {
        {{{kCardKind, 986}}, 0, 986, 0, {{kCardKind, 986}}},
        {{{kCardKind, 986}}, 300, 0, 0, {{kCardKind, 300}, {kCashKind, 686}}},
        {{{kCardKind, 986}}, 0, 686, 300, {{kCardKind, 986}}},
        {{{kCardKind, 986}}, 0, 430, 0, {{kCardKind, 430}, {kCashKind, 556}}},
        {{{kCashKind, 100}, {kCardKind, 886}}, 0, 586, 0, {{kCashKind, 400}, {kCardKind, 586}}},
        {{{kCashKind, 100}}, 0, 0, 0, {{kCashKind, 100}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CardShareInCash(c.left, c.refunded, c.held, c.possiblyGiven), c.expected);
}

// Each road the record takes, from an empty folder: asked before it leaves, then given, declined or
// gone once answered, declines dropped as a new return starts; read back as written.
TEST(ChargeLedger, KeepsEachCancellationUntilSettled) {
    using Step = std::function<bool(const std::filesystem::path&)>;
    const auto asked = [](const char* id, long long cents) {
        return Step([=](const std::filesystem::path& f) { return KeepCancellationAsked(f, id, cents); });
    };
    const auto settled = [](const char* id, long long cents, CancellationOutcome outcome) {
        return Step([=](const std::filesystem::path& f) { return SettleCancellation(f, id, cents, outcome); });
    };
    const Step forget = [](const std::filesystem::path& f) { return ForgetDeclines(f); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        Ledger expected;
    } cases[] = {
        {"nothing asked", {forget}, {}},
        {"asked", {asked("a", 300)}, {{"a", 300, State::Asked}}},
        {"given", {asked("a", 300), settled("a", 300, CancellationOutcome::Given)}, {{"a", 300, State::Given}}},
        {"not done", {asked("a", 300), settled("a", 300, CancellationOutcome::NotDone)}, {}},
        {"declined", {asked("a", 300), settled("a", 300, CancellationOutcome::Declined)}, {{"a", 300, State::Declined}}},
        // The first one asked of that charge and amount whose outcome is not known.
        {"two alike",
         {asked("b", 686), asked("b", 686), settled("b", 686, CancellationOutcome::Declined)},
         {{"b", 686, State::Declined}, {"b", 686, State::Asked}}},
        // Settled once: a second answer to the same changes nothing.
        {"settled twice",
         {asked("a", 300), settled("a", 300, CancellationOutcome::Given), settled("a", 300, CancellationOutcome::NotDone)},
         {{"a", 300, State::Given}}},
        {"none asked", {settled("c", 1, CancellationOutcome::Given)}, {}},
        // A new return forgets the declines only: what was given or may have been stays counted.
        {"a new return",
         {asked("a", 300), settled("a", 300, CancellationOutcome::Given), asked("b", 686),
          settled("b", 686, CancellationOutcome::Declined), asked("b", 100), forget},
         {{"a", 300, State::Given}, {"b", 100, State::Asked}}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        for (const Step& step : c.steps) EXPECT_TRUE(step(folder)) << c.name;
        EXPECT_EQ(LoadChargeCancellations(folder), c.expected) << c.name;
    }
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    EXPECT_FALSE(KeepCancellationAsked(folder, "", 100));
    EXPECT_FALSE(KeepCancellationAsked(folder, "a", 0));
    EXPECT_FALSE(KeepCancellationAsked(folder, "a", 100'000'000));
    EXPECT_TRUE(LoadChargeCancellations(folder).empty());
}

// A declined cancellation is written so that a till of before declines were kept reads it as asked
// (possibly given back: it pays nothing twice); the others are written as such a till wrote them.
TEST(ChargeLedger, WritesDeclinesSoAnEarlierTillReadsThemAsAsked) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    ASSERT_TRUE(KeepCancellationAsked(folder, "a", 300));
    ASSERT_TRUE(SettleCancellation(folder, "a", 300, CancellationOutcome::Given));
    ASSERT_TRUE(KeepCancellationAsked(folder, "b", 686));
    ASSERT_TRUE(SettleCancellation(folder, "b", 686, CancellationOutcome::Declined));
    ASSERT_TRUE(KeepCancellationAsked(folder, "b", 86));
    QFile file(QString::fromStdString(LedgerPath(folder).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("cancellations").toArray();
    const QJsonArray expected{QJsonObject{{"id", "a"}, {"cents", 300}, {"given", true}},
                              QJsonObject{{"id", "b"}, {"cents", 686}, {"given", false}, {"declined", true}},
                              QJsonObject{{"id", "b"}, {"cents", 86}, {"given", false}}};
    EXPECT_EQ(entries, expected);
}

// Records as they stand in a folder: an earlier till's (no "declined"), this one's, and spoiled
// ones, which are set aside (they may have stood for money) and read as none.
TEST(ChargeLedger, ReadsEveryRecordAsWrittenAndSetsASpoiledOneAside) {
    const struct {
        const char* name;
        QByteArray text;
        Ledger expected;
        bool setAside;
    } cases[] = {
        {"earlier till", R"({"cancellations":[{"id":"a","cents":300,"given":true},{"id":"b","cents":86,"given":false}]})",
         {{"a", 300, State::Given}, {"b", 86, State::Asked}}, false},
        {"declined", R"({"cancellations":[{"id":"b","cents":686,"given":false,"declined":true}]})", {{"b", 686, State::Declined}}, false},
        {"declined false", R"({"cancellations":[{"id":"b","cents":686,"given":false,"declined":false}]})", {{"b", 686, State::Asked}},
         false},
        {"empty", R"({"cancellations":[]})", {}, false},
        {"amount below one cent", R"({"cancellations":[{"id":"a","cents":-5,"given":true}]})", {}, true},
        {"amount above the terminal's", R"({"cancellations":[{"id":"a","cents":100000000,"given":false}]})", {}, true},
        {"amount with a fraction", R"({"cancellations":[{"id":"a","cents":1.5,"given":false}]})", {}, true},
        {"no charge named", R"({"cancellations":[{"id":"","cents":300,"given":false}]})", {}, true},
        {"given missing", R"({"cancellations":[{"id":"a","cents":300}]})", {}, true},
        {"declined not a flag", R"({"cancellations":[{"id":"a","cents":300,"given":false,"declined":"yes"}]})", {}, true},
        {"given and declined", R"({"cancellations":[{"id":"a","cents":300,"given":true,"declined":true}]})", {}, true},
        {"entry not an object", R"({"cancellations":[3]})", {}, true},
        {"no list", R"({"cancellations":{}})", {}, true},
        {"not JSON", "{\"cancellations\":[", {}, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        WriteLedgerText(folder, c.text);
        EXPECT_EQ(LoadChargeCancellations(folder), c.expected) << c.name;
        EXPECT_EQ(std::filesystem::exists(folder / (std::string(kChargeCancellationsFile) + kUnreadableRecordSuffix)), c.setAside)
            << c.name;
        // What was set aside is not read again: the record starts anew.
        if (c.setAside) {
            EXPECT_TRUE(KeepCancellationAsked(folder, "a", 300)) << c.name;
            EXPECT_EQ(LoadChargeCancellations(folder), (Ledger{{"a", 300, State::Asked}})) << c.name;
        }
    }
}

}  // namespace
