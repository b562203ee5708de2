// Closing a receipt through the item field: a payment text or the payment dialog, then printing,
// fiscal registration, storing and the drawer check together, and the fiscal-memory failure at
// each step of the close.
#include "closing_fixture.h"
#include "payment_entry.h"
#include "sale_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>

#include "pending_file.h"
#include "pending_receipt.h"
#include "receipt_recovery.h"
#include "recovery_messages.h"
#include "untold_messages.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

class PaymentSaleWindow : public RecordingSaleWindow, public PaymentWindow, public CardSteps, public VoucherSteps {
public:
    PaymentKindList kinds;
    int selected = 0;
    std::pair<QString, int> dialogAnswer;
    int dialogs = 0, drawerChecks = 0;
    bool textCopy = false, cardsDeclined = false;
    std::optional<QString> approval;  // the terminal's reference of a card row it approved
    std::function<void()> afterPrinting, onSums, onCharge;
    PaymentEntryFlow* flow = nullptr;

    PaymentSaleWindow() {
        kinds.add(0, "0-Skaidra nauda EUR");
        kinds.add(1, "1-Bankas karte");
        kinds.add(4, "4-Pārskaitījums");
    }

    // SaleWindow: the payment half goes to the flow.
    void PaymentKey(int& key) override { flow->PaymentKey(key); }
    bool EnterPayment(const QString& lineText) override { return flow->EnterPayment(lineText); }
    int PaymentKindNumber() const override { return selected; }
    void ShowSums(const QString& total, const QString& received, const QString& change, bool returnFigures) override {
        RecordingSaleWindow::ShowSums(total, received, change, returnFigures);
        if (onSums) std::exchange(onSums, nullptr)();
    }

    // PaymentWindow
    const PaymentKindList& PaymentKinds() const override { return kinds; }
    int SelectedPaymentKind() const override { return selected; }
    void SelectPaymentKind(int number) override { selected = kinds.find(number) ? number : 0; }
    std::pair<QString, int> RunPaymentDialog() override {
        ++dialogs;
        return dialogAnswer;
    }
    bool AskYesNo(const QString&) override { return true; }
    void CheckNaudasLadi() override { ++drawerChecks; }
    bool TextCopyWanted() const override { return textCopy; }
    Settings ClosingIestatijumi() const override {
        Settings s;
        s.closing.CekaValuta = 1;
        s.closing.CekaValutaKods = "EUR";
        s.KasierisFullName = "Anna Ozola";
        return s;
    }
    CardSteps& Card() override { return *this; }
    bool ChargeCardRow(const TApmaksasRinda&, const CardRequestHooks&) override {
        if (onCharge) onCharge();
        return !cardsDeclined;
    }
    std::optional<CardApproval> LastApproval() const override {
        if (!approval) return std::nullopt;
        return CardApproval{*approval, {}};
    }
    VoucherSteps& Vouchers() override { return *this; }
    void AfterPrinting() override {
        if (afterPrinting) afterPrinting();
    }
};

class PaymentFlow : public ClosingTest {
protected:
    void SetUp() override {
        ClosingTest::SetUp();
        startPrinter(1);
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('A', 'Ābols', 'kg', 5, 7.75)");
        window.printer = print.get();
        window.fm = fm.get();
        window.settings.Druka.Printeris = 1;
        engine = std::make_unique<SaleEngine>(window);
        flow = std::make_unique<PaymentEntryFlow>(window, *engine, window);
        window.flow = flow.get();
    }
    void TearDown() override {
        flow.reset();
        engine.reset();
        ClosingTest::TearDown();
    }

    int type(const QString& text, int key = 13) {
        window.entry = text;
        engine->edArtikulsKeyPress(key);
        return key;
    }
    int rows() { return value("SELECT COUNT(*) FROM REALIZ").toInt(); }

    PaymentSaleWindow window;
    std::unique_ptr<SaleEngine> engine;
    std::unique_ptr<PaymentEntryFlow> flow;
};

TEST_F(PaymentFlow, CashReceiptClosesFromEndToEnd) {
    type("2*A");
    ASSERT_EQ(window.ceks.RinduSkaits, 1);
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 15.50);
    type("/0=20.00");

    EXPECT_EQ(window.ceks.RinduSkaits, 0);
    EXPECT_DOUBLE_EQ(window.ceks.Sanemts, 20.00);  // stays on screen
    EXPECT_EQ(window.sums, (QStringList{"  15.50", "  20.00", "   4.50"}));
    EXPECT_EQ(window.entry, "");
    EXPECT_EQ(flow->LastStoredNumber(), 42);
    EXPECT_EQ(window.drawerChecks, 1);
    // Paper, counters and rows agree.
    const auto p = paper();
    EXPECT_NE(std::find(p.begin(), p.end(), "Čeks Nr 42"), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "Saņ.EUR    20.00 Izd.EUR     4.50"), p.end());
    EXPECT_EQ(record("NOD_D_SUM").mid(40, 10), "21    1550");
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    ASSERT_EQ(rows(), 1);
    QSqlQuery q = exec("SELECT CEKA_NR, DAUDZUMS, SANEMTS, IZDOTS, APM_VEIDS, APM_RINDA FROM REALIZ");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 20);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 4.5);
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toString(), "");
    EXPECT_EQ(window.ceks.PedejaisCeks.IeprCekaRindas.size(), 1u);
}

TEST_F(PaymentFlow, DialogTextClosesWithAFurtherKind) {
    type("2*A");
    window.dialogAnswer = {"/4=15.50", 4};
    EXPECT_EQ(type("", '/'), 13);
    EXPECT_EQ(window.dialogs, 1);
    EXPECT_EQ(window.ceks.RinduSkaits, 0);
    EXPECT_EQ(record("APM_SUM3").trimmed(), "1550");
    EXPECT_EQ(value("SELECT APM_VEIDS FROM REALIZ").toInt(), 5);  // kind 4 plus one, not its place
    EXPECT_EQ(window.selected, 0);  // back to cash
}

TEST_F(PaymentFlow, DialogLeftWithoutPaying) {
    type("2*A");
    window.dialogAnswer = {"", 0};
    EXPECT_EQ(type("", '/'), 0);
    EXPECT_EQ(window.ceks.RinduSkaits, 1);
    EXPECT_EQ(rows(), 0);
}

TEST_F(PaymentFlow, RefusedPaymentKeepsTheReceipt) {
    type("2*A");
    type("/0=10.00");
    EXPECT_EQ(window.pazinojumi.back(), kNotEnoughMessage);
    EXPECT_EQ(window.ceks.RinduSkaits, 1);
    EXPECT_EQ(window.entry, "");
    EXPECT_EQ(record("CEKANRCOUN"), "00000000041");
    type("/7=15.50");
    EXPECT_EQ(window.pazinojumi.back(), kWrongKindMessage);
    EXPECT_EQ(window.entry, "/7=15.50");
}

// A customer's deposit typed at an empty receipt adds its line for that payment only: refused, or
// declined on the card, the payment leaves the receipt empty, and the next sale is stored without
// a line nobody entered. A deposit that pays is stored with its line.
TEST_F(PaymentFlow, ARefusedDepositLeavesTheReceiptEmpty) {
    window.customer.Nosaukums = "SIA Klients";
    window.customerCode = "K001";
    struct Case {
        const char* text;
        int kind;
        bool declined;
        QString said;
    };
    const Case cases[] = {
        {"/1.005", 0, false, kNotEnoughMessage},  // short of the 1.01 the line rounds to
        {"/5.00", 1, true, QString()},            // the card declined (the terminal tells the cashier)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.selected = c.kind;
        window.cardsDeclined = c.declined;
        window.pazinojumi.clear();
        type(c.text);
        EXPECT_EQ(window.pazinojumi, c.said.isEmpty() ? QStringList() : QStringList{c.said});
        EXPECT_EQ(window.ceks.RinduSkaits, 0);
        EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 0);
        EXPECT_EQ(window.list.Rindas.size(), 1);  // the closing empty row alone
        EXPECT_EQ(record("CEKANRCOUN"), "00000000041");
    }
    // A receipt's stored rows: each one's department and the given column.
    const auto storedRows = [this](int number, const char* column) {
        std::vector<std::pair<int, double>> stored;
        QSqlQuery q = exec(QStringLiteral("SELECT NODOKLIS, %1 FROM REALIZ WHERE CEKA_NR = %2").arg(column).arg(number));
        while (q.next()) stored.emplace_back(q.value(0).toInt(), q.value(1).toDouble());
        return stored;
    };
    window.selected = 0;
    type("2*A");
    type("/0=20.00");
    EXPECT_EQ(flow->LastStoredNumber(), 42);
    EXPECT_EQ(storedRows(42, "SANEMTS"), (std::vector<std::pair<int, double>>{{5, 20}}));

    type("/1.01");
    EXPECT_EQ(flow->LastStoredNumber(), 43);
    EXPECT_EQ(storedRows(43, "CENA"), (std::vector<std::pair<int, double>>{{20, 1.01}}));
}

// Amounts that no longer fit a day counter's field: refused before the number is taken, with
// nothing printed, counted or stored; once the counter is zeroed the same payment closes.
TEST_F(PaymentFlow, AnAmountThatWouldOverflowACounterIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* record;
        QString full, zeroed;
        QString payment;
    };
    const QString daySums = record("NOD_D_SUM");
    const Case cases[] = {
        {"NOD_D_SUM", QString(daySums).replace(40, 10, "2199999000"), daySums, "/0=20.00"},
        {"APM_SUM3", "99999000", "       0", "/4=15.50"},
    };
    int number = 42;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_TRUE(fm->FMWrite(c.record, c.full));
        const QString counter = record("CEKANRCOUN");
        const int pulses = printer->drawerPulses();
        type("2*A");
        type(c.payment);
        ASSERT_FALSE(window.pazinojumi.isEmpty());
        EXPECT_EQ(window.pazinojumi.back(), kCounterFullMessage);
        EXPECT_EQ(window.ceks.RinduSkaits, 1);
        EXPECT_EQ(record("CEKANRCOUN"), counter);
        EXPECT_EQ(printer->drawerPulses(), pulses);
        EXPECT_EQ(record(c.record).trimmed(), c.full.trimmed());
        EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
        EXPECT_EQ(rows(), number - 42);
        const auto p = paper();
        EXPECT_EQ(std::find(p.begin(), p.end(), "Čeks Nr " + std::to_string(number)), p.end());

        ASSERT_TRUE(fm->FMWrite(c.record, c.zeroed));
        type(c.payment);
        EXPECT_EQ(window.ceks.RinduSkaits, 0);
        EXPECT_EQ(flow->LastStoredNumber(), number);
        ++number;
    }
}

// The printer gone once the number is taken: not even the annulment prints, so nothing is counted
// or stored, the program ends, and the next start (the printer back) annuls the receipt under its
// number. A start that cannot finish it either says what stops it: the printer, the fiscal memory
// or the database.
TEST_F(PaymentFlow, APrinterGoneWhilePrintingEndsTheProgramAndTheReceiptIsAnnulledUnderItsNumber) {
    type("2*A");
    const QString before = record("NOD_D_SUM");
    printer.reset();
    EXPECT_THROW(type("/0=20.00"), platform::ui::ProgramEnded);
    EXPECT_EQ(window.RecordingSaleWindow::dialogs.back(),
              "Nevarēju pabeigt pārtraukto čeku (printeris neatbild), darbs tiek pārtraukts !!!");
    EXPECT_EQ(record("NOD_D_SUM"), before);
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "42N");
    EXPECT_EQ(rows(), 0);

    startPrinter(1);
    window.printer = print.get();
    struct Case {
        const char* cause;
        std::function<void()> fault, mend;
    };
    const Case cases[] = {
        {"kļūda fiskālajā atmiņā", [this] { module->faults().arm("silent", 1000); }, [this] { module->faults().clear(); }},
        {"kļūda datu bāzē",
         [this] {
             exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
             exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END");
         },
         [this] {
             exec("DROP TRIGGER T_REFUSE");
             exec("DROP EXCEPTION E_REFUSED");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        c.fault();
        const ReceiptRecovery failed = engine->FinishInterruptedReceipt(window);
        c.mend();
        EXPECT_EQ(failed.outcome, ReceiptRecovery::Failed);
        EXPECT_EQ(failed.message,
                  QStringLiteral("Nevarēju pabeigt pārtraukto čeku (%1), darbs tiek pārtraukts !!!").arg(c.cause));
        EXPECT_EQ(rows(), 0);
    }
    const ReceiptRecovery recovery = engine->FinishInterruptedReceipt(window);
    EXPECT_EQ(recovery.outcome, ReceiptRecovery::Annulled);
    EXPECT_EQ(record("NOD_D_SUM"), before);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = 42 AND ANULETS = 'T'").toInt(), 1);
    EXPECT_EQ(rows(), 1);
}

TEST_F(PaymentFlow, FiscalMemoryFailingAfterPrintingEndsTheProgram) {
    type("2*A");
    window.afterPrinting = [this] { module->faults().arm("silent", 1000); };
    EXPECT_THROW(type("/0=20.00"), platform::ui::ProgramEnded);
    EXPECT_EQ(rows(), 0);
}

TEST_F(PaymentFlow, CounterThatIsNoNumberEndsTheProgramBeforePrinting) {
    type("2*A");
    ASSERT_TRUE(fm->FMWrite("CEKANRCOUN", "garbage"));
    EXPECT_THROW(type("/0=20.00"), platform::ui::ProgramEnded);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='F'").toInt(), 0);
}

TEST_F(PaymentFlow, ReturnReceiptRefundsTheTotal) {
    window.saleMode = 1;
    type("2*A");
    type("/");
    EXPECT_EQ(window.ceks.RinduSkaits, 0);
    EXPECT_DOUBLE_EQ(value("SELECT DAUDZUMS FROM REALIZ").toDouble(), -2);
    EXPECT_EQ(record("NOD_D_SUM").mid(40, 10), "21   -1550");
    EXPECT_EQ(record("STORNO_SUM").trimmed(), "-1550");
}

// Tax rates that cannot be read before printing: the receipt is annulled and the till goes on.
TEST_F(PaymentFlow, UnreadableTaxRatesAnnulTheReceiptAndTheTillGoesOn) {
    type("2*A");
    module->faults().arm("status=27");  // the first command of the close: reading NOD_D_SUM
    EXPECT_NO_THROW(type("/0=20.00"));
    EXPECT_EQ(window.ceks.RinduSkaits, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='T' AND CEKA_NR=42").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='F'").toInt(), 0);
    const auto printed = paper();
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(),
                            [](const std::string& line) { return line.find("ČEKS ANULĒTS") != std::string::npos; }));

    type("1*A");
    type("/0=10.00");
    EXPECT_EQ(value("SELECT CEKA_NR FROM REALIZ WHERE ANULETS='F'").toInt(), 43);
    EXPECT_EQ(record("CEKANRCOUN"), "00000000043");
}

// The fiscal memory failing once the receipt is counted: the receipt is stored under the number
// it was printed with, and the failure is told after that; the next start finds nothing to redo.
TEST_F(PaymentFlow, CountedReceiptIsStoredUnderItsPrintedNumberWhenTheFiscalMemoryFailsAfter) {
    type("2*A");
    // Storing starts by showing the sums: from there the module refuses its next command.
    window.afterPrinting = [this] { window.onSums = [this] { module->faults().arm("status=27"); }; };
    EXPECT_THROW(type("/0=20.00"), platform::ui::ProgramEnded);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='F' AND CEKA_NR=42").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='T'").toInt(), 0);
    ASSERT_FALSE(window.RecordingSaleWindow::dialogs.isEmpty());
    EXPECT_EQ(window.RecordingSaleWindow::dialogs.back(), kFiscalFailureMessage);
    EXPECT_EQ(record("NOD_D_SUM").mid(40, 10), "21    1550");

    RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
    EXPECT_EQ(RecoverPendingReceipt(context).outcome, ReceiptRecovery::Finished);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(record("NOD_D_SUM").mid(40, 10), "21    1550");
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "");
}

// A marker or a pending file that outlived a close, for a receipt REALIZ holds: the start only
// clears it away and says the receipt was finished, even where the marker says less than
// counted; card money the file keeps paid that receipt and is never given back. A file for a number never taken (no marker was written) is dropped and
// the receipt said not registered. A marker whose file is gone, spoiled or another receipt's, and
// a spoiled file without a marker, leave nothing to finish from: the marker is cleared, a spoiled
// file set aside, and the cashier told what to check. Nothing is counted or stored again.
TEST_F(PaymentFlow, RecordsLeftStandingAreClearedAwayByWhatRealizHolds) {
    type("2*A");
    type("/0=20.00");
    ASSERT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS='F' AND CEKA_NR=42").toInt(), 1);
    const int stored = rows();
    const QString counted = record("NOD_D_SUM");
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    std::filesystem::path aside = file;
    aside += kUnreadableRecordSuffix;
    PendingReceipt left;
    left.lines = window.ceks.PedejaisCeks.IeprCekaRindas;
    left.CekaSumma = 15.50;  // its lines' total
    // Counter texts of some other day: a file whose receipt is counted must never write them.
    left.counters = {{"NOD_D_SUM", QString(counted.size(), u'0')}};
    enum class File { None, Numbered, WithCard, Annulled, Spoiled };
    const struct {
        const char* name;
        std::optional<ReceiptMarker> marker;  // the marker left standing
        File file;
        int fileNumber;  // the pending file's number
        ReceiptRecovery::Outcome outcome;
        QString message;
        const char* counter = "00000000042";  // the receipt counter after it: a marked number is taken
    } cases[] = {
        {"marker of a stored receipt", ReceiptMarker{42, ClosingStep::Counted}, File::None, 0, ReceiptRecovery::Finished,
         FinishedAfterInterruption(42)},
        {"file of a stored receipt", std::nullopt, File::Numbered, 42, ReceiptRecovery::Finished, FinishedAfterInterruption(42)},
        {"marker behind a stored receipt, with its file", ReceiptMarker{42, ClosingStep::Printed}, File::Numbered, 42,
         ReceiptRecovery::Finished, FinishedAfterInterruption(42)},
        {"file of a stored card-paid receipt", std::nullopt, File::WithCard, 42, ReceiptRecovery::Finished,
         FinishedAfterInterruption(42)},
        {"file of a number never taken", std::nullopt, File::Numbered, 43, ReceiptRecovery::NotRegistered,
         kNotRegisteredMessage},
        // The cashier's annulment whose number was never taken: its lines went, as it meant.
        {"annulment's file of a number never taken", std::nullopt, File::Annulled, 43, ReceiptRecovery::NotRegistered,
         kAnnulledUnnumberedMessage},
        {"counted marker without its file", ReceiptMarker{43, ClosingStep::Counted}, File::None, 0,
         ReceiptRecovery::Unsettled, UnfinishedWithoutRecordMessage(43, true), "00000000043"},
        {"marker with a spoiled file", ReceiptMarker{43, ClosingStep::Numbered}, File::Spoiled, 0,
         ReceiptRecovery::Unsettled, UnfinishedWithoutRecordMessage(43, false), "00000000043"},
        {"marker of a stored receipt with a spoiled file", ReceiptMarker{42, ClosingStep::Printed}, File::Spoiled, 0,
         ReceiptRecovery::Finished, FinishedAfterInterruption(42), "00000000043"},
        {"marker with another receipt's file", ReceiptMarker{43, ClosingStep::Printed}, File::Numbered, 42,
         ReceiptRecovery::Unsettled, UnfinishedWithoutRecordMessage(43, false) + u'\n' + FinishedAfterInterruption(42),
         "00000000043"},
        {"spoiled file without a marker", std::nullopt, File::Spoiled, 0, ReceiptRecovery::Unsettled,
         kUnreadableUnmarkedReceiptMessage, "00000000043"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aside);
        if (c.marker) { ASSERT_TRUE(WriteReceiptMarker(*fm, *c.marker)); }
        left.number = c.fileNumber;
        left.rows.CekaNr = c.fileNumber;
        left.approvedCards.clear();
        if (c.file == File::WithCard) left.approvedCards.push_back({15.50, 1, "000042"});
        left.annulled = c.file == File::Annulled;
        if (c.file == File::Numbered || c.file == File::WithCard || c.file == File::Annulled) {
            ASSERT_TRUE(SavePendingReceipt(file, left));
        }
        if (c.file == File::Spoiled) std::ofstream(file) << R"({"number":4)";
        RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
        const ReceiptRecovery recovery = RecoverPendingReceipt(context);
        EXPECT_EQ(recovery.outcome, c.outcome);
        EXPECT_EQ(recovery.message, c.message);
        EXPECT_EQ(record("CSLEGSANA").trimmed(), "");
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(std::filesystem::exists(aside), c.file == File::Spoiled);
        EXPECT_EQ(rows(), stored);
        EXPECT_EQ(record("NOD_D_SUM"), counted);
        EXPECT_EQ(record("CEKANRCOUN"), c.counter);
    }
}

// A sale of 15.50 paid by card, its approval kept before its number was taken (the approval's
// reference and slip the caller's).
PendingReceipt cardSaleKeptBeforeItsNumber() {
    PendingReceipt kept;
    TCekaRinda line;
    line.Cena = 7.75;
    line.Daudzums = 2;
    line.Iepakojums = 1;
    line.Artikuls = "A";
    kept.lines = {line};
    kept.payments[0] = {15.50, "1-Bankas karte", kCardKind};
    kept.CekaSumma = kept.Sanemts = 15.50;
    return kept;
}

// A start cancels the approved card charge of a sale that never got its number. The cancellation
// goes out only once the file has it as asked for; one whose record cannot be written is not sent
// (the charge left to a person, as one the terminal refuses), and one sent whose answer is lost is
// settled as a cancellation an earlier start found asked: not asked again, the cashier told to check
// the terminal. A refusal is on record the moment it is read, before its message: the cancellation
// no longer in flight, the charge left to a person. The terminal's side is played by what the
// cancellation reports.
TEST_F(PaymentFlow, AStartsCancellationIsSentOnRecordAndItsLostAnswerLeftToAPerson) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    const struct {
        const char* name;
        bool recordWritable;
        CardCancellation terminal;  // what came of it once sent
        QString message;
    } cases[] = {
        {"given back", true, CardCancellation::Cancelled, CardsCancelledAfterInterruption(15.50)},
        {"refused", true, CardCancellation::NotCancelled, CardNotCancelledMessage(15.50)},
        {"answer lost", true, CardCancellation::Unanswered, CancellationUnansweredMessage(15.50)},
        {"record unwritable", false, CardCancellation::Cancelled, CardNotCancelledMessage(15.50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PendingReceipt kept = cardSaleKeptBeforeItsNumber();
        kept.approvedCards = {{15.50, kCardKind, "000042"}};
        ASSERT_TRUE(SavePendingReceipt(file, kept));
        int sent = 0;
        std::optional<ApprovedCard> onRecord;
        std::optional<PendingReceipt> atTheRefusal;
        RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
        context.cancelCard = [&](const ApprovedCard&, const CardRequestHooks& hooks) {
            if (!c.recordWritable) {
                std::filesystem::remove(file);
                std::filesystem::create_directory(file);
            }
            if (!hooks.sending()) return CardCancellation::NotCancelled;  // as the card dialog: nothing sent
            ++sent;
            const std::optional<PendingReceipt> asked = LoadPendingReceipt(file);
            if (asked) onRecord = asked->cancelRequest;
            if (c.terminal == CardCancellation::NotCancelled) {
                // As the card dialog: the refusal read, its message not yet closed.
                if (hooks.refused) hooks.refused();
                atTheRefusal = LoadPendingReceipt(file);
                EXPECT_TRUE(UntoldMessages(dir()).contains(c.message));
            }
            return c.terminal;
        };
        const ReceiptRecovery recovery = RecoverPendingReceipt(context);
        MarkTold(dir(), recovery.message);  // the cashier told, as the window tells it
        EXPECT_EQ(recovery.outcome, ReceiptRecovery::CardsCancelled);
        EXPECT_EQ(recovery.message, c.message);
        EXPECT_EQ(sent, c.recordWritable ? 1 : 0);
        if (c.recordWritable) {
            ASSERT_TRUE(onRecord);
            EXPECT_DOUBLE_EQ(onRecord->Summa, 15.50);
        }
        if (c.terminal == CardCancellation::NotCancelled && c.recordWritable) {
            // Nothing else on it, the record may be gone.
            EXPECT_FALSE(atTheRefusal && atTheRefusal->cancelRequest) << "the refused cancellation is still in flight";
        }
        std::filesystem::remove_all(file);
        EXPECT_EQ(rows(), 0);
    }
}

// A return by receipt number keeps the number it returns in the pending file: the return a start
// stores or brings back open keeps it with its rows.
TEST_F(PaymentFlow, APendingReturnKeepsTheNumberItReturns) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    PendingReceipt kept = cardSaleKeptBeforeItsNumber();
    kept.isReturn = true;
    kept.payments[0].Summa = -15.50;
    kept.approvedCards = {{-15.50, kCardKind, "000042"}};
    kept.rows.AtgrCekaNr = 7;
    ASSERT_TRUE(SavePendingReceipt(file, kept));
    const std::optional<PendingReceipt> read = LoadPendingReceipt(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows.AtgrCekaNr, 7);
    TCekasStavoklis open;
    ReopenReceipt(*read, open);
    EXPECT_EQ(open.returnedReceipt, 7);
}

// Each approval keeps its card slip in the pending file, so that a receipt brought back after a kill
// prints it; a file written before slips were kept there reads as well, its approvals without one.
TEST_F(PaymentFlow, APendingFileKeepsEachApprovalsSlip) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    PendingReceipt kept = cardSaleKeptBeforeItsNumber();
    const QJsonObject slip{{kApprovedSlipAmount, "1550"}, {"TicketNumber", "000042"}, {"operacija", "1"}};
    kept.approvedCards = {{15.50, kCardKind, "000042", slip}};
    ASSERT_TRUE(SavePendingReceipt(file, kept));
    std::optional<PendingReceipt> read = LoadPendingReceipt(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->approvedCards.size(), 1u);
    EXPECT_EQ(read->approvedCards[0].slip, slip);

    QJsonObject before = QJsonDocument::fromJson(QByteArray::fromStdString(testsupport::readFile(file))).object();
    QJsonArray cards = before["approvedCards"].toArray();
    QJsonObject card = cards[0].toObject();
    card.remove("slip");
    cards[0] = card;
    before["approvedCards"] = cards;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << QJsonDocument(before).toJson().toStdString();
    read = LoadPendingReceipt(file);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->approvedCards.size(), 1u);
    EXPECT_EQ(read->approvedCards[0].reference, "000042");
    EXPECT_TRUE(read->approvedCards[0].slip.isEmpty());
}

// A pending file spoiled after it was written that still parses, each with a number out of what
// its writers make (a count, a kind, an amount past what the till enters and counts) or numbers
// that do not agree as its writers keep them (a total not its lines', refunds above it): it reads
// as one that does not parse. Its readers take it for none, and the start sets it aside and leaves
// the card money it may stand for to the cashier, with no cancellation asked of the terminal and
// nothing counted or stored.
TEST_F(PaymentFlow, APendingFileHoldingANumberNoWriterMakesIsSetAsideAsUnreadable) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    std::filesystem::path aside = file;
    aside += kUnreadableRecordSuffix;
    PendingReceipt kept = cardSaleKeptBeforeItsNumber();
    kept.approvedCards = {{15.50, kCardKind, "000042", QJsonObject{{kApprovedSlipAmount, "1550"}, {"TicketNumber", "000042"}}}};
    const auto setFirst = [](QJsonObject& all, const char* list, const char* key, const QJsonValue& value) {
        QJsonArray entries = all[list].toArray();
        QJsonObject first = entries[0].toObject();
        first[key] = value;
        entries[0] = first;
        all[list] = entries;
    };
    // A return refunded on the card: its first payment row and the terminal's refunds.
    const auto refunded = [](QJsonObject& all, double cardRow, std::initializer_list<double> refunds) {
        all["isReturn"] = true;
        QJsonArray payments = all["payments"].toArray();
        QJsonObject row = payments[0].toObject();
        row["Summa"] = cardRow;
        payments[0] = row;
        all["payments"] = payments;
        QJsonArray cards;
        for (const double refund : refunds) cards.append(QJsonObject{{"Summa", refund}, {"Veids", kCardKind}, {"reference", "000042"}});
        all["approvedCards"] = cards;
    };
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> spoil;
    } cases[] = {
        {"a rate of nothing", [](QJsonObject& all) { all["valutasKurss"] = 0; }},
        {"a rate below nothing", [](QJsonObject& all) { all["valutasKurss"] = -1.5; }},
        {"a payment row of kind -2", [&](QJsonObject& all) { setFirst(all, "payments", "Veids", -2); }},
        {"a payment row past the last kind", [&](QJsonObject& all) { setFirst(all, "payments", "Veids", kSecondCurrencyKind + 1); }},
        {"an approval of no kind", [&](QJsonObject& all) { setFirst(all, "approvedCards", "Veids", -1); }},
        {"a slip of another amount than its approval's",
         [&](QJsonObject& all) { setFirst(all, "approvedCards", "slip", QJsonObject{{kApprovedSlipAmount, "10000"}}); }},
        {"a slip holding a number",
         [&](QJsonObject& all) { setFirst(all, "approvedCards", "slip", QJsonObject{{kApprovedSlipAmount, "1550"}, {"StatusCode", 0}}); }},
        {"a slip that is no object", [&](QJsonObject& all) { setFirst(all, "approvedCards", "slip", "1550"); }},
        {"a slip of nothing", [&](QJsonObject& all) { setFirst(all, "approvedCards", "slip", QJsonObject{}); }},
        {"a card request with a slip",
         [](QJsonObject& all) {
             all["cardRequest"] = QJsonObject{{"Summa", 2.0}, {"Veids", kCardKind}, {"reference", ""}, {"slip", QJsonObject{{kApprovedSlipAmount, "200"}}}};
         }},
        {"a card request of no kind",
         [](QJsonObject& all) { all["cardRequest"] = QJsonObject{{"Summa", 2.0}, {"Veids", 13}, {"reference", ""}}; }},
        {"a cancellation of no kind",
         [](QJsonObject& all) { all["cancelRequest"] = QJsonObject{{"Summa", 15.5}, {"Veids", -2}, {"reference", "000042"}}; }},
        {"a negative number holding card money", [](QJsonObject& all) { all["number"] = -4; }},
        {"the least number", [](QJsonObject& all) { all["number"] = std::numeric_limits<int>::min(); }},
        {"stock moved for a line it does not have", [](QJsonObject& all) { all["stockLines"] = 2; }},
        {"stock moved for fewer than no lines", [](QJsonObject& all) { all["stockLines"] = -1; }},
        {"a stock posting for a line it does not have",
         [](QJsonObject& all) { all["stockPosting"] = QJsonObject{{"line", 1}, {"read", 10}, {"posted", 8}}; }},
        {"a stock posting for a line already moved",
         [](QJsonObject& all) {
             all["stockLines"] = 1;
             all["stockPosting"] = QJsonObject{{"line", 0}, {"read", 10}, {"posted", 8}};
         }},
        {"a stock posting that is not its line's change",
         [](QJsonObject& all) { all["stockPosting"] = QJsonObject{{"line", 0}, {"read", 10}, {"posted", 9}}; }},
        {"a stock posting of a balance that is no number",
         [](QJsonObject& all) { all["stockPosting"] = QJsonObject{{"line", 0}, {"read", "10"}, {"posted", 8}}; }},
        {"a stock posting of nothing", [](QJsonObject& all) { all["stockPosting"] = QJsonObject{{"line", 0}}; }},
        {"more lines than a receipt holds",
         [](QJsonObject& all) {
             QJsonArray lines;
             for (int line = 0; line <= MaxCekaRindas; ++line) lines.append(all["lines"].toArray()[0]);
             all["lines"] = lines;
         }},
        {"a return of 1e17 in two refunds of -5e16",
         [&](QJsonObject& all) {
             refunded(all, -1e17, {-5e16, -5e16});
             all["CekaSumma"] = 1e17;
         }},
        {"a return refunded in full with lines of 6e16",
         [&](QJsonObject& all) {
             setFirst(all, "lines", "Cena", 6e16);
             setFirst(all, "lines", "Daudzums", 1);
             all["lines"] = QJsonArray{all["lines"].toArray()[0], all["lines"].toArray()[0]};
             all["CekaSumma"] = 1.2e17;
             refunded(all, -1.2e17, {-1.2e17});
         }},
        {"a line of 1e200 x 1e200",
         [&](QJsonObject& all) {
             setFirst(all, "lines", "Cena", 1e200);
             setFirst(all, "lines", "Daudzums", 1e200);
         }},
        {"a line of nothing in a quantity of 1e300",
         [&](QJsonObject& all) {
             setFirst(all, "lines", "Cena", 0);
             setFirst(all, "lines", "Daudzums", 1e300);
             all["CekaSumma"] = 0;
         }},
        {"a payment row of 1e17", [&](QJsonObject& all) { setFirst(all, "payments", "Summa", 1e17); }},
        {"money received of 1e17", [](QJsonObject& all) { all["Sanemts"] = 1e17; }},
        {"money received of 1e13 in its own currency",
         [](QJsonObject& all) {
             all["ApmValuta"] = "USD";
             all["valutasKurss"] = 1.55e-12;
         }},
        {"a card request of -1e17",
         [](QJsonObject& all) { all["cardRequest"] = QJsonObject{{"Summa", -1e17}, {"Veids", kCardKind}, {"reference", ""}}; }},
        {"a cancellation of 1e17",
         [](QJsonObject& all) { all["cancelRequest"] = QJsonObject{{"Summa", 1e17}, {"Veids", kCardKind}, {"reference", "000042"}}; }},
        {"a total above its lines", [](QJsonObject& all) { all["CekaSumma"] = 25.50; }},
        {"a total a cent below its lines", [](QJsonObject& all) { all["CekaSumma"] = 15.49; }},
        {"a return of 15.50 refunded 20.00", [&](QJsonObject& all) { refunded(all, -20.00, {-10.00, -10.00}); }},
        {"a return refunded in part whose total is above its lines",
         [&](QJsonObject& all) {
             refunded(all, -10.00, {-10.00});
             all["CekaSumma"] = 25.50;
         }},
        // What the payment refuses.
        {"a sale's payment row below nothing", [&](QJsonObject& all) { setFirst(all, "payments", "Summa", -15.50); }},
        {"a return's payment row above nothing", [&](QJsonObject& all) { refunded(all, 15.50, {-15.50}); }},
        {"a return's rows paying out 20.00 of 15.50",
         [&](QJsonObject& all) {
             refunded(all, -10.00, {-10.00});
             QJsonArray payments = all["payments"].toArray();
             payments[1] = QJsonObject{{"Summa", -10.00}, {"Teksts", "0-Skaidra nauda"}, {"Veids", kCashKind}};
             all["payments"] = payments;
         }},
        {"a numbered sale of 0.00",
         [&](QJsonObject& all) {
             all["number"] = 42;
             setFirst(all, "lines", "Cena", 0);
             all["CekaSumma"] = 0;
         }},
        {"a numbered return of 0.00",
         [&](QJsonObject& all) {
             all["number"] = 42;
             all["isReturn"] = true;
             all["approvedCards"] = QJsonArray{};
             setFirst(all, "lines", "Cena", 0);
             setFirst(all, "payments", "Summa", 0);
             all["CekaSumma"] = 0;
             all["Sanemts"] = 0;
         }},
        {"a numbered sale of -5.00",
         [&](QJsonObject& all) {
             all["number"] = 42;
             setFirst(all, "lines", "Cena", -2.50);
             all["CekaSumma"] = -5.00;
         }},
        // The number of the receipt a return by number returns.
        {"a returned receipt's number below nothing",
         [&](QJsonObject& all) {
             refunded(all, -15.50, {-15.50});
             QJsonObject rows = all["rows"].toObject();
             rows["AtgrCekaNr"] = -7;
             all["rows"] = rows;
         }},
        {"a sale returning a receipt",
         [&](QJsonObject& all) {
             QJsonObject rows = all["rows"].toObject();
             rows["AtgrCekaNr"] = 7;
             all["rows"] = rows;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(aside);
        ASSERT_TRUE(SavePendingReceipt(file, kept));
        QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(testsupport::readFile(file))).object();
        ASSERT_TRUE(PendingFileReadable(all));  // as written
        c.spoil(all);
        EXPECT_FALSE(PendingFileReadable(all));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << QJsonDocument(all).toJson().toStdString();
        EXPECT_FALSE(LoadPendingReceipt(file));
        int cancelled = 0;
        RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
        context.cancelCard = [&](const ApprovedCard&, const CardRequestHooks&) {
            ++cancelled;
            return CardCancellation::Cancelled;
        };
        const ReceiptRecovery recovery = RecoverPendingReceipt(context);
        EXPECT_EQ(recovery.outcome, ReceiptRecovery::Unsettled);
        EXPECT_EQ(recovery.message, kUnreadableUnmarkedReceiptMessage);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(cancelled, 0);
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(record("CEKANRCOUN"), "00000000041");
    }
}

// A receipt the start prints again names the cashier as the receipt did (the full name), not by
// the user name REALIZ stores ("ADMIN" where the receipt said "Administrators").
TEST_F(PaymentFlow, AReceiptPrintedAgainByTheStartNamesTheCashierAsPrinted) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    std::optional<PendingReceipt> kept;
    window.afterPrinting = [&] { kept = LoadPendingReceipt(file); };
    type("2*A");
    type("/0=20.00");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rows.KasierisFullName, "Anna Ozola");

    // The next receipt, paid by card, cut before it was wholly printed.
    const int number = record("CEKANRCOUN").toInt() + 1;
    ASSERT_TRUE(fm->FMWrite("CEKANRCOUN", QString::number(number).rightJustified(11, u'0')));
    kept->number = kept->rows.CekaNr = number;
    kept->payments = {};
    kept->payments[0] = {15.50, "1-Bankas karte", kCardKind};
    kept->Sanemts = 15.50;
    kept->approvedCards = {{15.50, kCardKind, "000043"}};
    kept->rows.Kasieris = "ADMIN";
    kept->rows.KasierisFullName = "Administrators";
    ASSERT_TRUE(SavePendingReceipt(file, *kept));
    ASSERT_TRUE(WriteReceiptMarker(*fm, {number, ClosingStep::Numbered}));
    RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
    EXPECT_EQ(RecoverPendingReceipt(context).outcome, ReceiptRecovery::Finished);
    const auto p = paper();
    EXPECT_NE(std::find(p.begin(), p.end(), "Čeks Nr " + std::to_string(number)), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), "Kasieris : Administrators"), p.end());
    EXPECT_EQ(std::find(p.begin(), p.end(), "Kasieris : ADMIN"), p.end());
}

// The pending file's writer and its readers agree: what the till keeps reads back as kept, and a
// receipt a reader would set aside as spoiled is never written (the file before it stays). A return
// whose lines came below the refund the terminal paid out is one such.
TEST_F(PaymentFlow, APendingFileIsWrittenOnlyAsItsReadersReadIt) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    PendingReceipt before = cardSaleKeptBeforeItsNumber();
    before.approvedCards = {{15.50, kCardKind, "000042"}};
    TCekaRinda line;
    line.Cena = 2.15;
    line.Daudzums = 1;
    line.Iepakojums = 1;
    line.Artikuls = "4750001000017";
    TCekaRinda bread = line;
    bread.Cena = 1.49;
    bread.Artikuls = "4750001000024";
    TCekaRinda takenBack = line;
    takenBack.Daudzums = -1;
    // A return of 2.15 and 1.49 paid back on two card rows, the 2.15 refunded.
    PendingReceipt partRefunded;
    partRefunded.isReturn = true;
    partRefunded.lines = {line, bread};
    partRefunded.CekaSumma = 3.64;
    partRefunded.payments[0] = {-2.15, "1-Bankas karte", kCardKind};
    partRefunded.payments[1] = {-1.49, "1-Bankas karte", kCardKind};
    partRefunded.approvedCards = {{-2.15, kCardKind, "000042"}};
    // A sale whose line was voided, annulled under its number.
    PendingReceipt voidedAnnulled;
    voidedAnnulled.number = 42;
    voidedAnnulled.annulled = true;
    TCekaRinda voided = line;
    voided.Daudzums = -1;
    voidedAnnulled.lines = {line, voided};
    PendingReceipt lowered = partRefunded;
    lowered.lines = {line, bread, takenBack};
    lowered.CekaSumma = 1.49;
    lowered.payments = {};
    const struct {
        const char* name;
        PendingReceipt receipt;
        bool written;
    } cases[] = {
        {"a return refunded in part", partRefunded, true},
        {"a voided sale annulled", voidedAnnulled, true},
        {"a return lowered below its refund", lowered, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SavePendingReceipt(file, before));
        EXPECT_EQ(SavePendingReceipt(file, c.receipt), c.written);
        const std::optional<PendingReceipt> read = LoadPendingReceipt(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->lines.size(), (c.written ? c.receipt : before).lines.size());
        EXPECT_DOUBLE_EQ(read->CekaSumma, (c.written ? c.receipt : before).CekaSumma);
    }
}

// A receipt whose number was never taken, with the card money its payment kept before the till
// died: a return whose every card row the terminal refunded takes its number at the start (the
// next on the counter) and is printed, counted and stored; a return refunded only in part (a card
// row of its payment not refunded, or a payment giving back less than it) comes back open, its
// file kept, with what is left to pay; one being annulled leaves its refund paid
// out and says so; a sale's approval is cancelled on the terminal (here the terminal does not take
// it). Nothing of those is counted or stored.
TEST_F(PaymentFlow, AReturnRefundedInFullWhoseNumberWasNeverTakenIsFinishedAtTheStart) {
    const std::filesystem::path file = dir() / kPendingReceiptFile;
    const struct {
        const char* name;
        bool isReturn;
        bool annulled;
        bool numberUndone;  // the file has the number whose transaction the module undid
        std::vector<double> cardRows, approved;
        QString message;  // empty: finished under the next number
        ReceiptRecovery::Outcome outcome = ReceiptRecovery::CardsCancelled;
    } cases[] = {
        {"return refunded, never numbered", true, false, false, {-15.50}, {-15.50}, {}},
        {"return refunded, its number's transaction undone", true, false, true, {-15.50}, {-15.50}, {}},
        {"return of two card rows, both refunded", true, false, false, {-10.00, -5.50}, {-10.00, -5.50}, {}},
        {"return of two card rows, one refunded", true, false, false, {-10.00, -5.50}, {-10.00},
         ReturnReopenedMessage(10.00, 5.50), ReceiptRecovery::Reopened},
        {"return of two card rows, one refunded, its number's transaction undone", true, false, true, {-10.00, -5.50},
         {-10.00}, ReturnReopenedMessage(10.00, 5.50), ReceiptRecovery::Reopened},
        // Card rows that give back part of a return by number, refunded: the rest is left open.
        {"return whose card row gives back part of it, refunded", true, false, false, {-5.50}, {-5.50},
         ReturnReopenedMessage(5.50, 10.00), ReceiptRecovery::Reopened},
        {"return being annulled", true, true, true, {-15.50}, {-15.50}, RefundOfUnfinishedReturnMessage(-15.50)},
        {"sale paid by card", false, false, false, {15.50}, {15.50}, CardNotCancelledMessage(15.50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int next = record("CEKANRCOUN").toInt() + 1;
        const int storedRows = rows();
        const long long refunds = record("BANKA_ATGR").trimmed().toLongLong();
        PendingReceipt kept;
        kept.isReturn = c.isReturn;
        kept.annulled = c.annulled;
        kept.number = c.numberUndone ? next : 0;
        TCekaRinda line;
        line.Cena = 7.75;
        line.Daudzums = 2;
        line.Iepakojums = 1;
        line.Artikuls = "A";
        line.Nosaukums = "Ābols";
        line.Mervieniba = "kg";
        line.Nodala = 5;
        line.ApmVeids = 2;
        kept.lines = {line};
        for (std::size_t i = 0; i < c.cardRows.size(); ++i) kept.payments[i] = {c.cardRows[i], "1-Bankas karte", 1};
        kept.CekaSumma = 15.50;
        kept.Sanemts = 15.50;
        kept.rows = {kept.number, QDate(2026, 3, 2), "10:15:00", "", 1, "ADMIN", "/1=15.50", "", "", "", {}, 0, "Administrators"};
        for (const double amount : c.approved) kept.approvedCards.push_back({amount, 1, "000042"});
        ASSERT_TRUE(SavePendingReceipt(file, kept));
        RecoveryContext context{*fm, *print, db(), dir(), {}, true, QDate(2026, 3, 2)};
        const ReceiptRecovery recovery = RecoverPendingReceipt(context);
        MarkTold(dir(), recovery.message);  // the cashier told, as the window tells it
        EXPECT_EQ(std::filesystem::exists(file), recovery.outcome == ReceiptRecovery::Reopened);
        EXPECT_EQ(record("CSLEGSANA").trimmed(), "");
        if (c.outcome == ReceiptRecovery::Reopened) {
            // Open again as it stood, with no number and its refund, for the rest to be paid.
            ASSERT_TRUE(recovery.reopened);
            EXPECT_EQ(recovery.reopened->number, 0);
            EXPECT_EQ(recovery.reopened->lines.size(), 1u);
            EXPECT_EQ(recovery.reopened->approvedCards.size(), 1u);
            TCekasStavoklis open;
            ReopenReceipt(*recovery.reopened, open);
            EXPECT_EQ(open.RinduSkaits, 1);
            EXPECT_EQ(open.CekaRindas[0].Nosaukums, "Ābols");
            EXPECT_EQ(open.PirkumsStorno, 1);
            EXPECT_EQ(Cents(PartRefunded(15.50, open.approvedCards)->rest), 1550 + Cents(c.approved.front()));
            const std::optional<PendingReceipt> still = LoadPendingReceipt(file);
            ASSERT_TRUE(still);
            EXPECT_EQ(still->number, 0);
            std::filesystem::remove(file);
        }
        if (!c.message.isEmpty()) {
            EXPECT_EQ(recovery.outcome, c.outcome);
            EXPECT_EQ(recovery.message, c.message);
            EXPECT_EQ(record("CEKANRCOUN").toInt(), next - 1);
            EXPECT_EQ(rows(), storedRows);
            continue;
        }
        EXPECT_EQ(recovery.outcome, ReceiptRecovery::Finished);
        EXPECT_EQ(recovery.message, FinishedAfterInterruption(next));
        EXPECT_EQ(record("CEKANRCOUN").toInt(), next);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = :N AND DAUDZUMS = -2", {{":N", next}}).toInt(), 1);
        EXPECT_EQ(record("BANKA_ATGR").trimmed().toLongLong(), refunds - 1550);
        const auto p = paper();
        EXPECT_EQ(std::count(p.begin(), p.end(), QStringLiteral("Čeks Nr %1").arg(next).toStdString()), 1);
    }
}

// The cashier annuls a return whose refund the terminal paid out before the return got its number
// (its close stopped there, here at a counter found full by the close, after the refund): the
// customer has the money, so it is not
// annulled but registered under its number, printed, counted and stored as the return, and the
// cashier is told why.
TEST_F(PaymentFlow, AnnullingAReturnTheTerminalRefundedRegistersIt) {
    window.approval = "000042";
    window.saleMode = 1;
    type("2*A");
    window.onCharge = [this] { ASSERT_TRUE(fm->FMWrite("BANKA_ATGR", "-9999000")); };
    window.selected = 1;
    type("/1=15.50");
    window.onCharge = nullptr;
    ASSERT_EQ(window.ceks.RinduSkaits, 1);
    ASSERT_EQ(window.ceks.approvedCards.size(), 1u) << window.pazinojumi.join(" | ").toStdString();
    EXPECT_EQ(record("CEKANRCOUN"), "00000000041");
    ASSERT_TRUE(fm->FMWrite("BANKA_ATGR", "       0"));
    window.pazinojumi.clear();

    type("--");
    EXPECT_EQ(window.pazinojumi, QStringList{sale_messages::RefundedReturnRegistered(-15.50, 42)});
    EXPECT_EQ(window.ceks.RinduSkaits, 0);
    EXPECT_TRUE(window.ceks.approvedCards.empty());
    EXPECT_EQ(flow->LastStoredNumber(), 42);
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    EXPECT_EQ(record("BANKA_ATGR").trimmed(), "-1550");
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = 42 AND ANULETS = 'F' AND DAUDZUMS = -2").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir() / kPendingReceiptFile));
    const auto p = paper();
    EXPECT_EQ(std::count(p.begin(), p.end(), "Čeks Nr 42"), 1);
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const std::string& line) { return line.find("ANULĒTS") != std::string::npos; }),
              0);
}

// The annulled receipt's rows go in together, and a refusal keeps them: the annulment, printed
// under its number, stays on record (its marker and pending file), the receipt leaves the screen,
// and the next receipt stores the rows before it is paid, under the next number with its own line.
TEST_F(PaymentFlow, AnnulledRowsTheDatabaseRefusesAreKeptForTheNextReceipt) {
    exec("CREATE EXCEPTION E_REFUSED 'row refused'");
    exec("CREATE SEQUENCE G_REFUSALS");
    exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN "
         "IF (NEW.ARTIKULS = 'B' AND GEN_ID(G_REFUSALS, 1) = 1) THEN EXCEPTION E_REFUSED; END");
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('B', 'Bumbieris', 'kg', 5, 1.00)");
    type("2*A");
    type("1*B");
    type("--");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window.ceks.RinduSkaits, 0);
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "42P");
    ASSERT_FALSE(window.RecordingSaleWindow::dialogs.isEmpty());
    const QString told = window.RecordingSaleWindow::dialogs.back();
    EXPECT_TRUE(told.startsWith(kStoreFailedMessage) && told.contains("row refused") &&
                told.endsWith(sale_messages::AnuletaisSaglabasVelak(42)))
        << told.toStdString();

    type("A");
    type("/0=10.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = 42 AND ANULETS = 'T'").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR = 43 AND ANULETS = 'F'").toInt(), 1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "");
    EXPECT_EQ(record("NOD_D_SUM").mid(40, 10), "21     775");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / kPendingReceiptFile));
    const auto p = paper();
    EXPECT_EQ(std::count(p.begin(), p.end(), "Čeks Nr 42"), 1);
    EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const std::string& line) { return line.find("ČEKS ANULĒTS") != std::string::npos; }),
              1);
}

}  // namespace
