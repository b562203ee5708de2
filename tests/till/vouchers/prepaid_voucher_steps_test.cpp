// The voucher steps of the payment against the voucher-service simulator (through the real
// librazevedu.so), the distributor's stand-in object and the receipt printer simulator.
#include "closing_fixture.h"
#include "distributor_stand_in.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "prepaid_voucher_steps.h"
#include "razevedu_client.h"
#include "razevedu.h"
#include "receipt_state.h"
#include "recovery_messages.h"
#include "service_error.h"
#include "voucher_service_sim.h"

#include "library_loader.h"
#include "settings_store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using sim::VoucherServiceSim;

class VoucherStepsTest : public ClosingTest, public VoucherHost {
protected:
    void SetUp() override {
        ClosingTest::SetUp();
        startPrinter(0);
        ASSERT_TRUE(service.start());
        setupText("ZudezoServer", service.baseUrl());
        platform::LoadedLibrary::substitute(RazeveduClient::kLibraryName, RAZEVEDU_LIBRARY);
        settings.PrepaidServVeids = 2;
        settings.ZudezoClientID = "K1";
        settings.ZudezoPasword = "slepens";
        settings.ZudezoUserID = "U7";
        settings.ZudezoLogo[2] = "zudezo";
    }
    void TearDown() override {
        service.stop();
        ClosingTest::TearDown();
    }

    // VoucherHost
    TCekasStavoklis& Ceks() override { return ceks; }
    bool IsReturn() const override { return isReturn; }
    TPrintClass* Printer() override { return print.get(); }
    VoucherSettings Settings() const override { return settings; }
    std::optional<QString> CallDistributor(const QString& method, const QStringList& arguments) override {
        return distributor.Call(method, arguments);
    }
    std::optional<IssuedTopUp> TopUpOnTerminal(int nodala, double charge, const CardRequestHooks& hooks) override {
        if (beforeSending) beforeSending();
        if (!hooks.sending()) return std::nullopt;
        topUps.emplace_back(nodala, charge);
        if (afterSending) afterSending();
        return IssuedTopUp{QString::number(topUps.size()), {}};  // the terminal's reference of an approved top-up
    }
    bool PrintTopUpSlips(const QJsonObject&) override { return true; }
    [[noreturn]] void EndForPrinter() override {
        ++endedForPrinter;
        platform::ui::endProgram();
    }

    bool ReserveVouchers() { return steps.ReserveVouchers(); }
    void AfterPrinting() { steps.AfterPrinting(); }

    void addLine(const QString& artikuls, double cena, int nodala, double atlaide = 0) {
        ceks.CekaRindas[std::size_t(ceks.RinduSkaits++)] = Line(artikuls, cena, 1, nodala, atlaide);
    }
    const TCekaRinda& line(int i) const { return ceks.CekaRindas[std::size_t(i)]; }
    // The three voucher lines of the canned products around an ordinary line.
    void threeVoucherLines(const QString& third = "4750000000003") {
        addLine("4750000000001", 5.00, 70);
        addLine("4001", 1.20, 1);
        addLine("4750000000002", 10.00, 99);
        addLine(third, 7.00, 85);
    }
    std::vector<std::string> soapOperations() const {
        std::vector<std::string> ops;
        for (const auto& r : service.soapRequests()) ops.push_back(r.operation);
        return ops;
    }

    VoucherServiceSim service;
    DistributorStandIn distributor;
    TCekasStavoklis ceks;
    VoucherSettings settings;
    bool isReturn = false;
    int endedForPrinter = 0;
    std::vector<std::pair<int, double>> topUps;  // department and charge of each terminal top-up
    std::function<void()> beforeSending, afterSending;  // what happens around a top-up's sending
    PrepaidVoucherSteps steps{*this};
};

TEST_F(VoucherStepsTest, ServiceSaleReservesEveryVoucherLineThenBuysAndPrintsEach) {
    threeVoucherLines();
    ASSERT_TRUE(ReserveVouchers());
    EXPECT_EQ(line(0).PrepaidAtbilde, "R1");
    EXPECT_EQ(line(1).PrepaidAtbilde, "");
    EXPECT_EQ(line(2).PrepaidAtbilde, "R2");
    EXPECT_EQ(line(3).PrepaidAtbilde, "R3");
    // Each request its own reference, even within one clock step.
    EXPECT_EQ((std::set<QString>{line(0).PrepaidRef, line(2).PrepaidRef, line(3).PrepaidRef}).size(), 3u);
    const auto reserve = service.soapRequests().at(0);
    EXPECT_EQ(reserve.fields.at("productId"), "ean:4750000000001");
    EXPECT_EQ(reserve.fields.at("context/clientId"), "K1");
    EXPECT_EQ(reserve.fields.at("context/password"), "slepens");
    EXPECT_EQ(reserve.fields.at("context/clientUserId"), "U7");

    AfterPrinting();
    EXPECT_EQ(service.bought(), (std::vector<std::string>{"R1", "R2", "R3"}));
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join("|").toStdString();
    const auto p = paper();
    // Per voucher: the reference, the logo (third in the settings: printer logo 3), the text with
    // every line whole, the code as a barcode, and the next receipt's header.
    const auto at = std::find(p.begin(), p.end(), "Reference Nr:");
    ASSERT_NE(at, p.end());
    EXPECT_EQ(*(at + 1), "R1");
    EXPECT_EQ(*(at + 2), "[logo 3]");
    EXPECT_EQ(*(at + 3), "Priekšapmaksas karte");
    EXPECT_EQ(*(at + 4), "Kods: 4750000000001");
    EXPECT_EQ(*(at + 5), "Sērija: S1001");
    EXPECT_EQ(*(at + 6), "[EAN13 4750000000001]");
    EXPECT_EQ(*(at + 7), "");  // the barcode label's own line feeds
    EXPECT_EQ(*(at + 8), "");
    EXPECT_EQ(*(at + 9), "Paldies!") << printer->paperText();
    EXPECT_EQ(std::count(p.begin(), p.end(), "Reference Nr:"), 3);
    EXPECT_NE(std::find(p.begin(), p.end(), "[EAN13 4750000000003]"), p.end());
    EXPECT_EQ(endedForPrinter, 0);
}

TEST_F(VoucherStepsTest, AFailedReservationCancelsTheEarlierOnesAndStops) {
    threeVoucherLines("4759999999999");
    EXPECT_FALSE(ReserveVouchers());
    EXPECT_EQ(messages().texts(), (QStringList{"Unknown product ean:4759999999999", kZudezoReserveFailed}));
    EXPECT_EQ(service.cancelled(), (std::vector<std::string>{"R1", "R2"}));
    EXPECT_TRUE(service.openReservations().empty());
    EXPECT_EQ(soapOperations(), (std::vector<std::string>{"reserveVoucher", "reserveVoucher", "reserveVoucher",
                                                          "cancelVoucherReservation", "cancelVoucherReservation"}));
}

TEST_F(VoucherStepsTest, NetworkAndServiceFailuresAreRefusalsNotCrashes) {
    struct Case {
        const char* what;
        std::function<void(VoucherServiceSim&)> arrange;
        QString told;  // in Latvian: the library's own text goes to its log
    };
    const QString answerFaulty = QString::fromUtf8(razevedu::kServiceAnswerFaulty);
    const Case cases[] = {
        {"HTTP 500", [](VoucherServiceSim& s) { VoucherServiceSim::Faults f; f.http500 = true; s.setFaults(f); }, answerFaulty},
        {"SOAP fault", [](VoucherServiceSim& s) { VoucherServiceSim::Faults f; f.soapFault = true; s.setFaults(f); },
         answerFaulty + "\nVoucher backend unavailable"},
        {"no description", [](VoucherServiceSim& s) { VoucherServiceSim::Faults f; f.noDescription = true; s.setFaults(f); },
         answerFaulty},
        // A service that never answers: given up at the time limit (one second here).
        {"silent",
         [](VoucherServiceSim& s) {
             platform::SettingsStore::current().writeInteger(kRazeveduSettingsKey, kRazeveduTimeoutValue, 1);
             VoucherServiceSim::Faults f;
             f.silent = true;
             s.setFaults(f);
         },
         QString::fromUtf8(razevedu::kServiceSilent)},
        {"refused", [](VoucherServiceSim& s) { s.stop(); }, QString::fromUtf8(razevedu::kServiceUnreachable)},
    };
    addLine("4750000000001", 5.00, 70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(service);
        messages().clear();
        EXPECT_FALSE(ReserveVouchers());
        EXPECT_EQ(messages().texts(), (QStringList{c.told, kZudezoReserveFailed}));
    }
}

TEST_F(VoucherStepsTest, TheTerminalTopsUpEachVoucherLineOfASaleAfterPrinting) {
    settings.PrepaidServVeids = 0;
    settings.EFT = 2;
    addLine("4001", 1.20, 69);
    addLine("4750000000001", 5.00, 70);
    addLine("4002", 1.20, 100);
    ceks.CekaRindas[std::size_t(ceks.RinduSkaits++)] = Line("4750000000002", 2.50, 2, 99, 10, 2);
    ASSERT_TRUE(ReserveVouchers());
    EXPECT_TRUE(topUps.empty());
    AfterPrinting();
    // The charge is the line's amount: 2.50 x 2 x pack 2, less 10 %.
    EXPECT_EQ(topUps, (std::vector<std::pair<int, double>>{{70, 5.00}, {99, 9.00}}));
    EXPECT_TRUE(service.soapRequests().empty());

    topUps.clear();
    isReturn = true;
    AfterPrinting();
    isReturn = false;
    for (const int eft : {0, 3}) {  // no terminal, or the outside library: no top-ups
        settings.EFT = eft;
        AfterPrinting();
    }
    EXPECT_TRUE(topUps.empty());
}

// Nothing can be written where the pending file goes (a folder stands in its place).
void BlockPendingFile() {
    const auto pending = std::filesystem::current_path() / kPendingReceiptFile;
    std::filesystem::remove(pending);
    std::filesystem::create_directory(pending);
}

// A top-up goes to the terminal only once it is on record: not when the receipt's top-ups cannot
// be kept before it is numbered (the payment stops), nor when its request cannot be marked asked
// (it is not issued, so the receipt is not counted with it). An answer that cannot be kept is told.
TEST_F(VoucherStepsTest, ATopUpThatCannotBeRecordedIsNeverSent) {
    settings.PrepaidServVeids = 0;
    settings.EFT = 2;
    addLine("4750000000001", 5.00, 70);
    const auto pending = std::filesystem::current_path() / kPendingReceiptFile;

    BlockPendingFile();
    EXPECT_FALSE(ReserveVouchers());
    EXPECT_EQ(messages().texts(), QStringList{kCardRequestNotRecorded});
    std::filesystem::remove(pending);

    messages().clear();
    ASSERT_TRUE(ReserveVouchers());
    beforeSending = BlockPendingFile;
    AfterPrinting();
    EXPECT_TRUE(topUps.empty());
    EXPECT_FALSE(steps.TopUpsIssued());
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join("|").toStdString();
    std::filesystem::remove(pending);

    ASSERT_TRUE(ReserveVouchers());
    beforeSending = nullptr;
    afterSending = BlockPendingFile;
    AfterPrinting();
    EXPECT_EQ(topUps.size(), 1u);
    EXPECT_TRUE(steps.TopUpsIssued());
    EXPECT_EQ(messages().texts(), QStringList{TopUpAnswerNotRecorded("1")});
}

// A return gives a voucher back only as the voucher its receipt sold: the reference the return by
// number brought along is cancelled before the money goes back, on record (with the open return)
// before it is asked, and once; one the service never issued, one of no receipt's, or one that
// cannot be put on record leaves the money where it is.
TEST_F(VoucherStepsTest, AReturnCancelsTheVoucherItsReceiptSold) {
    RazeveduClient client("K1", "slepens", "U7");
    const QString sold = client.reserveVoucher("4750000000001");
    QString receipt;
    ASSERT_EQ(client.buyReservedVoucher(sold, receipt), sold);
    service.clearRequests();
    const struct {
        const char* name;
        QString reference;  // the return line's: its receipt's voucher
        int atgrIsn;        // the sold row it returns (0: a return of no receipt's)
        bool recorded;      // the open return can be put on record
        bool cancelled;
        QStringList told;
        std::vector<std::string> asked;
    } cases[] = {
        {"its own", sold, 5, true, true, {}, {"cancelTransaction"}},
        {"never issued", "R9", 5, true, false, {QString::fromUtf8(kRazeveduUnknownReference) + "R9", VoucherNotCancelled("R9")},
         {"cancelTransaction"}},
        {"of no receipt", {}, 0, true, false, {kVoucherOnlyByItsReceipt}, {}},
        {"not on record", sold, 5, false, false, {kVoucherCancelNotRecorded}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(std::filesystem::current_path() / kPendingReceiptFile);
        service.clearRequests();
        messages().clear();
        ceks = {};
        isReturn = true;
        addLine("4750000000001", 5.00, 70);
        ceks.CekaRindas[0].PrepaidAtbilde = c.reference;
        ceks.CekaRindas[0].AtgrIsn = c.atgrIsn;
        int kept = 0;
        const auto keepReturn = [&] {
            ++kept;
            return c.recorded;
        };
        EXPECT_EQ(steps.CancelReturnedVouchers(keepReturn), c.cancelled);
        EXPECT_EQ(messages().texts(), c.told);
        EXPECT_EQ(soapOperations(), c.asked);
        EXPECT_EQ(steps.ReturnedVouchersCancelled(), c.cancelled);
        if (!c.cancelled) continue;
        EXPECT_EQ(service.cancelled().back(), sold.toStdString());
        EXPECT_EQ(kept, 1);
        // A second try (the card refused the refund) asks nothing again; the return reserves and
        // buys nothing.
        EXPECT_TRUE(steps.CancelReturnedVouchers(keepReturn));
        EXPECT_TRUE(ReserveVouchers());
        AfterPrinting();
        EXPECT_EQ(soapOperations(), c.asked);
    }
    std::filesystem::remove(std::filesystem::current_path() / kPendingReceiptFile);
}

// A purchase with no code may still stand at the service (its answer lost on the way): it is
// cancelled there and the cashier told to pay the customer back.
TEST_F(VoucherStepsTest, AfterPrintingUnknownLogosOnlySaySoAndFailedPurchasesAreCancelled) {
    // An empty name is no logo, though seven logo settings are empty.
    service.setReceiptText("<img src=\"nezinams\">\r\n<img src=\"\">\r\nKods:\r\n{code}\r\n<barcode digits=\"123\">");
    addLine("4750000000001", 5.00, 70);
    addLine("4750000000002", 10.00, 71);
    ASSERT_TRUE(ReserveVouchers());
    VoucherServiceSim::Faults f;
    f.errorText["buyReservedVoucher"] = "Pirkums atteikts";
    service.setFaults(f);
    AfterPrinting();
    EXPECT_EQ(messages().texts(), (QStringList{"Pirkums atteikts", kZudezoBuyFailed, "Pirkums atteikts", kZudezoBuyFailed,
                                               VoucherPurchaseCancelled("R1"), VoucherPurchaseCancelled("R2")}));
    EXPECT_EQ(service.cancelled(), (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(line(0).PrepaidAtbilde, "");
    const auto before = paper();
    EXPECT_EQ(std::count(before.begin(), before.end(), "Reference Nr:"), 0);

    service.setFaults({});
    ceks = {};
    messages().clear();
    addLine("4750000000001", 5.00, 70);
    ASSERT_TRUE(ReserveVouchers());
    AfterPrinting();
    EXPECT_EQ(messages().texts(), (QStringList{kUnknownLogo + "nezinams", kUnknownLogo}));
    const auto p = paper();
    const auto at = std::find(p.begin(), p.end(), "Kods:");
    ASSERT_NE(at, p.end());
    EXPECT_EQ(*(at + 1), "4750000000001");
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const std::string& l) { return l.rfind("[logo", 0) == 0; }), 0);
}

// A purchase whose code never came, its cancellation asked and the till killed before the record
// let go of it: the start asks once more, and only the service's answer says whether the purchase
// stands no more. A refusal as cancelled before is the first request having gone through and is
// not shown; every other failure leaves the purchase for the cashier to cancel.
TEST_F(VoucherStepsTest, ACancellationAskedAgainIsDoneOnlyWhenTheServiceSaysSo) {
    const auto answering = [](VoucherServiceSim&) {};
    const auto failing = [](VoucherServiceSim& s) {
        VoucherServiceSim::Faults f;
        f.errorText["cancelTransaction"] = "Sistēmas kļūda";
        s.setFaults(f);
    };
    const auto faulting = [](VoucherServiceSim& s) {
        VoucherServiceSim::Faults f;
        f.soapFault = true;
        s.setFaults(f);
    };
    const auto silent = [](VoucherServiceSim& s) {
        platform::SettingsStore::current().writeInteger(kRazeveduSettingsKey, kRazeveduTimeoutValue, 1);
        VoucherServiceSim::Faults f;
        f.silent = true;
        s.setFaults(f);
    };
    struct Case {
        const char* what;
        bool firstWentThrough;
        std::function<void(VoucherServiceSim&)> answer;  // how the service meets the second request
        bool cancelled;
        QStringList shown;  // the library's messages the cashier sees
    };
    const QString faulty = QString::fromUtf8(razevedu::kServiceAnswerFaulty) + "\nVoucher backend unavailable";
    const QString silence = QString::fromUtf8(razevedu::kServiceSilent);
    const Case cases[] = {
        {"first lost, cancelled now", false, answering, true, {}},
        {"first went through, refused as cancelled before", true, answering, true, {}},
        {"first lost, refused for another reason", false, failing, false, {"Sistēmas kļūda"}},
        {"first went through, refused for another reason", true, failing, false, {"Sistēmas kļūda"}},
        {"first lost, a SOAP fault", false, faulting, false, {faulty}},
        {"first went through, a SOAP fault", true, faulting, false, {faulty}},
        {"first lost, no answer", false, silent, false, {silence}},
        {"first went through, no answer", true, silent, false, {silence}},
    };
    const auto pending = std::filesystem::current_path() / kPendingReceiptFile;
    RazeveduClient client("K1", "slepens", "U7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.setFaults({});
        ceks = {};
        addLine("4750000000001", 5.00, 70);
        ASSERT_TRUE(ReserveVouchers());
        const QString reservation = line(0).PrepaidAtbilde;
        QString receipt;
        ASSERT_FALSE(client.buyReservedVoucher(reservation, receipt).isEmpty());
        if (c.firstWentThrough) {
            ASSERT_FALSE(client.cancelTransaction(reservation).isEmpty());
        }
        ASSERT_TRUE(KeepPendingVouchers(pending, {{.reservation = reservation, .cancelling = true}}));
        c.answer(service);
        messages().clear();

        EXPECT_EQ(steps.FinishPending(true),
                  c.cancelled ? VoucherPurchaseCancelled(reservation) : VoucherPurchaseNotCancelled(reservation));
        EXPECT_EQ(messages().texts(), c.shown);
        // Counted while a silent service still holds the request.
        const auto cancelled = service.cancelled();
        EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), reservation.toStdString()),
                  c.firstWentThrough || c.cancelled ? 1 : 0);
        EXPECT_TRUE(LoadPendingVouchers(pending).empty());
    }

    // A reservation's cancellation asked again: refused as no longer open (here: bought), which
    // leaves nothing to cancel, so nothing is shown.
    service.setFaults({});
    ceks = {};
    addLine("4750000000001", 5.00, 70);
    ASSERT_TRUE(ReserveVouchers());
    QString receipt;
    ASSERT_FALSE(client.buyReservedVoucher(line(0).PrepaidAtbilde, receipt).isEmpty());
    ASSERT_TRUE(KeepPendingVouchers(pending, {{.reservation = line(0).PrepaidAtbilde, .cancelling = true}}));
    messages().clear();
    EXPECT_EQ(steps.FinishPending(false), "");
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join("|").toStdString();
    EXPECT_TRUE(LoadPendingVouchers(pending).empty());
}

// A file written before purchases stopped carrying "buying" is read as it stands (its mark is not
// taken for a top-up asked of the terminal), and the start that finishes its paid receipt buys and
// prints the voucher; what is written now carries only what a start reads.
TEST_F(VoucherStepsTest, APendingFileOfAnEarlierVersionIsFinished) {
    addLine("4750000000001", 5.00, 70);
    ASSERT_TRUE(ReserveVouchers());
    const auto pending = std::filesystem::current_path() / kPendingReceiptFile;
    const QJsonObject old{{"reservation", "R1"}, {"reference", ""}, {"receipt", ""}, {"printed", false},
                          {"buying", true}, {"cancelling", false}, {"topUp", false}};
    ASSERT_TRUE(WritePendingJson(pending, QJsonObject{{"vouchers", QJsonArray{old}}}));
    const std::vector<PendingVoucher> read = LoadPendingVouchers(pending);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].reservation, "R1");
    EXPECT_FALSE(read[0].cancelling);
    EXPECT_FALSE(read[0].asked);

    ASSERT_TRUE(KeepPendingVouchers(pending, read));
    const QJsonObject written =
        ReadPendingJson(pending, PendingFileReadable).value_or(QJsonObject())["vouchers"].toArray().at(0).toObject();
    EXPECT_EQ(written.keys(), (QStringList{"amount", "asked", "cancelling", "printed", "receipt", "reference", "reservation", "slip", "topUp"}));

    EXPECT_EQ(steps.FinishPending(true), "");
    EXPECT_EQ(service.bought(), std::vector<std::string>{"R1"});
    const auto p = paper();
    EXPECT_EQ(std::count(p.begin(), p.end(), "Reference Nr:"), 1);
    const std::vector<PendingVoucher> finished = LoadPendingVouchers(pending);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].reference, "R1");
    EXPECT_TRUE(finished[0].printed);
}

TEST_F(VoucherStepsTest, DistributorRepliesDecideReservationAndPrint) {
    settings.PrepaidServVeids = 1;
    addLine("4750000000001", 0.29, 70);
    addLine("4750000000002", 5.00, 75);
    addLine("4750000000003", 7.00, 80);
    distributor.queueReply("CodeSellRequestReserve", "OK,A1");
    distributor.queueReply("CodeSellRequestReserve", "OK");
    EXPECT_FALSE(ReserveVouchers());
    // "OK" without its comma is a refusal: the earlier line is cancelled with its own reply.
    EXPECT_EQ(messages().texts(), QStringList{kSanitexErrorLead + kSanitexCannotClose});
    ASSERT_EQ(distributor.calls().size(), 3u);
    EXPECT_EQ(distributor.calls()[0].second,
              (QStringList{line(0).PrepaidRef, "4750000000001", "70", "29", "EUR"}));
    EXPECT_EQ(distributor.calls()[2].first, "CodeSellRequestCancel");
    EXPECT_EQ(distributor.calls()[2].second, (QStringList{line(0).PrepaidRef, "OK,A1"}));

    messages().clear();
    distributor.queueReply("CodeSellRequestReserve", "OK,A1");
    distributor.queueReply("CodeSellRequestReserve", "OK,A2");
    distributor.queueReply("CodeSellRequestReserve", "ER,Nav atlikuma");
    EXPECT_FALSE(ReserveVouchers());
    EXPECT_EQ(messages().texts(), QStringList{kSanitexErrorLead + "Nav atlikuma" + kSanitexCannotClose});

    messages().clear();
    ASSERT_TRUE(ReserveVouchers());
    distributor.queueReply("CodeSellRequestPrint", "OK,\r\nKARTE\r\nKods: 998877\r\nBeigas");
    distributor.queueReply("CodeSellRequestPrint", "ER,Kods nav izsniegts");
    distributor.queueReply("CodeSellRequestCancel", "ER,Atcelts");
    AfterPrinting();
    EXPECT_EQ(messages().texts(), QStringList{kSanitexErrorLead + "Atcelts"});
    const auto cancel = std::find_if(distributor.calls().rbegin(), distributor.calls().rend(),
                                     [](const auto& call) { return call.first == "CodeSellRequestCancel"; });
    EXPECT_EQ(cancel->second, (QStringList{line(1).PrepaidRef, ",Kods nav izsniegts"}));
    const auto p = paper();
    const auto at = std::find(p.begin(), p.end(), "KARTE");
    ASSERT_NE(at, p.end());
    EXPECT_EQ(*(at + 1), "Kods: 998877");
    EXPECT_EQ(*(at + 2), "Beigas");
}

// Every answer whose outcome the till cannot settle alone (money asked of the terminal whose
// answer was lost, a record of it that no longer reads, a refund paid out for a return not
// registered, which sent again would be paid twice) or that leaves money to a person (a charge or
// a voucher that could not be cancelled, a top-up issued for an annulled receipt) begins with the
// one text a driving program tells it by, and comes first in an answer that says more; no other
// answer begins so.
TEST(UnknownOutcomeAnswer, BeginsWithOneTextAndComesFirst) {
    for (const QString& unknown : {CardRequestNotCancelledMessage(2.98), RefundUnansweredMessage(-2.15),
                                   CancellationUnansweredMessage(4.47), TopUpUnanswered(5.00),
                                   kUnreadableUnmarkedReceiptMessage, UnfinishedWithoutRecordMessage(3, false),
                                   RefundOfUnfinishedReturnMessage(-2.15), CardNotCancelledMessage(2.98),
                                   VoucherPurchaseNotCancelled("R1"), TopUpOfAnnulledReceipt("R1")})
        EXPECT_TRUE(unknown.startsWith(QStringLiteral("NEZINĀMS IZNĀKUMS: "))) << unknown.toStdString();
    for (const QString& known : {CardsCancelledAfterInterruption(2.98), VoucherPurchaseCancelled("R1"),
                                 UnfinishedWithoutRecordMessage(3, true), FinishedAfterInterruption(3),
                                 ReturnReopenedMessage(2.00, 2.47)})
        EXPECT_FALSE(known.startsWith(kUnknownOutcome)) << known.toStdString();
    EXPECT_EQ(JoinMessages({AnnulledAfterInterruption(2) + u'\n' + kTopUpNotConfirmedMessage, TopUpUnanswered(5.00), {}}),
              QStringList({TopUpUnanswered(5.00), AnnulledAfterInterruption(2), kTopUpNotConfirmedMessage}).join(u'\n'));
}

}  // namespace
