// What the item field lets come back and what it lets on at all, on the real sale window offscreen:
// a take-back within the receipt at its line's own price and discount, in a sale and in a return;
// a return holding packaging; lines that would be 0.00; weighed-goods labels carrying their sum; the discount field and the
// summary discount on goods that take none.
#include "payment_dialog.h"
#include "fmproc.h"
#include "posmain.h"
#include "receipt_list.h"

#include "till_window.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace sale_messages;

const QString kRupjmaize = "4750001000017";   // 2.15
const QString kBaltmaize = "4750001000024";   // 1.49
const QString kVoucher = "4750000000001";     // 5.00, department 70
const QString kDeposit = "DEP010";            // 0.10, packaging, no discount

class TakeBackWindow : public testsupport::TillWindowTest {
protected:
    TakeBackWindow() : TillWindowTest({.display = false}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        setupText("EFT", "3");
        setupText("SvaruPrefix", "22");
        setupInteger("UzlimeIrSumma", 1);
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('000123', 'Siers', 'kg', 1, 2.00)");
        exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('000124', 'Bez cenas', 'kg', 1, 0)");
        {
            TFMProc fm;
            ASSERT_TRUE(fm.FMWrite("NOD_D_SUM", testsupport::departmentRates(21)));
        }
        ASSERT_TRUE(startTill());
        messages().clear();
    }

    void returnMode() {
        if (w().rdPirkumsStorno->ItemIndex() == 0) w().PirkumsAtgrieana1Click();
        ASSERT_EQ(w().rdPirkumsStorno->ItemIndex(), 1);
    }
    const TCekaRinda& lastLine() { return w().CekaRindas[std::size_t(w().RinduSkaits - 1)]; }
    std::string told() { return messages().texts().join(" | ").toStdString(); }
};

// Each row: the lines entered first (with the discount field as given), then the take-back with
// the discount field as given; either refused with its message, the receipt as it was and the text
// kept, or booked at the line's own price and discount.
TEST_F(TakeBackWindow, ATakeBackIsAtItsLinesOwnPriceAndDiscount) {
    struct Case {
        const char* what;
        bool isReturn;
        const char* saleDiscount;
        const char* takeBack;
        const char* takeBackDiscount;
        const QString* refusal;  // none: taken back
        double cena, atlaide;    // the take-back line's, when taken back
        const char* total;
    };
    const Case cases[] = {
        {"a sale, a higher price typed", false, "", "-1*4750001000024=5", "", &kAtgrieztCitaCena, 0, 0, "   7.94"},
        {"a sale, a lower price typed", false, "", "-1*4750001000024=0.01", "", &kAtgrieztCitaCena, 0, 0, "   7.94"},
        {"a return, a lower price typed", true, "", "-1*4750001000024=0.01", "", &kAtgrieztCitaCena, 0, 0, "   7.94"},
        {"a sale, another discount typed", false, "", "-1*4750001000024", "50", &kAtgrieztCitaCena, 0, 0, "   7.94"},
        {"a sale at 10 %, another discount", false, "10", "-1*4750001000024", "20", &kAtgrieztCitaCena, 0, 0, "   7.15"},
        {"a sale, no price typed", false, "", "-1*4750001000024", "", nullptr, 1.49, 0, "   6.45"},
        {"a sale, its own price typed", false, "", "-1*4750001000024=1.49", "", nullptr, 1.49, 0, "   6.45"},
        {"a return, its own price typed", true, "", "-1*4750001000024=1.49", "", nullptr, 1.49, 0, "   6.45"},
        {"a sale at 10 %, none typed", false, "10", "-1*4750001000024", "", nullptr, 1.49, 10, "   5.81"},
        {"a sale at 10 %, 10 typed", false, "10", "-1*4750001000024", "10", nullptr, 1.49, 10, "   5.81"},
        {"more than the receipt holds", false, "", "-2*4750001000024", "", &kAtgrieztNedrikst, 0, 0, "   7.94"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.isReturn) {
            ASSERT_NO_FATAL_FAILURE(returnMode());
        }
        w().edAtlaide->setText(c.saleDiscount);
        enter("3*" + kRupjmaize);
        enter(kBaltmaize);
        ASSERT_EQ(w().RinduSkaits, 2) << told();
        messages().clear();
        w().edAtlaide->setText(c.takeBackDiscount);
        enter(c.takeBack);
        if (c.refusal) {
            EXPECT_TRUE(messages().shown(*c.refusal)) << told();
            EXPECT_EQ(w().RinduSkaits, 2);
            EXPECT_EQ(w().edArtikuls->text(), "");  // emptied for the next code
        } else {
            EXPECT_TRUE(messages().texts().isEmpty()) << told();
            ASSERT_EQ(w().RinduSkaits, 3);
            EXPECT_DOUBLE_EQ(lastLine().Cena, c.cena);
            EXPECT_DOUBLE_EQ(lastLine().Atlaide, c.atlaide);
            EXPECT_DOUBLE_EQ(lastLine().Daudzums, -1);
        }
        EXPECT_EQ(w().shCekaSumma->text(), c.total);
        w().edAtlaide->clear();
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
        messages().clear();
    }
}

// A box's goods come back by the box's code (boxes) or the unit's code (units), at the line's unit
// price, as many as the box holds and no more.
TEST_F(TakeBackWindow, ABoxsGoodsComeBackByTheBoxOrByTheUnit) {
    const QString box = "14750002000013", bottle = "4750002000016";  // 12 bottles at 0.65
    struct Case {
        const char* what;
        std::vector<QString> takeBacks;  // in turn; the last refused when `refused`
        bool refused;
        double daudzums, iepakojums;     // the last take-back line's
        const char* total;
    };
    const Case cases[] = {
        {"the box by its code", {"-1*" + box}, false, -1, 12, "   0.00"},
        {"one bottle of it", {"-1*" + bottle}, false, -1, 1, "   7.15"},
        {"a bottle, then the rest", {"-1*" + bottle, "-11*" + bottle}, false, -11, 1, "   0.00"},
        {"13 bottles of a box of 12", {"-13*" + bottle}, true, 0, 0, "   7.80"},
        {"two boxes of one", {"-2*" + box}, true, 0, 0, "   7.80"},
        {"the box after a bottle of it", {"-1*" + bottle, "-1*" + box}, true, 0, 0, "   7.15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(box);
        ASSERT_EQ(w().RinduSkaits, 1) << told();
        ASSERT_EQ(w().shCekaSumma->text(), "   7.80");
        messages().clear();
        for (const QString& text : c.takeBacks) enter(text);
        const int taken = int(c.takeBacks.size()) - (c.refused ? 1 : 0);
        ASSERT_EQ(w().RinduSkaits, 1 + taken) << told();
        if (c.refused) {
            EXPECT_TRUE(messages().shown(kAtgrieztNedrikst)) << told();
            EXPECT_EQ(w().edArtikuls->text(), "");  // emptied for the next code
        } else {
            EXPECT_TRUE(messages().texts().isEmpty()) << told();
            EXPECT_DOUBLE_EQ(lastLine().Cena, 0.65);
            EXPECT_DOUBLE_EQ(lastLine().Daudzums, c.daudzums);
            EXPECT_DOUBLE_EQ(lastLine().Iepakojums, c.iepakojums);
            EXPECT_EQ(lastLine().Artikuls, bottle);
        }
        EXPECT_EQ(w().shCekaSumma->text(), c.total);
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
        messages().clear();
    }
}

// A take-back takes off what the lines it takes back brought in as the receipt rounded them: in
// one line or in parts, never a cent more, so no receipt comes to -0.01.
TEST_F(TakeBackWindow, ATakeBackTakesOffWhatItsLinesBroughtIn) {
    struct Case {
        const char* what;
        const char* discount;
        std::vector<QString> sold;
        QString takeBack;
        int times;
        const char* total;  // after every take-back
    };
    const Case cases[] = {
        {"four lines at 5 % (2.04 each) in one", "5", {kRupjmaize, kRupjmaize, kRupjmaize, kRupjmaize}, "-4*" + kRupjmaize, 1,
         "   0.00"},
        {"a loaf in two halves at its price", "", {kRupjmaize}, "-0.5*" + kRupjmaize + "=2.15", 2, "   0.00"},
        {"ten loaves in twenty halves", "", {"10*" + kRupjmaize}, "-0.5*" + kRupjmaize, 20, "   0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w().edAtlaide->setText(c.discount);
        for (const QString& text : c.sold) enter(text);
        const int sold = w().RinduSkaits;
        for (int i = 0; i < c.times; ++i) {
            enter(c.takeBack);
            EXPECT_GE(Cents(w().CekaSumma), 0) << i;
        }
        ASSERT_EQ(w().RinduSkaits, sold + c.times) << told();
        EXPECT_EQ(w().shCekaSumma->text(), c.total);
        w().edAtlaide->clear();
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
        messages().clear();
    }
}

// Part of four lines at 5 % taken back and paid: the counters, REALIZ and the drawer carry the
// 4.08 the two lines left brought in.
TEST_F(TakeBackWindow, APaidTakeBackOfRoundedLinesBooksWhatTheyBroughtIn) {
    w().edAtlaide->setText("5");
    for (int i = 0; i < 4; ++i) enter(kRupjmaize);
    enter("-2*" + kRupjmaize);
    ASSERT_EQ(w().RinduSkaits, 5) << told();
    EXPECT_EQ(w().shCekaSumma->text(), "   4.08");
    w().edAtlaide->clear();
    enter("/0=4.08");
    ASSERT_EQ(w().RinduSkaits, 0) << told();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed(), "408");
    EXPECT_EQ(record("KOREKCIJA").left(12), "   1    -408");
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CAST(CENA * DAUDZUMS * (1 - ATLAIDE / 100) AS NUMERIC(18, 2))) FROM REALIZ").toDouble(),
                     4.08);
}

// A take-back paid: the counters, REALIZ and the paper carry the line's own price.
TEST_F(TakeBackWindow, APaidTakeBackBooksTheLinesOwnPrice) {
    enter("3*" + kRupjmaize);
    enter(kBaltmaize);
    enter("-1*" + kBaltmaize);
    ASSERT_EQ(w().RinduSkaits, 3) << told();
    enter("/0=6.45");
    ASSERT_EQ(w().RinduSkaits, 0) << told();
    EXPECT_EQ(record("KOREKCIJA").left(12), "   1    -149");
    EXPECT_EQ(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE ARTIKULS = :A", {{":A", kBaltmaize}}).toDouble(), 0);
    EXPECT_EQ(value("SELECT MIN(CENA) FROM REALIZ WHERE ARTIKULS = :A", {{":A", kBaltmaize}}).toDouble(), 1.49);
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed(), "645");
}

// "Dzēst ierakstu" on each row: a line that a later take-back or void counts on stays, with a
// message saying why (else the take-back would pay out for goods the receipt no longer sold); a
// take-back or void itself goes, and so does a line whose goods the others still hold, the
// take-backs after it then taking off their share of what is left.
TEST_F(TakeBackWindow, ALineATakeBackCountsOnIsNotDeleted) {
    struct Case {
        const char* what;
        const char* discount;
        std::vector<QString> entries;
        std::vector<int> deletes;  // line indexes in turn; the last refused when `refused`
        bool refused;
        int lines;
        const char* total;
    };
    const Case cases[] = {
        {"a line taken back", "", {kRupjmaize, "-1*" + kRupjmaize}, {0}, true, 2, "   0.00"},
        {"a line taken back in halves", "", {kRupjmaize, "-0.5*" + kRupjmaize + "=2.15", "-0.5*" + kRupjmaize + "=2.15"}, {0}, true, 3,
         "   0.00"},
        {"a voided line", "", {kRupjmaize, "-"}, {0}, true, 2, "   0.00"},
        {"a box taken back by the bottle", "", {"14750002000013", "-1*4750002000016"}, {0}, true, 2, "   7.15"},
        {"the take-back itself", "", {kRupjmaize, "-1*" + kRupjmaize}, {1}, false, 1, "   2.15"},
        {"the void itself", "", {kRupjmaize, "-"}, {1}, false, 1, "   2.15"},
        {"one of two lines, one taken back", "", {kRupjmaize, kRupjmaize, "-1*" + kRupjmaize}, {0}, false, 2, "   0.00"},
        {"a later line of the goods", "", {kRupjmaize, "-1*" + kRupjmaize, kRupjmaize}, {2}, false, 2, "   0.00"},
        {"four at 5 %, two back: two go, the third not",
         "5",
         {kRupjmaize, kRupjmaize, kRupjmaize, kRupjmaize, "-2*" + kRupjmaize},
         {0, 0, 0},
         true,
         3,
         "   0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w().edAtlaide->setText(c.discount);
        for (const QString& text : c.entries) enter(text);
        ASSERT_EQ(w().RinduSkaits, int(c.entries.size())) << told();
        messages().clear();
        for (const int line : c.deletes) {
            for (int row = 0; row < w().PirkumuSaraksts->count(); ++row)
                if (w().PirkumuSaraksts->item(row)->text().endsWith("|" + QString::number(line) + "|")) {
                    w().PirkumuSaraksts->setCurrentRow(row);
                    break;
                }
            w().Dzstierakstu1Click();
        }
        if (c.refused) EXPECT_TRUE(messages().shown(kDzestAtgriezto)) << told();
        else EXPECT_TRUE(messages().texts().isEmpty()) << told();
        EXPECT_EQ(w().RinduSkaits, c.lines);
        EXPECT_EQ(w().shCekaSumma->text(), c.total);
        EXPECT_GE(Cents(w().CekaSumma), 0);
        w().edAtlaide->clear();
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
        messages().clear();
    }
}

// Discounted lines taken back and paid beside a loaf of 1.49: the discount the take-backs take off
// is what their lines gave, so lines taken back whole leave none on the day. The counters, REALIZ
// and the X report agree, each receipt's goods in its department at what was paid.
TEST_F(TakeBackWindow, ATakeBackTakesOffTheDiscountItsLinesGave) {
    struct Case {
        const char* what;
        std::vector<QString> discounted;  // at 5 %
        long long discount;               // the receipt's, in cents: its rows', each rounded to the cent
        const char* total;
    };
    const Case cases[] = {
        {"four at 5 %, all four back in one", {kRupjmaize, kRupjmaize, kRupjmaize, kRupjmaize, "-4*" + kRupjmaize}, 0, "1.49"},
        {"a loaf at 5 % in two halves", {kRupjmaize, "-0.5*" + kRupjmaize + "=2.15", "-0.5*" + kRupjmaize + "=2.15"}, 0, "1.49"},
        {"four at 5 %, two back", {kRupjmaize, kRupjmaize, kRupjmaize, kRupjmaize, "-2*" + kRupjmaize}, 22, "5.57"},
    };
    long long day = 0, dept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = value("SELECT COALESCE(MAX(CEKA_NR), 0) FROM REALIZ").toInt();
        w().edAtlaide->setText("5");
        for (const QString& text : c.discounted) enter(text);
        w().edAtlaide->clear();
        enter(kBaltmaize);
        ASSERT_EQ(w().RinduSkaits, int(c.discounted.size()) + 1) << told();
        EXPECT_EQ(w().shCekaSumma->text().trimmed(), c.total);
        enter(QString("/0=") + c.total);
        ASSERT_EQ(w().RinduSkaits, 0) << told();
        day += c.discount;
        dept += std::llround(QString(c.total).toDouble() * 100);
        EXPECT_EQ(record("DIENAS_ATL").trimmed().toLongLong(), day);
        EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed().toLongLong(), dept);
        const auto realiz = [&](const char* amount) {
            return Cents(value(QString("SELECT SUM(CAST(%1 AS NUMERIC(18, 2))) FROM REALIZ WHERE CEKA_NR > :N AND ANULETS = 'F'")
                                   .arg(amount),
                               {{":N", before}})
                             .toDouble());
        };
        EXPECT_EQ(realiz("CENA * DAUDZUMS * (1 - ATLAIDE / 100)"), std::llround(QString(c.total).toDouble() * 100));
        EXPECT_EQ(realiz("CENA * DAUDZUMS * ATLAIDE / 100"), c.discount);
    }
    w().Xatskaite1Click();
    const std::vector<std::string> p = paper();
    const auto x = std::find_if(p.rbegin(), p.rend(), [](const std::string& line) { return line.find("X atskaites Nr") != std::string::npos; });
    ASSERT_NE(x, p.rend());
    const std::string discounts = QString::asprintf("Atlaides      =%10.2f", double(day) / 100).toStdString();
    EXPECT_NE(std::find_if(x.base(), p.end(), [&](const std::string& line) { return line.starts_with(discounts); }), p.end())
        << discounts << "\n" << printer->paperText();
}

// A return of a loaf and its bag's deposit pays out 2.25: the loaf out of its department and into
// the returns, the deposit as packaging.
TEST_F(TakeBackWindow, AReturnWithPackagingCountsTheGoodsBesideIt) {
    ASSERT_NO_FATAL_FAILURE(returnMode());
    enter(kRupjmaize);
    enter(kDeposit);
    ASSERT_EQ(w().RinduSkaits, 2) << told();
    enter("/");
    ASSERT_EQ(w().RinduSkaits, 0) << told();
    EXPECT_EQ(record("NOD_D_SUM").mid(2, 8).trimmed(), "-215");
    EXPECT_EQ(record("NOD_D_SUM").mid(32, 8).trimmed(), "0");
    EXPECT_EQ(record("STORNO_SUM").left(9).trimmed(), "-215");
    EXPECT_EQ(record("ATGRTARA").left(12), "   1      10");
}

// A line that would be 0.00 is refused, whatever makes it so; an item priced 0.00 is still sold.
// A label's sum is charged, or the label refused.
TEST_F(TakeBackWindow, LinesOfNothingAndLabelSums) {
    struct Case {
        const char* entry;
        const QString* refusal;
        double daudzums;
    };
    const Case cases[] = {
        {"0*4750001000017", &kRindaBezSummas, 0},
        {"0.0004*4750001000017", &kRindaBezSummas, 0},
        {"1e-9*4750001000017", &kRindaBezSummas, 0},
        {"0.002*4750001000017", &kRindaBezSummas, 0},  // 0.0043 rounds to 0.00
        {"0.003*4750001000017", nullptr, 0.003},       // 0.01
        {"APK", nullptr, 1},                           // priced 0.00
        {"2200012301505", nullptr, 0.75},              // 1.50 at 2.00 a kg
        {"2200012300000", &kRindaBezSummas, 0},        // a label of 0.00
        {"2200012400995", &kUzlimesSummaBezCenas, 0},  // 0.99 on an item without a price
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        messages().clear();
        enter(c.entry);
        if (c.refusal) {
            EXPECT_TRUE(messages().shown(*c.refusal)) << told();
            EXPECT_EQ(w().RinduSkaits, 0);
            EXPECT_EQ(w().edArtikuls->text(), "");  // emptied for the next code
            continue;
        }
        ASSERT_EQ(w().RinduSkaits, 1) << told();
        EXPECT_DOUBLE_EQ(lastLine().Daudzums, c.daudzums);
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
    }
}

// The discount field (F9) and the payment dialog's summary discount reach no line marked
// no-discount and no voucher: a 5.00 voucher is sold for 5.00.
TEST_F(TakeBackWindow, NoDiscountOnNoDiscountGoodsOrVouchers) {
    w().edAtlaide->setText("10");
    enter(kRupjmaize);
    enter(kDeposit);
    enter(kVoucher);
    ASSERT_EQ(w().RinduSkaits, 3) << told();
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Atlaide, 10);
    EXPECT_DOUBLE_EQ(w().CekaRindas[1].Atlaide, 0);
    EXPECT_DOUBLE_EQ(w().CekaRindas[2].Atlaide, 0);
    EXPECT_EQ(w().shCekaSumma->text(), "   7.04");

    EXPECT_EQ(AddSummaryDiscount({w().CekaRindas.data(), std::size_t(w().RinduSkaits)}, 5, 100), QStringList{});
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Atlaide, 15);
    EXPECT_DOUBLE_EQ(w().CekaRindas[1].Atlaide, 0);
    EXPECT_DOUBLE_EQ(w().CekaRindas[2].Atlaide, 0);
}

}  // namespace
