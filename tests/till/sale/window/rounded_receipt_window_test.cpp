// Receipts whose lines were rounded one by one and then taken back, on the real sale window
// offscreen against the printer and module simulators and the real database: the paper's tax
// line, the copy printed again from the journal, REALIZ's rows, the module's counters, the X report,
// the tax report and the tax the back office books of the rows carry the same cents. A receipt's
// tax is one figure: its department's sum taxed once, as the day's counters take it.
#include "closing_receipt.h"
#include "posmain.h"
#include "receipt_copy.h"
#include "receipt_taxes.h"
#include "report_fiscal_memory.h"
#include "report_forms.h"

#include "till_window.h"

#include <QSqlRecord>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString kRupjmaize = "4750001000017";  // 2.15, department 1
const QString kBaltmaize = "4750001000024";  // 1.49, department 1
const QString kKonfekte = "4750009000005";   // 0.05, department 1 (added for these receipts)

// The journal copy's share of the sale window: its lines printed as the window prints them.
class WindowCopyHost : public ClosingHost {
public:
    explicit WindowCopyHost(TPOSMain& window) : window_(window) {}
    int PrintCekaRinda(const TCekaRinda& line) override {
        return window_.PrintCekaRinda(line.Nodala, line.Nosaukums, line.Cena, line.Daudzums * line.Iepakojums, line.Atlaide,
                                      line.Artikuls, line.Mervieniba, false, 0);
    }
    QStringList MaksatajaRindas() override { return {}; }
    void AnuletCeku() override { window_.AnuletCeku(); }
    void SetStatusText(const QString&) override {}
    void ShowPazinojums(const QString& text) override { told << text; }
    QStringList told;

private:
    TPOSMain& window_;
};

struct RoundedCase {
    const char* what;
    const char* discount;             // the discount field while `entries` are typed
    std::vector<QString> entries;     // a loaf of 1.49 follows them, without a discount
    const char* total;                // the receipt's
    const char* taxLine;              // the receipt's one tax line (department 1 at 21 %)
    long long discountCents;          // what the receipt's lines gave off, taken back included
    const char* tax;                  // the receipt's tax: its department's sum taxed once
};

void PrintTo(const RoundedCase& c, std::ostream* os) { *os << c.what; }

std::vector<QString> Repeated(const QString& entry, int times) { return std::vector<QString>(std::size_t(times), entry); }

std::vector<QString> Joined(std::vector<QString> a, const std::vector<QString>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const RoundedCase kCases[] = {
    {"four at 5 % (2.04 each), all four back in one", "5", Joined(Repeated(kRupjmaize, 4), {"-4*" + kRupjmaize}), "1.49",
     "Likme 1-21% PVN   0.26 b/n   1.23", 0, "0.26"},
    {"four at 5 %, two back", "5", Joined(Repeated(kRupjmaize, 4), {"-2*" + kRupjmaize}), "5.57",
     "Likme 1-21% PVN   0.97 b/n   4.60", 22, "0.97"},
    {"a loaf in two halves at its price", "", {kRupjmaize, "-0.5*" + kRupjmaize + "=2.15", "-0.5*" + kRupjmaize + "=2.15"},
     "1.49", "Likme 1-21% PVN   0.26 b/n   1.23", 0, "0.26"},
    {"a loaf at 5 % in two halves", "5", {kRupjmaize, "-0.5*" + kRupjmaize + "=2.15", "-0.5*" + kRupjmaize + "=2.15"},
     "1.49", "Likme 1-21% PVN   0.26 b/n   1.23", 0, "0.26"},
    {"ten loaves in twenty halves", "", Joined({"10*" + kRupjmaize}, Repeated("-0.5*" + kRupjmaize, 20)), "1.49",
     "Likme 1-21% PVN   0.26 b/n   1.23", 0, "0.26"},
    {"four at 5 %, all back and the take-back voided", "5", Joined(Repeated(kRupjmaize, 4), {"-4*" + kRupjmaize, "-"}),
     "9.65", "Likme 1-21% PVN   1.67 b/n   7.98", 44, "1.67"},
    // Each line's tax alone would round up: 0.37 of each loaf.
    {"three loaves, a line each", "", Repeated(kRupjmaize, 3), "7.94", "Likme 1-21% PVN   1.38 b/n   6.56", 0, "1.38"},
    {"three loaves at 50 %, a line each", "50", Repeated(kRupjmaize, 3), "4.73", "Likme 1-21% PVN   0.82 b/n   3.91", 321,
     "0.82"},
    {"three rows of 0.05 at 50 %, two back", "50", Joined(Repeated(kKonfekte, 3), {"-2*" + kKonfekte}), "1.52",
     "Likme 1-21% PVN   0.26 b/n   1.26", 2, "0.26"},
    {"three loaves at 50 % in a line, one back", "50", {"3*" + kRupjmaize, "-1*" + kRupjmaize}, "3.64",
     "Likme 1-21% PVN   0.63 b/n   3.01", 215, "0.63"},
    {"three loaves at 50 % in a line, one back and then two", "50",
     {"3*" + kRupjmaize, "-1*" + kRupjmaize, "-2*" + kRupjmaize}, "1.49", "Likme 1-21% PVN   0.26 b/n   1.23", 0, "0.26"},
};

class RoundedReceipts : public testsupport::TillWindowTest {
protected:
    RoundedReceipts() : TillWindowTest({.display = false}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        setupText("EFT", "3");
        writeRecords({{"NOD_D_SUM", testsupport::departmentRates(21)}});
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('" + kKonfekte + "', 'Konfekte', 'gab.', 1, 0.05)");
        ASSERT_TRUE(startTill());
        messages().clear();
    }

    std::string told() { return messages().texts().join(" | ").toStdString(); }

    // The lines printed from the last line holding `mark` on.
    std::vector<std::string> printedSince(const std::string& mark) {
        const std::vector<std::string> p = paper();
        const auto from = std::find_if(p.rbegin(), p.rend(), [&](const std::string& line) { return line.find(mark) != std::string::npos; });
        if (from == p.rend()) return {};
        std::vector<std::string> lines(from.base() - 1, p.end());
        for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
        return lines;
    }
    static std::vector<std::string> taxLines(const std::vector<std::string>& lines) {
        std::vector<std::string> taxes;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(taxes), [](const std::string& l) { return l.starts_with("Likme"); });
        return taxes;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The stored receipt printed again from the journal.
    std::vector<std::string> journalCopy(int cekaNr) {
        JournalCopyRequest request;
        request.cekaNr = cekaNr;
        request.datums = value("SELECT MIN(DATUMS) FROM REALIZ WHERE CEKA_NR = :N", {{":N", cekaNr}}).toDate();
        request.kinds = w().ApmaksasVeidi;
        request.currentKindText = w().cmbApmaksasVeids->currentText();
        request.PrepaidNodala = w().PrepaidNodala;
        request.Kasieris = w().Kasieris;
        WindowCopyHost host(w());
        ReportFiscalMemory fm(*w().FMProc);
        PrintJournalReceiptCopy(db(), *w().PrintClass, fm, host, request);
        EXPECT_TRUE(host.told.isEmpty()) << host.told.join(" | ").toStdString();
        return printedSince("KOPIJA ČEKAM Nr " + std::to_string(cekaNr));
    }

    // The tax the tax report ("Pa nodokļu likmēm") gives the day's receipts.
    std::string reportTax() {
        ReportRequest request;
        request.from = request.to = value("SELECT MIN(DATUMS) FROM REALIZ").toDate();
        using platform::report::Band;
        const std::vector<Band> bands = platform::report::layoutBands(BuildMenuReport(MenuReport::PaNodokluLikmem, db(), request));
        const auto summary = std::find_if(bands.begin(), bands.end(), [](const Band& band) { return band.kind == Band::Summary; });
        return summary == bands.end() ? std::string("(no summary)") : summary->cells[3].toStdString();
    }
    // The tax the back office books of the day's rows (a return's below 0), in cents.
    long long bookedTax() {
        std::vector<StoredRow> rows;
        std::vector<int> rates;
        QSqlQuery stored = exec("SELECT NODOKLIS, ARTIKULS, CENA, DAUDZUMS, ATLAIDE, ISN, COALESCE(ATGR_ISN, 0), PVN_LIKME "
                                "FROM REALIZ WHERE ANULETS = 'F' ORDER BY ISN");
        while (stored.next()) {
            rows.push_back({stored.value(0).toInt(), stored.value(1).toString(), stored.value(2).toDouble(),
                            stored.value(3).toDouble(), stored.value(4).toDouble(), stored.value(5).toInt(), stored.value(6).toInt()});
            rates.push_back(stored.value(7).toInt());
        }
        const std::vector<long long> taxes = StoredLineTaxes(rows, rates);
        return std::accumulate(taxes.begin(), taxes.end(), 0LL);
    }

    // What the receipt's REALIZ rows come to, each row rounded to the cent as the receipt counts its lines.
    long long realizCents(const char* amount, int cekaNr) {
        return Cents(value(QString("SELECT SUM(CAST(%1 AS NUMERIC(18, 2))) FROM REALIZ WHERE CEKA_NR = :N AND ANULETS = 'F'").arg(amount),
                           {{":N", cekaNr}})
                         .toDouble());
    }
};

class RoundedReceiptWindow : public RoundedReceipts, public testing::WithParamInterface<RoundedCase> {};

// Each case's receipt, paid, alone on its day: its tax line on the paper and on the journal's copy,
// what REALIZ's rows bring in and give off, the module's counters, the X report, the tax report
// and what the back office books.
TEST_P(RoundedReceiptWindow, PaperJournalCountersAndXAgree) {
    const RoundedCase& c = GetParam();
    w().edAtlaide->setText(c.discount);
    for (const QString& entry : c.entries) enter(entry);
    w().edAtlaide->clear();
    enter(kBaltmaize);
    ASSERT_EQ(w().RinduSkaits, int(c.entries.size()) + 1) << told();
    ASSERT_EQ(w().shCekaSumma->text().trimmed(), c.total);
    enter(QString("/0=") + c.total);
    ASSERT_EQ(w().RinduSkaits, 0) << told();
    const int cekaNr = value("SELECT MAX(CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt();
    const long long totalCents = std::llround(QString(c.total).toDouble() * 100);

    const std::vector<std::string> receipt = printedSince("Čeks Nr " + std::to_string(cekaNr));
    ASSERT_FALSE(receipt.empty()) << printer->paperText();
    EXPECT_EQ(taxLines(receipt), std::vector<std::string>{c.taxLine}) << printer->paperText();

    EXPECT_EQ(taxLines(journalCopy(cekaNr)), std::vector<std::string>{c.taxLine}) << printer->paperText();

    EXPECT_EQ(realizCents("CENA * DAUDZUMS * (1 - ATLAIDE / 100)", cekaNr), totalCents);
    // What the lines took off: their goods at the price before discount less what they brought in
    // (at 50 % a half-cent line's worked-back CENA gives its amount, never also its discount).
    EXPECT_EQ(Cents(value("SELECT CAST(SUM(PARD_CENA * DAUDZUMS) AS NUMERIC(18, 2)) - "
                          "SUM(CAST(CENA * DAUDZUMS * (1 - ATLAIDE / 100) AS NUMERIC(18, 2))) FROM REALIZ "
                          "WHERE CEKA_NR = :N AND ANULETS = 'F'",
                          {{":N", cekaNr}})
                        .toDouble()),
              c.discountCents);
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), totalCents);
    EXPECT_EQ(record("DIENAS_ATL").trimmed().toLongLong(), c.discountCents);

    w().Xatskaite1Click();
    const std::vector<std::string> x = printedSince("X atskaites Nr");
    ASSERT_FALSE(x.empty()) << printer->paperText();
    for (const QString& line : {QString::asprintf("Kopā realizēts=%10.2f", double(totalCents) / 100),
                                QString("PVN summa     =%1").arg(c.tax, 10),
                                QString::asprintf("Atlaides      =%10.2f", double(c.discountCents) / 100)})
        EXPECT_TRUE(has(x, line.toStdString())) << line.toStdString() << "\n" << printer->paperText();
    EXPECT_EQ(reportTax(), c.tax);
    EXPECT_EQ(QString::number(double(bookedTax()) / 100, 'f', 2).toStdString(), c.tax);
}

// Two loaves at 2.15 (0.75 tax at 21 %) and one taken back, on a sale and on a return: the paper
// prints the take-back's share of its line's tax, 0.37, and so do the copy from the journal, the
// tax report and what the books take from the receipt's rows (a return's below 0).
TEST_F(RoundedReceipts, ATakeBacksTaxIsTheSameOnEveryRecord) {
    const struct {
        const char* what;
        int mode;          // the sale/return switch
        long long booked;  // the tax the reports and the books take, in cents
    } cases[] = {{"a sale", 0, 37}, {"a return", 1, -37}};
    const std::string taxLine = "Likme 1-21% PVN   0.37 b/n   1.78";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM REALIZ");  // the report's day holds this receipt alone
        w().rdPirkumsStorno->SetItemIndex(c.mode);
        enter("2*" + kRupjmaize);
        enter("-1*" + kRupjmaize);
        ASSERT_EQ(w().RinduSkaits, 2) << told();
        enter("/0=2.15");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
        const int cekaNr = value("SELECT MAX(CEKA_NR) FROM REALIZ WHERE ANULETS = 'F'").toInt();
        EXPECT_EQ(taxLines(printedSince("Čeks Nr " + std::to_string(cekaNr))), std::vector<std::string>{taxLine})
            << printer->paperText();
        EXPECT_EQ(taxLines(journalCopy(cekaNr)), std::vector<std::string>{taxLine}) << printer->paperText();

        EXPECT_EQ(reportTax(), QString::asprintf("%.2f", double(c.booked) / 100).toStdString());
        EXPECT_EQ(bookedTax(), c.booked);
    }
}

INSTANTIATE_TEST_SUITE_P(TakeBacks, RoundedReceiptWindow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RoundedCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
