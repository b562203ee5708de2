// The printed receipt read back from the printer simulator: tax summary, totals, payment rows,
// cashier and the next header, for a narrow and the 48-column printer; the kept closing lines;
// and the failures that stop or end the close.
#include "closing_fixture.h"
#include "payment_kinds.h"
#include "receipt_printing.h"
#include "receipt_printing_steps.h"

#include <QDateTime>

#include <algorithm>

namespace {

using Paper = std::vector<std::string>;

// Place of the first paper line equal to `text` (right blanks are not on the paper), -1 if none.
int Find(const Paper& paper, const QString& text) {
    // The text is compared as a std::string, so it must match the printed line exactly, with no
    // trailing blanks.
    const auto it = std::find(paper.begin(), paper.end(), text.toStdString());
    return it == paper.end() ? -1 : int(it - paper.begin());
}

// The fixture builds one sale that the tests print whole or step by step. It has two lines: A at
// 12.10 in department 5 and B at 3.00 in department 6. That makes a total of 15.10, paid with
// 20.00 in cash of kind 0, so the change is 4.90.
class ReceiptPrinting : public ClosingTest {
protected:
    ClosingReceipt Sale() {
        // The lines live in the fixture rather than in the receipt. Tests that change a line after
        // Sale() returns, such as setting department 0, expect the print to see that change.
        lines = {Line("A", 12.10, 1, 5), Line("B", 3.00, 1, 6)};
        ClosingReceipt receipt;
        receipt.lines = lines;
        receipt.payments = Payments({{0, 20.00}});
        receipt.CekaSumma = 15.10;
        receipt.Sanemts = 20.00;
        return receipt;
    }
    ClosingSettings Euros() {
        ClosingSettings settings;
        settings.CekaValuta = 1;
        settings.CekaValutaKods = "EUR";
        // This rate gives the second total in the layouts: 15.10 / 1.422872 = 10.61 LVL.
        settings.EUR_Kurss = 1.422872;
        return settings;
    }
    ReceiptPrintJob Job() {
        ReceiptPrintJob job;
        job.KasierisFullName = "Anna Ozola";
        // A fixed clock keeps every run of the job the same.
        job.now = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 3));
        return job;
    }

    std::vector<TCekaRinda> lines;
    LastReceipt last;
};

struct Layout {
    int type;
    // These are the lines from the tax summary to the cashier, listed in the order they must
    // appear on the paper.
    std::vector<QString> closing;  // rule to cashier, as printed
};

class ReceiptLayouts : public ReceiptPrinting, public ::testing::WithParamInterface<Layout> {};

TEST_P(ReceiptLayouts, ReceiptOnPaper) {
    const Layout layout = GetParam();
    startPrinter(layout.type);
    ASSERT_EQ(PrintAllCeks(Job(), Sale(), Euros(), *print, *fm, window, last), kPrintAllCeksPrinted);
    const Paper paper = this->paper();

    EXPECT_GE(Find(paper, "Čeks Nr 42"), 0);
    // Each closing line must come after the one before it. at keeps the largest index seen, so a
    // missing line (-1) fails its own check without loosening the checks that follow.
    int at = Find(paper, "Čeks Nr 42");
    for (const QString& line : layout.closing) {
        const int next = Find(paper, line);
        EXPECT_GT(next, at) << line.toStdString();
        at = std::max(at, next);
    }
    const int cashier = Find(paper, "Kasieris : Anna Ozola");
    ASSERT_GE(cashier, 0);
    // The feed, then the next receipt's header around the cut.
    EXPECT_EQ(Paper(paper.begin() + cashier + 1, paper.begin() + cashier + 7), Paper(6, ""));
    EXPECT_EQ(Find(paper, "SIA Veikals"), cashier + 7);
    EXPECT_EQ(printer->cuts(), 1);
    EXPECT_EQ(printer->drawerPulses(), 1);
    // The counter starts at 41, and a printed receipt takes 42, kept as eleven zero-padded digits.
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");

    // The kept closing lines: from the rule to the cashier, then the feed.
    ASSERT_EQ(last.CekaBeiguRindas.size(), qsizetype(layout.closing.size()) + 3);
    EXPECT_EQ(last.CekaBeiguRindas.front(), QString(print->RindasGarums, u'-'));
    EXPECT_EQ(last.CekaBeiguRindas[last.CekaBeiguRindas.size() - 2], "Kasieris : Anna Ozola");
    EXPECT_EQ(last.CekaBeiguRindas.back(), "\n\n\n\n\n");
    EXPECT_EQ(last.PedejaisCekaNr, 42);
    EXPECT_EQ(window.annulled, 0);
}

// Worked values for department 5 at 21%: 12.10 / 1.21 = 10.00 without tax and 2.10 of tax.
// Department 6 prints its 3.00 untaxed. The two printer types differ only in labels and column
// widths.
INSTANTIATE_TEST_SUITE_P(
    Printers, ReceiptLayouts,
    ::testing::Values(Layout{1,
                             {"Likme 5-21% PVN   2.10 b/n  10.00", "Likme 6-bez nodokļa Summa=   3.00",
                              "Kopā apmaksai EUR           15.10", "Kopā apmaksai LVL           10.61",
                              "Saņ.EUR    20.00 Izd.EUR     4.90", "0-Skaidra nauda EUR         20.00",
                              "Kasieris : Anna Ozola"}},
                      Layout{4,
                             {"Likme 5-21% PVN    2.10 bez nod.     10.00", "Likme 6-bez nodokļa Summa=   3.00",
                              "Kopā apmaksai EUR                    15.10", "Kopā apmaksai LVL                   10.61",
                              "Saņemts     20.00 EUR     Izdots      4.90 EUR",
                              "0-Skaidra nauda EUR                  20.00", "Kasieris : Anna Ozola"}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return "Type" + std::to_string(info.param.type); });

// Paid in USD at 0.8, the 16.00 total is 20.00 USD received. The expected list is written with
// 15.10 and then replaced, so the total line reads 16.00.
TEST(ReceiptTotals, ForeignCurrencyReturnAndLats) {
    static const std::vector<TCekaRinda> lines{Line("A", 16.00, 1, 1)};
    ClosingReceipt receipt;
    receipt.lines = lines;
    receipt.CekaSumma = 16.00;
    receipt.Sanemts = 16.00;
    receipt.ApmValuta = "USD";
    receipt.valutasKurss = 0.8;
    ClosingSettings settings;
    settings.CekaValutaKods = "EUR";
    EXPECT_EQ(TotalLines(receipt, settings, 1),
              (QStringList{"Kopā apmaksai                15.10", " Saņemts(0.8000x  20.00USD)  16.00",
                           "   Izdots                     0.00"}
                   .replaceInStrings("15.10", "16.00")));

    receipt.ApmValuta.clear();
    receipt.isReturn = true;
    // On a return nothing is paid in, and the whole sum is shown as given out, in the short form
    // for type 1 and the form with currency for type 4.
    EXPECT_EQ(TotalLines(receipt, settings, 1), QStringList{"Apmaksai     0.00  Izdots    16.00"});
    EXPECT_EQ(TotalLines(receipt, settings, 4), QStringList{"Apmaksai      0.00 EUR Izdots    16.00 EUR"});

    // Lats paid are kept in euros and printed as paid.
    settings.EUR_Kurss = 1.422872;
    // The payment is kept as 14.23 EUR and printed in lats: 14.23 / 1.422872 = 10.0009, which
    // shows as 10.00.
    receipt.payments = Payments({{12, 14.23}});
    receipt.payments[0].Teksts = kSecondCurrencyText;
    EXPECT_EQ(PaymentRowLines(receipt, settings, 1), QStringList{"12-Skaidra nauda LVL        10.00"});
}

// A total summed from lines paid with its own amount: the change prints as 0.00, never -0.00,
// in every form of the totals; so does a return whose lines come to a hair below zero.
struct ZeroChange {
    int printerType;
    QString ApmValuta;
    bool isReturn;
    double total;
    QStringList lines;
};

TEST(ReceiptTotals, AChangeOfNothingPrintsWithoutASign) {
    // 0.1 + 0.2 is a hair above 0.30, so the change from 0.30 comes out a hair below zero. 0.30 -
    // 0.10 - 0.20 is also a hair below zero. Both must print as 0.00.
    const ZeroChange cases[] = {
        {1, "", false, 0.1 + 0.2, {"Kopā apmaksai EUR            0.30", "Saņ.EUR     0.30 Izd.EUR     0.00"}},
        {4, "", false, 0.1 + 0.2,
         {"Kopā apmaksai EUR                     0.30", "Saņemts      0.30 EUR     Izdots      0.00 EUR"}},
        {1, "USD", false, 0.1 + 0.2,
         {"Kopā apmaksai                 0.30", " Saņemts(1.0000x   0.30USD)   0.30", "   Izdots                     0.00"}},
        {1, "", true, 0.30 - 0.10 - 0.20, {"Apmaksai     0.00  Izdots     0.00"}},
        {4, "", true, 0.30 - 0.10 - 0.20, {"Apmaksai      0.00 EUR Izdots     0.00 EUR"}},
    };
    for (const ZeroChange& c : cases) {
        ClosingReceipt receipt;
        receipt.CekaSumma = c.total;
        // A return receives nothing, so both its sums rest on the rounding of the total alone.
        receipt.Sanemts = c.isReturn ? 0 : 0.30;
        receipt.ApmValuta = c.ApmValuta;
        receipt.isReturn = c.isReturn;
        ClosingSettings settings;
        settings.CekaValutaKods = "EUR";
        EXPECT_EQ(TotalLines(receipt, settings, c.printerType), c.lines) << c.printerType << c.ApmValuta.toStdString();
    }
}

TEST(ReceiptTotals, DepartmentThatCancelsOutPrintsNoTaxLine) {
    // Quantities 1 and -1 at 2.00 in department 3 sum to zero, so that department gets no tax
    // line.
    static const std::vector<TCekaRinda> lines{Line("A", 2.00, 1, 3), Line("A", 2.00, -1, 3)};
    ClosingReceipt receipt;
    receipt.lines = lines;
    EXPECT_TRUE(TaxSummaryLines(receipt, {}, DaySums({21, 12, 5}), 1).isEmpty());
}

TEST_F(ReceiptPrinting, NoLinesOpensTheDrawerOnly) {
    startPrinter(1);
    // With no lines, no number is taken (the counter stays at 41), the no-lines message is shown
    // and the drawer still opens once.
    EXPECT_EQ(PrintAllCeks(Job(), {}, Euros(), *print, *fm, window, last), kPrintAllCeksNoLines);
    EXPECT_TRUE(messages().shown(kPrintAllCeksNoLinesMessage));
    EXPECT_EQ(record("CEKANRCOUN"), "00000000041");
    paper();
    EXPECT_EQ(printer->drawerPulses(), 1);
}

TEST_F(ReceiptPrinting, RefusedLineStopsWithTheReceiptOpen) {
    startPrinter(1);
    ClosingReceipt receipt = Sale();
    // Department 0 on the second line is refused. The status says the receipt was not printed to
    // the end, nothing is annulled and the cashier line never prints.
    lines[1].Nodala = 0;
    EXPECT_EQ(PrintAllCeks(Job(), receipt, Euros(), *print, *fm, window, last), kPrintAllCeksLineFailed);
    EXPECT_EQ(window.status, QStringList{"Čeks Nr 42 nav izdrukāts līdz galam"});
    EXPECT_EQ(window.annulled, 0);
    EXPECT_EQ(Find(paper(), "Kasieris : Anna Ozola"), -1);
}

TEST_F(ReceiptPrinting, PrinterGoneStopsWithTheReceiptOpen) {
    startPrinter(1);
    // With the simulator dropped, the status line gives the reason in words after the same
    // unfinished-receipt text.
    printer.reset();  // the line to the printer is gone
    EXPECT_EQ(PrintAllCeks(Job(), Sale(), Euros(), *print, *fm, window, last), kPrintAllCeksLineFailed);
    EXPECT_EQ(window.annulled, 0);
    ASSERT_EQ(window.status.size(), 1);
    // In words, not the printing routine's code ("PrintAllCeks = -2").
    EXPECT_EQ(window.status[0], "Čeks Nr 42 nav izdrukāts līdz galam: printeris nedrukā");
}

TEST_F(ReceiptPrinting, CounterThatIsNoNumberIsAFiscalFailure) {
    startPrinter(1);
    // The record is corrupted so that it no longer parses as a number. PrintAllCeks ends the
    // program, annuls once and leaves the record as it was.
    ASSERT_TRUE(fm->FMWrite("CEKANRCOUN", "0000000004x"));
    EXPECT_THROW(PrintAllCeks(Job(), Sale(), Euros(), *print, *fm, window, last), platform::ui::ProgramEnded);
    EXPECT_EQ(window.annulled, 1);
    EXPECT_EQ(record("CEKANRCOUN"), "0000000004x");
}

// The till goes on: the receipt is annulled, nothing of it printed and no number taken.
TEST_F(ReceiptPrinting, UnreadableTaxRatesAnnulTheReceipt) {
    startPrinter(1);
    const QString counter = record("CEKANRCOUN");
    // This fault makes the tax rates unreadable, so no number is taken and no head line starting
    // with the receipt number is printed.
    module->faults().arm("status=27");
    EXPECT_EQ(PrintAllCeks(Job(), Sale(), Euros(), *print, *fm, window, last), kPrintAllCeksFiscalFailure);
    EXPECT_EQ(window.annulled, 1);
    EXPECT_EQ(record("CEKANRCOUN"), counter);
    const auto printed = paper();
    EXPECT_TRUE(std::none_of(printed.begin(), printed.end(),
                             [](const std::string& line) { return line.rfind("Čeks Nr", 0) == 0; }));
}

TEST_F(ReceiptPrinting, CardSlipFollowsOnTheSamePaper) {
    startPrinter(1);
    ReceiptPrintJob job = Job();
    // With one card slip, the callback is asked once for copy 2. No cut is made because the slip
    // goes on the same paper, and the kept closing lines still end with the feed.
    job.KartesCeks = 1;
    std::vector<int> copies;
    job.printCardSlip = [&](int copy) { copies.push_back(copy); };
    ASSERT_EQ(PrintAllCeks(job, Sale(), Euros(), *print, *fm, window, last), kPrintAllCeksPrinted);
    EXPECT_EQ(copies, std::vector<int>{2});
    EXPECT_EQ(printer->cuts(), 0);
    EXPECT_EQ(last.CekaBeiguRindas.back(), "\n\n\n\n\n");
}

// The counters are checked before the drawer opens: a full one leaves it shut, an unreadable one
// annuls the receipt with nothing printed.
TEST_F(ReceiptPrinting, CheckingTheCountersStep) {
    // CheckCounters gives either the tax rates read from NOD_D_SUM or a PrintStop with the code to
    // return. prepare sees the rates only when they could be read.
    startPrinter(1);
    const QString taxRates = record("NOD_D_SUM");
    struct Case {
        const char* name;
        std::optional<CounterCheck> prepared;  // none: no job.prepare
        bool unreadable;                       // NOD_D_SUM cannot be read
        PrintStep<QString> step;
        int drawerPulses, annulled;
        QStringList told;
    };
    const Case cases[] = {
        {"nothing to prepare", std::nullopt, false, taxRates, 1, 0, {}},
        {"the counters ready", CounterCheck::Ready, false, taxRates, 1, 0, {}},
        {"a counter full", CounterCheck::Full, false, PrintStop{kPrintAllCeksCounterFull}, 0, 0, {kCounterFullMessage}},
        {"a counter unreadable", CounterCheck::Unreadable, false, PrintStop{kPrintAllCeksFiscalFailure}, 1, 1, {}},
        {"the tax rates unreadable", CounterCheck::Ready, true, PrintStop{kPrintAllCeksFiscalFailure}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptPrintJob job = Job();
        QString prepared;
        if (c.prepared) job.prepare = [&](const QString& rates) { prepared = rates; return *c.prepared; };
        if (c.unreadable) module->faults().arm("status=27");
        // The printer and window persist across cases, so the pulses and annulments are measured
        // as differences for each case.
        const int pulses = printer->drawerPulses(), annulled = window.annulled;
        window.pazinojumi.clear();
        EXPECT_EQ(CheckCounters(job, *print, *fm, window), c.step);
        paper();
        EXPECT_EQ(printer->drawerPulses() - pulses, c.drawerPulses);
        EXPECT_EQ(window.annulled - annulled, c.annulled);
        EXPECT_EQ(window.pazinojumi, c.told);
        EXPECT_EQ(prepared, c.prepared && !c.unreadable ? taxRates : QString());
    }
    // No case of counter checking takes a receipt number.
    EXPECT_EQ(record("CEKANRCOUN"), "00000000041");
}

TEST_F(ReceiptPrinting, TakingTheNumberStep) {
    startPrinter(1);
    std::vector<int> recorded;
    ReceiptPrintJob job = Job();
    job.beforePrinting = [&](int number) { recorded.push_back(number); return true; };
    // TakeNumber hands 42 to beforePrinting and records it. The next call offers 43, is refused,
    // and so the program ends with the record still at 42 and one annulment.
    EXPECT_EQ(TakeNumber(job, *fm, window), (PrintStep<int>{42}));
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    job.beforePrinting = [&](int number) { recorded.push_back(number); return false; };
    EXPECT_THROW(TakeNumber(job, *fm, window), platform::ui::ProgramEnded);
    EXPECT_EQ(recorded, (std::vector<int>{42, 43}));
    EXPECT_EQ(record("CEKANRCOUN"), "00000000042");
    EXPECT_EQ(window.annulled, 1);
}

// Where the head and the lines stop, and what the status line says of it.
TEST_F(ReceiptPrinting, PrintingTheHeadAndLinesStep) {
    struct Case {
        const char* name;
        bool printingBegins;
        int refusedLine;  // -1: none
        bool printerGone;
        std::optional<PrintStop> stop;
        QStringList status;
    };
    const QStringList stopped{"Čeks Nr 42 nav izdrukāts līdz galam"};
    const QStringList printerStopped{"Čeks Nr 42 nav izdrukāts līdz galam: printeris nedrukā"};
    const Case cases[] = {
        {"printed", true, -1, false, std::nullopt, {}},
        {"its record refused", false, -1, false, PrintStop{kPrintAllCeksLineFailed}, stopped},
        {"a line of no department", true, 1, false, PrintStop{kPrintAllCeksLineFailed}, stopped},
        {"the printer gone", true, -1, true, PrintStop{kPrintAllCeksLineFailed}, printerStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh printer, since one case drops it and another changes a line.
        startPrinter(1);
        window.status.clear();
        ClosingReceipt receipt = Sale();
        if (c.refusedLine >= 0) lines[std::size_t(c.refusedLine)].Nodala = 0;
        if (c.printerGone) printer.reset();
        ReceiptPrintJob job = Job();
        // If printingBegins returns false, nothing is printed and the step stops as if a line had
        // failed.
        job.printingBegins = [&] { return c.printingBegins; };
        EXPECT_EQ(PrintHeadAndLines(job, receipt, 42, *print, window, last), c.stop);
        EXPECT_EQ(window.status, c.status);
        // A dropped printer has no paper to read back.
        if (!c.printerGone) {
            EXPECT_EQ(Find(paper(), "Čeks Nr 42") >= 0, c.printingBegins);
        }
    }
}

// How the paper ends: the card slip after the receipt, or the next header; a header that fails
// stops a receipt no card paid.
TEST_F(ReceiptPrinting, EndingThePaperStep) {
    struct Case {
        const char* name;
        int cardSlip;
        bool printerGone;
        int cardKind;  // of the payment row
        int result;
        std::vector<int> slips;
        QStringList told;
    };
    // A header that fails ends the close with kPrintAllCeksHeaderFailed under a cash payment.
    // Under a card payment (kind 1) the receipt still counts as printed, and the window asks for a
    // reprint.
    const Case cases[] = {
        {"the next header", 0, false, 0, kPrintAllCeksPrinted, {}, {}},
        {"the card slip after it", 1, false, 1, kPrintAllCeksPrinted, {2}, {}},
        {"the header failed under cash", 0, true, 0, kPrintAllCeksHeaderFailed, {}, {}},
        {"the header failed under a card", 0, true, 1, kPrintAllCeksPrinted, {}, {kPaidReceiptReprintMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPrinter(1);
        window.pazinojumi.clear();
        ClosingReceipt receipt = Sale();
        receipt.payments = Payments({{c.cardKind, 15.10}});
        if (c.printerGone) printer.reset();
        ReceiptPrintJob job = Job();
        job.KartesCeks = c.cardSlip;
        std::vector<int> slips;
        job.printCardSlip = [&](int copy) { slips.push_back(copy); };
        EXPECT_EQ(EndPaper(job, receipt, *print, window), c.result);
        EXPECT_EQ(slips, c.slips);
        EXPECT_EQ(window.pazinojumi, c.told);
        if (!c.printerGone) {
            paper();
            // Only the next header is cut; a card slip continues on the same paper.
            EXPECT_EQ(printer->cuts(), c.cardSlip ? 0 : 1);
        }
    }
}

}  // namespace
