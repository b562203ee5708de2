// A real till process killed at each step of closing a receipt, on the fiscal-memory module and
// on the USB device, then started again against the same simulators, database and paper, and one
// more receipt sold: the fiscal counters, the journal file and REALIZ agree, and every receipt
// number is counted and stored or printed and stored as annulled, never both and never twice. A
// receipt a card paid through the payment terminal is never annulled: killed once the terminal
// approved it, it is finished, or cancelled on the terminal when it never got its number, and a
// cancellation cut short is never asked twice. A return's refund is asked before the return is
// numbered: one cut short is finished with a numbered return, or left to the cashier; a return of
// several card charges cut short between its cancellations cancels each charge once. A driving
// program's command files are answered, by the till or by its next start, "OK" for exactly what
// was stored or closed, so a program that sends again what was not answered "OK" books it once.
// Every case is a row of one table (at the end of the file): its road, the step the till is
// killed at on it and the end it must reach, each row a test of its own run by one runner.
#include "card_test_support.h"
#include "outside_standin.h"
#include "stock_fixture.h"
#include "till_window.h"
#include "test_database.h"
#include "till_process_control.h"

#include "answered_receipt.h"
#include "cash_booking.h"
#include "charge_ledger.h"
#include "clock.h"
#include "codepage_1257.h"
#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "command_journal.h"
#include "fmproc.h"
#include "head_lines.h"
#include "order_payment.h"
#include "payment_entry.h"
#include "payment_text.h"
#include "pending_file.h"
#include "pending_receipt.h"
#include "prepaid_voucher_steps.h"
#include "receipt_return.h"
#include "receipt_store.h"
#include "recovery_messages.h"
#include "sale_engine.h"
#include "report_fiscal_memory.h"

#include "database.h"
#include "memorix.h"
#include "outside_terminal_control.h"
#include "terminal_request.h"
#include "windows_paths.h"
#include "session.h"
#include "till_database.h"
#include "usb_fiscal_device.h"
#include "voucher_service_sim.h"

#include "razevedu.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cctype>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;

// Receipts A, B and C: their entries and payments, and their amounts in cents (department 1).
const char* const kReceiptA = "4750001000017|/0=5.00";
const char* const kReceiptB = "2*4750001000024|/0=10.00";
const char* const kReceiptC = "4750001000031|/0=2.00";
constexpr long long kCentsA = 215, kCentsB = 298, kCentsC = 109;
// The numbers they get on a fresh fiscal memory (its counter reads as 1).
constexpr int kNumberA = 2, kNumberB = 3, kNumberC = 4;

enum class Kind { Module, Usb };

// The same receipts as a driving program's command files, and a sale's answer.
const QString kSaleA = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n";
const QString kSaleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";
const QString kSaleC = "SALE:PLU=4750001000031;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.00;\r\n";
const QStringList kAnsweredSale{"OK", "OK"};

using testsupport::TillProcess;

struct Kill;
struct CashRow;
struct WindowCashRow;
struct LatsCashRow;
struct StartState;
struct VoucherKill;
struct CardAnswer;
struct RefusalKill;
struct WalkAwayKill;
struct TopUpBoxKill;
struct LostTopUp;
struct OutsideKill;
struct RefundKill;
struct RefundedReturnKill;
struct RestPayment;
struct SaleForTheRest;
struct OpenReturnKill;
struct FaultRow;
struct SeveralCommandsRow;
struct SentTwiceRow;
struct ResentOpenLineRow;
struct JournalRow;
struct NumberRefusal;

struct RequestKill {
    const char* name;
    const char* step;         // the till's own step it is killed at, "-" for none
    bool killedByTerminal;    // killed as the terminal sends its approval
    bool unanswered;          // the terminal never answers the purchase
    bool approved;            // the terminal approved the purchase
    bool answerLost = false;  // the terminal's approval is lost on its way to the till
    Kind kind = Kind::Module;
};

struct KillPoint {
    const char* step = "-";
    const char* record = nullptr;
};

struct ServedFault {
    const char* name;
    Kind kind;
    const char* step;     // B's closing step the fault comes at; "between receipts" before B is sent
    const char* device;   // "printer" (off the line), "module" or "usb" (the fault switch armed),
                          // "holder" (another program takes the module's store, then gives it back),
                          // "database" (the first annulled row refused once), or "kill" (the till
                          // killed where it stops)
    const char* fault;    // the switch
    bool answeredOk;      // B's own answer is "OK" (else the program sends B again)
    bool tillEnds;        // the till ends over it
    int times = 1;
};

struct KillRow;

class ReceiptKill : public testsupport::DatabaseTest,
                protected testsupport::TillDevices,
                protected testsupport::StockDatabase,
                public ::testing::WithParamInterface<KillRow> {
public:
    // The roads, each taken to where its case kills the till and checked at the end it reaches.

    // Receipts closed, killed at a step of their close, and the day closed.
    void restartAccountsForEveryNumber(const std::tuple<Kind, Kill>& row);
    void theReceiptIsReturnedOnce(const std::tuple<Kind, Kill>& row);
    void theReceiptIsFinishedOnce(Kind kind);
    void isAnsweredAfterTheRestartAndNotRecordedTwice(const std::tuple<Kind, const char*>& row);
    void theRestartAnswersItAndTheDayIsClosedOnce(const std::tuple<Kind, const char*>& row);

    // Z reports.
    void aZReportWhoseKeptNumberIsSpoiledIsAnsweredFromTheDayClosedToday();
    void isAnsweredOkAndTheDayIsClosedOnce(Kind kind);

    // Cash put in and taken out.
    void theCashIsBookedAndPrintedOnceAndAnsweredOk(const CashRow& row);
    void aCashBookingTheStoreIsHeldFromIsRefusedWithNothingBooked();
    void theNextStartSettlesItAndTellsTheCashier(const WindowCashRow& row);
    void theLatsTakenOutCountAsTheCounterHoldsThem(const LatsCashRow& row);
    void aCashBookingWhoseFileIsSpoiledIsAnsweredAsNotKnown();

    // Orders, and receipts the database refuses.
    void theFinishedReceiptMarksTheOrderPaid(const char* step);
    void theReceiptIsStoredOnceLater(const std::tuple<Kind, bool>& row);
    void theOrderOfARefusedReceiptIsPaidWithItAfterTheRestart();
    void aDrivingProgramGetsOneTruthfulAnswer();

    // What a start finds left.
    void comesUpAndSaysWhatItDidOrWhatToCheck(const StartState& row);
    void aCountedReceiptLeftWithoutItsFileIsAnsweredOk();
    void theStartStillAnswersTheReceipt(const JournalRow& row);

    // Vouchers of the web service.
    void everyBoughtCodeIsPrintedOnceAndNoReservationIsLeftOpen(const VoucherKill& row);
    void aReceiptThatCannotPrintCancelsItsReservations();
    void theDrivingProgramIsToldOfAPurchaseCancelledAtTheRestart();
    void aPrinterFailingAfterTheCodeWasBoughtPrintsItAtTheRestart(bool byCard);

    // Vouchers returned by their receipt's number.
    void itsOwnReferenceIsCancelledBeforeItsMoneyGoesBackAndOnce(const std::tuple<Kind, const char*>& row);
    void theServiceRefusingTheCancellationLeavesTheMoney();
    void aReturnWhoseVoucherWasCancelledComesBackOpenAndIsPaidOnce(const std::tuple<Kind, const char*>& row);
    void anAnnulledReturnWhoseCancellationWasLostSaysToCheckTheService(const std::tuple<Kind, const char*>& row);
    void aVoucherTheStartBoughtIsKeptAsItsPurchaseAnswered(const std::tuple<Kind, const char*>& row);

    // The stock link.
    void everyLineMovesTheStockOnce(const std::tuple<Kind, const char*>& row);
    void aBalanceAnotherTillMovedIsLeftForTheCashierToCheck();

    // Sales paid by card.
    void theRestartFinishesTheReceiptAsPaid(const std::tuple<Kind, const char*>& row);
    void theRestartBuysAndPrintsTheCodeOnce(const std::tuple<Kind, const char*>& row);
    void theProgramGetsItsAnswerAndTheCardIsChargedOnce(const CardAnswer& row);
    void theReceiptIsFinishedAsPaidOnceThePrinterIsBack(Kind kind);
    void theReceiptIsAnnulledAndItsCardGivenBackOnce(const NumberRefusal& row);

    // Top-ups answered by the terminal.
    void aTopUpTheTerminalNeverConfirmedIsNotCounted();
    void aTopUpConfirmedBeforeItsSlipsPrintedHasThemPrintedAtTheRestart(Kind kind);
    void aPrinterLostAsTheTerminalConfirmsATopUpHasTheReceiptFinishedAsPaid();
    void aTopUpTheTerminalDeclinesAnnulsThePrintedReceipt();

    // Top-ups in flight.
    void theRestartAnnulsTheReceiptAndHasTheCashierCancelTheTopUp(const RequestKill& row);
    void aTopUpWhoseAnswerWasLostIsSettledFromTheTerminalOrLeftToTheCashier(const LostTopUp& row);
    void theNextStartTellsTheCashierOnce(const TopUpBoxKill& kill);
    void oneWhoseDialogOnlyWaitedIsAnnulledWithNothingToCheck();

    // Card requests in flight.
    void theRestartCancelsItOnTheTerminalAndSaysSo(const RequestKill& row);
    void theDrivingProgramIsAnsweredWithTheCancellation(const RequestKill& row);
    void theRestartFindsNothingInFlight(const RefusalKill& row);
    void theRestartNeitherCancelsTwiceNorBooksTheWalkAway(const WalkAwayKill& row);
    void theCashierAndTheHostAreToldAndTheHostStops(Kind kind);
    void eachChargeOfOneAmountIsOwedToTheHostOnce(Kind kind);

    // Card cancellations.
    void theStartCancelsWhatWasApprovedAndTheResendMakesTheSaleOnce(Kind kind);
    void theNextStartAsksNoOtherAndSettlesItFromTheTerminal(const std::tuple<Kind, const char*>& row);
    void aStartKilledAsItsCancellationDialogShowsAsksItAtTheNextStart(Kind kind);

    // The outside library's terminal.
    void theCashierAndTheDrivingProgramAreToldAndNothingIsChargedTwice(const OutsideKill& row);
    void aKilledReturnIsFinishedOnceRefundedElseLeftToTheCashier(const OutsideKill& row);

    // Returns refunded to the card.
    void aReturnWhoseHeaderDoesNotPrintKeepsItsRefundOnRecordAndIsNotAnsweredOk();
    void theRestartSettlesTheReturnOnceAndAnswersIt(const RefundKill& row);
    void theStartFinishesTheReturnOnceAndTheHostSendsNothingMore(const RefundedReturnKill& row);
    void theStartFinishesTheReturnOnceAndSaysSo(Kind kind);
    void theResetRegistersTheReturnAndTheFileSentAgainRefundsNothing(const char* step);

    // Returns refunded in part, for a driving program.
    void theRefundStandsAndTheRestRegistersTheReturn(const RestPayment& row);
    void paysNothingAndIsSoldOnceAfterTheRest(const SaleForTheRest& row);
    void theStartBringsItBackOpenAndTheRestRegistersIt(const OpenReturnKill& row);

    // Returns refunded in part, at the window.
    void theCashiersAnnulmentLeavesItOpenForTheRest(const RestPayment& row);
    void aTillEndedWithItOpenBringsItBackForTheRest(const RestPayment& row);
    void aTillKilledInItsPaymentBringsItBackForTheRest(const RestPayment& row);
    void aTillKilledWhileTheNextCardDialogWaitsBringsItBackForTheRest(const RestPayment& row);

    // A receipt of two card charges returned by its number.
    void eachChargeIsCancelledOnceAndTheBooksEqualTheTerminal(const std::tuple<Kind, const char*>& row);
    void theReturnTheStartBringsBackPaysTheDeclinedShareInCashAtOnce(Kind kind);
    void aCancellationKilledBeforeItLeftTakesNothingOfItsCharge(Kind kind);

    // Faults met while closing or serving, and command files sent again.
    void bIsStoredOrAnnulledBeforeCIsSold(const FaultRow& row);
    void everyCommandFileIsAnsweredAndBIsSoldOnce(const ServedFault& row);
    void theResetIsAnsweredOkOnlyOnceBIsGone(const ServedFault& row);
    void theFileSentAgainDoesOnlyWhatWasNotDone(const SeveralCommandsRow& row);
    void isDoneAsOftenAsItsRepliesAsk(const SentTwiceRow& row);
    void isOnTheReceiptOnce(const ResentOpenLineRow& row);

protected:
    void startOn(Kind kind) {
        kind_ = kind;
        platform::runScript(platform::parseDatabaseLocation(databaseFile().string()), schema::demoDataScript());
        testsupport::writeTillSetup(settings(), 6);
        memorix::setReadTimeoutMs(300);
        ASSERT_TRUE(startDevices(dir(), portsDir(), {.printerType = 6, .display = true, .openingRecord = true}));
        MEMORIX_CloseComPort();  // the till processes open it as a started program does
        if (kind == Kind::Usb) {
            setupInteger("FMTips", 3);
            settings().writeInteger(platform::kFtdiSettingsKey, "ReadTimeoutMs", 300);
            usb = std::make_unique<sim::UsbFiscalDevice>();
            ASSERT_TRUE(usb->start(portsDir(), "FTDI0"));
        }
        closeDb();
    }
    void TearDown() override {
        if (HasFailure() && cardTill_) std::fprintf(stderr, "terminal's trace:\n%s\n", terminal.trace().text().c_str());
        terminal.stop();
        qunsetenv("MEMORIX_STORE_WAIT_MS");
        if (usb) usb->stop();
        stopDevices();
        memorix::setReadTimeoutMs(5000);
        DatabaseTest::TearDown();
    }

    // The embedded database is opened by one process at a time.
    void closeDb() { QSqlDatabase::database(kTestConnection, false).close(); }

    // A run of the till: sells the receipts, killed where asked; its exit code and messages.
    std::pair<int, QString> runTill(const QStringList& arguments) {
        closeDb();
        TillProcess till(arguments, realClock_);
        const int code = till.finish();
        return {code, till.output()};
    }
    // A run killed where asked, then a start that finishes receipt `number` and says so once.
    void killThenFinish(const QStringList& killed, int number) {
        const auto [killedCode, killedOutput] = runTill(killed);
        ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
        const auto [code, output] = runTill({"-", "0"});
        ASSERT_EQ(code, 0) << output.toStdString();
        EXPECT_EQ(output.count(FinishedAfterInterruption(number)), 1) << output.toStdString();
    }

    QString fiscalRecord(const char* name) {
        if (kind_ == Kind::Usb) return QString::fromStdString(usb->record(name).value_or(std::string()));
        return testsupport::moduleRecord(name);
    }

    // Leaves the receipt marker standing as a close cut short or a hand would (the till stopped).
    void leaveMarker(const ReceiptMarker& marker) {
        if (kind_ == Kind::Usb) {
            usb->putRecord(kReceiptMarker.toStdString(), kReceiptMarkerSize, ReceiptMarkerText(marker).toStdString());
            return;
        }
        {
            TFMProc fm;
            ASSERT_EQ(fm.Status, 0);
            ASSERT_TRUE(WriteReceiptMarker(fm, marker));
        }
        MEMORIX_CloseComPort();
    }

    // The journal files' text.
    QString journal() {
        QString text;
        for (const auto& entry : fs::directory_iterator(dir() / "El_Kontr"))
            if (entry.is_regular_file()) text += fromCp1257(testsupport::readFile(entry.path()));
        return text;
    }

    // Everything agrees: each of A, B and C stored once (B as a sale when `bFinished`, else as
    // annulled; when B never took a number, C has the number B would have had), the department's
    // counter is the sum of the stored sales, the receipt counter stands at C, no marker or
    // pending file is left, and journal and paper show each number.
    void expectAgreement(bool bFinished, bool bNumbered = true) {
        std::map<int, QString> flags;
        {
            QSqlQuery rows = exec("SELECT CEKA_NR, ANULETS FROM REALIZ ORDER BY CEKA_NR");
            while (rows.next()) {
                const int nr = rows.value(0).toInt();
                EXPECT_TRUE(!flags.count(nr) || flags[nr] == rows.value(1).toString()) << nr;
                flags[nr] = rows.value(1).toString();
            }
        }
        const int numberC = bNumbered ? kNumberC : kNumberB;
        std::map<int, QString> expectedFlags{{kNumberA, "F"}, {numberC, "F"}};
        if (bNumbered) expectedFlags[kNumberB] = bFinished ? "F" : "T";
        EXPECT_EQ(flags, expectedFlags);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberB}}).toInt(), 1);
        const long long stored =
            std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS='F'").toDouble() * 100);
        closeDb();
        const long long expected = kCentsA + kCentsC + (bFinished ? kCentsB : 0);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), expected);
        EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), numberC);
        EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));

        const QString tape = journal();
        for (const int nr : {kNumberA, kNumberB, numberC})
            EXPECT_TRUE(tape.contains(QStringLiteral("Čeks Nr %1").arg(nr))) << nr;
        EXPECT_EQ(tape.contains(QStringLiteral("ČEKS ANULĒTS")), bNumbered && !bFinished);
        printer->waitIdle(200);
        std::vector<std::string> paper = earlierPaper_;
        for (const std::string& line : printer->receipt()) paper.push_back(line);
        const auto onPaper = [&](const std::string& line) { return std::find(paper.begin(), paper.end(), line) != paper.end(); };
        for (const int nr : {kNumberA, kNumberB, numberC}) EXPECT_TRUE(onPaper("Čeks Nr " + std::to_string(nr))) << nr;
        if (!bNumbered) {
            EXPECT_FALSE(onPaper("Čeks Nr " + std::to_string(kNumberC)));
        }
    }
    // Receipt `number` printed again marked so, `times` (0 or 1) on the paper and in the journal,
    // the mark right under the receipt's head.
    void expectMarkedReprint(int number, long times) {
        EXPECT_EQ(journal().count(kReprintLine), times) << journal().toStdString();
        printer->waitIdle(200);
        std::vector<std::string> paper = earlierPaper_;
        for (const std::string& line : printer->receipt()) paper.push_back(line);
        EXPECT_EQ(std::count(paper.begin(), paper.end(), kReprintLine.toStdString()), times) << printer->paperText();
        const auto mark = std::find(paper.begin(), paper.end(), kReprintLine.toStdString());
        if (mark == paper.end()) return;
        // Its head: the number, the service date, a return's banner, a rule.
        const auto head = std::find(mark - std::min<std::ptrdiff_t>(4, mark - paper.begin()), mark, "Čeks Nr " + std::to_string(number));
        EXPECT_NE(head, mark) << printer->paperText();
        EXPECT_TRUE(!(mark - 1)->empty() && (mark - 1)->find_first_not_of('-') == std::string::npos)
            << printer->paperText();
    }
    // The printer pulled off the line where the till stands paused: what the till wrote before it
    // stopped is taken first, as a printer has it on paper by then (under load the simulator's
    // reader may not yet have read it off the line, and pulled at once it would be lost).
    void pullPrinterWhileTheTillIsPaused() {
        printer->waitIdle();
        printer->unplug();
    }
    // The printer pulled off the line: its paper is kept for the checks, and a new one with fresh
    // paper takes its place for the next run.
    void replacePrinter() {
        for (const std::string& line : printer->receipt()) earlierPaper_.push_back(line);
        printer->unplug();
        printer = std::make_unique<sim::PrinterSimulator>(6);
        ASSERT_TRUE(printer->start(portsDir(), "COM2"));
    }
    std::vector<std::string> earlierPaper_;

    // Hands the till a command file as a driving program does: its reply once there, or the
    // reply file's lines (none) when the till died taking it.
    QStringList exchange(TillProcess& till, const QString& commands) {
        send(commands);
        return awaitReply(till);
    }
    void send(const QString& commands) {
        const fs::path part = dir() / "comand.part";
        std::ofstream(part, std::ios::binary) << toCp1257(commands);
        fs::rename(part, dir() / command_file::kCommandFileName);
    }
    // The reply to the command file sent: the till deletes the last reply before it takes the file.
    QStringList awaitReply(TillProcess& till) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (!fs::exists(dir() / command_file::kCommandFileName) &&
                        fs::exists(dir() / command_file::kReplyFileName)) ||
                       !till.running();
            },
            60000));
        return reply();
    }
    QStringList reply() { return command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)); }
    // The till of a driving program: it serves command files.
    void startServingOn(Kind kind) {
        startOn(kind);
        setupInteger("FiskPrinteris", 1);
        closeDb();
    }
    // A till serving command files: sale A answered, then killed at `step` of what `commands`
    // start (receipt `killReceipt` of the run), before any answer to them.
    void killedServing(const char* step, const char* killReceipt, const QString& commands) {
        TillProcess till({"serve", step, killReceipt});
        EXPECT_EQ(exchange(till, kSaleA), kAnsweredSale);
        exchange(till, commands);
        EXPECT_EQ(till.finish(), -1);
        EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    }
    // The till started again: the driving program, still waiting, reads the answer the start
    // wrote for the command file the killed run took (`expected`), removes it, and sends sale C,
    // which is answered as any sale.
    // Gives what the start told the cashier.
    QString restartAnswers(const QStringList& expected) {
        TillProcess till({"serve", "-", "0"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)), expected);
        fs::remove(dir() / command_file::kReplyFileName);
        EXPECT_EQ(exchange(till, kSaleC), kAnsweredSale);
        killSettled(till);
        return till.output();
    }
    // Kills a till that answered, once it has let go of the pending file: it drops the file just
    // after writing the answer.
    void killSettled(TillProcess& till) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile); }, 60000));
        till.kill();
    }
    // A host's card sale at a till the host drives on `kind`, the terminal answering its requests
    // with `codes` in turn (its last card row declined, then the start's cancellations): answered
    // "EFT - Cancel", the receipt open, and the till killed.
    void hostCardSaleDeclinedThenKilled(Kind kind, const QString& sale, std::initializer_list<const char*> codes) {
        startCardTill(kind);
        setupInteger("FiskPrinteris", 1);
        closeDb();
        for (const char* code : codes)
            terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation(code))});
        TillProcess till({"serve", "-", "0"}, true);
        const QStringList paid = exchange(till, sale);
        ASSERT_FALSE(paid.isEmpty());
        EXPECT_EQ(paid.last(), command_file::messages::kEftCancel) << paid.join(" | ").toStdString();
        killAnswered(till);
        fs::remove(dir() / command_file::kReplyFileName);
    }
    // Kills a till that answered, once its journal holds the reply as written: it notes that just
    // after writing the reply, and a till killed between the two answers the file again at its
    // next start.
    void killAnswered(TillProcess& till) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return command_file::CommandJournal(dir()).serving().answered; }, 60000));
        till.kill();
    }

    // The till sells the web service's vouchers from `service`.
    void useVoucherService(sim::VoucherServiceSim& service) {
        ASSERT_TRUE(service.start());
        setupText("ZudezoServer", service.baseUrl());
        setupInteger("PrepaidServVeids", 2);
        setupText("ZudezoClientID", "K1");
        setupText("ZudezoPasword", "slepens");
        setupText("ZudezoUserID", "U7");
        setupText("ZudezoLogo_1", "zudezo");
        closeDb();
    }
    // A till run whose printer goes off the line once the service took its `operation` request,
    // before the answer: its exit code and messages. The printer comes back, with new paper, for
    // the next run.
    std::pair<int, QString> runTillLosingThePrinter(sim::VoucherServiceSim& service, const char* operation,
                                                    const QStringList& arguments) {
        sim::VoucherServiceSim::Faults hold;
        hold.heldOperation = operation;
        service.setFaults(hold);
        closeDb();
        TillProcess till(arguments, realClock_);
        const auto asked = [&] {
            for (const auto& request : service.soapRequests())
                if (request.operation == operation) return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(asked, 60000));
        printer->unplug();
        service.setFaults({});
        const int code = till.finish();
        printer = std::make_unique<sim::PrinterSimulator>(6);
        EXPECT_TRUE(printer->start(portsDir(), "COM2"));
        return {code, till.output()};
    }
    // The voucher codes on the paper.
    int printedCodes() {
        printer->waitIdle(200);
        const auto paper = printer->receipt();
        return int(std::count(paper.begin(), paper.end(), std::string("Reference Nr:")));
    }

    // The number of the newest day-close record.
    int newestDayClose() {
        // The USB device's list starts with its opening record once the first day is closed.
        if (kind_ == Kind::Usb) return std::max(int(usb->dayCloseRecords().size()) - 1, 0);
        DayCloseRecord last;
        {
            TFMProc fm;
            EXPECT_TRUE(ReportFiscalMemory(fm).readLastDayClose(last));
        }
        MEMORIX_CloseComPort();
        return last.nr;
    }

    // Each of A and C sold once, and B once when `bSold`; every number from A's to the counter's
    // in REALIZ once, sold or annulled, on paper and in the journal; an annulled number holds B's
    // line alone and is printed as annulled once; the day's counter the sum of the sales; nothing
    // left half closed.
    void expectEachSoldOnce(bool bSold = true) {
        std::map<int, long long> sold, annulled;
        std::map<int, QString> flags;
        QSqlQuery rows = exec("SELECT CEKA_NR, MIN(ANULETS), MAX(ANULETS), SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) "
                              "FROM REALIZ GROUP BY CEKA_NR ORDER BY CEKA_NR");
        while (rows.next()) {
            const int nr = rows.value(0).toInt();
            EXPECT_EQ(rows.value(1).toString(), rows.value(2).toString()) << nr;
            flags[nr] = rows.value(1).toString();
            (flags[nr] == "F" ? sold : annulled)[nr] = std::llround(rows.value(3).toDouble() * 100);
        }
        closeDb();
        std::multiset<long long> amounts;
        for (const auto& [nr, cents] : sold) amounts.insert(cents);
        const long long soldCents = kCentsA + kCentsC + (bSold ? kCentsB : 0);
        const std::multiset<long long> expected =
            bSold ? std::multiset<long long>{kCentsA, kCentsB, kCentsC} : std::multiset<long long>{kCentsA, kCentsC};
        EXPECT_EQ(amounts, expected);
        // An annulled number holds one whole receipt's lines.
        for (const auto& [nr, cents] : annulled) EXPECT_TRUE(cents == kCentsB || cents == kCentsC) << nr << ": " << cents;
        const int counter = fiscalRecord("CEKANRCOUN").trimmed().toInt();
        const QString tape = journal();
        printer->waitIdle(200);
        std::vector<std::string> paper = earlierPaper_;
        for (const std::string& line : printer->receipt()) paper.push_back(line);
        const auto onPaper = [&](const std::string& text) {
            return std::count_if(paper.begin(), paper.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        for (int nr = kNumberA; nr <= counter; ++nr) {
            EXPECT_TRUE(flags.count(nr)) << nr;
            EXPECT_TRUE(tape.contains(QStringLiteral("Čeks Nr %1").arg(nr))) << nr;
            EXPECT_GE(onPaper("Čeks Nr " + std::to_string(nr)), 1) << nr;
        }
        // (The journal keeps what was sent to a printer gone off the line, and its reprint.)
        EXPECT_EQ(tape.contains(QStringLiteral("ČEKS ANULĒTS")), !annulled.empty());
        EXPECT_EQ(onPaper("ČEKS ANULĒTS"), long(annulled.size())) << printer->paperText();
        EXPECT_EQ(flags.rbegin()->first, counter);
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), soldCents);
        EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    }

    // Receipt A's rows refused by the database where `condition` holds.
    void refuseA(const char* condition) {
        exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
        exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN "
                            "IF (NEW.CEKA_NR = %1 %2) THEN EXCEPTION E_REFUSED; END")
                 .arg(kNumberA)
                 .arg(QString::fromLatin1(condition)));
        closeDb();
    }
    // A till on the module, and today's order 5 of milk and bread unpaid, for the orders window.
    void startWithAnOrder() {
        startOn(Kind::Module);
        const platform::LocalTime now = platform::localNow();
        for (const char* artikuls : {"4750001000017", "4750001000024"})
            exec("INSERT INTO O_PASUT (DATUMS, PASUT_NR, GALDS, BARMENIS, ARTIKULS, CENA, DAUDZUMS, ATLAIDE, APMAKSATS) "
                 "VALUES (:D, 5, '3', 'Anna', :A, 1.50, 1, 0, 'F')",
                 {{":D", QDate(now.year, now.month, now.day)}, {":A", artikuls}});
    }
    // The web service a till sells vouchers from.
    sim::VoucherServiceSim service;
    // A voucher of the web service sold for cash as receipt A, its reference R1.
    void sellVoucher(Kind kind) {
        startOn(kind);
        ASSERT_NO_FATAL_FAILURE(useVoucherService(service));
        ASSERT_EQ(runTill({"-", "0", "4750000000001|/0=5.00"}).first, 0);
        // Its row keeps the reference the receipt printed.
        EXPECT_EQ(value("SELECT PREPAID_REF FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberA}}).toString(), "R1");
        closeDb();
        ASSERT_EQ(service.bought(), std::vector<std::string>{"R1"});
    }
    int cancellationsAsked() {
        const auto requests = service.soapRequests();
        return int(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.operation == "cancelTransaction"; }));
    }
    // Rows of a return of receipt A stored as paid, and the day's net sales in cents.
    int returnRows() {
        const int rows = value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toInt();
        closeDb();
        return rows;
    }
    long long daySales() { return fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(); }
    const QString byNumber = QStringLiteral("number:%1").arg(kNumberA);

    // The stock link.
    // Milk and bread in the stock product, each with a balance of 10, and the till linked to it.
    void linkStock(Kind kind) {
        startOn(kind);
        create(dir());
        milk = addGoods("4750001000017");
        bread = addGoods("4750001000024");
        addBalance(milk, 10);
        addBalance(bread, 10);
        setupInteger("StockaraConect", 1);
        setupText("StockaraNodalasKods", kKods.toStdString());
        closeStock();
    }
    // The embedded stock database, like the till's, is opened by one process at a time here.
    void closeStock() { stock.close(); }
    double balance(int goods) {
        closeDb();
        reopen();
        const double found = changeable(goods);
        closeStock();
        return found;
    }

    int milk = 0, bread = 0;

    // The payment terminal (terminal kind 2 on COM4).
    void startCardTill(Kind kind) {
        // The terminal answers in its own time: the tills' waits are real ones.
        platform::setClock(nullptr);
        realClock_ = true;
        cardTill_ = true;
        noFiskon.emplace();
        noUsbPause.emplace("TILLORA_USB_AFTER_WRITE_MS", "0");
        startOn(kind);
        ASSERT_EQ(DllRegisterServer(), 0);
        ASSERT_TRUE(terminal.start(portsDir(), "COM4"));
        setupText("EFT", "2");
        setupInteger("CHIPReader", 4);
        setupText("SerialPortSpeed", "115200");
    }
    // The terminal's transaction requests of one type ("0" purchase, "1" cancellation), each as
    // its amount in cents.
    std::vector<std::string> transactions(const std::string& type) {
        std::vector<std::string> amounts;
        for (const std::string& request : terminal.requestsOfType("1"))
            if (cardtest::field(request, 1) == type) amounts.push_back(cardtest::field(request, 2));
        return amounts;
    }
    long long cardCounter() { return fiscalRecord("BANKA_SUM").trimmed().toLongLong(); }
    // The card slip of receipt B's 2.98 on the paper once: the customer's copy and the
    // merchant's, each headed by its operation.
    void expectCardSlipOnce() {
        printer->waitIdle(200);
        std::vector<std::string> paper = earlierPaper_;
        for (const std::string& line : printer->receipt()) paper.push_back(line);
        const auto count = [&](auto pred) { return std::count_if(paper.begin(), paper.end(), pred); };
        EXPECT_EQ(count([](const std::string& l) { return l == "Pirkuma apmaksa"; }), 2) << printer->paperText();
        EXPECT_EQ(count([](const std::string& l) { return l.rfind("Summa :", 0) == 0 && l.ends_with(" 2.98 EUR"); }), 2);
        EXPECT_EQ(count([](const std::string& l) { return l == "Saglabājiet čeku informācijai !"; }), 1);
    }

    sim::PaymentTerminalSim terminal;
    std::optional<cardtest::NoFiskonToEnd> noFiskon;
    // On the system clock the USB device's pause after each request is a real one: made none,
    // the read's time-out still gives the device its time to answer.
    std::optional<testsupport::EnvironmentValue> noUsbPause;
    bool cardTill_ = false;

    // A card request in flight.
    // Waits for the end of `till`, killed by the terminal as it sends its approval, or by the test
    // once the terminal took the request it never answers.
    void killAtTheTerminal(TillProcess& till, bool killedByTerminal, bool unanswered) {
        if (killedByTerminal)
            terminal.whenSent([pid = till.pid()](const std::string& frame) {
                if (frame.starts_with("5|000")) ::kill(pid_t(pid), SIGKILL);
            });
        if (unanswered) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !terminal.requestsOfType("1").empty() || !till.running(); }, 60000));
            till.kill();
        }
        EXPECT_EQ(till.finish(), -1);
        terminal.whenSent({});
    }
    // Runs the till with `arguments`, killed by the terminal or the test as the case says.
    void runKilled(const RequestKill& kill, const QStringList& arguments) {
        closeDb();
        if (kill.unanswered) terminal.script("1", {sim::PaymentTerminalSim::awaitRequest("never")});
        // The running till's own road for an approval lost on its way, which the terminal's record
        // cannot tell of: it cancels the purchase.
        if (kill.answerLost) {
            terminal.faults().arm("lost-answer");
            terminal.faults().arm("no-records");
        }
        TillProcess till(arguments, true);
        killAtTheTerminal(till, kill.killedByTerminal, kill.unanswered);
    }
    // Killed with the running till's cancellation on record, not yet sent.
    static bool cancellationAsked(const RequestKill& kill) { return std::string(kill.step) == "lost-answer-cancel-sent"; }
    // Killed once the running till had settled the request: the restart finds nothing of it.
    static bool settledBefore(const RequestKill& kill) { return kill.answerLost && !cancellationAsked(kill); }
    // The cancellations the terminal took: one of a purchase it approved, none of one it never
    // answered (its record has none: nothing is asked of it). Killed before the running till's
    // went out, the restart asks the terminal for its record of the purchase, finds it standing
    // and cancels it.
    static std::vector<std::string> cancellations(const RequestKill& kill) {
        return kill.unanswered ? std::vector<std::string>{} : std::vector<std::string>{"298"};
    }
    // What the restart says. A purchase the terminal never made (its record has none) leaves
    // nothing on the card nor to a person: the receipt is just not registered.
    QString restartMessage(const RequestKill& kill) {
        return kill.approved ? CardsCancelledAfterInterruption(2.98) : kNotRegisteredMessage;
    }
    // The purchase went out with a TransactionID of its own, on record with it before it left;
    // returns it.
    std::string purchaseIdOnRecord() {
        const std::vector<std::string> ids = cardtest::requestIds(terminal, "0");
        EXPECT_EQ(ids.size(), 1u);
        if (ids.size() != 1) return {};
        EXPECT_FALSE(ids[0].empty()) << "the purchase named no TransactionID";
        if (const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile)) {
            std::vector<QString> onRecord;
            if (kept->cardRequest) onRecord.push_back(kept->cardRequest->transactionId);
            if (kept->cancelRequest) onRecord.push_back(kept->cancelRequest->transactionId);
            for (const ApprovedCard& card : kept->approvedCards) onRecord.push_back(card.transactionId);
            EXPECT_EQ(onRecord, std::vector<QString>{QString::fromStdString(ids[0])});
        }
        return ids[0];
    }

    // The top-up went out with a TransactionID of its own, on record with it (and with the
    // terminal's reference once `confirmed`) in the file the restart reads.
    void expectTopUpIdOnRecord(bool confirmed) {
        const std::vector<std::string> ids = cardtest::requestIds(terminal, "4");
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_FALSE(ids[0].empty()) << "the top-up named no TransactionID";
        const std::vector<PendingVoucher> kept = LoadPendingVouchers(dir() / kPendingReceiptFile);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].transactionId.toStdString(), ids[0]);
        EXPECT_EQ(kept[0].reference.isEmpty(), !confirmed);
    }

    // The one 5.00 top-up asked of the terminal once, and receipt A annulled whole: nothing sold,
    // nothing counted in the fiscal memory.
    void expectTheTopUpAskedOnceAndItsReceiptAnnulled() {
        EXPECT_EQ(transactions("4"), std::vector<std::string>{"500"});
        // Nothing else but, for an answer lost, its record asked once.
        EXPECT_TRUE(transactions("1").empty());
        EXPECT_EQ(terminal.requestsOfType("1").size(), 1u + transactions("7").size());
        EXPECT_LE(transactions("7").size(), 1u);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 2);
        closeDb();
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 0);
    }

    // The outside library's terminal.
    fs::path library() const { return dir() / "Arcus2"; }
    void control(int killAtCall) { outsidetest::answer(library(), dir() / "cheq.out", {0}, killAtCall); }
    // A till served by command file, its card terminal the stand-in of the outside library, which
    // kills the till at call `killAtCall` (0: never).
    void startOnTheOutsideLibrary(int killAtCall) {
        startServingOn(Kind::Module);
        setupText("EFT", "3");
        setupInteger("IngenicoPardosana", 1);
        setupInteger("IngenicoAtgr", 3);
        setupText("IngenicoVal", "EUR");
        outsidetest::installStandIn(OUTSIDE_TERMINAL_STANDIN, library(), dir() / "cheq.out");
        control(killAtCall);
        closeDb();
    }

    // A return paid back to the card, asked for by a command file.
    void startReturningTill(Kind kind = Kind::Module) {
        startCardTill(kind);
        setupInteger("FiskPrinteris", 1);
        closeDb();
        terminal.bookPurchase(kCentsA);  // the purchase returned was paid on this terminal
    }
    long long returnCounter() { return std::llabs(fiscalRecord("BANKA_ATGR").trimmed().toLongLong()); }
    int storedReturns() {
        const int n = value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND DAUDZUMS < 0").toInt();
        closeDb();
        return n;
    }
    // The fiscal memory stops till `pid` once it has carried out a write of `kill.record`.
    void armKill(Kind kind, const KillPoint& kill, qint64 pid) {
        killedByTheWrite_->store(false);
        if (!kill.record) return;
        auto stop = [pid, record = std::string(kill.record), done = killedByTheWrite_](const std::string& name) {
            if (name == record && !done->exchange(true)) ::kill(pid_t(pid), SIGKILL);
        };
        if (kind == Kind::Usb) usb->whenRecordWritten(stop);
        else fiscal->whenRecordWritten(stop);
    }
    // Waits for the end of a run armed with `kill`: it was killed there.
    void expectKilledAt(Kind kind, const KillPoint& kill, TillProcess& till) {
        EXPECT_EQ(till.finish(), -1);
        if (kind == Kind::Usb) usb->whenRecordWritten({});
        else fiscal->whenRecordWritten({});
        EXPECT_TRUE(!kill.record || killedByTheWrite_->load()) << kill.record;
    }
    // A start killed at `kill`.
    void startKilled(Kind kind, const KillPoint& kill) {
        TillProcess till({"serve", kill.step, "0"}, true);
        armKill(kind, kill, till.pid());
        expectKilledAt(kind, kill, till);
    }
    std::shared_ptr<std::atomic<bool>> killedByTheWrite_ = std::make_shared<std::atomic<bool>>(false);
    // The careful host: a command file whose reply does not end in "OK" is sent again after a RESET.
    void carefulHost(TillProcess& till, const QStringList& answer, const QString& commands) {
        if (!answer.isEmpty() && answer.back() == QStringLiteral("OK")) return;
        exchange(till, "RESET:\r\n");
        exchange(till, commands);
    }
    // The return of `cents` refunded once (`refunds`, the terminal's amounts), and held once under
    // `number`: in REALIZ, BANKA_ATGR (its card rows, `cardCents` when not all of it), the day's
    // department counter (after `soldCents`), the receipt counter, the journal and the paper;
    // nothing left half closed.
    void expectReturnOnce(int number, long long cents, const std::vector<std::string>& refunds, long long soldCents,
                          std::optional<long long> cardCents = std::nullopt) {
        EXPECT_EQ(transactions("1"), refunds);
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE DAUDZUMS < 0").toInt(), 1);
        const double returned =
            value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'",
                  {{":N", number}})
                .toDouble();
        EXPECT_EQ(std::llround(returned * 100), -cents);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
        closeDb();
        EXPECT_EQ(returnCounter(), cardCents.value_or(cents));
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), soldCents - cents);
        EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), number);
        EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
        const QString head = QStringLiteral("Čeks Nr %1").arg(number);
        EXPECT_EQ(journal().count(QRegularExpression(QRegularExpression::escape(head) + "\\b")), 1);
        printer->waitIdle(200);
        const auto paper = printer->receipt();
        EXPECT_EQ(std::count(paper.begin(), paper.end(), head.toStdString()), 1) << printer->paperText();
    }

    // A return refunded in part.
    // The return of 4.47 registered once, the first receipt of the run, paid as `paymentText`
    // says: its card rows `cardCents`, the terminal's refunds `refunds`.
    void expectRegisteredOnce(const std::vector<std::string>& refunds, long long cardCents, const QString& paymentText) {
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 1);
        EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberA}}).toString(), paymentText);
        expectReturnOnce(kNumberA, 447, refunds, 0, cardCents);
    }
    const QString leftToPay = ReturnRestMessage(2.00, 2.47);
    const QString partlyRefunded = command_file::messages::kDalejiAtmaksats + leftToPay;
    void killedInItsPayment(Kind kind, const char* step) {
        startCardTill(kind);
        terminal.bookPurchase(200);
        const auto [killed, output] = runTill({step, "1", "return:3*4750001000024|/1=2.00/1=2.47"});
        ASSERT_EQ(killed, -1) << output.toStdString();
        const auto [again, said] = runTill({"-", "0", "|/0=0"});
        ASSERT_EQ(again, 0) << said.toStdString();
        EXPECT_EQ(said.count(ReturnReopenedMessage(2.00, 2.47)), 1) << said.toStdString();
        EXPECT_FALSE(said.contains(kUnknownOutcome)) << said.toStdString();
        expectRegisteredOnce({"200"}, 200, "/1=2.00/0=2.47");
    }

    // A fault met while serving command files.
    // What the row's fault needs before the till starts: the program holding the store has the
    // module open before the till does, as the set-up program beside a running till has; the
    // database refuses the first annulled row once.
    void prepareFault(const ServedFault& row) {
        const std::string device = row.device;
        if (device == "holder") holder = std::make_unique<TFMProc>();
        if (device == "database") {
            exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
            exec("CREATE SEQUENCE G_REFUSALS");
            exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN "
                 "IF (NEW.ANULETS = 'T' AND GEN_ID(G_REFUSALS, 1) = 1) THEN EXCEPTION E_REFUSED; END");
            closeDb();
        }
    }
    void arm(const ServedFault& row) {
        const std::string device = row.device;
        if (device == "printer") pullPrinterWhileTheTillIsPaused();
        else if (device == "module") fiscal->faults().arm(row.fault, row.times);
        else if (device == "usb") usb->faults().arm(row.fault, row.times);
        else if (device == "holder") {
            EXPECT_TRUE(holder->FMBeginTrans(QStringLiteral("test")));
        }
    }
    // A till serving command files that stops at `step` of receipt `receipt` for the fault, or
    // meets it from the start ("between receipts", armed by the caller once A is sold).
    std::unique_ptr<TillProcess> startServing(const char* step, const char* receipt) {
        const bool between = std::string(step) == "between receipts";
        return std::make_unique<TillProcess>(
            QStringList{"serve", between ? QStringLiteral("-") : QStringLiteral("pause:") + step, receipt});
    }
    // Sends `commands`, with the fault armed before them or where the till stops among them.
    void sendMeetingTheFault(TillProcess& till, const ServedFault& row, const QString& commands) {
        const bool between = std::string(row.step) == "between receipts";
        if (between) arm(row);
        send(commands);
        if (between) return;
        ASSERT_TRUE(till.waitForOutput(QStringLiteral("PAUSED ") + row.step)) << till.output().toStdString();
        if (std::string(row.device) == "kill") return till.kill();
        arm(row);
        TillProcess::resume(dir());
    }
    // A till that ends over the fault is started again, and the answer is there: written as the
    // till ended or now by the start.
    void restartIfItEnds(std::unique_ptr<TillProcess>& till, const ServedFault& row) {
        if (!row.tillEnds) {
            EXPECT_TRUE(till->running()) << till->output().toStdString();
            return;
        }
        EXPECT_EQ(till->finish(), std::string(row.device) == "kill" ? -1 : 1) << till->output().toStdString();
        if (std::string(row.device) == "printer") replacePrinter();
        till = std::make_unique<TillProcess>(QStringList{"serve", "-", "0"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000))
            << till->output().toStdString();
    }
    // The switch armed was used up: the fault was met.
    void expectFaultMet(const ServedFault& row) {
        const std::string device = row.device;
        const bool armed = device == "module" ? fiscal->faults().armed(row.fault)
                           : device == "usb"  ? usb->faults().armed(row.fault)
                                              : false;
        EXPECT_FALSE(armed) << row.fault;
    }
    // The store given back, once the till is done.
    void releaseHolder() {
        if (!holder) return;
        holder.reset();
        MEMORIX_CloseComPort();
    }

    std::unique_ptr<TFMProc> holder;

    Kind kind_ = Kind::Module;
    bool realClock_ = false;
    std::unique_ptr<sim::UsbFiscalDevice> usb;
};

std::string kindName(Kind kind) { return kind == Kind::Module ? "Module" : "Usb"; }

struct Kill {
    const char* step;  // where receipt B's closing is cut short
    bool finished;     // B is counted and stored after the restart (else annulled)
};

void ReceiptKill::restartAccountsForEveryNumber(const std::tuple<Kind, Kill>& row) {
    const auto [kind, kill] = row;
    startOn(kind);
    const auto [killedCode, killedOutput] = runTill({kill.step, "2", kReceiptA, kReceiptB});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();

    const auto [code, output] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString message = kill.finished ? FinishedAfterInterruption(kNumberB) : AnnulledAfterInterruption(kNumberB);
    EXPECT_EQ(output.count(message), 1) << output.toStdString();
    expectAgreement(kill.finished);

    // A start after that finds nothing left to do.
    const auto [again, quiet] = runTill({"-", "0"});
    EXPECT_EQ(again, 0);
    EXPECT_FALSE(quiet.contains(QStringLiteral("pēc pārtraukuma"))) << quiet.toStdString();
    expectAgreement(kill.finished);
}

const Kill kKills[] = {{"numbered", false}, {"first-line", false}, {"printed", true},
                       {"counting", true},  {"counted", true},     {"stored", true}};

// A return by receipt number killed at a step of its close: the restart finishes it (annuls it
// when it never printed) with its rows keeping the number they return, and the receipt is
// returned by its number once: a second return of it is refused before anything is printed.
// REALIZ and the department's counter agree, the day netting to nothing.

void ReceiptKill::theReceiptIsReturnedOnce(const std::tuple<Kind, Kill>& row) {
    const auto [kind, kill] = row;
    startOn(kind);
    const QString byNumber = QStringLiteral("number:%1").arg(kNumberA);
    ASSERT_EQ(runTill({"-", "0", kReceiptA}).first, 0);
    const auto [killedCode, killedOutput] = runTill({kill.step, "1", byNumber});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();

    const auto [code, output] = runTill({"-", "0", byNumber});
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString message = kill.finished ? FinishedAfterInterruption(kNumberB) : AnnulledAfterInterruption(kNumberB);
    EXPECT_EQ(output.count(message), 1) << output.toStdString();
    // Finished, it is not returned again; annulled, it is returned now under the next number.
    EXPECT_EQ(output.count(AlreadyReturnedMessage(kNumberA)), kill.finished ? 1 : 0) << output.toStdString();
    const int returnNumber = kill.finished ? kNumberB : kNumberC;
    const auto agree = [&] {
        const testsupport::SqlParams returned{{":A", kNumberA}};
        EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F' AND ATGR_CEKA_NR = :A", returned).toInt(), 1);
        EXPECT_EQ(value("SELECT MAX(CEKA_NR) FROM REALIZ WHERE ANULETS = 'F' AND ATGR_CEKA_NR = :A", returned).toInt(), returnNumber);
        EXPECT_EQ(std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ WHERE ANULETS = 'F'").toDouble() * 100), 0);
        closeDb();
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 0);
        EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), returnNumber);
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    };
    agree();

    // A later start returns nothing more of it.
    const auto [again, refused] = runTill({"-", "0", byNumber});
    EXPECT_EQ(again, 0);
    EXPECT_EQ(refused.count(AlreadyReturnedMessage(kNumberA)), 1) << refused.toStdString();
    agree();
}

// The start-up's own recovery killed as it counts, then as it stores: the next start finishes
// the receipt, once.

void ReceiptKill::theReceiptIsFinishedOnce(Kind kind) {
    startOn(kind);
    ASSERT_EQ(runTill({"printed", "2", kReceiptA, kReceiptB}).first, -1);
    ASSERT_EQ(runTill({"recovery-counted", "0"}).first, -1);
    ASSERT_EQ(runTill({"recovery-stored", "0"}).first, -1);
    const auto [code, output] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(FinishedAfterInterruption(kNumberB))) << output.toStdString();
    expectAgreement(true);
}

// A driving program's sale whose till died after counting it, or after storing it and clearing
// its marker but before its answer was written: the restarted till answers the taken command
// file, so the program does not send the sale again and it is recorded once.

void ReceiptKill::isAnsweredAfterTheRestartAndNotRecordedTwice(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    startServingOn(kind);
    killedServing(step, "2", kSaleB);
    ASSERT_TRUE(fs::exists(dir() / command_file::kTakenFileName));
    // Answered OK, the sale is not sent again; the next one is.
    restartAnswers({"OK", FinishedAfterInterruption(kNumberB), "OK"});
    expectAgreement(true);
}

// A Z report asked for by a command file, killed after its day-close record is appended and after
// the day is wholly closed: the restart finishes the day and answers the Z report "OK", so no
// second day-close record follows.

void ReceiptKill::theRestartAnswersItAndTheDayIsClosedOnce(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    startServingOn(kind);
    const int before = newestDayClose();
    killedServing(step, "1", "Z_REPORT:\r\n");
    restartAnswers({"OK"});
    // One day-close record, and the next day's sale counts from zero.
    EXPECT_EQ(newestDayClose(), before + 1);
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsC);
    EXPECT_FALSE(fs::exists(dir() / command_file::kOwedDayCloseFile));
}

// The same Z report killed once its day is closed, the day-close number it kept found empty (cut
// short on the disk): the restart answers it from the day-close record dated today, "OK".
void ReceiptKill::aZReportWhoseKeptNumberIsSpoiledIsAnsweredFromTheDayClosedToday() {
    startServingOn(Kind::Module);
    const int before = newestDayClose();
    killedServing("day-closed", "1", "Z_REPORT:\r\n");
    std::ofstream(dir() / command_file::kOwedDayCloseFile, std::ios::trunc);
    restartAnswers({"OK"});
    EXPECT_EQ(newestDayClose(), before + 1);
    EXPECT_FALSE(fs::exists(dir() / command_file::kOwedDayCloseFile));
}

// Cash taken out on a command file after sale A, the till killed at each step of the booking
// (before the counter's write, after it, as the printout's last line reaches the printer, after
// the printout, once the answer is written), the fiscal memory's answer to the write lost on the
// line, or the module's power lost half way through the write (the till cannot read the counter
// back and ends; the module is started again for the next run, which finds the write cut short).
// The host sends again what it was not answered "OK" (by the killed run or, as it waits, by the
// restart): whatever happened, the 2.00 is booked once in IZNEMTS, counted once by the Z report,
// and the host ends with "OK". It is printed once on the paper and in the journal, unless the kill
// came while it printed: then the restart prints it again under "ATKĀRTOTA IZDRUKA".
// No more than sale A left in the drawer: a take-out above the drawer's cash is refused.
const QString kCashOut = "INOUTCASH:SUM=-2.00;\r\n";
const char* const kCashOutLine = "Izņemts          2.00";

CashBooking cashBooking(const char* counter, long long cents) {
    CashBooking booking;
    booking.counter = QString::fromLatin1(counter);
    booking.cents = cents;
    return booking;
}

// The cash printout with `amountLine` printed again `times` (0 or 1) under the mark, which stands
// right above it: the mark, the rule, the amount.
void expectMarkedCashPrintout(const std::vector<std::string>& paper, const char* amountLine, int times) {
    const std::string mark = kReprintLine.toStdString();
    EXPECT_EQ(std::count(paper.begin(), paper.end(), mark), times);
    const auto at = std::find(paper.begin(), paper.end(), mark);
    if (at == paper.end()) return;
    ASSERT_LT(at + 2, paper.end());
    EXPECT_TRUE(!(at + 1)->empty() && (at + 1)->find_first_not_of('-') == std::string::npos) << *(at + 1);
    EXPECT_EQ(*(at + 2), amountLine);
}

struct CashRow {
    const char* name;
    Kind kind;
    const char* step;  // where the till is killed, or where the fault is switched on
    enum Fault { Killed, AnswerLost, PowerLost } fault;
    bool answeredOk;  // the killed (or faulted) run answered "OK"
    enum Restart { Silent, Booked, NotBooked } restart;  // the restart's answer to the taken file (Silent: none)
    bool printedAgain = false;  // the restart prints the printout again, marked so
};

void ReceiptKill::theCashIsBookedAndPrintedOnceAndAnsweredOk(const CashRow& row) {
    startServingOn(row.kind);
    QStringList reply;
    {
        TillProcess till({"serve", (row.fault == CashRow::Killed ? QString() : QStringLiteral("pause:")) + row.step, "1"});
        EXPECT_EQ(exchange(till, kSaleA), kAnsweredSale);
        fs::remove(dir() / command_file::kReplyFileName);
        send(kCashOut);
        if (row.fault != CashRow::Killed) {
            ASSERT_TRUE(till.waitForOutput(QStringLiteral("PAUSED ") + row.step)) << till.output().toStdString();
            const std::string fault = row.fault == CashRow::PowerLost ? sim::FiscalMemorySim::kPowerLost
                                                                      : sim::FiscalMemorySim::recordWriteBadCheck("IZNEMTS");
            if (row.kind == Kind::Module) fiscal->faults().arm(fault);
            else usb->faults().arm(fault);
            TillProcess::resume(dir());
        }
        reply = awaitReply(till);
        switch (row.fault) {
        case CashRow::Killed: EXPECT_EQ(till.finish(), -1); break;
        case CashRow::AnswerLost:
            EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingCashFile); }, 60000));
            till.kill();
            break;
        case CashRow::PowerLost: EXPECT_EQ(till.finish(), 1) << till.output().toStdString(); break;
        }
    }
    if (row.fault == CashRow::PowerLost) {
        EXPECT_TRUE(fiscal->powerLost());
        fiscal->stop();
        fiscal = std::make_unique<sim::FiscalMemorySim>(dir() / "fiscal-memory.bin");
        ASSERT_TRUE(fiscal->start(portsDir(), "COM1"));
    }
    EXPECT_EQ(!reply.isEmpty() && reply.last() == "OK", row.answeredOk) << reply.join(" | ").toStdString();
    EXPECT_FALSE(reply.contains(command_file::messages::kFmKluda)) << reply.join(" | ").toStdString();
    // The lost answer was seen: the cashier's message of the failed write stands before the "OK".
    EXPECT_EQ(reply.join('\n').contains(QStringLiteral("Problēmas ar fiskālo bloku !!!")), row.fault == CashRow::AnswerLost)
        << reply.join(" | ").toStdString();
    // The host has read its answer.
    fs::remove(dir() / command_file::kReplyFileName);

    QString tape;
    {
        TillProcess till({"serve", "-", "0"});
        if (row.restart != CashRow::Silent) {
            const CashBooking booking = cashBooking("IZNEMTS", 200);
            const QString message =
                row.restart == CashRow::Booked ? CashBookedAfterInterruption(booking) : CashNotBooked(booking);
            EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
            EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)),
                      (QStringList{message, row.restart == CashRow::Booked ? QStringLiteral("OK") : message}));
            fs::remove(dir() / command_file::kReplyFileName);
            if (row.restart == CashRow::NotBooked) {
                EXPECT_EQ(exchange(till, kCashOut), QStringList{"OK"});
                fs::remove(dir() / command_file::kReplyFileName);
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingCashFile); }, 60000));
        // A file answered once is not answered again: a second reply could be read as the answer
        // to the host's next file.
        if (row.restart == CashRow::Silent) { EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName)); }
        tape = journal();
        exchange(till, "Z_REPORT:\r\n");
        till.kill();
    }
    const int again = row.printedAgain ? 1 : 0;
    EXPECT_EQ(tape.count(QString::fromUtf8(kCashOutLine)), 1 + again) << tape.toStdString();
    EXPECT_EQ(tape.count(kReprintLine), again) << tape.toStdString();
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string(kCashOutLine)), 1 + again) << printer->paperText();
    expectMarkedCashPrintout(paper, kCashOutLine, again);
    EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string("Inkasācija    =      2.00 reizes  1")), 1)
        << printer->paperText();
}

const CashRow kCashRows[] = {
    {"Module_KilledBeforeTheWrite", Kind::Module, "cash-recorded", CashRow::Killed, false, CashRow::NotBooked},
    {"Module_KilledAfterTheWrite", Kind::Module, "cash-written", CashRow::Killed, false, CashRow::Booked},
    {"Module_KilledAtThePrintoutsLastLine", Kind::Module, "cash-last-line", CashRow::Killed, false, CashRow::Booked, true},
    {"Module_KilledAfterThePrintout", Kind::Module, "cash-printed", CashRow::Killed, false, CashRow::Booked},
    {"Module_KilledOnceAnswered", Kind::Module, "cash-answered", CashRow::Killed, true, CashRow::Silent},
    {"Module_WriteAnswerLost", Kind::Module, "cash-recorded", CashRow::AnswerLost, true, CashRow::Silent},
    {"Module_PowerLostInTheWrite", Kind::Module, "cash-recorded", CashRow::PowerLost, false, CashRow::NotBooked},
    {"Usb_KilledBeforeTheWrite", Kind::Usb, "cash-recorded", CashRow::Killed, false, CashRow::NotBooked},
    {"Usb_KilledAfterTheWrite", Kind::Usb, "cash-written", CashRow::Killed, false, CashRow::Booked},
    {"Usb_KilledAtThePrintoutsLastLine", Kind::Usb, "cash-last-line", CashRow::Killed, false, CashRow::Booked, true},
    {"Usb_KilledAfterThePrintout", Kind::Usb, "cash-printed", CashRow::Killed, false, CashRow::Booked},
    {"Usb_KilledOnceAnswered", Kind::Usb, "cash-answered", CashRow::Killed, true, CashRow::Silent},
    {"Usb_WriteAnswerLost", Kind::Usb, "cash-recorded", CashRow::AnswerLost, true, CashRow::Silent},
};

// Another program holds the module's store past every wait of a command file's cash booking (the
// till's waits made short): as the counter is read, and once the booking is on record, as it is
// written. Nothing is booked or printed, the program is answered with the store's message, never
// "OK", and the till goes on; sent again once the store is free, the booking is made once.
void ReceiptKill::aCashBookingTheStoreIsHeldFromIsRefusedWithNothingBooked() {
    startServingOn(Kind::Module);
    // Open before the till, as the set-up program beside a running till is.
    auto holder = std::make_unique<TFMProc>();
    ASSERT_EQ(holder->Status, 0);
    qputenv("MEMORIX_STORE_WAIT_MS", "50");
    TillProcess till({"serve", "pause:cash-recorded", "1"});
    qunsetenv("MEMORIX_STORE_WAIT_MS");
    EXPECT_EQ(exchange(till, kSaleA), kAnsweredSale);
    const auto expectRefused = [&](const QStringList& answer) {
        // The store's message as the fiscal memory says it, and as the answer.
        EXPECT_EQ(answer, (QStringList{kFMStoreBusyMessage, kFMStoreBusyMessage})) << answer.join(" | ").toStdString();
        EXPECT_FALSE(fs::exists(dir() / kPendingCashFile));
    };
    // Held as the counter is read.
    ASSERT_TRUE(holder->FMBeginTrans(QStringLiteral("test")));
    expectRefused(exchange(till, kCashOut));
    EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    // Held once the booking is on record, as the counter is written.
    send(kCashOut);
    ASSERT_TRUE(till.waitForOutput(QStringLiteral("PAUSED cash-recorded"))) << till.output().toStdString();
    ASSERT_TRUE(holder->FMBeginTrans(QStringLiteral("test")));
    TillProcess::resume(dir());
    expectRefused(awaitReply(till));
    EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    // The store free: booked once.
    send(kCashOut);
    ASSERT_TRUE(till.waitForOutput(QStringLiteral("PAUSED cash-recorded"), 2)) << till.output().toStdString();
    TillProcess::resume(dir());
    EXPECT_EQ(awaitReply(till), QStringList{"OK"});
    EXPECT_TRUE(till.running()) << till.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingCashFile); }, 60000));
    till.kill();
    holder.reset();
    MEMORIX_CloseComPort();

    const QString counter = fiscalRecord("IZNEMTS");
    EXPECT_EQ(counter.mid(0, 4).trimmed() + "/" + counter.mid(4, 8).trimmed(), "1/200");
    EXPECT_EQ(journal().count(QString::fromUtf8(kCashOutLine)), 1);
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string(kCashOutLine)), 1) << printer->paperText();
}

// The window's cash in and collection, the till killed once the counter is written or before it
// is, or as the printout's last line reaches the printer: the next start prints the booking that
// was done (again, under "ATKĀRTOTA IZDRUKA", when it was being printed) and tells the cashier, or
// tells that it was not done; the counter holds it once or not at all.
struct WindowCashRow {
    const char* name;
    Kind kind;
    const char* entry;    // the till_process argument
    const char* counter;  // the counter it books
    long long cents;
    const char* printed;  // the printout's amount line
    const char* step;
    bool booked;
    bool printedAgain = false;  // killed while it printed: printed again, marked so
};

void ReceiptKill::theNextStartSettlesItAndTellsTheCashier(const WindowCashRow& row) {
    startOn(row.kind);
    const auto [killedCode, killedOutput] = runTill({row.step, "2", kReceiptA, row.entry});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    const CashBooking booking = cashBooking(row.counter, row.cents);
    EXPECT_EQ(output.count(row.booked ? CashBookedAfterInterruption(booking) : CashNotBooked(booking)), 1)
        << output.toStdString();
    const QString counter = fiscalRecord(row.counter);
    EXPECT_EQ(counter.mid(0, 4).trimmed().toLongLong(), row.booked ? 1 : 0) << counter.toStdString();
    EXPECT_EQ(counter.mid(4, 8).trimmed().toLongLong(), row.booked ? row.cents : 0) << counter.toStdString();
    const int again = row.printedAgain ? 1 : 0;
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string(row.printed)), row.booked ? 1 + again : 0)
        << printer->paperText();
    expectMarkedCashPrintout(paper, row.printed, again);
    EXPECT_EQ(journal().count(QString::fromUtf8(row.printed)), row.booked ? 1 + again : 0);
    EXPECT_EQ(journal().count(kReprintLine), again);
    EXPECT_FALSE(fs::exists(dir() / kPendingCashFile));
}

const WindowCashRow kWindowCashRows[] = {
    {"Module_CashInWritten", Kind::Module, "cash:+50.00", "IELIKTS", 5000, "Ielikts         50.00", "cash-written", true},
    {"Module_CashInAtItsLastLine", Kind::Module, "cash:+50.00", "IELIKTS", 5000, "Ielikts         50.00",
     "cash-last-line", true, true},
    {"Usb_CollectionRecorded", Kind::Usb, "cash:-2.00", "IZNEMTS", 200, kCashOutLine, "cash-recorded", false},
};

// Lats taken out through the window, 6.00 of the 10.00 a receipt took (8.54 of 14.23 booked), the
// till killed once the booking and its lats part are on record but before the counter is written,
// or once it is: the next start settles the booking, and the lats the drawer then holds are those
// the counter says were taken out, 4.00 or still 10.00 (a take-out of 10.01 is refused naming them).
struct LatsCashRow {
    const char* name;
    Kind kind;
    const char* step;
    bool booked;
};

void ReceiptKill::theLatsTakenOutCountAsTheCounterHoldsThem(const LatsCashRow& row) {
    startOn(row.kind);
    setupInteger("CekaValuta", 1);
    setupInteger("EUR_Summa", 1);
    setupText("EUR_Kurss", "1.422872");
    const auto [killedCode, killedOutput] = runTill({row.step, "2", "4750001000017|/12=10.00", "cashlvl:-6"});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    const auto [code, output] = runTill({"-", "0", "cashlvl:-10.01"});
    ASSERT_EQ(code, 0) << output.toStdString();
    const CashBooking booking = cashBooking("IZNEMTS", 854);
    EXPECT_EQ(output.count(row.booked ? CashBookedAfterInterruption(booking) : CashNotBooked(booking)), 1)
        << output.toStdString();
    const QString held = row.booked ? QStringLiteral("4.00") : QStringLiteral("10.00");
    EXPECT_EQ(output.count(QStringLiteral("Kasē ir %1 LVL, vairāk izņemt nevar !!!").arg(held)), 1) << output.toStdString();
    const QString counter = fiscalRecord("IZNEMTS");
    EXPECT_EQ(counter.mid(0, 4).trimmed().toLongLong(), row.booked ? 1 : 0) << counter.toStdString();
    EXPECT_EQ(counter.mid(4, 8).trimmed().toLongLong(), row.booked ? 854 : 0) << counter.toStdString();
    EXPECT_FALSE(fs::exists(dir() / kPendingCashFile));
}

const LatsCashRow kLatsCashRows[] = {
    {"Module_KilledBeforeTheWrite", Kind::Module, "cash-recorded", false},
    {"Module_KilledAfterTheWrite", Kind::Module, "cash-written", true},
    {"Usb_KilledBeforeTheWrite", Kind::Usb, "cash-recorded", false},
    {"Usb_KilledAfterTheWrite", Kind::Usb, "cash-written", true},
};

// An order paid at the till from the orders window, its receipt killed once counted and once
// stored: the restart finishes the receipt and marks the order's lines paid, so the order is not
// offered for payment again.

void ReceiptKill::theFinishedReceiptMarksTheOrderPaid(const char* step) {
    startWithAnOrder();
    closeDb();

    ASSERT_NO_FATAL_FAILURE(killThenFinish({step, "1", "@/0=10.00"}, kNumberA));

    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE APMAKSATS = 'T'").toInt(), 2);
    closeDb();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// The database refuses receipt A's rows once A is printed and counted (a trigger on REALIZ), and
// the refusal is then lifted: A stays pending (the cashier told once) and its rows reach REALIZ
// once, stored before the next receipt (the trigger refuses only its first try) or by the next
// start (the trigger dropped in between); counters, journal and REALIZ agree.

void ReceiptKill::theReceiptIsStoredOnceLater(const std::tuple<Kind, bool>& row) {
    const auto [kind, restart] = row;
    startOn(kind);
    QString output;
    if (restart) {
        refuseA("");
        const auto [code, refused] = runTill({"-", "0", kReceiptA});
        ASSERT_EQ(code, 0) << refused.toStdString();
        output += refused;
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
        EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QStringLiteral("%1S").arg(kNumberA));
        EXPECT_TRUE(fs::exists(dir() / kPendingReceiptFile));
        // A start while the database still refuses them comes up and keeps A pending.
        const auto [held, heldOutput] = runTill({"-", "0"});
        ASSERT_EQ(held, 0) << heldOutput.toStdString();
        EXPECT_EQ(heldOutput.count(StoredLaterMessage(kNumberA)), 1) << heldOutput.toStdString();
        EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QStringLiteral("%1S").arg(kNumberA));
        EXPECT_TRUE(fs::exists(dir() / kPendingReceiptFile));
        exec("DROP TRIGGER T_REFUSE");
        closeDb();
        const auto [again, stored] = runTill({"-", "0", kReceiptB, kReceiptC});
        ASSERT_EQ(again, 0) << stored.toStdString();
        EXPECT_EQ(stored.count(FinishedAfterInterruption(kNumberA)), 1) << stored.toStdString();
        output += stored;
    } else {
        exec("CREATE SEQUENCE G_REFUSALS");
        refuseA("AND GEN_ID(G_REFUSALS, 1) = 1");
        const auto [code, sold] = runTill({"-", "0", kReceiptA, kReceiptB, kReceiptC});
        ASSERT_EQ(code, 0) << sold.toStdString();
        output += sold;
    }
    EXPECT_EQ(output.count(StoredLaterMessage(kNumberA)), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(NotYetStoredMessage(kNumberA))) << output.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 1);
    expectAgreement(true);
}

// An order paid from the orders window whose receipt's rows the database refuses: its lines stay
// on that pending receipt through the restart (paying the order again hands nothing), and the
// start that stores the receipt marks them paid, once.
void ReceiptKill::theOrderOfARefusedReceiptIsPaidWithItAfterTheRestart() {
    startWithAnOrder();
    refuseA("");
    const auto [code, output] = runTill({"-", "0", "@/0=10.00", "@/0=10.00"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(StoredLaterMessage(kNumberA)), 1) << output.toStdString();
    EXPECT_EQ(output.count(kLinesOnReceiptMessage), 1) << output.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE APMAKSATS = 'T'").toInt(), 0);
    exec("DROP TRIGGER T_REFUSE");
    closeDb();

    const auto [again, restarted] = runTill({"-", "0", "@/0=10.00"});
    ASSERT_EQ(again, 0) << restarted.toStdString();
    EXPECT_EQ(restarted.count(FinishedAfterInterruption(kNumberA)), 1) << restarted.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE APMAKSATS = 'T'").toInt(), 2);
    closeDb();
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberA);
    EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// Driven by a command file: the sale whose rows the database refused is answered OK with the
// cashier's message, and the start that stores it answers nothing again, so the driving program's
// next command gets its own answer.
void ReceiptKill::aDrivingProgramGetsOneTruthfulAnswer() {
    startServingOn(Kind::Module);
    refuseA("");
    {
        TillProcess till({"serve", "-", "0"});
        const QStringList reply = exchange(till, kSaleA);
        ASSERT_GE(reply.size(), 3) << reply.join(" | ").toStdString();
        EXPECT_EQ(reply.first(), "OK");
        EXPECT_EQ(reply.last(), "OK");
        EXPECT_TRUE(reply.join('\n').contains(StoredLaterMessage(kNumberA))) << reply.join(" | ").toStdString();
        fs::remove(dir() / command_file::kReplyFileName);
        // The till marks the pending receipt answered just after writing the answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return PendingReceiptAnswered(dir() / kPendingReceiptFile); }, 60000));
        till.kill();
    }
    exec("DROP TRIGGER T_REFUSE");
    closeDb();
    // The start stores A and writes no reply.
    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    TillProcess till({"serve", "-", "0"});
    EXPECT_EQ(exchange(till, kSaleC), kAnsweredSale);
    till.kill();

    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberA}}).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA + kCentsC);
    EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
}

// A start on a folder that a kill, a fault, a hand or a spoiled disk left after receipt A: the
// till comes up, tells the cashier what it did or what to check, and sells C under the next free
// number; a marker's number is never given again, no marker or pending file is left, and a record
// that could not be read is kept beside its name for whoever checks it.
enum class Left {
    CountedMarkerWithoutFile,    // B's marker "counted", its pending file gone
    NumberedMarkerSpoiledFile,   // B's marker "numbered", its pending file cut short
    SpoiledFileWithoutMarker,    // a pending file that is no JSON, no marker
    SpoiledCashBooking,          // a cash booking's file cut short
    OwedAnswerWithoutCommandFile,// A's answer owed, the command file it was for gone
    // A return of C the terminal refunded 10.00 of, never numbered, its total made 11.09 by a hand:
    // above its line's 1.09, so that the start would bring it back open with nothing left to pay.
    RefundedReturnAboveItsLines,
};

struct StartState {
    const char* name;
    Kind kind;
    Left left;
    QString said;            // told the cashier once (nothing when empty: no reply is written either)
    int numberOfC;           // C's number
    const char* setAside;    // the record file kept aside, if any
};

void ReceiptKill::comesUpAndSaysWhatItDidOrWhatToCheck(const StartState& row) {
    startOn(row.kind);
    const auto [soldCode, soldOutput] = runTill({"-", "0", kReceiptA});
    ASSERT_EQ(soldCode, 0) << soldOutput.toStdString();
    const fs::path pending = dir() / kPendingReceiptFile;
    switch (row.left) {
    case Left::CountedMarkerWithoutFile: leaveMarker({kNumberB, ClosingStep::Counted}); break;
    case Left::NumberedMarkerSpoiledFile:
        leaveMarker({kNumberB, ClosingStep::Numbered});
        std::ofstream(pending) << R"({"number":3,"lines":[{"Cena":1.)";
        break;
    case Left::SpoiledFileWithoutMarker: std::ofstream(pending) << "garbage"; break;
    case Left::SpoiledCashBooking: std::ofstream(dir() / kPendingCashFile); break;
    case Left::OwedAnswerWithoutCommandFile:
        std::ofstream(pending) << R"({"number":2,"answerOwed":true,"lines":[]})";
        break;
    case Left::RefundedReturnAboveItsLines:
        std::ofstream(pending) << R"({"number":0,"isReturn":true,"CekaSumma":11.09,"Sanemts":11.09,)"
                                  R"("lines":[{"Cena":1.09,"Daudzums":1,"Iepakojums":1,"Artikuls":"4750001000031","Nodala":1}],)"
                                  R"("payments":[{"Summa":-10.0,"Teksts":"1-Bankas karte","Veids":1},)"
                                  R"({"Summa":-1.09,"Teksts":"1-Bankas karte","Veids":1}],)"
                                  R"("approvedCards":[{"Summa":-10.0,"Veids":1,"reference":"000042"}]})";
        break;
    }
    const auto [code, output] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << output.toStdString();
    if (row.said.isEmpty()) {
        EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    } else {
        EXPECT_EQ(output.count(row.said), 1) << output.toStdString();
    }
    EXPECT_EQ(value("SELECT MAX(CEKA_NR) FROM REALIZ WHERE ARTIKULS = '4750001000031'").toInt(), row.numberOfC);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 2);
    closeDb();
    EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), row.numberOfC);
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA + kCentsC);
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_FALSE(fs::exists(dir() / kPendingCashFile));
    if (row.setAside) {
        EXPECT_TRUE(fs::exists(dir() / (std::string(row.setAside) + kUnreadableRecordSuffix)));
    }
}

const StartState kStartStates[] = {
    {"CountedMarkerWithoutFile_Module", Kind::Module, Left::CountedMarkerWithoutFile,
     UnfinishedWithoutRecordMessage(kNumberB, true), kNumberC, nullptr},
    {"CountedMarkerWithoutFile_Usb", Kind::Usb, Left::CountedMarkerWithoutFile, UnfinishedWithoutRecordMessage(kNumberB, true),
     kNumberC, nullptr},
    {"NumberedMarkerSpoiledFile_Usb", Kind::Usb, Left::NumberedMarkerSpoiledFile,
     UnfinishedWithoutRecordMessage(kNumberB, false), kNumberC, kPendingReceiptFile},
    {"SpoiledFileWithoutMarker", Kind::Module, Left::SpoiledFileWithoutMarker, kUnreadableUnmarkedReceiptMessage, kNumberB,
     kPendingReceiptFile},
    {"SpoiledCashBooking", Kind::Module, Left::SpoiledCashBooking, kUnreadableCashBookingMessage, kNumberB, kPendingCashFile},
    {"OwedAnswerWithoutCommandFile", Kind::Module, Left::OwedAnswerWithoutCommandFile, QString(), kNumberB,
     nullptr},
    {"RefundedReturnAboveItsLines_Module", Kind::Module, Left::RefundedReturnAboveItsLines,
     kUnreadableUnmarkedReceiptMessage, kNumberB, kPendingReceiptFile},
    {"RefundedReturnAboveItsLines_Usb", Kind::Usb, Left::RefundedReturnAboveItsLines, kUnreadableUnmarkedReceiptMessage,
     kNumberB, kPendingReceiptFile},
};

// A host waiting for sale B, the till killed once B is counted and B's pending file then lost:
// B's sale is in the day's counters, so the host is answered "OK" with what the cashier is told,
// and does not send it again.
void ReceiptKill::aCountedReceiptLeftWithoutItsFileIsAnsweredOk() {
    startServingOn(Kind::Module);
    killedServing("counted", "2", kSaleB);
    fs::remove(dir() / kPendingReceiptFile);
    restartAnswers({"OK", UnfinishedWithoutRecordMessage(kNumberB, true), "OK"});
    EXPECT_EQ(value("SELECT MAX(CEKA_NR) FROM REALIZ").toInt(), kNumberC);
}

// Cash taken out on a command file, the till killed once the counter is written and the booking's
// file then found spoiled: nothing tells whether the cash was booked, so the host waiting for it is
// answered with what the cashier is told, of unknown outcome, and not "Komanda netika izpildīta",
// which would have it send the booking again.
void ReceiptKill::aCashBookingWhoseFileIsSpoiledIsAnsweredAsNotKnown() {
    startServingOn(Kind::Module);
    killedServing("cash-written", "1", kCashOut);
    std::ofstream(dir() / kPendingCashFile, std::ios::trunc);
    const QString told = restartAnswers({kUnreadableCashBookingMessage, kUnreadableCashBookingMessage});
    EXPECT_EQ(told.count(kUnreadableCashBookingMessage), 1) << told.toStdString();
    EXPECT_TRUE(fs::exists(dir() / (std::string(kPendingCashFile) + kUnreadableRecordSuffix)));
}

// A voucher of the web service sold, the till killed at each step of its receipt, and at some
// steps killed once more in the start that finishes it: after the last start a receipt finished as
// paid has its voucher bought and the code printed exactly once, or, when the code's answer was
// lost, its purchase cancelled at the service and the cashier told; a receipt annulled or never
// numbered leaves no reservation open at the service, each cancelled once.
struct VoucherKill {
    const char* step;
    bool paid;                           // the receipt is finished as paid
    bool codeLost = false;               // the purchase's answer never reached the till
    const char* restartStep = nullptr;   // where the first start after the kill is killed too
};

void ReceiptKill::everyBoughtCodeIsPrintedOnceAndNoReservationIsLeftOpen(const VoucherKill& kill) {
    startOn(Kind::Module);
    ASSERT_NO_FATAL_FAILURE(useVoucherService(service));

    const auto [killedCode, killedOutput] = runTill({kill.step, "1", "4750000000001|/0=5.00"});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    if (kill.restartStep) {
        const auto [restartCode, restartOutput] = runTill({kill.restartStep, "0"});
        ASSERT_EQ(restartCode, -1) << restartOutput.toStdString();
    }
    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();

    const std::vector<std::string> r1{"R1"};
    EXPECT_TRUE(service.openReservations().empty());
    EXPECT_EQ(service.bought(), kill.paid ? r1 : std::vector<std::string>{});
    EXPECT_EQ(service.cancelled(), !kill.paid || kill.codeLost ? r1 : std::vector<std::string>{});
    EXPECT_EQ(printedCodes(), kill.paid && !kill.codeLost ? 1 : 0);
    EXPECT_EQ(output.count(VoucherPurchaseCancelled("R1")), kill.codeLost ? 1 : 0) << output.toStdString();
    // The service's refusal of a cancellation asked again after it went through is no news to the cashier.
    EXPECT_FALSE(output.contains(kRazeveduAlreadyCancelled)) << output.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), kill.paid ? 1 : 0);
    closeDb();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));

    // A start after that finds nothing left to do.
    ASSERT_EQ(runTill({"-", "0"}).first, 0);
    EXPECT_EQ(printedCodes(), kill.paid && !kill.codeLost ? 1 : 0);
    EXPECT_EQ(service.bought().size(), kill.paid ? 1u : 0u);
    EXPECT_EQ(service.cancelled().size(), !kill.paid || kill.codeLost ? 1u : 0u);
}

const VoucherKill kVoucherKills[] = {
    {"voucher-reserved", false}, {"numbered", false}, {"printed", true}, {"voucher-answered", true, true},
    {"voucher-bought", true}, {"voucher-printed", true}, {"counted", true},
    // The start's own steps: buying, printing, and cancelling a reservation.
    {"printed", true, true, "voucher-answered"}, {"printed", true, false, "voucher-bought"},
    {"numbered", false, false, "voucher-cancelled"}, {"voucher-answered", true, true, "voucher-cancelled"}};

// A close that fails without a kill (the printer gone as the receipt is to print) leaves no
// reservation open.
void ReceiptKill::aReceiptThatCannotPrintCancelsItsReservations() {
    startOn(Kind::Module);
    ASSERT_NO_FATAL_FAILURE(useVoucherService(service));
    const auto [code, output] = runTillLosingThePrinter(service, "reserveVoucher", {"-", "0", "4750000000001|/0=5.00"});
    EXPECT_EQ(service.cancelled(), std::vector<std::string>{"R1"}) << output.toStdString();
    EXPECT_TRUE(service.openReservations().empty());
    EXPECT_TRUE(service.bought().empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
}

// A driving program's voucher sale whose till died before it read the purchase's answer: the
// restart finishes the receipt, cancels the purchase whose code never came, and "ret.pos" says both.
void ReceiptKill::theDrivingProgramIsToldOfAPurchaseCancelledAtTheRestart() {
    startServingOn(Kind::Module);
    ASSERT_NO_FATAL_FAILURE(useVoucherService(service));
    killedServing("voucher-answered", "2", "SALE:PLU=4750000000001;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;\r\n");
    restartAnswers({"OK", FinishedAfterInterruption(kNumberB), VoucherPurchaseCancelled("R1"), "OK"});
    EXPECT_EQ(service.bought(), std::vector<std::string>{"R1"});
    EXPECT_EQ(service.cancelled(), std::vector<std::string>{"R1"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kNumberB}}).toInt(), 1);
}

// The printer goes off the line as the service sells a voucher, paid in cash or by card: the
// receipt is paid and its voucher taken, so it is never annulled and the card never refunded; the
// start after the printer came back prints the code once and finishes the receipt.
void ReceiptKill::aPrinterFailingAfterTheCodeWasBoughtPrintsItAtTheRestart(bool byCard) {
    if (byCard) startCardTill(Kind::Module);
    else startOn(Kind::Module);
    ASSERT_NO_FATAL_FAILURE(useVoucherService(service));
    const auto [failedCode, failedOutput] = runTillLosingThePrinter(
        service, "buyReservedVoucher", {"-", "0", byCard ? "4750000000001|/1=5.00" : "4750000000001|/0=5.00"});
    EXPECT_EQ(failedOutput.count(kVoucherPrinterFailed), 1) << failedOutput.toStdString();
    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberA)), 1) << output.toStdString();
    EXPECT_EQ(printedCodes(), 1);
    EXPECT_EQ(service.bought(), std::vector<std::string>{"R1"});
    if (!byCard) {
        EXPECT_TRUE(service.cancelled().empty());
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 1);
    closeDb();
    if (!byCard) {
        EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 500);
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
        return;
    }
    EXPECT_EQ(transactions("0"), std::vector<std::string>{"500"});
    EXPECT_TRUE(transactions("1").empty());
    EXPECT_EQ(cardCounter(), 500);
}

// A voucher of the web service sold for cash (R1, receipt A) and returned by that receipt's number,
// on both fiscal-memory kinds: the till cancels the reference the receipt sold it under before any
// money goes back. Killed once the cancellation is on record (not yet sent) or answered (the money
// not yet back), the return is open again at the next start and paid once there, the voucher
// cancelled once, and its lines stay as they were; not killed, it is finished at once.
void ReceiptKill::itsOwnReferenceIsCancelledBeforeItsMoneyGoesBackAndOnce(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    ASSERT_NO_FATAL_FAILURE(sellVoucher(kind));
    const bool killed = std::string(step) != "-";
    const auto [returnCode, returnOutput] = runTill({step, "1", byNumber});
    ASSERT_EQ(returnCode, killed ? -1 : 0) << returnOutput.toStdString();
    if (killed) {
        // Nothing of the return numbered, printed or paid yet.
        EXPECT_EQ(returnRows(), 0);
        EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberA);
        EXPECT_EQ(daySales(), 500);
        EXPECT_EQ(cancellationsAsked(), std::string(step) == "voucher-return-asked" ? 0 : 1);
        // Open again, its lines stay as they were: the voucher's is not voided.
        const auto [code, output] = runTill({"-", "0", "-|", "|/"});
        ASSERT_EQ(code, 0) << output.toStdString();
        EXPECT_EQ(output.count(kVoucherReturnReopenedMessage), 1) << output.toStdString();
        EXPECT_EQ(output.count(sale_messages::kKuponaRindasNemainamas), 1) << output.toStdString();
    }
    EXPECT_EQ(service.cancelled(), std::vector<std::string>{"R1"});
    EXPECT_EQ(cancellationsAsked(), 1);
    EXPECT_EQ(returnRows(), 1);
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberB);
    EXPECT_EQ(daySales(), 0);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));

    // It is not returned again, nor its voucher cancelled again.
    const auto [again, refused] = runTill({"-", "0", byNumber});
    EXPECT_EQ(again, 0);
    EXPECT_EQ(refused.count(AlreadyReturnedMessage(kNumberA)), 1) << refused.toStdString();
    EXPECT_EQ(cancellationsAsked(), 1);
    EXPECT_EQ(returnRows(), 1);
}

// The service refusing the cancellation leaves the money where it is: the return is not paid, the
// cashier is told why, and the till's window closing annuls the open return.
void ReceiptKill::theServiceRefusingTheCancellationLeavesTheMoney() {
    ASSERT_NO_FATAL_FAILURE(sellVoucher(Kind::Module));
    sim::VoucherServiceSim::Faults refusing;
    refusing.errorText["cancelTransaction"] = "Atteikts";
    service.setFaults(refusing);
    const auto [code, output] = runTill({"-", "1", byNumber});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(VoucherNotCancelled("R1")), 1) << output.toStdString();
    EXPECT_TRUE(service.cancelled().empty());
    EXPECT_EQ(returnRows(), 0);
    EXPECT_EQ(daySales(), 500);
}

// A voucher's return by number killed once its number was taken, before the return was wholly on
// paper: the service had cancelled the voucher, so the customer is owed its money. The start
// annuls the number on paper and brings the return back open, never annulled away; paid there, it
// is stored once under the next number, the voucher cancelled once.
void ReceiptKill::aReturnWhoseVoucherWasCancelledComesBackOpenAndIsPaidOnce(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    ASSERT_NO_FATAL_FAILURE(sellVoucher(kind));
    const auto [killedCode, killedOutput] = runTill({step, "1", byNumber});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    EXPECT_EQ(service.cancelled(), std::vector<std::string>{"R1"});
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberB);

    const auto [code, output] = runTill({"-", "0", "|/"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(AnnulledAfterInterruption(kNumberB)), 1) << output.toStdString();
    EXPECT_EQ(output.count(kVoucherReturnReopenedMessage), 1) << output.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'T'", {{":N", kNumberB}}).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberC}}).toInt(), 1);
    EXPECT_EQ(returnRows(), 1);
    EXPECT_EQ(cancellationsAsked(), 1);
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberC);
    EXPECT_EQ(daySales(), 0);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// A voucher's return whose cancellation went unanswered (the service holds the request past the
// till's wait) and which the cashier then annuls, killed or not as the annulment is printed: the
// service may hold the voucher cancelled, so the cashier is told once to check it there, by the
// annulment or by the start that finishes it, and nothing of the return is paid.
void ReceiptKill::anAnnulledReturnWhoseCancellationWasLostSaysToCheckTheService(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    ASSERT_NO_FATAL_FAILURE(sellVoucher(kind));
    setupInteger(kRazeveduTimeoutValue, 1);
    sim::VoucherServiceSim::Faults holding;
    holding.heldOperation = "cancelTransaction";
    service.setFaults(holding);
    const bool killed = std::string(step) != "-";
    const auto [annulCode, annulOutput] = runTill({step, "1", byNumber, "--|"});
    ASSERT_EQ(annulCode, killed ? -1 : 0) << annulOutput.toStdString();
    service.setFaults({});
    EXPECT_EQ(annulOutput.count(VoucherNotCancelled("R1")), 1) << annulOutput.toStdString();
    QString told = annulOutput;
    if (killed) {
        const auto [code, output] = runTill({"-", "0"});
        ASSERT_EQ(code, 0) << output.toStdString();
        told += output;
    }
    EXPECT_EQ(told.count(VoucherCancellationUnknownMessage("R1")), 1) << told.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'T'", {{":N", kNumberB}}).toInt(), 1);
    EXPECT_EQ(returnRows(), 0);
    EXPECT_EQ(daySales(), 500);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));

    // Told, it is not told again.
    const auto [again, quiet] = runTill({"-", "0"});
    EXPECT_EQ(again, 0);
    EXPECT_FALSE(quiet.contains(VoucherCancellationUnknownMessage("R1"))) << quiet.toStdString();
}

// A service whose purchase answers a reference of its own (T1 for reservation R1): a voucher sale
// the start finishes (killed once printed, before it was bought) keeps what the purchase answered,
// as a close not cut short does, and its return by number cancels that voucher.
void ReceiptKill::aVoucherTheStartBoughtIsKeptAsItsPurchaseAnswered(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    startOn(kind);
    ASSERT_NO_FATAL_FAILURE(useVoucherService(service));
    sim::VoucherServiceSim::Faults ownReference;
    ownReference.purchaseReference = true;
    service.setFaults(ownReference);
    const bool killed = std::string(step) != "-";
    const auto [saleCode, saleOutput] = runTill({step, "1", "4750000000001|/0=5.00"});
    ASSERT_EQ(saleCode, killed ? -1 : 0) << saleOutput.toStdString();
    if (killed) {
        const auto [code, output] = runTill({"-", "0"});
        ASSERT_EQ(code, 0) << output.toStdString();
        EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberA)), 1) << output.toStdString();
    }
    EXPECT_EQ(service.bought(), std::vector<std::string>{"R1"});
    EXPECT_EQ(printedCodes(), 1);
    EXPECT_EQ(value("SELECT PREPAID_REF FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberA}}).toString(), "TR1");
    closeDb();

    const auto [code, output] = runTill({"-", "0", byNumber});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(service.cancelled(), std::vector<std::string>{"TR1"}) << output.toStdString();
    EXPECT_EQ(returnRows(), 1);
    EXPECT_EQ(daySales(), 0);
}

// With the stock link on, a receipt of two lines killed before its stock moved, right after a
// line's post to the stock database (before the pending file notes it), after a line's stock
// moved and was noted, or before it was stored: the restart moves each line's stock exactly once.

void ReceiptKill::everyLineMovesTheStockOnce(const std::tuple<Kind, const char*>& row) {
    linkStock(std::get<0>(row));
    ASSERT_NO_FATAL_FAILURE(
        killThenFinish({std::get<1>(row), "1", "4750001000017,2*4750001000024|/0=10.00"}, kNumberA));

    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_DOUBLE_EQ(balance(milk), 9);
    EXPECT_DOUBLE_EQ(balance(bread), 8);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// A driving program's receipt of bread 1 and milk 2, the till killed right after bread's post to
// the stock database, and bread's balance moved by another till before the start: the start
// cannot tell whether its own post was made, so it moves bread no more and tells the cashier (a
// box, at a till a driving program drives) to check bread; milk is moved once, and the receipt is
// answered as finished.
void ReceiptKill::aBalanceAnotherTillMovedIsLeftForTheCashierToCheck() {
    linkStock(Kind::Module);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    killedServing("stock-written", "2",
                  "SALE:PLU=4750001000024;QNTY=1;\r\nSALE:PLU=4750001000017;QNTY=2;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n");
    closeDb();
    reopen();
    ASSERT_DOUBLE_EQ(changeable(bread), 9);  // its post made, not yet noted
    testsupport::execSql(stock, "UPDATE O_TEKATLIK SET ATLIKUMS = ATLIKUMS - 3 WHERE ISPRECE = :P", {{":P", bread}});
    closeStock();

    const QString told = restartAnswers({"OK", "OK", FinishedAfterInterruption(kNumberB), "OK"});
    TCekaRinda line;
    line.Artikuls = "4750001000024";
    line.Nosaukums = value("SELECT GNOS FROM N_PRECE WHERE ARTIKULS = '4750001000024'").toString();
    line.Daudzums = 1;
    line.Iepakojums = 1;
    EXPECT_EQ(told.count(StockToCheckMessage(kNumberB, {line}, false)), 1) << told.toStdString();
    EXPECT_DOUBLE_EQ(balance(bread), 6);
    EXPECT_DOUBLE_EQ(balance(milk), 7);  // sale A's 1 and this receipt's 2
}

// Receipt B paid by card on the payment terminal (terminal kind 2 on COM4), the till killed once
// the terminal approved it.
const char* const kCardReceiptB = "2*4750001000024|/1=2.98";

// Killed after the receipt took its number, before it was wholly printed: the card paid it, so
// the restart prints it again in full, under a line saying it is printed again, with the card's
// slip below it, counts and stores it; nothing goes back to the card. Killed once it is printed,
// the customer's copy of the slip under it: the restart prints the merchant's copy, unless the
// till printed it before it was killed (killed counting). Killed once it is stored and its marker
// cleared, its file (with the card's approval) still there: the restart finds it stored and gives
// nothing back either. Whatever the step, the slip is on the paper once.
void ReceiptKill::theRestartFinishesTheReceiptAsPaid(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    startCardTill(kind);
    const auto [killedCode, killedOutput] = runTill({step, "2", kReceiptA, kCardReceiptB});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));

    const auto [code, output] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberB)), 1) << output.toStdString();
    expectAgreement(true);
    // Printed again only when it was cut short: then it says so.
    const std::string_view cut = step;
    expectMarkedReprint(kNumberB, cut == "numbered" || cut == "first-line" ? 1 : 0);
    EXPECT_EQ(cardCounter(), kCentsB);
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    EXPECT_TRUE(transactions("1").empty());
    expectCardSlipOnce();
    // Stored with the charge it stands for, named as the terminal took it.
    const std::vector<ApprovedCard> charges = CardChargesFrom(
        value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberB}}).toString());
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(Cents(charges[0].Summa), kCentsB);
    EXPECT_EQ(charges[0].transactionId.toStdString(), cardtest::requestIds(terminal, "0").at(0));
    EXPECT_FALSE(charges[0].reference.isEmpty());
}

// Past the marker nothing differs between the kinds.

// A voucher of the web service paid by card, killed once the receipt was printed, before or after
// its marker says so: the card paid it, so the restart buys the voucher, prints its code once and
// finishes the receipt; nothing goes back to the card and nothing is cancelled at the service.

void ReceiptKill::theRestartBuysAndPrintsTheCodeOnce(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    startCardTill(kind);
    ASSERT_NO_FATAL_FAILURE(useVoucherService(service));
    const auto [killedCode, killedOutput] = runTill({step, "1", "4750000000001|/1=5.00"});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberA)), 1) << output.toStdString();
    EXPECT_EQ(service.bought(), std::vector<std::string>{"R1"});
    EXPECT_TRUE(service.cancelled().empty());
    EXPECT_EQ(printedCodes(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(transactions("0"), std::vector<std::string>{"500"});
    EXPECT_TRUE(transactions("1").empty());
    EXPECT_EQ(cardCounter(), 500);
}


// A top-up line sold through the terminal, the till killed once the receipt was printed, before
// the terminal was asked: the customer got no code, so the restart counts nothing and annuls the
// receipt under its number, and says why; the terminal is never asked.
void ReceiptKill::aTopUpTheTerminalNeverConfirmedIsNotCounted() {
    startCardTill(Kind::Module);
    closeDb();
    const auto [killedCode, killedOutput] = runTill({"printed", "1", "4750000000001,4750001000017|/0=10.00"});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(AnnulledAfterInterruption(kNumberA)), 1) << output.toStdString();
    EXPECT_EQ(output.count(kTopUpNotConfirmedMessage), 1) << output.toStdString();
    EXPECT_TRUE(terminal.requestsOfType("1").empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 2);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 0);
    EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// The same, killed once the terminal confirmed the top-up, before its slips printed: the customer
// paid and the top-up stands, so the restart finishes the receipt as paid and prints both slips
// from the values kept with it (the code on the customer's copy, once); the terminal is asked once.
// The confirmation is kept with the TransactionID its request carried.
void ReceiptKill::aTopUpConfirmedBeforeItsSlipsPrintedHasThemPrintedAtTheRestart(Kind kind) {
    startCardTill(kind);
    closeDb();
    terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
    const auto [killedCode, killedOutput] =
        runTill({"top-up-confirmed", "1", "4750000000001,4750001000017|/0=10.00"});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    expectTopUpIdOnRecord(true);
    printer->waitIdle(200);
    const auto codes = [&] {
        const auto paper = printer->receipt();
        return std::count(paper.begin(), paper.end(), std::string("KODS       1234-5678"));
    };
    EXPECT_EQ(codes(), 0);

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberA)), 1) << output.toStdString();
    printer->waitIdle(200);
    EXPECT_EQ(codes(), 1) << printer->paperText();
    EXPECT_NE(testsupport::readFile(dir() / "LastPrepaid2.rep").find("KODS       1234-5678 "), std::string::npos);
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 500 + kCentsA);  // the top-up and A's line
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));

    // A start after that prints nothing again.
    ASSERT_EQ(runTill({"-", "0"}).first, 0);
    printer->waitIdle(200);
    EXPECT_EQ(codes(), 1);
}

// The printer goes off the line as the terminal confirms the top-up: the customer paid and the
// top-up stands, so the receipt is never annulled. The till says the printer failed and ends; the
// restart, with the printer back, finishes the receipt as paid, counts and stores it once, prints
// both voucher slips once (the code on the customer's) and asks the terminal nothing more.
void ReceiptKill::aPrinterLostAsTheTerminalConfirmsATopUpHasTheReceiptFinishedAsPaid() {
    startCardTill(Kind::Module);
    closeDb();
    terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
    terminal.whenSent([this](const std::string& frame) {
        if (frame.starts_with("5|000")) printer->unplug();
    });
    QString failedOutput;
    {
        TillProcess till({"-", "1", "4750000000001,4750001000017|/0=10.00"}, true);
        EXPECT_EQ(till.finish(), 1);
        failedOutput = till.output();
    }
    terminal.whenSent({});
    EXPECT_EQ(failedOutput.count(kVoucherPrinterFailed), 1) << failedOutput.toStdString();
    printer = std::make_unique<sim::PrinterSimulator>(6);
    ASSERT_TRUE(printer->start(portsDir(), "COM2"));

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberA)), 1) << output.toStdString();
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    const auto count = [&](const std::string& text) {
        return std::count_if(paper.begin(), paper.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("ATJAUNOŠANAS KARTE"), 2) << printer->paperText();
    EXPECT_EQ(count("KODS       1234-5678"), 1) << printer->paperText();
    EXPECT_EQ(count("ANULĒTS"), 0) << printer->paperText();
    EXPECT_EQ(terminal.requestsOfType("1").size(), 1u);
    EXPECT_EQ(terminal.requestsOfType("8").size(), 1u);  // the top-up's own encash, before the printer went
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 500 + kCentsA);  // the top-up and A's line
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// A driving program's card sale whose till died once the terminal approved it: the restarted till
// answers the taken command file, "OK" for a receipt it finished (charged once, stored once), the
// cancellation's message for one never numbered (its approval cancelled on the terminal), so the
// program never sends a charged sale again.
struct CardAnswer {
    const char* step;
    // Receipts the command files had numbered when the till dies (serve mode counts at "numbered").
    const char* receipt;
    bool finished;
};

void ReceiptKill::theProgramGetsItsAnswerAndTheCardIsChargedOnce(const CardAnswer& kill) {
    startCardTill(Kind::Module);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    const QString saleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=1;AMOUNT=2.98;\r\n";
    {
        TillProcess till({"serve", kill.step, kill.receipt}, true);
        std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary) << toCp1257(saleB);
        EXPECT_EQ(till.finish(), -1);
    }
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        const QStringList answer =
            command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName));
        const QString message = kill.finished ? FinishedAfterInterruption(kNumberA) : CardsCancelledAfterInterruption(2.98);
        EXPECT_EQ(answer, (QStringList{"OK", message, kill.finished ? QStringLiteral("OK") : message}));
        till.kill();
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    EXPECT_EQ(transactions("1"), kill.finished ? std::vector<std::string>{} : std::vector<std::string>{"298"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), kill.finished ? 1 : 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), kill.finished ? kCentsB : 0);
}

// A card request is money in flight from the moment it may go out. Receipt B's purchase on the
// terminal control (kind 2) cut short: the request sent and never answered; answered approved and
// the answer not yet read by the till (the terminal kills it as it sends the approval); read and
// kept by the card dialog, which has not closed ("card-answered", and in its wait,
// "card-waiting"); kept by the payment ("card-approved"), the receipt not yet numbered. The restart
// first asks the terminal for its record of a request whose answer was never read: one it never
// made is settled as never sent, one it holds stands as an approval; the restart cancels the
// approval on the terminal, once, and says so, nobody asked; the card is charged at most once, and
// only for a moment, and the next receipt takes the number B would have had. The approval lost on its way, the running till
// settles the request at once as that restart would, by the same steps: killed with its
// cancellation on record and about to go out, the restart asks the terminal for its record of the
// purchase, finds it standing and cancels it, nobody asked; killed once the cancellation was
// answered, the restart has nothing to settle.

void ReceiptKill::theRestartCancelsItOnTheTerminalAndSaysSo(const RequestKill& kill) {
    startCardTill(kill.kind);
    runKilled(kill, {kill.step, "2", kReceiptA, kCardReceiptB});
    EXPECT_EQ(fs::exists(dir() / kPendingReceiptFile), !settledBefore(kill));
    const std::string purchase = purchaseIdOnRecord();

    const auto [code, output] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(restartMessage(kill)), settledBefore(kill) ? 0 : 1) << output.toStdString();
    EXPECT_FALSE(output.contains(CardRequestNotCancelledMessage(2.98))) << output.toStdString();
    EXPECT_FALSE(output.contains(kUnknownOutcome)) << output.toStdString();
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    // Asked once, naming the purchase; the terminal takes it only for a purchase it approved.
    EXPECT_EQ(transactions("1"), cancellations(kill));
    EXPECT_EQ(cardtest::requestIds(terminal, "1"), std::vector<std::string>(cancellations(kill).size(), purchase));
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberB}}).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 2);
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA + kCentsC);

    const auto [again, quiet] = runTill({"-", "0"});
    EXPECT_EQ(again, 0);
    EXPECT_EQ(transactions("1"), cancellations(kill));
}

const RequestKill kRequestKills[] = {
    {"unanswered", "-", false, true, false},
    {"answered_not_read", "-", true, false, true},
    {"Usb_unanswered", "-", false, true, false, false, Kind::Usb},
    {"Usb_answered_not_read", "-", true, false, true, false, Kind::Usb},
    {"card_answered", "card-answered", false, false, true},
    {"card_waiting", "card-waiting", false, false, true},
    {"card_approved", "card-approved", false, false, true},
    {"lost_answer_cancel_sent", "lost-answer-cancel-sent", false, false, true, true},
    {"lost_answer_cancelled", "lost-answer-cancelled", false, false, true, true},
    {"Usb_lost_answer_cancel_sent", "lost-answer-cancel-sent", false, false, true, true, Kind::Usb},
    {"Usb_lost_answer_cancelled", "lost-answer-cancelled", false, false, true, true, Kind::Usb},
};

// A card request the terminal refused is off the record the moment the refusal is read: it
// declined the purchase ("051"), or never took it (a NAK to every copy). Killed there, before the
// refusal's message and slip, the restart has no request in flight: it asks the terminal for no
// cancellation and tells no unknown outcome, and the card was never charged.
struct RefusalKill {
    const char* name;
    Kind kind;
    bool neverTaken;  // NAK to every copy; else the terminal's "051"
};

void ReceiptKill::theRestartFindsNothingInFlight(const RefusalKill& kill) {
    startCardTill(kill.kind);
    // The purchase request follows the state request's answer.
    auto armed = std::make_shared<std::atomic<bool>>(false);
    if (kill.neverTaken)
        terminal.whenSent([this, armed](const std::string& frame) {
            if (frame.starts_with("B|") && !armed->exchange(true)) terminal.faults().arm("nak", 3);
        });
    else
        terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    const auto [killedCode, killedOutput] = runTill({"card-answered", "2", kReceiptA, kCardReceiptB});
    terminal.whenSent({});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    EXPECT_EQ(transactions("0"), kill.neverTaken ? std::vector<std::string>{} : std::vector<std::string>{"298"});

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_FALSE(output.contains(kUnknownOutcome)) << output.toStdString();
    EXPECT_TRUE(transactions("1").empty()) << "a cancellation was asked";
    EXPECT_EQ(terminal.chargedCents(), 0);
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    EXPECT_FALSE(kept && (kept->holdsCardMoney() || kept->cardRequest)) << output.toStdString();
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
}

// A customer walks away from a sale of 4.47 paid "/1=2.00/1=2.47", the terminal approving the
// 2.00 and declining the 2.47; the cashier's "--" cancels the 2.00 on the terminal before anything
// of the annulment is numbered or printed. Killed with that cancellation on record and about to go
// out, the restart asks the terminal for its record of the charge, finds it standing and cancels
// it, once, nobody asked; killed once it was approved, the restart finds nothing to settle. Either
// way no number is used and nothing is booked, on either fiscal-memory kind. The terminal giving
// the 2.00 back with its answer lost on the way, the running till settles it from the terminal's
// record at once, the receipt annulled, nothing left to a person; only a terminal that cannot tell
// has the cashier check it. Its restart has nothing left to ask or say.
struct WalkAwayKill {
    const char* name;
    const char* step;  // "-": not killed
    Kind kind;
    bool cancelled;  // the terminal took the cancellation before the kill
    bool answerLost = false;
    bool terminalCannotTell = false;  // it answers no request for its record
};

void ReceiptKill::theRestartNeitherCancelsTwiceNorBooksTheWalkAway(const WalkAwayKill& kill) {
    startCardTill(kill.kind);
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("000"))});
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    // The cancellation's answer lost: the next request once the 2.47 is declined.
    if (kill.answerLost)
        terminal.whenSent([this](const std::string& frame) {
            if (frame.starts_with("5|051")) terminal.faults().arm("lost-answer");
        });
    if (kill.terminalCannotTell) terminal.faults().arm("no-records");
    const bool killed = std::string(kill.step) != "-";
    const auto [firstCode, firstOutput] = runTill({kill.step, "2", "3*4750001000024|/1=2.00/1=2.47", "|--"});
    terminal.whenSent({});
    ASSERT_EQ(firstCode, killed ? -1 : 0) << firstOutput.toStdString();
    if (killed) {
        EXPECT_FALSE(firstOutput.contains("ANUL")) << firstOutput.toStdString();
    }

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    const QString unanswered = CancellationUnansweredMessage(2.00);
    EXPECT_EQ(firstOutput.count(unanswered), kill.terminalCannotTell ? 1 : 0) << firstOutput.toStdString();
    EXPECT_FALSE(output.contains(kUnknownOutcome)) << output.toStdString();
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"200", "247"}));
    EXPECT_EQ(transactions("1"), std::vector<std::string>{"200"});
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
    if (killed) {
        EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), 0);  // no number used
    }
}

// A top-up is money in flight from the moment it is asked of the terminal: the till cut short
// with no answer, killed as the terminal sends its confirmation, or once it read it and before it
// kept it. The customer has no code, so the restart annuls the receipt and counts nothing; the
// terminal may have issued the top-up and the till cancels only card payments there, so the
// cashier is told to check the terminal and cancel it, by its amount. The terminal is asked
// nothing more. The top-up went out named by a TransactionID already on record.

void ReceiptKill::theRestartAnnulsTheReceiptAndHasTheCashierCancelTheTopUp(const RequestKill& kill) {
    startCardTill(kill.kind);
    if (!kill.unanswered)
        terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
    runKilled(kill, {kill.step, "1", "4750000000001,4750001000017|/0=10.00"});
    expectTopUpIdOnRecord(false);

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(AnnulledAfterInterruption(kNumberA)), 1) << output.toStdString();
    EXPECT_EQ(output.count(kTopUpNotConfirmedMessage), 1) << output.toStdString();
    EXPECT_EQ(output.count(TopUpUnanswered(5.00)), 1) << output.toStdString();
    expectTheTopUpAskedOnceAndItsReceiptAnnulled();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// A top-up whose confirmation is lost on its way, the till running on: the terminal is asked for
// its record of the top-up's TransactionID. Issued, the customer still has no code, so the receipt
// is annulled and the cashier told to check the terminal and cancel it, by its amount, once; never
// issued (the terminal dropped the request), the receipt is annulled with nothing left to a person.
// Either way the terminal is asked nothing more, and a start after that finds nothing left.
struct LostTopUp {
    const char* name;
    const char* fault;  // "lost-answer": the terminal issued it; "lost-request": it did nothing
    bool issued;
    Kind kind;
};

void ReceiptKill::aTopUpWhoseAnswerWasLostIsSettledFromTheTerminalOrLeftToTheCashier(const LostTopUp& row) {
    startCardTill(row.kind);
    closeDb();
    terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
    terminal.faults().arm(row.fault);
    const auto [code, output] = runTill({"-", "1", "4750000000001,4750001000017|/0=10.00"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(TopUpUnanswered(5.00)), row.issued ? 1 : 0) << output.toStdString();
    EXPECT_EQ(output.contains(kUnknownOutcome), row.issued) << output.toStdString();
    EXPECT_EQ(transactions("7").size(), 1u);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    const auto [again, againOutput] = runTill({"-", "0"});
    ASSERT_EQ(again, 0) << againOutput.toStdString();
    EXPECT_FALSE(againOutput.contains(kUnknownOutcome)) << againOutput.toStdString();
    expectTheTopUpAskedOnceAndItsReceiptAnnulled();
}

// The same top-up, the till killed as the box telling the cashier of it shows, before it is
// closed: in the running till that annulled the receipt, or in the start that did so after the
// till was killed with the answer lost. The next start tells it once, and the one after it nothing.
struct TopUpBoxKill {
    const char* name;
    Kind kind;
    bool atStart;  // the box of the start that annulled the receipt, not the running till's
};

void ReceiptKill::theNextStartTellsTheCashierOnce(const TopUpBoxKill& kill) {
    startCardTill(kill.kind);
    closeDb();
    terminal.script("1", {sim::PaymentTerminalSim::frame(cardtest::confirmedTopUp())});
    terminal.faults().arm("lost-answer");
    const QString sale = QStringLiteral("4750000000001,4750001000017|/0=10.00");
    if (kill.atStart) {
        const auto [code, output] = runTill({"top-up-answered", "1", sale});
        ASSERT_EQ(code, -1) << output.toStdString();
    }
    // The running till's first box is the card dialog's, saying the request went unanswered.
    const auto [killed, killedOutput] =
        runTill(kill.atStart ? QStringList{"message-shown", "0"} : QStringList{"message-shown#2", "1", sale});
    ASSERT_EQ(killed, -1) << killedOutput.toStdString();
    EXPECT_EQ(killedOutput.count(TopUpUnanswered(5.00)), 1) << killedOutput.toStdString();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(TopUpUnanswered(5.00)), 1) << output.toStdString();
    const auto [again, againOutput] = runTill({"-", "0"});
    ASSERT_EQ(again, 0) << againOutput.toStdString();
    EXPECT_FALSE(againOutput.contains(TopUpUnanswered(5.00))) << againOutput.toStdString();
    expectTheTopUpAskedOnceAndItsReceiptAnnulled();
}

// A top-up whose card dialog only waited for the cashier asked the terminal nothing: the restart
// annuls the receipt all the same (the customer has no code), and has nobody check the terminal.
void ReceiptKill::oneWhoseDialogOnlyWaitedIsAnnulledWithNothingToCheck() {
    startCardTill(Kind::Module);
    runKilled({"card_dialog_shown", "card-dialog-shown", false, false, false},
              {"card-dialog-shown", "1", "4750000000001,4750001000017|/0=10.00"});

    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(AnnulledAfterInterruption(kNumberA)), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(TopUpUnanswered(5.00))) << output.toStdString();
    EXPECT_TRUE(terminal.requestsOfType("1").empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// The same purchase driven by a command file: the restart answers the taken file with what it did
// to the card, never "OK", so the program does not take the sale for paid; a payment the running
// till settled before the kill did nothing, and is answered so.
void ReceiptKill::theDrivingProgramIsAnsweredWithTheCancellation(const RequestKill& kill) {
    startCardTill(kill.kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    const QString saleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=1;AMOUNT=2.98;\r\n";
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary) << toCp1257(saleB);
    runKilled(kill, {"serve", kill.step, "0"});
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)),
                  (settledBefore(kill) ? QStringList{"OK", command_file::messages::kNeizpildita}
                                       : QStringList{"OK", restartMessage(kill), restartMessage(kill)}));
        till.kill();
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    EXPECT_EQ(transactions("1"), cancellations(kill));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
}

// Terminal kind 3, the outside vendor's library: it has no cancellation with an amount, so a
// request cut short, answered or not, is left to the cashier, who is told; the till never
// charges it again and counts nothing. Killed inside the library as it returns its approval, once
// the till has the answer, and once the approval is kept (while the slips print).
struct OutsideKill {
    const char* name;
    const char* step;
    bool killedByLibrary;
    bool kept;  // the approval was kept before the kill
};

void ReceiptKill::theCashierAndTheDrivingProgramAreToldAndNothingIsChargedTwice(const OutsideKill& kill) {
    startOnTheOutsideLibrary(kill.killedByLibrary ? 1 : 0);

    const QString saleB = "SALE:PLU=4750001000024;QNTY=2;\r\nPAYM:MEDIA=1;AMOUNT=2.98;\r\n";
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary) << toCp1257(saleB);
    {
        TillProcess till({"serve", kill.step, "0"});
        EXPECT_EQ(till.finish(), -1);
    }
    ASSERT_EQ(sim::outsideTerminalRequests(library()).size(), 1u);
    control(0);
    const QString message = kill.kept ? CardNotCancelledMessage(2.98) : CardRequestNotCancelledMessage(2.98);
    {
        TillProcess till({"serve", "-", "0"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)),
                  (QStringList{"OK", message, message}));
        EXPECT_TRUE(sim::outsideTerminalRequests(library()).empty());  // nothing asked of it again
        EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
        // The next card sale is charged once and answered "OK".
        fs::remove(dir() / command_file::kReplyFileName);
        EXPECT_EQ(exchange(till, "SALE:PLU=4750001000031;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=1.09;\r\n"), kAnsweredSale);
        till.kill();
    }
    EXPECT_EQ(sim::outsideTerminalRequests(library()).size(), 1u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 1);
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_SUM").trimmed().toLongLong(), kCentsC);
}

// A return on the outside library refunds the card while its payment is read, before it takes its
// number. Killed as the library answers the refund or once the till read the answer, the refund's
// outcome is unknown: the restart stores no return, asks the library nothing (a refund is never
// taken back) and tells the cashier and the program to check the terminal. Killed once the
// approval is kept, the refund is paid out for a return never numbered: the restart numbers,
// counts and stores the return and answers "OK", asking the library nothing either.
void ReceiptKill::aKilledReturnIsFinishedOnceRefundedElseLeftToTheCashier(const OutsideKill& kill) {
    startOnTheOutsideLibrary(kill.killedByLibrary ? 1 : 0);

    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary)
        << toCp1257("RETURN:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n");
    {
        TillProcess till({"serve", kill.step, "0"});
        EXPECT_EQ(till.finish(), -1);
    }
    ASSERT_EQ(sim::outsideTerminalRequests(library()).size(), 1u);
    control(0);
    const QString message = kill.kept ? FinishedAfterInterruption(kNumberA) : RefundUnansweredMessage(-2.15);
    {
        TillProcess till({"serve", "-", "0"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)),
                  (QStringList{"OK", message, kill.kept ? QStringLiteral("OK") : message}));
        EXPECT_TRUE(sim::outsideTerminalRequests(library()).empty());
        killSettled(till);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND DAUDZUMS < 0").toInt(), kill.kept ? 1 : 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(fiscalRecord("BANKA_ATGR").trimmed().toLongLong(), kill.kept ? -kCentsA : 0);
    // A number taken only for the return finished.
    const int counter = fiscalRecord("CEKANRCOUN").trimmed().toInt();
    if (kill.kept) EXPECT_EQ(counter, kNumberA);
    else EXPECT_LT(counter, kNumberA);
}

// A return paid back to the card through a command file ("RETURN", then "PAYM:MEDIA=1"): the
// refund is its card row, asked of the terminal (the payment's cancellation with the return's
// amount) while the payment is read, before the return takes its number.
const QString kCardReturn = "RETURN:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n";

// The printer is off the line once the refund is approved: the refund is on record with the open
// return, asked once, and the program never hears "OK" for it.
void ReceiptKill::aReturnWhoseHeaderDoesNotPrintKeepsItsRefundOnRecordAndIsNotAnsweredOk() {
    startReturningTill();
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_FALSE(exchange(till, "CASHSUM:\r\n").isEmpty());  // serving
        fs::remove(dir() / command_file::kReplyFileName);
        printer.reset();  // off the line
        const QStringList answer = exchange(till, kCardReturn);
        EXPECT_TRUE(answer.isEmpty() || answer.back() != QStringLiteral("OK")) << answer.join(" | ").toStdString();
        till.kill();
    }
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"215"}));
    const std::optional<PendingReceipt> kept = LoadPendingReceipt(dir() / kPendingReceiptFile);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->approvedCards.size(), 1u);
    EXPECT_EQ(Cents(kept->approvedCards[0].Summa), -kCentsA);
    EXPECT_EQ(storedReturns(), 0);
    EXPECT_EQ(returnCounter(), 0);
}

// A return's refund cut short. Before the till has read its approval (the terminal never answers;
// it answers and the till is killed as it sends the approval) the restart asks the terminal's
// record of the refund's TransactionID, never the refund again: one the terminal never carried out
// stores no return and tells the program the receipt was not registered; one it gave back finishes
// the return as below, nothing left to a person. The card dialog keeps the approval the moment it
// reads it: killed from then on, before the dialog closes ("card-answered", and in its wait), or
// once the return is numbered (killed while it prints, as when its printer fails), the restart
// prints it in full (again, marked so, when some of it is on paper), counts and stores it once and
// answers "OK". The refund is asked of the terminal once. (Killed between the payment's keeping of
// the approval and the number: RefundedReturnKilled.)
enum class RefundOutcome { NotDone, Finished };

struct RefundKill {
    const char* name;
    const char* step;
    const char* receipt;  // "1" once the return is numbered (serve mode counts at "numbered")
    bool killedByTerminal;
    bool unanswered;  // the terminal never answers the refund
    RefundOutcome outcome;
    Kind kind = Kind::Module;
};

void ReceiptKill::theRestartSettlesTheReturnOnceAndAnswersIt(const RefundKill& kill) {
    startReturningTill(kill.kind);
    if (kill.unanswered) terminal.script("1", {sim::PaymentTerminalSim::awaitRequest("never")});
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary) << toCp1257(kCardReturn);
    {
        TillProcess till({"serve", kill.step, kill.receipt}, true);
        killAtTheTerminal(till, kill.killedByTerminal, kill.unanswered);
    }
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    // Some of the return on paper already: finished, it is printed again and says so.
    const bool begun = journal().contains(QStringLiteral("Čeks Nr %1").arg(kNumberA));
    const bool finished = kill.outcome == RefundOutcome::Finished;
    const QString message = finished ? FinishedAfterInterruption(kNumberA) : kNotRegisteredMessage;
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)),
                  (QStringList{"OK", message, finished ? QStringLiteral("OK") : message}));
        killSettled(till);
    }
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"215"}));
    EXPECT_EQ(storedReturns(), finished ? 1 : 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    expectMarkedReprint(kNumberA, finished && begun ? 1 : 0);
    EXPECT_EQ(returnCounter(), finished ? kCentsA : 0);
    // The return's number taken only when it was finished.
    const int counter = fiscalRecord("CEKANRCOUN").trimmed().toInt();
    if (finished) EXPECT_EQ(counter, kNumberA);
    else EXPECT_LT(counter, kNumberA);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// A return paid back to the card whose till dies between the refund's approval and the return's
// number: once the approval is kept, as the fiscal memory carries out the write of the number's
// marker, or of its counter, before it answers. On the module both writes are in the number's
// transaction, which it undoes; on the USB device the marker is written first (on a fresh device
// its record is made first). The refund is paid out and is never taken back, so the start takes
// the return's number, prints it in full, counts and stores it, and answers the driving program
// "OK": the careful host, which sends a file not answered "OK" again after a RESET, sends nothing
// more. Killed again in that start (once the number is taken, inside the number's transaction,
// once printed, once counted), the next start goes on from where it stood. The terminal refunds
// once, and REALIZ, BANKA_ATGR, the journal and the paper hold the return once.

// Where a run is killed: a step of the till's own (closing_steps.h) or, with `record`, the moment
// the fiscal memory carries out a write of that record.

// A return of two lines, each paid back as a card row of its own.
const QString kTwoCardRowReturn = "RETURN:PLU=4750001000017;QNTY=1;\r\nRETURN:PLU=4750001000031;QNTY=1;\r\n"
                                  "PAYM:MEDIA=1;AMOUNT=2.15;MEDIA=1;AMOUNT=1.09;\r\n";

struct RefundedReturnKill {
    const char* name;
    Kind kind;
    KillPoint closing;    // where the run serving the return is killed
    bool afterASale;      // sale A stored first: the return is not the fiscal memory's first receipt
    KillPoint restart{};  // where the first start after it is killed, when it is
    bool twoCardRows = false;
};

constexpr KillPoint kApprovalKept{"card-approved"};
constexpr KillPoint kMarkerWritten{"-", "CSLEGSANA"};
constexpr KillPoint kCounterWritten{"-", "CEKANRCOUN"};

void ReceiptKill::theStartFinishesTheReturnOnceAndTheHostSendsNothingMore(const RefundedReturnKill& kill) {
    startReturningTill(kill.kind);
    // The customer's earlier purchases on this terminal: a refund asked twice would be paid twice.
    terminal.bookPurchase(1000);
    const QString commands = kill.twoCardRows ? kTwoCardRowReturn : kCardReturn;
    {
        TillProcess till({"serve", kill.closing.step, kill.afterASale ? "1" : "0"}, true);
        // Serving, and done with its own writes: sale A's close, or none.
        if (kill.afterASale) EXPECT_EQ(exchange(till, kSaleA), kAnsweredSale);
        else ASSERT_FALSE(exchange(till, "CASHSUM:\r\n").isEmpty());
        armKill(kill.kind, kill.closing, till.pid());
        send(commands);
        expectKilledAt(kill.kind, kill.closing, till);
    }
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    if (kill.restart.record || std::string(kill.restart.step) != "-") startKilled(kill.kind, kill.restart);

    const int number = kill.afterASale ? kNumberB : kNumberA;
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        const QStringList answer = reply();
        const QString finished = FinishedAfterInterruption(number);
        // Each line of the return answered "OK", its payment after the start's message.
        const QStringList expected = QStringList(commands.count("RETURN:"), QStringLiteral("OK")) + QStringList{finished, "OK"};
        EXPECT_EQ(answer, expected) << answer.join(" | ").toStdString();
        fs::remove(dir() / command_file::kReplyFileName);
        carefulHost(till, answer, commands);
        killSettled(till);
    }
    expectReturnOnce(number, kill.twoCardRows ? kCentsA + kCentsC : kCentsA,
                     kill.twoCardRows ? std::vector<std::string>{"215", "109"} : std::vector<std::string>{"215"},
                     kill.afterASale ? kCentsA : 0);
    // Killed before its printing began (on the device without transactions, with its marker
    // standing), nothing of the return reached the paper: the start's printing is its first, not
    // marked as printed again; nor is one a start cut short once it had printed.
    EXPECT_EQ(journal().count(kReprintLine), 0) << journal().toStdString();
}

// The cashier's return in the window (F6, its line, F12 to the card), the till killed once the
// refund's approval is kept: the start finishes the return as it does a driving program's, and
// tells the cashier so.

void ReceiptKill::theStartFinishesTheReturnOnceAndSaysSo(Kind kind) {
    startCardTill(kind);
    terminal.bookPurchase(kCentsA);
    const auto [killedCode, killedOutput] = runTill({"card-approved", "1", "return:4750001000017|F12"});
    ASSERT_EQ(killedCode, -1) << killedOutput.toStdString();
    const auto [code, output] = runTill({"-", "0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(FinishedAfterInterruption(kNumberA)), 1) << output.toStdString();
    expectReturnOnce(kNumberA, kCentsA, {"215"}, 0);
    EXPECT_EQ(journal().count(kReprintLine), 0) << journal().toStdString();
}

// A return paid back to the card whose number cannot be taken: another program holds the module's
// store past every wait once the terminal refunded it (the till's waits made short), so the return
// stays open with its refund on record and its payment is not answered "OK". The careful program's
// RESET, while the store is still held, leaves it open and is not answered "OK"; once the store is
// free, the RESET registers the return under its number instead of annulling it, says so and is
// answered "OK" (or, the till killed once the number is taken, its next start finishes it and
// answers the RESET); the file sent again is answered "OK" with nothing done. The terminal refunds
// once, and REALIZ, BANKA_ATGR, the journal and the paper hold the return once. (The USB device
// has no store another program could hold.)

void ReceiptKill::theResetRegistersTheReturnAndTheFileSentAgainRefundsNothing(const char* step) {
    const std::string killStep = step;
    startReturningTill();
    terminal.bookPurchase(1000);
    // Open before the till, as the set-up program beside a running till is.
    auto holder = std::make_unique<TFMProc>();
    ASSERT_EQ(holder->Status, 0);
    auto till = [&] {
        const testsupport::EnvironmentValue shortStoreWaits("MEMORIX_STORE_WAIT_MS", "50");
        return std::make_unique<TillProcess>(QStringList{"serve", step, "0"}, true);
    }();
    ASSERT_FALSE(exchange(*till, "CASHSUM:\r\n").isEmpty());  // serving
    ASSERT_TRUE(holder->FMBeginTrans(QStringLiteral("test")));
    const QStringList paid = exchange(*till, kCardReturn);
    ASSERT_FALSE(paid.isEmpty());
    EXPECT_NE(paid.last(), "OK") << paid.join(" | ").toStdString();
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"215"}));
    EXPECT_EQ(exchange(*till, "RESET:\r\n"),
              (QStringList{kFMStoreBusyMessage, sale_messages::kAnulesanaGaida, command_file::messages::kNavAnulets}));
    EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    if (killStep == "-") {
        EXPECT_EQ(exchange(*till, "RESET:\r\n"), (QStringList{sale_messages::RefundedReturnRegistered(-2.15, kNumberA), "OK"}));
    } else {
        send("RESET:\r\n");
        EXPECT_EQ(till->finish(), -1);
        till = std::make_unique<TillProcess>(QStringList{"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(reply(), (QStringList{FinishedAfterInterruption(kNumberA), "OK"}));
        fs::remove(dir() / command_file::kReplyFileName);
    }
    EXPECT_EQ(exchange(*till, kCardReturn), (QStringList{"OK", "OK"}));
    killSettled(*till);
    holder.reset();
    MEMORIX_CloseComPort();
    expectReturnOnce(kNumberA, kCentsA, {"215"}, 0);
    EXPECT_EQ(journal().count(kReprintLine), 0) << journal().toStdString();
}

// A return of 4.47 paid back on two card rows: the terminal refunds the first, 2.00, and declines
// the second (it holds no more of the customer's purchases to cancel). The refund paid out is never
// annulled away. The payment is answered with what is left to pay; the host that acts on that
// answer pays the rest (in cash, an amount of 0 being the whole rest, or on the card). The careful
// host first sends a RESET, which leaves the return open and answers the same, and the file again,
// whose return lines are not entered twice and whose payment refunds nothing (it pays more than
// the rest). The rest registers the return with its refund as it is: the terminal's refunds, the
// return's card rows and BANKA_ATGR agree, and REALIZ, the counters, the journal and the paper hold
// the return once.
struct RestPayment {
    const char* name;
    Kind kind;
    bool carefulHost = false;
    bool onTheCard = false;  // the rest on the card, else in cash
};

const QString kTwoRowReturnOfThree =
    "RETURN:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n";

void ReceiptKill::theRefundStandsAndTheRestRegistersTheReturn(const RestPayment& row) {
    startCardTill(row.kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    terminal.bookPurchase(200);
    const QString answer = partlyRefunded;
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_FALSE(exchange(till, "CASHSUM:\r\n").isEmpty());  // serving
        const QStringList paid = exchange(till, kTwoRowReturnOfThree);
        ASSERT_GE(paid.size(), 2);
        EXPECT_EQ(paid.first(), "OK");
        EXPECT_EQ(paid.last(), answer) << paid.join(" | ").toStdString();
        EXPECT_TRUE(paid.contains(leftToPay)) << paid.join(" | ").toStdString();
        if (row.carefulHost) {
            EXPECT_EQ(exchange(till, "RESET:\r\n"), (QStringList{sale_messages::kAtgriesanaNeanulejama + leftToPay, answer}));
            EXPECT_EQ(exchange(till, kTwoRowReturnOfThree), (QStringList{"OK", leftToPay, answer}));
        }
        if (row.onTheCard) terminal.bookPurchase(247);
        EXPECT_EQ(exchange(till, row.onTheCard ? "PAYM:MEDIA=1;AMOUNT=2.47;\r\n" : "PAYM:MEDIA=0;AMOUNT=0;\r\n"),
                  QStringList{"OK"});
        killSettled(till);
    }
    if (row.onTheCard) expectRegisteredOnce({"200", "247", "247"}, 447, "/1=2.00/1=2.47");
    else expectRegisteredOnce({"200", "247"}, 200, "/1=2.00/0=2.47");
}

// The same return open for its rest, the host sends its next sale instead, paid in cash that
// happens to equal the rest. The sale's line is refused for the return open, and so is its
// payment, which pays nothing: the 2.47 the cashier took from the sale's customer is never booked
// as paid out to the return's. The careful host's RESET leaves the return open and says what is
// left, and the sale file it sends right after is refused the same way. The host's payment of the
// rest registers the return once, as it would have; the sale file sent after that is sold once.
struct SaleForTheRest {
    const char* name;
    Kind kind;
    bool carefulHost;
};

void ReceiptKill::paysNothingAndIsSoldOnceAfterTheRest(const SaleForTheRest& row) {
    startCardTill(row.kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    terminal.bookPurchase(200);
    const QString sale = "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.47;\r\n";
    const QStringList refused{command_file::messages::kJauktsCeks, command_file::messages::kJauktsCeks};
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_FALSE(exchange(till, "CASHSUM:\r\n").isEmpty());  // serving
        const QStringList paid = exchange(till, kTwoRowReturnOfThree);
        ASSERT_FALSE(paid.isEmpty());
        EXPECT_EQ(paid.last(), partlyRefunded) << paid.join(" | ").toStdString();
        EXPECT_EQ(exchange(till, sale), refused);
        if (row.carefulHost) {
            EXPECT_EQ(exchange(till, "RESET:\r\n"), (QStringList{sale_messages::kAtgriesanaNeanulejama + leftToPay, partlyRefunded}));
            EXPECT_EQ(exchange(till, sale), refused);
        }
        EXPECT_EQ(exchange(till, "PAYM:MEDIA=0;AMOUNT=0;\r\n"), QStringList{"OK"});
        killSettled(till);
    }
    // Nothing of the sale: the return alone, registered with the rest in cash.
    expectRegisteredOnce({"200", "247"}, 200, "/1=2.00/0=2.47");
    {
        TillProcess till({"serve", "-", "0"}, true);
        EXPECT_EQ(exchange(till, sale), kAnsweredSale);
        killSettled(till);
    }
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberB}}).toInt(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT SANEMTS FROM REALIZ WHERE CEKA_NR = :N", {{":N", kNumberB}}).toDouble(), 2.47);
    const double sold =
        value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'", {{":N", kNumberB}}).toDouble();
    EXPECT_EQ(std::llround(sold * 100), kCentsA);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsA - 447);
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberB);
    EXPECT_EQ(returnCounter(), 200);
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"200", "247"}));
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// The same return, the till ending with it open: killed once the host had its answer (a power
// cut), or inside its payment once the terminal refunded the first row, or later while the card
// dialog of the second waits for "Veikt operāciju" (nothing of that request sent, so nothing is in
// flight on the terminal). The refund is never dropped: the start brings the return back open, with its lines and its
// refund standing, and tells the cashier in a box what is left to pay. A host already answered
// hears nothing new; one whose payment the kill cut short is answered as a running till answers
// it. The host's payment of the rest registers the return, as the first command after the start
// or after the careful host's RESET and its file sent again (which refund nothing and enter no
// line twice).
struct OpenReturnKill {
    const char* name;
    Kind kind;
    const char* inItsPayment;  // the step of the payment the till is killed at, none after its answer
    bool carefulHost;
};

void ReceiptKill::theStartBringsItBackOpenAndTheRestRegistersIt(const OpenReturnKill& row) {
    startCardTill(row.kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    terminal.bookPurchase(200);
    const QString reopened = ReturnReopenedMessage(2.00, 2.47);
    {
        TillProcess till({"serve", row.inItsPayment ? row.inItsPayment : "-", "0"}, true);
        ASSERT_FALSE(exchange(till, "CASHSUM:\r\n").isEmpty());  // serving
        fs::remove(dir() / command_file::kReplyFileName);
        if (row.inItsPayment) {
            send(kTwoRowReturnOfThree);
            EXPECT_EQ(till.finish(), -1);
            EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
        } else {
            const QStringList paid = exchange(till, kTwoRowReturnOfThree);
            ASSERT_FALSE(paid.isEmpty());
            EXPECT_EQ(paid.last(), partlyRefunded) << paid.join(" | ").toStdString();
            fs::remove(dir() / command_file::kReplyFileName);
            killAnswered(till);
        }
    }
    {
        TillProcess till({"serve", "-", "0"}, true);
        // The cashier's box, at a till a host drives too.
        ASSERT_TRUE(till.waitForOutput(reopened)) << till.output().toStdString();
        if (row.inItsPayment) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
            EXPECT_EQ(reply(), (QStringList{"OK", reopened, partlyRefunded}));
            fs::remove(dir() / command_file::kReplyFileName);
        } else {
            EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));  // it has its answer
        }
        if (row.carefulHost) {
            EXPECT_EQ(exchange(till, "RESET:\r\n"), (QStringList{sale_messages::kAtgriesanaNeanulejama + leftToPay, partlyRefunded}));
            EXPECT_EQ(exchange(till, kTwoRowReturnOfThree), (QStringList{"OK", leftToPay, partlyRefunded}));
        }
        EXPECT_EQ(exchange(till, "PAYM:MEDIA=0;AMOUNT=0;\r\n"), QStringList{"OK"});
        killSettled(till);
        EXPECT_EQ(till.output().count(reopened), 1) << till.output().toStdString();
    }
    expectRegisteredOnce(row.inItsPayment ? std::vector<std::string>{"200"} : std::vector<std::string>{"200", "247"}, 200,
                         "/1=2.00/0=2.47");
}

// A sale of 4.47 on two card rows: the terminal approves the 2.00 and declines the 2.47, and the
// host is answered "EFT - Cancel" (the receipt open, 2.00 charged). The till is killed, and at its
// start the terminal refuses to cancel the 2.00 (off line or busy). What the start leaves to a
// person reaches one: the cashier in a box, and the host, answered before, in the answer to its
// next command file, which is not served: the careful host's RESET is answered so, and it stops.
// Told once. The terminal holds 2.00 that REALIZ does not, the amount the text names, and nothing
// is charged twice.

void ReceiptKill::theCashierAndTheHostAreToldAndTheHostStops(Kind kind) {
    ASSERT_NO_FATAL_FAILURE(hostCardSaleDeclinedThenKilled(
        kind, "SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n", {"000", "051", "051"}));
    const QString notCancelled = CardNotCancelledMessage(2.00);
    EXPECT_TRUE(notCancelled.startsWith(kUnknownOutcome));
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(till.waitForOutput(notCancelled)) << till.output().toStdString();
        EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
        EXPECT_EQ(exchange(till, "RESET:\r\n"), (QStringList{notCancelled, notCancelled}));
        const QStringList next = exchange(till, "CASHSUM:\r\n");
        ASSERT_FALSE(next.isEmpty());
        EXPECT_EQ(next.last(), "OK") << next.join(" | ").toStdString();
        till.kill();
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"200", "247"}));
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"200"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
}

// The same with two charges of one amount, 2.00 and 2.00 approved and the 1.96 declined, neither
// 2.00 cancelled at the start: the host is owed a line for each charge, never one for both, and a
// start after that start (killed before the host's next file) owes them no more than once.

void ReceiptKill::eachChargeOfOneAmountIsOwedToTheHostOnce(Kind kind) {
    ASSERT_NO_FATAL_FAILURE(hostCardSaleDeclinedThenKilled(
        kind, "SALE:PLU=4750001000024;QNTY=4;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=1.96;\r\n",
        {"000", "000", "051", "051", "051"}));
    const QString notCancelled = CardNotCancelledMessage(2.00);
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(till.waitForOutput(notCancelled)) << till.output().toStdString();
        till.kill();
    }
    {
        TillProcess till({"serve", "-", "0"}, true);
        EXPECT_EQ(exchange(till, "RESET:\r\n"), (QStringList{notCancelled, notCancelled, notCancelled}));
        const QStringList next = exchange(till, "CASHSUM:\r\n");
        ASSERT_FALSE(next.isEmpty());
        EXPECT_EQ(next.last(), "OK") << next.join(" | ").toStdString();
        till.kill();
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"200", "200", "196"}));
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"200", "200"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
}

// The same sale, the 2.00 approved, killed while the card dialog of the 2.47 waits for "Veikt
// operāciju": nothing of that request left the till. The start cancels the 2.00, asks the terminal
// nothing about the 2.47 and tells nobody of an unknown outcome; the host's payment is answered
// with the cancellation, not done, and its RESET and the file sent again make the sale once.

void ReceiptKill::theStartCancelsWhatWasApprovedAndTheResendMakesTheSaleOnce(Kind kind) {
    startCardTill(kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    const QString sale = "SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n";
    {
        TillProcess till({"serve", "card-dialog-shown#2", "0"}, true);
        send(sale);
        EXPECT_EQ(till.finish(), -1);
        EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"200"}));
    const QString cancelled = CardsCancelledAfterInterruption(2.00);
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        EXPECT_EQ(reply(), (QStringList{"OK", cancelled, cancelled}));
        fs::remove(dir() / command_file::kReplyFileName);
        EXPECT_EQ(exchange(till, "RESET:\r\n"), QStringList{"OK"});
        EXPECT_EQ(exchange(till, sale), (QStringList{"OK", "OK"}));
        killSettled(till);
        EXPECT_FALSE(till.output().contains(kUnknownOutcome)) << till.output().toStdString();
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"200", "200", "247"}));
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"200"}));
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 1);
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ").toString(), "/1=2.00/1=2.47");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 447);
}

// The same return in the window: the cashier's "--" leaves it open and says what is left to pay,
// which the cashier then pays in cash. A till that ends with the return still open annuls nothing:
// its next start brings the return back on the screen, which the cashier pays the rest of. So does
// a till killed in the return's payment once the 2.00 was refunded, or while the card dialog of the
// 2.47 waits for the cashier (nothing of it sent).

void ReceiptKill::theCashiersAnnulmentLeavesItOpenForTheRest(const RestPayment& row) {
    startCardTill(row.kind);
    terminal.bookPurchase(200);
    const QString returned = QStringLiteral("return:3*4750001000024|/1=2.00/1=2.47");
    const auto [code, output] = runTill({"-", "0", returned, "--|", "|/0=0"});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(sale_messages::kAtgriesanaNeanulejama + leftToPay), 1) << output.toStdString();
    expectRegisteredOnce({"200", "247"}, 200, "/1=2.00/0=2.47");
}

void ReceiptKill::aTillEndedWithItOpenBringsItBackForTheRest(const RestPayment& row) {
    startCardTill(row.kind);
    terminal.bookPurchase(200);
    const auto [code, output] = runTill({"-", "0", "return:3*4750001000024|/1=2.00/1=2.47"});
    ASSERT_EQ(code, 0) << output.toStdString();
    const auto [again, said] = runTill({"-", "0", "|/0=0"});
    ASSERT_EQ(again, 0) << said.toStdString();
    EXPECT_EQ(said.count(ReturnReopenedMessage(2.00, 2.47)), 1) << said.toStdString();
    expectRegisteredOnce({"200", "247"}, 200, "/1=2.00/0=2.47");
}

void ReceiptKill::aTillKilledInItsPaymentBringsItBackForTheRest(const RestPayment& row) { killedInItsPayment(row.kind, "card-approved"); }

void ReceiptKill::aTillKilledWhileTheNextCardDialogWaitsBringsItBackForTheRest(const RestPayment& row) {
    killedInItsPayment(row.kind, "card-dialog-shown#2");
}

// A receipt of 9.86 paid on two card charges, 3.00 and 6.86, returned by its number: the return
// cancels each charge, each cancellation naming its charge. The till is killed between the two
// cancellations: as the first's approval is read, before anything of it is kept; once the record of
// cancellations holds it given back, the return's own record not yet; once both keep it; or while
// the second's card dialog shows with nothing of it sent. The start settles what it did not keep
// from the terminal's record, brings the return back open with the 3.00 given back, and "/" pays
// the rest, 6.86, off the second charge alone: each charge cancelled once, the return stored once
// with both cancellations naming their charges, the books equal to what the terminal moved, and
// the record of cancellations holding both as given back, none of unknown outcome.
void ReceiptKill::eachChargeIsCancelledOnceAndTheBooksEqualTheTerminal(const std::tuple<Kind, const char*>& row) {
    const auto [kind, step] = row;
    startCardTill(kind);
    ASSERT_EQ(runTill({"-", "0", "2*4750001000017,3*4750001000024,4750001000031|/1=3.00/1=6.86"}).first, 0);
    const std::vector<ApprovedCard> charges = CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ").toString());
    ASSERT_EQ(charges.size(), 2u);
    const std::vector<std::string> named{charges[0].transactionId.toStdString(), charges[1].transactionId.toStdString()};
    EXPECT_EQ(cardtest::requestIds(terminal, "0"), named);
    const auto [killed, output] = runTill({step, "1", byNumber});
    ASSERT_EQ(killed, -1) << output.toStdString();
    EXPECT_EQ(transactions("1"), std::vector<std::string>{"300"});
    const auto [again, said] = runTill({"-", "0", "|/"});
    ASSERT_EQ(again, 0) << said.toStdString();
    EXPECT_EQ(said.count(ReturnReopenedMessage(3.00, 6.86)), 1) << said.toStdString();
    EXPECT_FALSE(said.contains(kUnknownOutcome)) << said.toStdString();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"300", "686"}));
    EXPECT_EQ(cardtest::requestIds(terminal, "1"), named);
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_EQ(cardtest::terminalNetCents(terminal), 0);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toInt(), 1);
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toString(), "/1=3.00/1=6.86");
    std::vector<std::pair<long long, std::string>> refunds;
    for (const ApprovedCard& refund :
         CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toString()))
        refunds.emplace_back(Cents(refund.Summa), refund.transactionId.toStdString());
    EXPECT_EQ(refunds, (std::vector<std::pair<long long, std::string>>{{-300, named[0]}, {-686, named[1]}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 986);
    EXPECT_EQ(returnCounter(), 986);
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), 0);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    const std::vector<ChargeCancellation> given{{charges[0].transactionId, 300, CancellationState::Given},
                                                {charges[1].transactionId, 686, CancellationState::Given}};
    EXPECT_EQ(LoadChargeCancellations(dir()), given);
}

// The same return killed as its first cancellation goes on record, before anything of it is sent.
// The start finds the request never made; the receipt returned by its number again gets both
// charges back on the card, each cancelled once, and the record of cancellations holds both as
// given back, nothing of the one never sent.
void ReceiptKill::aCancellationKilledBeforeItLeftTakesNothingOfItsCharge(Kind kind) {
    startCardTill(kind);
    ASSERT_EQ(runTill({"-", "0", "2*4750001000017,3*4750001000024,4750001000031|/1=3.00/1=6.86"}).first, 0);
    const std::vector<ApprovedCard> charges = CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ").toString());
    ASSERT_EQ(charges.size(), 2u);
    const auto [killed, output] = runTill({"card-request-kept", "1", byNumber});
    ASSERT_EQ(killed, -1) << output.toStdString();
    const auto [again, said] = runTill({"-", "0", byNumber});
    ASSERT_EQ(again, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(kUnknownOutcome)) << said.toStdString();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"300", "686"}));
    EXPECT_EQ(terminal.chargedCents(), 0);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toInt(), 1);
    std::vector<std::pair<long long, QString>> refunds;
    for (const ApprovedCard& refund :
         CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toString()))
        refunds.emplace_back(Cents(refund.Summa), refund.transactionId);
    EXPECT_EQ(refunds, (std::vector<std::pair<long long, QString>>{{-300, charges[0].transactionId}, {-686, charges[1].transactionId}}));
    closeDb();
    EXPECT_EQ(returnCounter(), 986);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    const std::vector<ChargeCancellation> given{{charges[0].transactionId, 300, CancellationState::Given},
                                                {charges[1].transactionId, 686, CancellationState::Given}};
    EXPECT_EQ(LoadChargeCancellations(dir()), given);
}

// The same receipt, its second charge holding less than the till believes (2.56 of it given back
// at the terminal by other means). Its return by number: the 3.00 given back, the 6.86 declined;
// the till ends with the return open. The start brings it back with the 3.00 given back, and "/"
// pays the 6.86 in cash at once: the charge that declined is not asked again. The customer is paid
// once, and the books equal the terminal.
void ReceiptKill::theReturnTheStartBringsBackPaysTheDeclinedShareInCashAtOnce(Kind kind) {
    startCardTill(kind);
    ASSERT_EQ(runTill({"-", "0", "2*4750001000017,3*4750001000024,4750001000031|/1=3.00/1=6.86"}).first, 0);
    const std::vector<ApprovedCard> charges = CardChargesFrom(value("SELECT MAX(KARTES_DARIJUMI) FROM REALIZ").toString());
    ASSERT_EQ(charges.size(), 2u);
    terminal.giveBackOutside(charges[1].transactionId.toStdString(), 256);
    const auto [ended, output] = runTill({"-", "0", byNumber});
    ASSERT_EQ(ended, 0) << output.toStdString();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"300", "686"}));
    const auto [again, said] = runTill({"-", "0", "|/"});
    ASSERT_EQ(again, 0) << said.toStdString();
    EXPECT_EQ(said.count(ReturnReopenedMessage(3.00, 6.86)), 1) << said.toStdString();
    terminal.waitIdle(100, 5000);
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"300", "686"}));
    EXPECT_EQ(terminal.chargedCents(), 430);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toInt(), 1);
    EXPECT_EQ(value("SELECT MAX(APM_RINDA) FROM REALIZ WHERE ATGR_CEKA_NR = :A", {{":A", kNumberA}}).toString(), "/1=3.00/0=6.86");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 986);
    EXPECT_EQ(returnCounter(), 300);
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
}

// A card payment's cancellation is on record as asked before it goes to the terminal. Sale B paid
// by card, the till killed once it read the approval (its request still on record) or once it kept
// it; the restart asks the terminal to cancel it and is killed as the terminal answers the
// cancellation. The next start sends no second cancellation: it asks the terminal's record of the
// purchase, finds it given back, and tells the cashier and the program that the payment was
// cancelled. The terminal sees the purchase and one cancellation.

void ReceiptKill::theNextStartAsksNoOtherAndSettlesItFromTheTerminal(const std::tuple<Kind, const char*>& row) {
    const auto& [kind, step] = row;
    startCardTill(kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary)
        << toCp1257("SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=4.47;\r\n");
    {
        TillProcess till({"serve", step, "0"}, true);
        EXPECT_EQ(till.finish(), -1);
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"447"}));
    {
        TillProcess till({"serve", "-", "0"}, true);
        terminal.whenSent([pid = till.pid()](const std::string& frame) {
            if (frame.starts_with("5|000")) ::kill(pid_t(pid), SIGKILL);
        });
        EXPECT_EQ(till.finish(), -1);
        terminal.whenSent({});
    }
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"447"}));
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        const QString message = CardsCancelledAfterInterruption(4.47);
        EXPECT_EQ(command_file::DecodeCommandFile(testsupport::readFile(dir() / command_file::kReplyFileName)),
                  (QStringList{"OK", message, message}));
        killSettled(till);
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"447"}));
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"447"}));
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
}

// The start killed as its cancellation's card dialog shows, before the cancellation (which needs
// nobody's press) goes out: nothing of it was sent, so the next start asks it, once, and says the
// payment was cancelled.
void ReceiptKill::aStartKilledAsItsCancellationDialogShowsAsksItAtTheNextStart(Kind kind) {
    startCardTill(kind);
    setupInteger("FiskPrinteris", 1);
    closeDb();
    std::ofstream(dir() / command_file::kCommandFileName, std::ios::binary)
        << toCp1257("SALE:PLU=4750001000024;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=4.47;\r\n");
    for (const char* step : {"card-approved", "card-dialog-shown"}) {
        TillProcess till({"serve", step, "0"}, true);
        EXPECT_EQ(till.finish(), -1);
    }
    EXPECT_TRUE(transactions("1").empty());
    EXPECT_FALSE(fs::exists(dir() / command_file::kReplyFileName));
    {
        TillProcess till({"serve", "-", "0"}, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000));
        const QString message = CardsCancelledAfterInterruption(4.47);
        EXPECT_EQ(reply(), (QStringList{"OK", message, message}));
        killSettled(till);
    }
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"447"}));
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"447"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    closeDb();
    EXPECT_EQ(cardCounter(), 0);
}

// A fault that does not kill the till, met while receipt B closes or is annulled by the cashier:
// the printer going off the line, the fiscal memory refusing a write or failing, another program
// holding the module's store, the database refusing B's rows once. Whatever it is, B's number
// ends counted and stored, or printed and stored as annulled, before the till sells C: the till
// waits out a store held a while and finishes B itself, keeps rows the database refused for C to
// store first, or, when not even the annulment can be printed, ends and its next start does it.
// Counters, REALIZ, the journal and the paper agree on every number.
enum class Fault { PrinterOff, WriteRefused, DeviceError, StoreHeld, RowsRefused };
// What the till says of B: that it finished B after an interruption (once, a restart's or the
// close's), nothing of the kind (finished where it stood), that its refused rows are kept, or
// that it was annulled with no number (its annulment never took one: C takes B's).
enum class Said { Interruption, Nothing, RowsKept, Unnumbered };

// B's line annulled by the cashier.
const char* const kAnnulledB = "2*4750001000024|--";

struct FaultRow {
    const char* name;
    Kind kind;
    const char* step;  // B's closing step the fault comes at; "between receipts" before B is paid
    Fault fault;
    bool finished;  // B counted and stored (else annulled)
    bool tillEnds;  // the till ends over it and its next start finishes B
    int times = 1;  // how many writes the module refuses
    bool annulled = false;         // the cashier annuls B in place of paying it
    const char* armed = nullptr;   // the fault's switch, when not the kind's plain one (the module
                                   // refusing a write, the device failing one)
    Said said = Said::Interruption;
};

void ReceiptKill::bIsStoredOrAnnulledBeforeCIsSold(const FaultRow& row) {
    startOn(row.kind);
    const bool beforeB = std::string(row.step) == "between receipts";
    QString output;
    int code = 0;
    // The program holding the store has the module open before the till does, as the set-up
    // program beside a running till has; it is closed once the till is done with it.
    std::unique_ptr<TFMProc> holder;
    if (row.fault == Fault::StoreHeld) holder = std::make_unique<TFMProc>();
    if (row.fault == Fault::RowsRefused) {
        exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
        exec("CREATE SEQUENCE G_REFUSALS");
        exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN "
             "IF (NEW.CEKA_NR = 3 AND GEN_ID(G_REFUSALS, 1) = 1) THEN EXCEPTION E_REFUSED; END");
        closeDb();
    }
    const char* receiptB = row.annulled ? kAnnulledB : kReceiptB;
    // The cashier's annulment finds the store held past every wait (the till's waits made short):
    // the till stops again after B, so the store is given back before C is begun.
    const bool heldPastEveryWait = row.fault == Fault::StoreHeld && row.annulled;
    if (heldPastEveryWait) qputenv("MEMORIX_STORE_WAIT_MS", "50");
    {
        TillProcess till(beforeB ? QStringList{"-", "0", kReceiptA, "pause", receiptB} +
                                       (heldPastEveryWait ? QStringList{"pause", kReceiptC} : QStringList{kReceiptC})
                                 : QStringList{QStringLiteral("pause:") + row.step, "2", kReceiptA, receiptB, kReceiptC});
        qunsetenv("MEMORIX_STORE_WAIT_MS");
        ASSERT_TRUE(till.waitForOutput(QStringLiteral("PAUSED ") + row.step)) << till.output().toStdString();
        switch (row.fault) {
        case Fault::PrinterOff: pullPrinterWhileTheTillIsPaused(); break;
        case Fault::WriteRefused:
            fiscal->faults().arm(row.armed ? row.armed : sim::FiscalMemorySim::recordWriteFail("CSLEGSANA"), row.times);
            break;
        case Fault::DeviceError: usb->faults().arm(row.armed ? row.armed : "device-error"); break;
        case Fault::StoreHeld: ASSERT_TRUE(holder->FMBeginTrans(QStringLiteral("test"))); break;
        case Fault::RowsRefused: break;
        }
        TillProcess::resume(dir());
        if (holder) {
            // Given back once the till has said that it waits for it, or, past every wait, that
            // the annulment waits and B is done with.
            EXPECT_TRUE(heldPastEveryWait ? till.waitForOutput("PAUSED between receipts", 2)
                                          : till.waitForOutput(kFMStoreBusyMessage))
                << till.output().toStdString();
            EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
            if (heldPastEveryWait) TillProcess::resume(dir());
        }
        code = till.finish();
        output = till.output();
    }
    // The fault came where the row puts it: its switch is spent.
    if (row.armed) {
        EXPECT_FALSE((row.kind == Kind::Usb ? usb->faults() : fiscal->faults()).armed(row.armed)) << row.armed;
    }
    if (holder) {
        holder.reset();
        MEMORIX_CloseComPort();
    }
    if (row.fault == Fault::PrinterOff) replacePrinter();
    if (row.tillEnds) {
        ASSERT_EQ(code, 1) << output.toStdString();
        const auto [again, restarted] = runTill({"-", "0", kReceiptC});
        ASSERT_EQ(again, 0) << restarted.toStdString();
        output += restarted;
    } else {
        ASSERT_EQ(code, 0) << output.toStdString();
    }
    const QString interrupted = row.finished ? FinishedAfterInterruption(kNumberB) : AnnulledAfterInterruption(kNumberB);
    // Said once B is finished; a close that waited out the store finished B the usual way.
    if (row.fault != Fault::StoreHeld) {
        EXPECT_EQ(output.count(interrupted), row.said == Said::Interruption ? 1 : 0) << output.toStdString();
    }
    EXPECT_EQ(output.count(sale_messages::AnuletaisSaglabasVelak(kNumberB)), row.said == Said::RowsKept ? 1 : 0)
        << output.toStdString();
    EXPECT_EQ(output.count(kAnnulledUnnumberedMessage), row.said == Said::Unnumbered ? 1 : 0) << output.toStdString();
    // Said once, as B's annulment found the store held, and finished before C took a line.
    EXPECT_EQ(output.count(sale_messages::kAnulesanaGaida), heldPastEveryWait ? 1 : 0) << output.toStdString();
    expectAgreement(row.finished, row.said != Said::Unnumbered);
}

const FaultRow kFaultRows[] = {
    // The printer goes before the receipt is wholly printed: not even the annulment prints, so the
    // till ends and its next start annuls B under its number.
    {"Module_PrinterOffAtTheHead", Kind::Module, "numbered", Fault::PrinterOff, false, true},
    {"Module_PrinterOffAfterTheFirstLine", Kind::Module, "first-line", Fault::PrinterOff, false, true},
    {"Usb_PrinterOffAfterTheFirstLine", Kind::Usb, "first-line", Fault::PrinterOff, false, true},
    // B is wholly printed and the module refuses the mark twice: B is finished all the same.
    {"Module_MarkRefusedOnceWhollyPrinted", Kind::Module, "numbered", Fault::WriteRefused, true, false, 2},
    // The device refuses the counters' first read (taken for an empty record it would have them
    // written from nothing): the close finishes B by counting it again.
    {"Usb_DeviceErrorAsItCounts", Kind::Usb, "printed", Fault::DeviceError, true, false},
    // B is stored and its mark cannot be cleared: the till ends and its next start clears it.
    {"Module_ClearingRefusedOnceStored", Kind::Module, "stored", Fault::WriteRefused, true, true},
    // Another program holds the store as B is paid, or once it is numbered: the till waits.
    {"Module_StoreHeldAsBIsPaid", Kind::Module, "between receipts", Fault::StoreHeld, true, false},
    {"Module_StoreHeldOnceNumbered", Kind::Module, "numbered", Fault::StoreHeld, true, false},
    // The device fails the marker's write as B's close takes its number: the close annuls B under
    // it and ends, with nothing left for the next start.
    {"Usb_MarkFailsAsBIsNumbered", Kind::Usb, "between receipts", Fault::DeviceError, false, true, 1, false,
     "device-error FW CSLEGSANA", Said::Nothing},
    // The module spoils its answer to the marker's or the counter's write as B's close takes its
    // number: both are rolled back, and the close annuls B under that number and ends.
    {"Module_MarkSpoiledAsBIsNumbered", Kind::Module, "between receipts", Fault::WriteRefused, false, true, 1, false,
     "record-write-bad-check CSLEGSANA", Said::Nothing},
    {"Module_CounterSpoiledAsBIsNumbered", Kind::Module, "between receipts", Fault::WriteRefused, false, true, 1, false,
     "record-write-bad-check CEKANRCOUN", Said::Nothing},
    // The device does the counter's write as B's close takes its number and spoils its answer:
    // read back, the number is B's, and B is sold under it (taken for undone, the close's
    // annulment would take the next one and leave B's on no paper).
    {"Usb_CounterSpoiledAsBIsNumbered", Kind::Usb, "between receipts", Fault::DeviceError, true, false, 1, false,
     "record-write-bad-check CEKANRCOUN", Said::Nothing},
    // The cashier annuls B. The printer is off the line: the annulment stays on record and the
    // till ends; its next start prints it and stores it.
    {"Module_AnnulledPrinterOff", Kind::Module, "between receipts", Fault::PrinterOff, false, true, 1, true},
    {"Usb_AnnulledPrinterOff", Kind::Usb, "between receipts", Fault::PrinterOff, false, true, 1, true},
    // The device does the counter's write once the annulment's marker stands and answers that it
    // failed, or spoils its answer: read back, the counter holds the annulment's number, and the
    // annulment goes on under it.
    {"Usb_AnnulledCounterFails", Kind::Usb, "between receipts", Fault::DeviceError, false, false, 1, true,
     "device-error FW CEKANRCOUN", Said::Nothing},
    {"Usb_AnnulledCounterSpoiled", Kind::Usb, "between receipts", Fault::DeviceError, false, false, 1, true,
     "record-write-bad-check CEKANRCOUN", Said::Nothing},
    // The device spoils its answer to the probe before the counter's write: the marker stands
    // without the counter, so the till ends, and its next start annuls B under the marked number.
    {"Usb_AnnulledCounterProbeSpoiled", Kind::Usb, "between receipts", Fault::DeviceError, false, true, 1, true,
     "bad-check FR CEKANRCOUN 11"},
    // The device does the marker's write and spoils its answer: the same, from the marker.
    {"Usb_AnnulledMarkerSpoiled", Kind::Usb, "between receipts", Fault::DeviceError, false, true, 1, true,
     "record-write-bad-check CSLEGSANA"},
    // The device spoils its answer to the probe before the marker's write: nothing is written, so
    // no number is taken; the till ends and its next start says B was annulled with no number.
    {"Usb_AnnulledMarkerProbeSpoiled", Kind::Usb, "between receipts", Fault::DeviceError, false, true, 1, true,
     "bad-check FR CSLEGSANA 12", Said::Unnumbered},
    // The module takes the annulment's marker and counter in one transaction: a write of either
    // refused or its answer spoiled rolls both back, so no number is taken: the same.
    {"Module_AnnulledMarkerRefused", Kind::Module, "between receipts", Fault::WriteRefused, false, true, 1, true,
     "record-write-fail CSLEGSANA", Said::Unnumbered},
    {"Module_AnnulledCounterSpoiled", Kind::Module, "between receipts", Fault::WriteRefused, false, true, 1, true,
     "record-write-bad-check CEKANRCOUN", Said::Unnumbered},
    // The "printed" mark refused, or done with its answer spoiled: the annulment is on paper, and
    // its finishing, told so, neither prints it again nor leaves it.
    {"Module_AnnulledPrintedMarkRefused", Kind::Module, "annulment-numbered", Fault::WriteRefused, false, false, 1, true,
     "record-write-fail CSLEGSANA", Said::Nothing},
    {"Module_AnnulledPrintedMarkSpoiled", Kind::Module, "annulment-numbered", Fault::WriteRefused, false, false, 1, true,
     "record-write-bad-check CSLEGSANA", Said::Nothing},
    {"Usb_AnnulledPrintedMarkFails", Kind::Usb, "annulment-numbered", Fault::DeviceError, false, false, 1, true,
     "device-error FW CSLEGSANA", Said::Nothing},
    {"Usb_AnnulledPrintedMarkProbeSpoiled", Kind::Usb, "annulment-numbered", Fault::DeviceError, false, false, 1, true,
     "bad-check FR CSLEGSANA 12", Said::Nothing},
    // The annulment is on paper and stored, and the module refuses to clear its marker: the till
    // ends, and its next start clears it without printing or storing it again.
    {"Module_AnnulledClearingRefused", Kind::Module, "annulment-printed", Fault::WriteRefused, false, true, 1, true},
    // The device or the module clears it and fails or spoils its answer: the till ends, and its
    // next start finds the annulment stored under the number its file names, drops the file and
    // says so.
    {"Usb_AnnulledClearingAnswerFails", Kind::Usb, "annulment-printed", Fault::DeviceError, false, true, 1, true,
     "device-error FW CSLEGSANA"},
    {"Module_AnnulledClearingSpoiled", Kind::Module, "annulment-printed", Fault::WriteRefused, false, true, 1, true,
     "record-write-bad-check CSLEGSANA"},
    // The device's answer to the probe before the clearing spoiled: the marker stands, and the
    // next start finds the annulment stored under it and only clears it.
    {"Usb_AnnulledClearingProbeSpoiled", Kind::Usb, "annulment-printed", Fault::DeviceError, false, true, 1, true,
     "bad-check FR CSLEGSANA 12"},
    // Another program holds the module's store past every wait of the annulment: nothing is taken
    // or printed and B stays open; the annulment is finished, under B's number, before C takes a
    // line.
    {"Module_AnnulledStoreHeld", Kind::Module, "between receipts", Fault::StoreHeld, false, false, 1, true, nullptr,
     Said::Nothing},
    // The database refuses the annulled rows once: they are kept, and C stores them before it is
    // paid.
    {"Module_AnnulledRowsRefused", Kind::Module, "between receipts", Fault::RowsRefused, false, false, 1, true, nullptr,
     Said::RowsKept},
    {"Usb_AnnulledRowsRefused", Kind::Usb, "between receipts", Fault::RowsRefused, false, false, 1, true, nullptr,
     Said::RowsKept},
};

// The faults of a close met by a driving program's sales, with the careful program's rule: a
// command file not answered "OK" is sent again, after a RESET. Every command file is answered, by
// the till or, when it ended first, by its next start; a sale once stored is answered "OK", so B
// is sold exactly once, and REALIZ, the counters and the journal agree on every number.

void ReceiptKill::everyCommandFileIsAnsweredAndBIsSoldOnce(const ServedFault& row) {
    startServingOn(row.kind);
    prepareFault(row);
    auto till = startServing(row.step, "2");
    ASSERT_EQ(exchange(*till, kSaleA), kAnsweredSale);
    ASSERT_NO_FATAL_FAILURE(sendMeetingTheFault(*till, row, kSaleB));
    if (holder) {
        // Given back once the till has found it held.
        const std::string busy = "FMStatus            - " + std::to_string(MEMORIX_TRANSACTION_OPEN) + "\n";
        EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::readFile(dir() / "error.log").find(busy) != std::string::npos; },
                                    60000));
        EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    }
    awaitReply(*till);
    restartIfItEnds(till, row);
    const QStringList answer = reply();
    ASSERT_FALSE(answer.isEmpty()) << till->output().toStdString();
    EXPECT_EQ(answer.last() == "OK", row.answeredOk) << answer.join(" | ").toStdString();
    if (answer.last() != "OK") {
        EXPECT_EQ(exchange(*till, "RESET:\r\n"), QStringList{"OK"});
        EXPECT_EQ(exchange(*till, kSaleB), kAnsweredSale);
    }
    EXPECT_EQ(exchange(*till, kSaleC), kAnsweredSale);
    killSettled(*till);
    till.reset();
    releaseHolder();
    expectFaultMet(row);
    expectEachSoldOnce();
}

const ServedFault kServedFaults[] = {
    // B wholly printed and stored, the next receipt's header does not print: the till ends with
    // B answered "OK".
    {"Module_HeaderOffTheLineOnceStored", Kind::Module, "last-line", "printer", "", true, true},
    {"Usb_HeaderOffTheLineOnceStored", Kind::Usb, "last-line", "printer", "", true, true},
    // B stored; the write blanking its marker is carried out but answered with a wrong check word,
    // or refused: the till ends with B answered "OK", and its next start clears the marker.
    {"Module_ClearingSpoiledOnceStored", Kind::Module, "stored", "module", "record-write-bad-check CSLEGSANA", true, true},
    {"Module_ClearingRefusedOnceStored", Kind::Module, "stored", "module", "record-write-fail CSLEGSANA", true, true},
    // (The device's refusal of the marker's probe passes for a marker there: its write is refused.)
    {"Usb_ClearingRefusedOnceStored", Kind::Usb, "stored", "usb", "device-error CSLEGSANA", true, true, 2},
    // The device's answer to the close's first request on the marker, before the marker is
    // written, is spoiled: the till annuls B and ends, and its next start answers B as annulled.
    {"Usb_MarkerProbeSpoiledBeforeItsFirstWrite", Kind::Usb, "between receipts", "usb", "bad-check CSLEGSANA", false, true},
    // The printer goes before B is wholly printed: B annulled under its number by the next start,
    // which answers it so.
    {"Module_PrinterOffAtTheHead", Kind::Module, "numbered", "printer", "", false, true},
    {"Module_PrinterOffAfterTheFirstLine", Kind::Module, "first-line", "printer", "", false, true},
    {"Usb_PrinterOffAfterTheFirstLine", Kind::Usb, "first-line", "printer", "", false, true},
    // B wholly printed and its mark refused twice, or the device failing as it counts: finished
    // and answered "OK" at once.
    {"Module_MarkRefusedOnceWhollyPrinted", Kind::Module, "numbered", "module", "record-write-fail CSLEGSANA", true, false, 2},
    {"Usb_DeviceErrorAsItCounts", Kind::Usb, "printed", "usb", "device-error", true, false},
    // Another program holds the store as B is paid, or once it is numbered: the till waits.
    {"Module_StoreHeldAsBIsPaid", Kind::Module, "between receipts", "holder", "", true, false},
    {"Module_StoreHeldOnceNumbered", Kind::Module, "numbered", "holder", "", true, false},
};

// The program's RESET of B's line met by the same faults as it annuls B, the careful program
// sending the RESET again while it is not answered "OK": every command file is answered, by the
// till or by its next start, "OK" only once B's receipt is gone (annulled under its number, or
// its rows kept to be stored); B's line is never sold, neither alone nor with C; every number is
// annulled once or sold once, none skipped.
const QString kAnnulB = "SALE:PLU=4750001000024;QNTY=2;\r\nRESET:\r\n";
const QString kReset = "RESET:\r\n";

void ReceiptKill::theResetIsAnsweredOkOnlyOnceBIsGone(const ServedFault& row) {
    startServingOn(row.kind);
    prepareFault(row);
    // The till's waits for a held store made short: it gives up on each at once.
    if (holder) qputenv("MEMORIX_STORE_WAIT_MS", "50");
    // Serving counts the receipts it numbers as it prints them: an annulment is not one of them.
    auto till = startServing(row.step, "1");
    ASSERT_EQ(exchange(*till, kSaleA), kAnsweredSale);
    ASSERT_NO_FATAL_FAILURE(sendMeetingTheFault(*till, row, kAnnulB));
    QStringList answer = awaitReply(*till);
    if (holder && row.tillEnds) {
        EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    } else if (holder) {
        // Held past every wait: nothing of B taken or printed, and the RESET not answered "OK",
        // nor when it is sent again while the store stays held.
        ASSERT_FALSE(answer.isEmpty());
        EXPECT_NE(answer.last(), "OK") << answer.join(" | ").toStdString();
        fs::remove(dir() / command_file::kReplyFileName);
        answer = exchange(*till, kReset);
        EXPECT_EQ(answer, (QStringList{kFMStoreBusyMessage, sale_messages::kAnulesanaGaida, command_file::messages::kNavAnulets}));
        EXPECT_FALSE(journal().contains(QStringLiteral("Čeks Nr %1").arg(kNumberB)));
        EXPECT_TRUE(holder->FMRollback(QStringLiteral("test")));
    }
    restartIfItEnds(till, row);
    if (row.tillEnds) answer = reply();
    ASSERT_FALSE(answer.isEmpty()) << till->output().toStdString();
    EXPECT_EQ(answer.last() == "OK", row.answeredOk) << answer.join(" | ").toStdString();
    const QStringList startAnswer = row.tillEnds ? answer : QStringList();
    for (int sent = 0; sent < 3 && answer.last() != "OK"; ++sent) {
        fs::remove(dir() / command_file::kReplyFileName);
        answer = exchange(*till, kReset);
        ASSERT_FALSE(answer.isEmpty()) << till->output().toStdString();
    }
    EXPECT_EQ(answer.last(), "OK") << answer.join(" | ").toStdString();
    fs::remove(dir() / command_file::kReplyFileName);
    EXPECT_EQ(exchange(*till, kSaleC), kAnsweredSale);
    killSettled(*till);
    till.reset();
    releaseHolder();
    expectFaultMet(row);
    expectEachSoldOnce(false);
    // The start says what became of B before its "OK": annulled under the number it took, or
    // annulled with no number when the number's transaction was rolled back.
    if (row.tillEnds && row.answeredOk) {
        const bool numbered = fiscalRecord("CEKANRCOUN").trimmed().toInt() == kNumberC;
        EXPECT_EQ(startAnswer, (QStringList{"OK", numbered ? AnnulledAfterInterruption(kNumberB) : kAnnulledUnnumberedMessage, "OK"}));
    }
}

const ServedFault kResetFaults[] = {
    // The printer is off the line: the annulment stays on record and the till ends; its next
    // start prints it, stores it and answers the RESET.
    {"Module_PrinterOff", Kind::Module, "between receipts", "printer", "", true, true},
    {"Usb_PrinterOff", Kind::Usb, "between receipts", "printer", "", true, true},
    // The database refuses the annulled rows once: they are kept, the RESET answered, and C
    // stores them before it is paid.
    {"Module_RowsRefusedOnce", Kind::Module, "between receipts", "database", "", true, false},
    {"Usb_RowsRefusedOnce", Kind::Usb, "between receipts", "database", "", true, false},
    // Another program holds the store past every wait: B stays open, unnumbered, until the store
    // is free and the RESET sent again.
    {"Module_StoreHeldPastEveryWait", Kind::Module, "between receipts", "holder", "", false, false},
    // Another program takes the store once the annulment has its number: the annulment prints,
    // the next receipt's header (read from the store) does not, and the till ends; its next start
    // stores the annulment without printing it again and answers the RESET.
    {"Module_StoreHeldOnceNumbered", Kind::Module, "annulment-numbered", "holder", "", true, true},
    // The same once the annulment is on paper and marked so: its finishing cannot reach the store,
    // the till ends, and its next start stores it without printing it again.
    {"Module_StoreHeldOncePrinted", Kind::Module, "annulment-printed", "holder", "", true, true},
    // Killed once the annulment took its number, or once it is on paper: the next start prints it
    // when it was not, stores it and answers the RESET.
    {"Module_KilledOnceNumbered", Kind::Module, "annulment-numbered", "kill", "", true, true},
    {"Usb_KilledOnceNumbered", Kind::Usb, "annulment-numbered", "kill", "", true, true},
    {"Usb_KilledOncePrinted", Kind::Usb, "annulment-printed", "kill", "", true, true},
    // The marker's write refused or its answer spoiled, as the annulment takes its number, or the
    // module's counter write: the till ends, and its next start answers the RESET, B annulled under
    // the number the device kept (it has no transactions: the marker stands before the counter) or,
    // on the module, whose transaction took nothing, with no number.
    {"Module_MarkerRefused", Kind::Module, "between receipts", "module", "record-write-fail CSLEGSANA", true, true},
    {"Module_MarkerSpoiled", Kind::Module, "between receipts", "module", "record-write-bad-check CSLEGSANA", true, true},
    {"Usb_MarkerRefused", Kind::Usb, "between receipts", "usb", "device-error FW CSLEGSANA", true, true},
    {"Usb_MarkerSpoiled", Kind::Usb, "between receipts", "usb", "record-write-bad-check CSLEGSANA", true, true},
    {"Module_CounterRefused", Kind::Module, "between receipts", "module", "record-write-fail CEKANRCOUN", true, true},
    {"Module_CounterSpoiled", Kind::Module, "between receipts", "module", "record-write-bad-check CEKANRCOUN", true, true},
    // The device's counter write answered as failed, the write carried out: the counter read back
    // holds the number, so the annulment goes on under it and the RESET is answered at once.
    {"Usb_CounterRefused", Kind::Usb, "between receipts", "usb", "device-error FW CEKANRCOUN", true, false},
    {"Usb_CounterSpoiled", Kind::Usb, "between receipts", "usb", "record-write-bad-check CEKANRCOUN", true, false},
    // The device's answer to the probe before the marker's or the counter's write spoiled.
    {"Usb_MarkerProbeSpoiled", Kind::Usb, "between receipts", "usb", "bad-check FR CSLEGSANA 12", true, true},
    {"Usb_CounterProbeSpoiled", Kind::Usb, "between receipts", "usb", "bad-check FR CEKANRCOUN 11", true, true},
    // The "printed" mark refused or spoiled once the annulment is on paper: the annulment is
    // finished all the same, and not printed again.
    {"Module_PrintedMarkRefused", Kind::Module, "annulment-numbered", "module", "record-write-fail CSLEGSANA", true, false},
    {"Module_PrintedMarkSpoiled", Kind::Module, "annulment-numbered", "module", "record-write-bad-check CSLEGSANA", true, false},
    {"Usb_PrintedMarkRefused", Kind::Usb, "annulment-numbered", "usb", "device-error FW CSLEGSANA", true, false},
    {"Usb_PrintedMarkSpoiled", Kind::Usb, "annulment-numbered", "usb", "record-write-bad-check CSLEGSANA", true, false},
    // The marker's clearing refused or spoiled once the annulment is printed and stored: the till
    // ends, and its next start clears it and answers the RESET.
    {"Module_ClearingRefused", Kind::Module, "annulment-printed", "module", "record-write-fail CSLEGSANA", true, true},
    {"Module_ClearingSpoiled", Kind::Module, "annulment-printed", "module", "record-write-bad-check CSLEGSANA", true, true},
    {"Usb_ClearingRefused", Kind::Usb, "annulment-printed", "usb", "device-error FW CSLEGSANA", true, true},
    {"Usb_ClearingSpoiled", Kind::Usb, "annulment-printed", "usb", "record-write-bad-check CSLEGSANA", true, true},
};

// A command file of several commands that move money, the till killed once the first of them is
// done or as a later one works, then started again; the careful program waits for the answer and
// sends RESET and the file again unless the answer ends in "OK". The start answers every line (a
// line never served "Komanda netika izpildīta !!!"), and the file sent again does only what was not done: each
// booking and each sale once, counted, printed and stored once.
enum class SeveralCommands { TwoBookings, SaleThenBooking, TwoSales };

QString commandsOf(SeveralCommands commands) {
    switch (commands) {
    case SeveralCommands::TwoBookings: return kCashOut + "INOUTCASH:SUM=5.00;\r\n";
    case SeveralCommands::SaleThenBooking: return kSaleB + kCashOut;
    case SeveralCommands::TwoSales: return kSaleB + kSaleC;
    }
    return {};
}

struct SeveralCommandsRow {
    const char* name;
    Kind kind;
    SeveralCommands commands;  // sent after sale A
    const char* step;
    const char* killReceipt;   // counted among the receipts the run closes
    QStringList restartReply;  // the start's answer to the file
};

void ReceiptKill::theFileSentAgainDoesOnlyWhatWasNotDone(const SeveralCommandsRow& row) {
    startServingOn(row.kind);
    const QString commands = commandsOf(row.commands);
    killedServing(row.step, row.killReceipt, commands);

    {
        TillProcess till({"serve", "-", "0"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(dir() / command_file::kReplyFileName); }, 60000))
            << till.output().toStdString();
        const QStringList answer = reply();
        EXPECT_EQ(answer, row.restartReply) << answer.join(" | ").toStdString();
        fs::remove(dir() / command_file::kReplyFileName);
        ASSERT_FALSE(answer.isEmpty());
        if (answer.last() != "OK") {
            EXPECT_EQ(exchange(till, "RESET:\r\n"), QStringList{"OK"});
            fs::remove(dir() / command_file::kReplyFileName);
            const QStringList again = exchange(till, commands);
            EXPECT_EQ(again, QStringList(command_file::DecodeCommandFile(toCp1257(commands)).size(), "OK"))
                << again.join(" | ").toStdString();
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !fs::exists(dir() / kPendingReceiptFile) && !fs::exists(dir() / kPendingCashFile); }, 60000));
        till.kill();
    }
    if (row.commands == SeveralCommands::TwoSales) {
        expectEachSoldOnce();
        return;
    }
    const auto counter = [&](const char* name) {
        const QString text = fiscalRecord(name);
        return text.mid(0, 4).trimmed() + "/" + text.mid(4, 8).trimmed();
    };
    EXPECT_EQ(counter("IZNEMTS"), "1/200");
    EXPECT_EQ(journal().count(QString::fromUtf8(kCashOutLine)), 1);
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string(kCashOutLine)), 1) << printer->paperText();
    if (row.commands == SeveralCommands::TwoBookings) {
        EXPECT_EQ(counter("IELIKTS"), "1/500");
        EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string("Ielikts          5.00")), 1) << printer->paperText();
    } else {
        const QString sold = fiscalRecord("NOD_D_SUM");
        EXPECT_EQ(sold.mid(2, 8).trimmed().toLongLong(), kCentsA + kCentsB);
    }
}

const CashBooking kCashOutBooking = cashBooking("IZNEMTS", 200);
const SeveralCommandsRow kSeveralCommandsRows[] = {
    // The first booking done and printed, the second never served.
    {"Module_TwoBookingsFirstPrinted", Kind::Module, SeveralCommands::TwoBookings, "cash-printed", "1",
     {CashBookedAfterInterruption(kCashOutBooking), "OK", command_file::messages::kNeizpildita}},
    {"Usb_TwoBookingsFirstPrinted", Kind::Usb, SeveralCommands::TwoBookings, "cash-printed", "1",
     {CashBookedAfterInterruption(kCashOutBooking), "OK", command_file::messages::kNeizpildita}},
    // Sale B stored, the booking after it killed before its counter is written.
    {"Module_SaleThenBookingNotWritten", Kind::Module, SeveralCommands::SaleThenBooking, "cash-recorded", "2",
     {"OK", "OK", CashNotBooked(kCashOutBooking), CashNotBooked(kCashOutBooking)}},
    {"Usb_SaleThenBookingNotWritten", Kind::Usb, SeveralCommands::SaleThenBooking, "cash-recorded", "2",
     {"OK", "OK", CashNotBooked(kCashOutBooking), CashNotBooked(kCashOutBooking)}},
    // Sale B stored, sale C killed once numbered: the start annuls C under its number.
    {"Module_TwoSalesSecondNumbered", Kind::Module, SeveralCommands::TwoSales, "numbered", "3",
     {"OK", "OK", "OK", AnnulledAfterInterruption(kNumberC), AnnulledAfterInterruption(kNumberC)}},
    {"Usb_TwoSalesSecondNumbered", Kind::Usb, SeveralCommands::TwoSales, "numbered", "3",
     {"OK", "OK", "OK", AnnulledAfterInterruption(kNumberC), AnnulledAfterInterruption(kNumberC)}},
};

// The same command file sent twice, each answered in full before the next and nothing between.
// A reply all "OK" (a blank line asks for nothing and is not answered) ends its request: the second
// file is the second customer's sale, the next cash put in, done again: printed, counted and stored
// twice. A reply holding an answer not "OK" after the money was done (a keyword no command knows, a
// line refused) is one the driving program sends the file again for: the second file is that
// resend, and its money is done once.
struct SentTwiceRow {
    const char* name;
    QString commands;
    QStringList reply;
    int timesDone;
};

void ReceiptKill::isDoneAsOftenAsItsRepliesAsk(const SentTwiceRow& row) {
    startServingOn(Kind::Module);
    {
        TillProcess till({"serve", "-", "0"});
        for (int request = 0; request < 2; ++request) {
            fs::remove(dir() / command_file::kReplyFileName);
            const QStringList answer = exchange(till, row.commands);
            EXPECT_EQ(answer, row.reply) << answer.join(" | ").toStdString();
        }
        killSettled(till);
    }
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    const auto onPaper = [&](const std::string& line) { return std::count(paper.begin(), paper.end(), line); };
    if (row.commands.startsWith("INOUTCASH")) {
        const QString ielikts = fiscalRecord("IELIKTS");
        EXPECT_EQ(ielikts.mid(0, 4).trimmed() + "/" + ielikts.mid(4, 8).trimmed(),
                  QString::number(row.timesDone) + "/" + QString::number(2000 * row.timesDone));
        EXPECT_EQ(onPaper("Ielikts         20.00"), row.timesDone) << printer->paperText();
        EXPECT_EQ(journal().count("Ielikts         20.00"), row.timesDone);
        return;
    }
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt(), row.timesDone);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), row.timesDone * kCentsA);
    for (const int nr : {kNumberA, kNumberB}) {
        const int printed = nr == kNumberA || row.timesDone == 2 ? 1 : 0;
        EXPECT_EQ(onPaper("Čeks Nr " + std::to_string(nr)), printed) << nr;
        EXPECT_EQ(journal().count(QStringLiteral("Čeks Nr %1").arg(nr)), printed) << nr;
    }
}

const SentTwiceRow kSentTwiceRows[] = {
    {"SaleThenBlankLine", kSaleA + "\r\n", {"OK", "OK"}, 2},
    {"SaleThenUnknownCommand", kSaleA + "BEEP:\r\n", {"OK", "OK", command_file::messages::kNezinamaKomanda}, 1},
    {"SaleThenRefusedLine", kSaleA + "SALE:QNTY=1;\r\n", {"OK", "OK", command_file::messages::kNavArtikula}, 1},
    {"CashInThenBlankLine", "INOUTCASH:SUM=20.00;\r\n\r\n", {"OK"}, 2},
    {"CashInThenUnknownCommand", "INOUTCASH:SUM=20.00;\r\nBEEP:\r\n", {"OK", command_file::messages::kNezinamaKomanda}, 1},
};

// A file whose reply held an answer not "OK", sent again, that left a line on the open receipt
// after its last payment (or without one): the resend finds the line there and does not enter it a
// second time, and the next file's payment pays it once.
struct ResentOpenLineRow {
    const char* name;
    Kind kind;
    QString commands;
    QStringList reply;
    int paidNumber;      // the receipt the next file's payment stores
    long long dayCents;  // the day's sales then
};

void ReceiptKill::isOnTheReceiptOnce(const ResentOpenLineRow& row) {
    startServingOn(row.kind);
    {
        TillProcess till({"serve", "-", "0"});
        for (int request = 0; request < 2; ++request) {
            fs::remove(dir() / command_file::kReplyFileName);
            const QStringList answer = exchange(till, row.commands);
            EXPECT_EQ(answer, row.reply) << answer.join(" | ").toStdString();
        }
        fs::remove(dir() / command_file::kReplyFileName);
        EXPECT_EQ(exchange(till, "PAYM:MEDIA=0;AMOUNT=5.00;\r\n"), QStringList{"OK"});
        killSettled(till);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N AND ARTIKULS = '4750001000031'",
                    {{":N", row.paidNumber}})
                  .toInt(),
              1);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), row.dayCents);
}

const QString kOpenLineC = "SALE:PLU=4750001000031;QNTY=1;\r\nBEEP:\r\n";
const QStringList kOpenLineCReply{"OK", command_file::messages::kNezinamaKomanda};
const ResentOpenLineRow kResentOpenLineRows[] = {
    {"Module_AfterASale", Kind::Module, kSaleA + kOpenLineC, QStringList{"OK", "OK"} + kOpenLineCReply, kNumberB, kCentsA + kCentsC},
    {"Usb_AfterASale", Kind::Usb, kSaleA + kOpenLineC, QStringList{"OK", "OK"} + kOpenLineCReply, kNumberB, kCentsA + kCentsC},
    {"Module_Alone", Kind::Module, kOpenLineC, kOpenLineCReply, kNumberA, kCentsC},
    {"Usb_Alone", Kind::Usb, kOpenLineC, kOpenLineCReply, kNumberA, kCentsC},
};

// Sale B's file killed once B is counted, the command journal then cut in half, emptied, or left as
// it stood after A's file (a write of it lost): the start finishes B once and still answers the
// driving program, from B's own record where the journal recalls nothing of the file; a journal
// that does not read is set aside and the cashier told.
enum class JournalLeft { AsKilled, CutInHalf, Emptied, Older };

struct JournalRow {
    const char* name;
    Kind kind;
    JournalLeft left;
    QStringList answer;
};

void ReceiptKill::theStartStillAnswersTheReceipt(const JournalRow& row) {
    startServingOn(row.kind);
    const fs::path journalFile = dir() / command_file::kCommandJournalFile;
    std::string afterA;
    {
        TillProcess till({"serve", "counted", "2"});
        EXPECT_EQ(exchange(till, kSaleA), kAnsweredSale);
        // The journal as it stands once it notes A's reply written (just after writing it).
        EXPECT_TRUE(QTest::qWaitFor([&] { return command_file::CommandJournal(dir()).serving().answered; }, 60000));
        afterA = testsupport::readFile(journalFile);
        exchange(till, kSaleB);
        EXPECT_EQ(till.finish(), -1);
    }
    const std::string asKilled = testsupport::readFile(journalFile);
    switch (row.left) {
    case JournalLeft::AsKilled: break;
    case JournalLeft::CutInHalf: std::ofstream(journalFile, std::ios::binary | std::ios::trunc) << asKilled.substr(0, asKilled.size() / 2); break;
    case JournalLeft::Emptied: std::ofstream(journalFile, std::ios::trunc); break;
    case JournalLeft::Older: std::ofstream(journalFile, std::ios::binary | std::ios::trunc) << afterA; break;
    }
    const QString told = restartAnswers(row.answer);
    const bool spoiled = row.left == JournalLeft::CutInHalf || row.left == JournalLeft::Emptied;
    EXPECT_EQ(fs::exists(dir() / (std::string(command_file::kCommandJournalFile) + kUnreadableRecordSuffix)), spoiled);
    EXPECT_EQ(told.count(command_file::SpoiledJournalMessage()), spoiled ? 1 : 0) << told.toStdString();
    expectAgreement(true);
}

const JournalRow kJournalRows[] = {
    {"Module_AsKilled", Kind::Module, JournalLeft::AsKilled, {"OK", FinishedAfterInterruption(kNumberB), "OK"}},
    {"Module_CutInHalf", Kind::Module, JournalLeft::CutInHalf, {FinishedAfterInterruption(kNumberB), "OK"}},
    {"Module_Emptied", Kind::Module, JournalLeft::Emptied, {FinishedAfterInterruption(kNumberB), "OK"}},
    {"Module_Older", Kind::Module, JournalLeft::Older, {FinishedAfterInterruption(kNumberB), "OK"}},
    {"Usb_CutInHalf", Kind::Usb, JournalLeft::CutInHalf, {FinishedAfterInterruption(kNumberB), "OK"}},
};

// A Z report asked for by a command file whose next receipt header does not print once the day is
// closed: the till ends with the report answered "OK", so the program does not ask for it again,
// and the next start closes no second day.

void ReceiptKill::isAnsweredOkAndTheDayIsClosedOnce(Kind kind) {
    startServingOn(kind);
    const int before = newestDayClose();
    {
        TillProcess till({"serve", "pause:day-closed", "1"});
        ASSERT_EQ(exchange(till, kSaleA), kAnsweredSale);
        send("Z_REPORT:\r\n");
        ASSERT_TRUE(till.waitForOutput("PAUSED day-closed")) << till.output().toStdString();
        pullPrinterWhileTheTillIsPaused();
        TillProcess::resume(dir());
        EXPECT_EQ(till.finish(), 1) << till.output().toStdString();
    }
    EXPECT_EQ(reply(), QStringList{"OK"});
    EXPECT_FALSE(fs::exists(dir() / command_file::kOwedDayCloseFile));
    replacePrinter();
    {
        TillProcess till({"serve", "-", "0"});
        EXPECT_EQ(exchange(till, kSaleC), kAnsweredSale);
        killSettled(till);
    }
    EXPECT_EQ(newestDayClose(), before + 1);
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsC);
}

// A top-up line paid in cash whose top-up the terminal declines once the receipt is printed: the
// customer gets no code, so the printed receipt is annulled under its number at once, the cashier
// told to sell again without it, and the next receipt takes the next number.
void ReceiptKill::aTopUpTheTerminalDeclinesAnnulsThePrintedReceipt() {
    startCardTill(Kind::Module);
    closeDb();
    terminal.script("1", {sim::PaymentTerminalSim::frame(sim::PaymentTerminalSim::authorisation("051"))});
    const auto [code, output] = runTill({"-", "0", "4750000000001,4750001000017|/0=10.00", kReceiptB});
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(output.count(AnnulledAfterInterruption(kNumberA)), 1) << output.toStdString();
    EXPECT_EQ(output.count(kTopUpNotIssuedMessage), 1) << output.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T' AND CEKA_NR = :N", {{":N", kNumberA}}).toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'F' AND CEKA_NR = :N", {{":N", kNumberB}}).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 3);
    closeDb();
    EXPECT_EQ(fiscalRecord("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), kCentsB);
    EXPECT_EQ(fiscalRecord("CEKANRCOUN").trimmed().toInt(), kNumberB);
    EXPECT_EQ(fiscalRecord("CSLEGSANA").trimmed(), QString());
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile));
    printer->waitIdle(200);
    const auto paper = printer->receipt();
    EXPECT_EQ(std::count(paper.begin(), paper.end(), std::string("Čeks Nr 2")), 2) << printer->paperText();
}

// A card-paid receipt whose printer goes off the line after its first line: the card paid it, so it
// is never annulled. Not even its reprint can be made, so the till ends; started again with the
// printer back, it prints the receipt again in full, marked as printed again, with its card slip,
// counts and stores it, and nothing goes back to the card.

void ReceiptKill::theReceiptIsFinishedAsPaidOnceThePrinterIsBack(Kind kind) {
    startCardTill(kind);
    QString output;
    {
        TillProcess till({"pause:first-line", "2", kReceiptA, kCardReceiptB}, true);
        ASSERT_TRUE(till.waitForOutput("PAUSED first-line")) << till.output().toStdString();
        pullPrinterWhileTheTillIsPaused();
        TillProcess::resume(dir());
        EXPECT_EQ(till.finish(), 1);
        output = till.output();
    }
    replacePrinter();
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    const auto [code, restarted] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << restarted.toStdString();
    EXPECT_EQ((output + restarted).count(FinishedAfterInterruption(kNumberB)), 1) << restarted.toStdString();
    expectAgreement(true);
    expectMarkedReprint(kNumberB, 1);
    expectCardSlipOnce();
    EXPECT_EQ(cardCounter(), kCentsB);
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    EXPECT_TRUE(transactions("1").empty());
}

// The close of a card-paid receipt cannot take its number: the module refuses the marker's write
// (its transaction rolled back), or the device spoils its answer to the probe before the counter's
// write (the marker then standing before the counter). The close annuls the receipt and the program ends:
// the number on paper and stored as annulled once, the card's money given back once, the
// pending file and the marker gone, so the next start neither cancels the card again nor
// takes the annulled rows for a stored receipt.
struct NumberRefusal {
    const char* name;
    Kind kind;
    std::string fault;
};

void ReceiptKill::theReceiptIsAnnulledAndItsCardGivenBackOnce(const NumberRefusal& row) {
    startCardTill(row.kind);
    QString output;
    {
        TillProcess till({"pause:card-approved", "2", kReceiptA, kCardReceiptB}, true);
        ASSERT_TRUE(till.waitForOutput("PAUSED card-approved")) << till.output().toStdString();
        if (row.kind == Kind::Usb) usb->faults().arm(row.fault);
        else fiscal->faults().arm(row.fault);
        TillProcess::resume(dir());
        EXPECT_NE(till.finish(), 0);
        output = till.output();
    }
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"298"})) << output.toStdString();
    EXPECT_FALSE(fs::exists(dir() / kPendingReceiptFile)) << output.toStdString();
    const auto [code, restarted] = runTill({"-", "0", kReceiptC});
    ASSERT_EQ(code, 0) << restarted.toStdString();
    EXPECT_EQ(restarted.count(FinishedAfterInterruption(kNumberB)), 0) << restarted.toStdString();
    expectAgreement(false);
    EXPECT_EQ(cardCounter(), 0);
    EXPECT_EQ(transactions("0"), (std::vector<std::string>{"298"}));
    EXPECT_EQ(transactions("1"), (std::vector<std::string>{"298"}));
}

// One row of the table: a road, the step its case kills the till at and the end it must reach
// (the case's own fields), named by both.
struct KillRow {
    std::string name;
    std::function<void(ReceiptKill&)> run;
};

void PrintTo(const KillRow& row, std::ostream* os) { *os << row.name; }

// The table's rows, road by road.
class KillTable {
public:
    // A road of one case.
    KillTable& road(const std::string& name, void (ReceiptKill::*run)()) {
        rows_.push_back({testName(name), [run](ReceiptKill& test) { (test.*run)(); }});
        return *this;
    }
    // A case of a road.
    template <class Run, class Case>
    KillTable& road(const std::string& name, Run run, const Case& at) {
        rows_.push_back({testName(name), [run, at](ReceiptKill& test) { (test.*run)(at); }});
        return *this;
    }
    // Each case of a road, named by the case.
    template <class Run, class Cases>
    KillTable& named(const std::string& name, Run run, const Cases& cases) {
        for (const auto& at : cases) road(name + "_" + at.name, run, at);
        return *this;
    }
    // A road on each fiscal-memory kind.
    template <class Run>
    KillTable& onKinds(const std::string& name, Run run) {
        for (const Kind kind : {Kind::Module, Kind::Usb}) road(name + "_" + kindName(kind), run, kind);
        return *this;
    }
    // A road killed at each of `steps` (or the cases holding them) on each of `kinds`.
    template <class Run, class Steps>
    KillTable& stepsOnKinds(const std::string& name, Run run, const Steps& steps,
                            std::initializer_list<Kind> kinds = {Kind::Module, Kind::Usb}) {
        for (const Kind kind : kinds)
            for (const auto& step : steps) road(name + "_" + kindName(kind) + "_" + stepOf(step), run, std::tuple(kind, step));
        return *this;
    }
    std::vector<KillRow> rows() const { return rows_; }

private:
    // A test's name: letters, digits and "_".
    static std::string testName(std::string name) {
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
    static std::string stepOf(const char* step) { return step; }
    static std::string stepOf(const Kill& kill) { return kill.step; }

    std::vector<KillRow> rows_;
};

std::vector<KillRow> killRows() {
    using Steps = std::vector<const char*>;
    const std::vector<Kind> module{Kind::Module}, usb{Kind::Usb};
    KillTable table;
    table.stepsOnKinds("KilledWhileClosing_RestartAccountsForEveryNumber", &ReceiptKill::restartAccountsForEveryNumber,
                       std::vector<Kill>(std::begin(kKills), std::end(kKills)))
        .stepsOnKinds("ReturnByNumberKilled_TheReceiptIsReturnedOnce", &ReceiptKill::theReceiptIsReturnedOnce,
                      std::vector<Kill>{{"numbered", false}, {"printed", true}, {"counted", true}, {"stored", true}})
        .onKinds("KilledWhileRecovering_TheReceiptIsFinishedOnce", &ReceiptKill::theReceiptIsFinishedOnce)
        .stepsOnKinds("CommandFileSaleKilled_IsAnsweredAfterTheRestartAndNotRecordedTwice",
                      &ReceiptKill::isAnsweredAfterTheRestartAndNotRecordedTwice, Steps{"counted", "cleared"}, {Kind::Module})
        .stepsOnKinds("CommandFileSaleKilled_IsAnsweredAfterTheRestartAndNotRecordedTwice",
                      &ReceiptKill::isAnsweredAfterTheRestartAndNotRecordedTwice, Steps{"cleared"}, {Kind::Usb})
        .stepsOnKinds("ZReportKilled_TheRestartAnswersItAndTheDayIsClosedOnce",
                      &ReceiptKill::theRestartAnswersItAndTheDayIsClosedOnce, Steps{"day-appended", "day-closed"})
        .road("ReceiptKill_AZReportWhoseKeptNumberIsSpoiledIsAnsweredFromTheDayClosedToday",
              &ReceiptKill::aZReportWhoseKeptNumberIsSpoiledIsAnsweredFromTheDayClosedToday)
        .named("CashBookingKilled_TheCashIsBookedAndPrintedOnceAndAnsweredOk",
               &ReceiptKill::theCashIsBookedAndPrintedOnceAndAnsweredOk, kCashRows)
        .road("ReceiptKill_ACashBookingTheStoreIsHeldFromIsRefusedWithNothingBooked",
              &ReceiptKill::aCashBookingTheStoreIsHeldFromIsRefusedWithNothingBooked)
        .named("WindowCashKilled_TheNextStartSettlesItAndTellsTheCashier", &ReceiptKill::theNextStartSettlesItAndTellsTheCashier,
               kWindowCashRows)
        .named("LatsCashKilled_TheLatsTakenOutCountAsTheCounterHoldsThem",
               &ReceiptKill::theLatsTakenOutCountAsTheCounterHoldsThem, kLatsCashRows);
    for (const char* step : {"counted", "stored"})
        table.road(std::string("KilledPayingAnOrder_TheFinishedReceiptMarksTheOrderPaid_") + step,
                   &ReceiptKill::theFinishedReceiptMarksTheOrderPaid, step);
    for (const Kind kind : {Kind::Module, Kind::Usb})
        for (const bool restart : {false, true})
            table.road("StoreRefused_TheReceiptIsStoredOnceLater_" + kindName(kind) +
                           (restart ? "_AtTheRestart" : "_BeforeTheNextReceipt"),
                       &ReceiptKill::theReceiptIsStoredOnceLater, std::tuple(kind, restart));
    table
        .road("StoreRefused_TheOrderOfARefusedReceiptIsPaidWithItAfterTheRestart",
              &ReceiptKill::theOrderOfARefusedReceiptIsPaidWithItAfterTheRestart)
        .road("StoreRefused_ADrivingProgramGetsOneTruthfulAnswer", &ReceiptKill::aDrivingProgramGetsOneTruthfulAnswer)
        .named("StartOnLeftRecords_ComesUpAndSaysWhatItDidOrWhatToCheck", &ReceiptKill::comesUpAndSaysWhatItDidOrWhatToCheck,
               kStartStates)
        .road("ReceiptKill_ACountedReceiptLeftWithoutItsFileIsAnsweredOk", &ReceiptKill::aCountedReceiptLeftWithoutItsFileIsAnsweredOk)
        .road("ReceiptKill_ACashBookingWhoseFileIsSpoiledIsAnsweredAsNotKnown",
              &ReceiptKill::aCashBookingWhoseFileIsSpoiledIsAnsweredAsNotKnown);
    for (const VoucherKill& kill : kVoucherKills)
        table.road(std::string("KilledSellingAVoucher_EveryBoughtCodeIsPrintedOnceAndNoReservationIsLeftOpen_") + kill.step +
                       (kill.restartStep ? std::string("_then_") + kill.restartStep : std::string()),
                   &ReceiptKill::everyBoughtCodeIsPrintedOnceAndNoReservationIsLeftOpen, kill);
    table
        .road("KilledSellingAVoucher_AReceiptThatCannotPrintCancelsItsReservations",
              &ReceiptKill::aReceiptThatCannotPrintCancelsItsReservations)
        .road("KilledSellingAVoucher_TheDrivingProgramIsToldOfAPurchaseCancelledAtTheRestart",
              &ReceiptKill::theDrivingProgramIsToldOfAPurchaseCancelledAtTheRestart)
        .road("KilledSellingAVoucher_APrinterFailingAfterTheCodeWasBoughtPrintsItAtTheRestart",
              &ReceiptKill::aPrinterFailingAfterTheCodeWasBoughtPrintsItAtTheRestart, false)
        .stepsOnKinds("VoucherReturned_ItsOwnReferenceIsCancelledBeforeItsMoneyGoesBackAndOnce",
                      &ReceiptKill::itsOwnReferenceIsCancelledBeforeItsMoneyGoesBackAndOnce,
                      Steps{"-", "voucher-return-asked", "voucher-return-cancelled"}, {Kind::Module})
        .stepsOnKinds("VoucherReturned_ItsOwnReferenceIsCancelledBeforeItsMoneyGoesBackAndOnce",
                      &ReceiptKill::itsOwnReferenceIsCancelledBeforeItsMoneyGoesBackAndOnce, Steps{"voucher-return-cancelled"},
                      {Kind::Usb})
        .road("VoucherReturned_TheServiceRefusingTheCancellationLeavesTheMoney",
              &ReceiptKill::theServiceRefusingTheCancellationLeavesTheMoney)
        .stepsOnKinds("VoucherReturnedKilledNumbered_ComesBackOpenAndIsPaidOnce",
                      &ReceiptKill::aReturnWhoseVoucherWasCancelledComesBackOpenAndIsPaidOnce, Steps{"numbered"})
        .stepsOnKinds("VoucherReturnLostAndAnnulled_SaysToCheckTheService",
                      &ReceiptKill::anAnnulledReturnWhoseCancellationWasLostSaysToCheckTheService,
                      Steps{"-", "annulment-printed"})
        .stepsOnKinds("VoucherBoughtAtTheStart_IsKeptAsItsPurchaseAnswered",
                      &ReceiptKill::aVoucherTheStartBoughtIsKeptAsItsPurchaseAnswered, Steps{"-", "printed"})
        .stepsOnKinds("KilledWithTheStockLinkAt_EveryLineMovesTheStockOnce", &ReceiptKill::everyLineMovesTheStockOnce,
                      Steps{"counted", "stored", "stock-written"}, {Kind::Module})
        .stepsOnKinds("KilledWithTheStockLinkAt_EveryLineMovesTheStockOnce", &ReceiptKill::everyLineMovesTheStockOnce,
                      Steps{"stock-written"}, {Kind::Usb})
        .stepsOnKinds("KilledWithTheStockLinkAt_EveryLineMovesTheStockOnce", &ReceiptKill::everyLineMovesTheStockOnce,
                      Steps{"stock-written#2", "stock-line"}, {Kind::Module})
        .road("KilledWithTheStockLink_ABalanceAnotherTillMovedIsLeftForTheCashierToCheck",
              &ReceiptKill::aBalanceAnotherTillMovedIsLeftForTheCashierToCheck)
        .stepsOnKinds("CardPaidWhenKilled_TheRestartFinishesTheReceiptAsPaid", &ReceiptKill::theRestartFinishesTheReceiptAsPaid,
                      Steps{"numbered", "first-line", "printed", "counting"})
        // Past the marker nothing differs between the kinds.
        .stepsOnKinds("CardPaidWhenKilled_TheRestartFinishesTheReceiptAsPaid", &ReceiptKill::theRestartFinishesTheReceiptAsPaid,
                      Steps{"marker-cleared"}, {Kind::Module})
        .stepsOnKinds("CardPaidVoucherKilled_TheRestartBuysAndPrintsTheCodeOnce", &ReceiptKill::theRestartBuysAndPrintsTheCodeOnce,
                      Steps{"first-line", "printed"})
        .road("CardPaidVoucherKilled_APrinterFailingAfterTheCodeWasBoughtNeverRefundsTheCard",
              &ReceiptKill::aPrinterFailingAfterTheCodeWasBoughtPrintsItAtTheRestart, true)
        .road("CardReceiptKill_ATopUpTheTerminalNeverConfirmedIsNotCounted", &ReceiptKill::aTopUpTheTerminalNeverConfirmedIsNotCounted)
        .onKinds("CardReceiptKill_ATopUpConfirmedBeforeItsSlipsPrintedHasThemPrintedAtTheRestart",
                 &ReceiptKill::aTopUpConfirmedBeforeItsSlipsPrintedHasThemPrintedAtTheRestart)
        .road("CardReceiptKill_APrinterLostAsTheTerminalConfirmsATopUpHasTheReceiptFinishedAsPaid",
              &ReceiptKill::aPrinterLostAsTheTerminalConfirmsATopUpHasTheReceiptFinishedAsPaid);
    for (const CardAnswer& answer : {CardAnswer{"card-approved", "0", false}, CardAnswer{"numbered", "1", true}})
        table.road(std::string("CardSaleAnsweredAfterRestart_TheProgramGetsItsAnswerAndTheCardIsChargedOnce_") + answer.step,
                   &ReceiptKill::theProgramGetsItsAnswerAndTheCardIsChargedOnce, answer);
    const RequestKill topUpKills[] = {{"unanswered", "-", false, true, false},
                                      {"answered_not_read", "-", true, false, true},
                                      {"top_up_answered", "top-up-answered", false, false, true},
                                      {"Usb_unanswered", "-", false, true, false, false, Kind::Usb},
                                      {"Usb_top_up_answered", "top-up-answered", false, false, true, false, Kind::Usb}};
    const RefusalKill refusals[] = {{"Declined", Kind::Module, false},
                                    {"NakToEveryCopy", Kind::Module, true},
                                    {"Usb_NakToEveryCopy", Kind::Usb, true}};
    const WalkAwayKill walkAways[] = {{"cancel_sent", "walk-away-cancel-sent", Kind::Module, false},
                                      {"cancelled", "walk-away-cancelled", Kind::Module, true},
                                      {"Usb_cancel_sent", "walk-away-cancel-sent", Kind::Usb, false},
                                      {"Usb_cancelled", "walk-away-cancelled", Kind::Usb, true},
                                      {"answer_lost", "-", Kind::Module, false, true},
                                      {"Usb_answer_lost", "-", Kind::Usb, false, true},
                                      {"answer_lost_terminal_cannot_tell", "-", Kind::Module, false, true, true}};
    const LostTopUp lostTopUps[] = {{"Issued_Module", "lost-answer", true, Kind::Module},
                                    {"Issued_Usb", "lost-answer", true, Kind::Usb},
                                    {"NeverIssued_Module", "lost-request", false, Kind::Module},
                                    {"NeverIssued_Usb", "lost-request", false, Kind::Usb}};
    const TopUpBoxKill topUpBoxKills[] = {{"Module_running_till", Kind::Module, false},
                                          {"Usb_running_till", Kind::Usb, false},
                                          {"Module_start", Kind::Module, true},
                                          {"Usb_start", Kind::Usb, true}};
    const OutsideKill outsideKills[] = {{"answered_not_read", "-", true, false},
                                        {"card_answered", "card-answered", false, false},
                                        {"card_approved", "card-approved", false, true}};
    table.named("CardRequestInFlight_TheRestartCancelsItOnTheTerminalAndSaysSo",
                &ReceiptKill::theRestartCancelsItOnTheTerminalAndSaysSo, kRequestKills)
        .named("CardRequestInFlight_TheDrivingProgramIsAnsweredWithTheCancellation",
               &ReceiptKill::theDrivingProgramIsAnsweredWithTheCancellation, kRequestKills)
        .named("CardRequestRefused_TheRestartFindsNothingInFlight", &ReceiptKill::theRestartFindsNothingInFlight, refusals)
        .named("WalkAwayCancellation_TheRestartNeitherCancelsTwiceNorBooksTheWalkAway",
               &ReceiptKill::theRestartNeitherCancelsTwiceNorBooksTheWalkAway, walkAways)
        .named("TopUpInFlight_TheRestartAnnulsTheReceiptAndHasTheCashierCancelTheTopUp",
               &ReceiptKill::theRestartAnnulsTheReceiptAndHasTheCashierCancelTheTopUp, topUpKills)
        .road("TopUpInFlight_OneWhoseDialogOnlyWaitedIsAnnulledWithNothingToCheck",
              &ReceiptKill::oneWhoseDialogOnlyWaitedIsAnnulledWithNothingToCheck)
        .named("TopUpAnswerLost_TheReceiptIsAnnulledAndTheTerminalsRecordDecidesWhoChecksIt",
               &ReceiptKill::aTopUpWhoseAnswerWasLostIsSettledFromTheTerminalOrLeftToTheCashier, lostTopUps)
        .named("TopUpAnswerLostKilledInTheBox_TheNextStartTellsTheCashierOnce", &ReceiptKill::theNextStartTellsTheCashierOnce,
               topUpBoxKills)
        .named("OutsideRequestInFlight_TheCashierAndTheDrivingProgramAreToldAndNothingIsChargedTwice",
               &ReceiptKill::theCashierAndTheDrivingProgramAreToldAndNothingIsChargedTwice, outsideKills)
        .named("OutsideRequestInFlight_AKilledReturnIsFinishedOnceRefundedElseLeftToTheCashier",
               &ReceiptKill::aKilledReturnIsFinishedOnceRefundedElseLeftToTheCashier, outsideKills)
        .road("CardReturnOnCommand_AReturnWhoseHeaderDoesNotPrintKeepsItsRefundOnRecordAndIsNotAnsweredOk",
              &ReceiptKill::aReturnWhoseHeaderDoesNotPrintKeepsItsRefundOnRecordAndIsNotAnsweredOk);
    const RefundKill refundKills[] = {
        {"unanswered", "-", "0", false, true, RefundOutcome::NotDone},
        {"answered_not_read", "-", "0", true, false, RefundOutcome::Finished},
        {"Usb_unanswered", "-", "0", false, true, RefundOutcome::NotDone, Kind::Usb},
        {"Usb_answered_not_read", "-", "0", true, false, RefundOutcome::Finished, Kind::Usb},
        {"card_answered", "card-answered", "0", false, false, RefundOutcome::Finished},
        {"card_waiting", "card-waiting", "0", false, false, RefundOutcome::Finished},
        {"Usb_card_answered", "card-answered", "0", false, false, RefundOutcome::Finished, Kind::Usb},
        {"Usb_card_waiting", "card-waiting", "0", false, false, RefundOutcome::Finished, Kind::Usb},
        {"first_line", "first-line", "1", false, false, RefundOutcome::Finished},
        {"Usb_first_line", "first-line", "1", false, false, RefundOutcome::Finished, Kind::Usb}};
    const RefundedReturnKill refundedReturnKills[] = {
        {"Module_approval_first", Kind::Module, kApprovalKept, false},
        {"Module_approval_after_a_sale", Kind::Module, kApprovalKept, true},
        {"Module_marker_first", Kind::Module, kMarkerWritten, false},
        {"Module_marker_after_a_sale", Kind::Module, kMarkerWritten, true},
        {"Module_counter_first", Kind::Module, kCounterWritten, false},
        {"Module_counter_after_a_sale", Kind::Module, kCounterWritten, true},
        {"Usb_approval_first", Kind::Usb, kApprovalKept, false},
        {"Usb_approval_after_a_sale", Kind::Usb, kApprovalKept, true},
        {"Usb_marker_first", Kind::Usb, kMarkerWritten, false},
        {"Usb_marker_after_a_sale", Kind::Usb, kMarkerWritten, true},
        {"Usb_counter_first", Kind::Usb, kCounterWritten, false},
        {"Usb_counter_after_a_sale", Kind::Usb, kCounterWritten, true},
        // The start's own finishing cut short.
        {"Module_start_numbered", Kind::Module, kApprovalKept, false, {"recovery-numbered"}},
        {"Module_start_counter_written", Kind::Module, kMarkerWritten, true, kCounterWritten},
        {"Module_start_printed", Kind::Module, kCounterWritten, false, {"recovery-printed"}},
        {"Module_start_counted", Kind::Module, kApprovalKept, true, {"recovery-counted"}},
        {"Usb_start_marker_written", Kind::Usb, kApprovalKept, false, kMarkerWritten},
        {"Usb_start_printed", Kind::Usb, kApprovalKept, true, {"recovery-printed"}},
        // Every card row refunded before the number.
        {"Module_two_card_rows", Kind::Module, kMarkerWritten, false, {}, true},
        {"Usb_two_card_rows", Kind::Usb, kCounterWritten, true, {}, true}};
    table.named("CardRefundKilled_TheRestartSettlesTheReturnOnceAndAnswersIt", &ReceiptKill::theRestartSettlesTheReturnOnceAndAnswersIt,
                refundKills)
        .named("RefundedReturnKilled_TheStartFinishesTheReturnOnceAndTheHostSendsNothingMore",
               &ReceiptKill::theStartFinishesTheReturnOnceAndTheHostSendsNothingMore, refundedReturnKills)
        .onKinds("WindowReturnRefunded_TheStartFinishesTheReturnOnceAndSaysSo", &ReceiptKill::theStartFinishesTheReturnOnceAndSaysSo)
        .road("HeldReturnReset_TheResetRegistersTheReturnAndTheFileSentAgainRefundsNothing_Registered",
              &ReceiptKill::theResetRegistersTheReturnAndTheFileSentAgainRefundsNothing, "-")
        .road("HeldReturnReset_TheResetRegistersTheReturnAndTheFileSentAgainRefundsNothing_KilledOnceNumbered",
              &ReceiptKill::theResetRegistersTheReturnAndTheFileSentAgainRefundsNothing, "recovery-numbered");
    const RestPayment restPayments[] = {{"Module_rest_in_cash", Kind::Module, false, false},
                                        {"Usb_rest_in_cash", Kind::Usb, false, false},
                                        {"Module_careful_host", Kind::Module, true, false},
                                        {"Usb_careful_host", Kind::Usb, true, false},
                                        {"Module_rest_on_the_card", Kind::Module, false, true}};
    const SaleForTheRest salesForTheRest[] = {{"Module", Kind::Module, false},
                                              {"Usb", Kind::Usb, false},
                                              {"Module_careful_host", Kind::Module, true},
                                              {"Usb_careful_host", Kind::Usb, true}};
    const OpenReturnKill openReturnKills[] = {{"Module_after_its_answer", Kind::Module, nullptr, false},
                                              {"Usb_after_its_answer", Kind::Usb, nullptr, false},
                                              {"Module_careful_host", Kind::Module, nullptr, true},
                                              {"Usb_careful_host", Kind::Usb, nullptr, true},
                                              {"Module_in_its_payment", Kind::Module, "card-approved", false},
                                              {"Usb_in_its_payment", Kind::Usb, "card-approved", true},
                                              {"Module_next_card_dialog_waiting", Kind::Module, "card-dialog-shown#2", false},
                                              {"Usb_next_card_dialog_waiting", Kind::Usb, "card-dialog-shown#2", true}};
    const RestPayment windowReturns[] = {{"Module", Kind::Module}, {"Usb", Kind::Usb}};
    table.named("ReturnRefundedInPart_TheRefundStandsAndTheRestRegistersTheReturn",
                &ReceiptKill::theRefundStandsAndTheRestRegistersTheReturn, restPayments)
        .named("SaleSentForTheRest_PaysNothingAndIsSoldOnceAfterTheRest", &ReceiptKill::paysNothingAndIsSoldOnceAfterTheRest,
               salesForTheRest)
        .named("ReturnRefundedInPartKilled_TheStartBringsItBackOpenAndTheRestRegistersIt",
               &ReceiptKill::theStartBringsItBackOpenAndTheRestRegistersIt, openReturnKills)
        .onKinds("SaleCardNotCancelled_TheCashierAndTheHostAreToldAndTheHostStops",
                 &ReceiptKill::theCashierAndTheHostAreToldAndTheHostStops)
        .onKinds("SaleCardsNotCancelled_EachChargeOfOneAmountIsOwedToTheHostOnce",
                 &ReceiptKill::eachChargeOfOneAmountIsOwedToTheHostOnce)
        .onKinds("SaleKilledAtItsNextCardDialog_TheStartCancelsWhatWasApprovedAndTheResendMakesTheSaleOnce",
                 &ReceiptKill::theStartCancelsWhatWasApprovedAndTheResendMakesTheSaleOnce)
        .named("WindowReturnRefundedInPart_TheCashiersAnnulmentLeavesItOpenForTheRest",
               &ReceiptKill::theCashiersAnnulmentLeavesItOpenForTheRest, windowReturns)
        .named("WindowReturnRefundedInPart_ATillEndedWithItOpenBringsItBackForTheRest",
               &ReceiptKill::aTillEndedWithItOpenBringsItBackForTheRest, windowReturns)
        .named("WindowReturnRefundedInPart_ATillKilledInItsPaymentBringsItBackForTheRest",
               &ReceiptKill::aTillKilledInItsPaymentBringsItBackForTheRest, windowReturns)
        .named("WindowReturnRefundedInPart_ATillKilledWhileTheNextCardDialogWaitsBringsItBackForTheRest",
               &ReceiptKill::aTillKilledWhileTheNextCardDialogWaitsBringsItBackForTheRest, windowReturns)
        .stepsOnKinds("ReturnOfTwoChargesKilledBetweenItsCancellations_EachChargeIsCancelledOnceAndTheBooksEqualTheTerminal",
                      &ReceiptKill::eachChargeIsCancelledOnceAndTheBooksEqualTheTerminal,
                      Steps{"card-approval-read", "cancellation-given", "card-approved", "card-dialog-shown#2"})
        .onKinds("ReturnOfTwoChargesKilledAsItsCancellationGoesOnRecord_ACancellationNeverSentTakesNothingOfItsCharge",
                 &ReceiptKill::aCancellationKilledBeforeItLeftTakesNothingOfItsCharge)
        .onKinds("ReturnOfAChargeThatDeclined_TheReturnTheStartBringsBackPaysTheDeclinedShareInCashAtOnce",
                 &ReceiptKill::theReturnTheStartBringsBackPaysTheDeclinedShareInCashAtOnce);
    table.stepsOnKinds("CancellationKilled_TheNextStartAsksNoOtherAndSettlesItFromTheTerminal",
                       &ReceiptKill::theNextStartAsksNoOtherAndSettlesItFromTheTerminal, Steps{"card-answered", "card-approved"});
    const NumberRefusal numberRefusals[] = {
        {"Module_MarkRefused", Kind::Module, sim::FiscalMemorySim::recordWriteFail("CSLEGSANA")},
        {"Usb_CounterProbeSpoiled", Kind::Usb, "bad-check FR CEKANRCOUN 11"}};
    table
        .onKinds("CancellationKilled_AStartKilledAsItsCancellationDialogShowsAsksItAtTheNextStart",
                 &ReceiptKill::aStartKilledAsItsCancellationDialogShowsAsksItAtTheNextStart)
        .named("FaultWhileClosing_BIsStoredOrAnnulledBeforeCIsSold", &ReceiptKill::bIsStoredOrAnnulledBeforeCIsSold, kFaultRows)
        .named("FaultWhileServing_EveryCommandFileIsAnsweredAndBIsSoldOnce", &ReceiptKill::everyCommandFileIsAnsweredAndBIsSoldOnce,
               kServedFaults)
        .named("ResetWhileServing_TheResetIsAnsweredOkOnlyOnceBIsGone", &ReceiptKill::theResetIsAnsweredOkOnlyOnceBIsGone, kResetFaults)
        .named("SeveralCommandsKilled_TheFileSentAgainDoesOnlyWhatWasNotDone", &ReceiptKill::theFileSentAgainDoesOnlyWhatWasNotDone,
               kSeveralCommandsRows)
        .named("SentTwice_IsDoneAsOftenAsItsRepliesAsk", &ReceiptKill::isDoneAsOftenAsItsRepliesAsk, kSentTwiceRows)
        .named("ResentOpenLine_IsOnTheReceiptOnce", &ReceiptKill::isOnTheReceiptOnce, kResentOpenLineRows)
        .named("JournalLost_TheStartStillAnswersTheReceipt", &ReceiptKill::theStartStillAnswersTheReceipt, kJournalRows)
        .onKinds("ZReportHeaderOff_IsAnsweredOkAndTheDayIsClosedOnce", &ReceiptKill::isAnsweredOkAndTheDayIsClosedOnce)
        .road("CardReceiptKill_ATopUpTheTerminalDeclinesAnnulsThePrintedReceipt",
              &ReceiptKill::aTopUpTheTerminalDeclinesAnnulsThePrintedReceipt)
        .onKinds("CardPaidPrinterOff_TheReceiptIsFinishedAsPaidOnceThePrinterIsBack",
                 &ReceiptKill::theReceiptIsFinishedAsPaidOnceThePrinterIsBack)
        .named("CardCloseNumberRefused_TheReceiptIsAnnulledAndItsCardGivenBackOnce",
               &ReceiptKill::theReceiptIsAnnulledAndItsCardGivenBackOnce, numberRefusals);
    return table.rows();
}

// Each row a test of its own: its road taken to the row's step, where the till is killed (or the
// fault met), started again, and the end it reached checked.
TEST_P(ReceiptKill, ReachesTheEndOfItsRoad) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Roads, ReceiptKill, ::testing::ValuesIn(killRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
