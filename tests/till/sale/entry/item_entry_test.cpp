// The item field's interpreter against the demo database: quantities, returns, voids, typed
// prices, weighed labels, limits and refusals with their texts and channels.
#include "sale_fixture.h"

#include "item_entry.h"

namespace {

using namespace sale_messages;

class ItemEntryTest : public SaleTest {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        addItem("555", "Maizīte", 0.50);
        addItem("000777", "Siers svērtais", 2.00);
        addItem("PRE", "Prepaid karte 10", 10.00, 70);
        addItem("NOD0", "Bez nodaļas", 1.00, 0);
        addItem("SIMTS", "Simtnieks", 100.00);
    }

    // A refusal leaves the receipt and the field as they were.
    void expectRefused(const QString& text, int linesBefore) {
        EXPECT_EQ(lines(), linesBefore) << text.toStdString();
        EXPECT_EQ(window.entry, text);
    }
};

TEST_F(ItemEntryTest, QuantityTimesCodeAddsOneLineAndShowsIt) {
    type("3*555");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(line(0).Artikuls, "555");
    EXPECT_DOUBLE_EQ(line(0).Daudzums, 3);
    EXPECT_DOUBLE_EQ(line(0).Cena, 0.50);
    EXPECT_EQ(line(0).Nosaukums, "Maizīte");
    EXPECT_EQ(line(0).Mervieniba, "gab. ");
    EXPECT_EQ(line(0).ApmVeids, 1);
    EXPECT_EQ(window.entry, "");
    EXPECT_EQ(window.sums, (QStringList{"   1.50", "   0.00", "   0.00"}));
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 1.50);
    EXPECT_EQ(window.status, "");
    EXPECT_EQ(DisplejaRinda(3, 0.50, 1.50, 2), " 3.000x  0.50=  1.50");
    EXPECT_TRUE(window.pazinojumi.isEmpty());
    EXPECT_TRUE(window.dialogs.isEmpty());
}

TEST_F(ItemEntryTest, StarMinusIsRefusedInADialog) {
    type("555");
    for (const QString text : {"2*--", "2*-", "2*-5"}) {
        type(text);
        expectRefused(text, 1);
    }
    EXPECT_EQ(window.dialogs, (QStringList{kZvaigzneMinuss, kZvaigzneMinuss, kZvaigzneMinuss}));
    EXPECT_TRUE(window.pazinojumi.isEmpty());
}

TEST_F(ItemEntryTest, MinusAloneAndMinusTextVoidTheLastLine) {
    type("2*555");
    type("-");
    ASSERT_EQ(lines(), 2);
    EXPECT_DOUBLE_EQ(line(1).Daudzums, -2);
    EXPECT_EQ(line(1).Artikuls, "555");
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 0);
    type("-abc");
    ASSERT_EQ(lines(), 3);
    EXPECT_DOUBLE_EQ(line(2).Daudzums, 2);  // the void of the void
    EXPECT_EQ(window.entry, "");
}

TEST_F(ItemEntryTest, MinusOnAnEmptyReceiptIsNotUnderstood) {
    type("-");
    expectRefused("-", 0);
    EXPECT_EQ(window.pazinojumi, QStringList{kNesapratu});
}

TEST_F(ItemEntryTest, ReturnWithinTheReceiptNeedsEnoughOnItAndTheRight) {
    type("555");
    type("-2*555");
    expectRefused("-2*555", 1);
    EXPECT_EQ(window.dialogs, QStringList{kAtgrieztNedrikst});
    type(" -2*555");  // a blank before the sign hides nothing
    expectRefused(" -2*555", 1);
    EXPECT_EQ(window.dialogs.last(), kAtgrieztNedrikst);

    type("2*555");
    window.settings.rights.returns = false;
    type("-2*555");
    expectRefused("-2*555", 2);
    EXPECT_EQ(window.dialogs.last(), RightRefusal({}, CashierRight::Returns));

    window.settings.rights.returns = true;
    type("-2*555");
    ASSERT_EQ(lines(), 3);
    EXPECT_DOUBLE_EQ(line(2).Daudzums, -2);
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 0.50);
}

TEST_F(ItemEntryTest, TypedPrices) {
    type("555=");  // no price typed: refused, not sold at 0.01
    expectRefused("555=", 0);
    EXPECT_EQ(window.pazinojumi, QStringList{ReadEntryNumber("", NumberField::Price).refusal});
    type("555=0.01");
    ASSERT_EQ(lines(), 1);
    EXPECT_DOUBLE_EQ(line(0).Cena, 0.01);

    type("=5");
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(window.entry, "");

    window.settings.NeatrastaPreceNodala = 3;
    type("999=2.50");
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(line(1).Nosaukums, "---");
    EXPECT_EQ(line(1).Mervieniba, " ");
    EXPECT_EQ(line(1).Artikuls, "999");
    EXPECT_EQ(line(1).Nodala, 3);
    EXPECT_DOUBLE_EQ(line(1).Cena, 2.50);
    EXPECT_EQ(window.beeps, 0);
}

TEST_F(ItemEntryTest, WeighedLabels) {
    window.settings.Svari.SvaruPrefix = "20";
    type("2000077701504");
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(line(0).Artikuls, "000777");
    EXPECT_DOUBLE_EQ(line(0).Daudzums, 0.15);

    window.settings.Svari.UzlimeIrSumma = true;
    type("5*2000077701504");  // the label's quantity replaces a typed one
    ASSERT_EQ(lines(), 2);
    EXPECT_DOUBLE_EQ(line(1).Daudzums, 0.75);
    EXPECT_DOUBLE_EQ(line(1).Cena, 2.00);

    // 12 and 14 characters are ordinary codes: not found.
    for (const QString code : {"200007770150", "20000777015041"}) {
        type(code);
        EXPECT_EQ(lines(), 2);
    }
    EXPECT_EQ(window.notices.size(), 2u);
    EXPECT_EQ(window.notices[0].second, ArtikulsNavAtrasts("200007770150"));

    // A label's sum is charged, or the label refused: a sum of 0.00, or a sum on an item without
    // a price, which no quantity can make.
    addItem("000888", "Bez cenas", 0);
    type("2000088801504");
    expectRefused("2000088801504", 2);
    EXPECT_EQ(window.pazinojumi.last(), kUzlimesSummaBezCenas);
    type("2000077700004");
    expectRefused("2000077700004", 2);
    EXPECT_EQ(window.pazinojumi.last(), kRindaBezSummas);
}

// A weighed label with a minus in its weight field takes nothing back: in a sale the goods were
// never on the receipt (as "-0.5*000777" is refused), and on a receipt that holds them only the
// typed take-back, which the return check bounds, takes them back.
TEST_F(ItemEntryTest, AWeighedLabelWithAMinusIsRefused) {
    window.settings.Svari.SvaruPrefix = "21";
    for (const bool sum : {false, true}) {
        window.settings.Svari.UzlimeIrSumma = sum;
        type("21000777-5004");
        expectRefused("21000777-5004", 0);
        EXPECT_EQ(window.dialogs.last(), NumberConversionMessage("-500"));
    }
    window.settings.Svari.UzlimeIrSumma = false;
    type("-0.5*000777");
    expectRefused("-0.5*000777", 0);
    EXPECT_EQ(window.dialogs.last(), kAtgrieztNedrikst);

    type("2100077710004");
    type("21000777-5004");
    expectRefused("21000777-5004", 1);
    type("-0.5*000777");
    ASSERT_EQ(lines(), 2);
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 1.00);
}

// A line's price is never negative, typed or the item's own: money comes off a receipt only as a
// take-back or a discount. The refusal reaches a driving program's reply, and the field keeps the
// text.
TEST_F(ItemEntryTest, ANegativePriceIsRefused) {
    addItem("NEG", "Negatīva cena", -1.00);
    type("555");
    for (const QString text : {"555=-2.14", "3*555=-0.01", "999=-5", "-1*555=-5", "555= -1e1", "NEG"}) {
        type(text);
        expectRefused(text, 1);
        EXPECT_EQ(window.pazinojumi.last(), kNegativaCena) << text.toStdString();
    }
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 0.50);
    // A typed price of 0 is a line of nothing, refused as 0.004 is; the item table's 0.00 sells.
    for (const QString text : {"555=0", "555=-0"}) {
        type(text);
        expectRefused(text, 1);
        EXPECT_EQ(window.pazinojumi.last(), kRindaBezSummas) << text.toStdString();
    }

    // In return mode the refusal says how a return takes goods back: not with a minus, which
    // there takes back a line of this receipt.
    window.saleMode = 1;
    type("555=-5");
    EXPECT_EQ(window.pazinojumi.last(), kNegativaCenaAtgriesana);
    EXPECT_FALSE(window.pazinojumi.last().contains("-daudzums"));
}

TEST_F(ItemEntryTest, UnknownCodeBeepsFiveTimesAndEmptiesTheField) {
    type("12345");
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(window.beeps, 5);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].first, kParbaudijatCaption);
    EXPECT_EQ(window.notices[0].second, "Artikuls 12345 nav atrasts !!!");
    EXPECT_EQ(window.entry, "");
    EXPECT_TRUE(window.sums.isEmpty());  // no tail
}

TEST_F(ItemEntryTest, AmountLimitQuantityZeroAndPrepaidQuantity) {
    // A line of 0.00 would move stock for no money.
    type("0*555");
    expectRefused("0*555", 0);
    EXPECT_EQ(window.pazinojumi, QStringList{kRindaBezSummas});
    window.pazinojumi.clear();

    type("100*SIMTS");  // exactly 10000
    ASSERT_EQ(lines(), 1);
    type("SIMTS=10000.01");
    expectRefused("SIMTS=10000.01", 1);
    EXPECT_EQ(window.pazinojumi, QStringList{"Summa nedrīkst pārsniegt 10 000 EUR !!!"});
    type("-100*SIMTS");  // a return is not limited
    EXPECT_EQ(lines(), 2);

    type("2*PRE");
    expectRefused("2*PRE", 2);
    type("PRE");
    ASSERT_EQ(lines(), 3);
    type("-1*PRE");
    expectRefused("-1*PRE", 3);
    EXPECT_EQ(window.dialogs, (QStringList{kPrepaidDaudzums, kPrepaidDaudzums}));
}

TEST_F(ItemEntryTest, DiscountChecksComeBeforeEverything) {
    type("555");
    window.discount = "150";
    for (const QString text : {"--", "555", ""}) {
        type(text);
        expectRefused(text, 1);
    }
    EXPECT_EQ(window.pazinojumi, (QStringList{kAtlaidesRobezas, kAtlaidesRobezas, kAtlaidesRobezas}));

    window.pazinojumi.clear();
    window.discount = " 20 ";
    window.settings.MaxAtlaide = 10;
    type("555");
    expectRefused("555", 1);
    EXPECT_EQ(window.pazinojumi, QStringList{kAtlaideKasierim});
    EXPECT_EQ(window.discountFocus, 1);

    window.discount = "10";
    type("2*555");
    ASSERT_EQ(lines(), 2);
    EXPECT_DOUBLE_EQ(line(1).Atlaide, 10);
    window.discount = "abc";  // not a number: no discount
    type("555");
    EXPECT_DOUBLE_EQ(line(2).Atlaide, 0);
}

TEST_F(ItemEntryTest, SemicolonAndBadQuantity) {
    type(";555");
    expectRefused(";555", 0);
    EXPECT_EQ(window.pazinojumi, QStringList{kSemikols});

    type("2,5*555");
    expectRefused("2,5*555", 0);  // never taken as 1
    EXPECT_EQ(window.pazinojumi.last(), ReadEntryNumber("2,5", NumberField::Quantity).refusal);
}

// A quantity or a typed price that is not a number, or more than the records hold, is refused
// with a message that names it (a decimal comma told to be typed "."), nothing added; never read
// as 1, 0.01 or the item's own price.
TEST_F(ItemEntryTest, NumbersThatAreNotNumbersAreRefusedNamingTheField) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"555=abc", "Nepareiza cena 'abc': tas nav skaitlis !!!"},
        {"555=1,49", "Nepareiza cena '1,49': decimāldaļu atdala ar punktu \".\", nevis ar komatu !!!"},
        {"999=2,15", "Nepareiza cena '2,15': decimāldaļu atdala ar punktu \".\", nevis ar komatu !!!"},
        {"555=0x10", "Nepareiza cena '0x10': tas nav skaitlis !!!"},
        {"555=1e308", "Nepareiza cena '1e308': skaitlis nedrīkst pārsniegt 1 000 000 000 !!!"},
        {"abc*555", "Nepareizs daudzums 'abc': tas nav skaitlis !!!"},
        {"1,5*555", "Nepareizs daudzums '1,5': decimāldaļu atdala ar punktu \".\", nevis ar komatu !!!"},
        {"1e10*555=0", "Nepareizs daudzums '1e10': skaitlis nedrīkst pārsniegt 1 000 000 000 !!!"},
        {"nan*555", "Nepareizs daudzums 'nan': tas nav skaitlis !!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        window.pazinojumi.clear();
        type(c.text);
        expectRefused(c.text, 0);
        EXPECT_EQ(window.pazinojumi, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(window.beeps, 0);
    }
}

// A line's amount is bounded either way, and so is what it comes to before its discount: no total
// of -inf, no line the pending receipt's file refuses. A take-back at a huge price never gets that
// far: it is at its line's own price or not at all.
TEST_F(ItemEntryTest, LineAmountsAreBoundedEitherWay) {
    type("100*SIMTS");
    ASSERT_EQ(lines(), 1);
    const QString tooMuch = "Summa nedrīkst pārsniegt 10 000 EUR !!!";
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {"-1*SIMTS=1e9", sale_messages::kAtgrieztCitaCena},
        {"-100*SIMTS=100.01", sale_messages::kAtgrieztCitaCena},
        {"1e9*555=1e9", tooMuch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        window.pazinojumi.clear();
        type(c.text);
        expectRefused(c.text, 1);
        EXPECT_EQ(window.pazinojumi, QStringList{c.message});
    }
    // A whole discount leaves an amount of 0, but not a line beyond what the file holds.
    window.discount = "100";
    type("1e9*555=2");
    expectRefused("1e9*555=2", 1);
    EXPECT_EQ(window.pazinojumi.last(), tooMuch);
    type("1e5*555=2");
    ASSERT_EQ(lines(), 2);
    EXPECT_DOUBLE_EQ(window.ceks.CekaSumma, 10000);
}

TEST_F(ItemEntryTest, GraveAccentWorksLikeEnterAndIsSwallowed) {
    EXPECT_EQ(type("555", 96), 0);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(window.entry, "");
    EXPECT_EQ(type("555", 'x'), 'x');  // other keys are typed
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(type("/", '/'), '/');  // "/" with no lines is typed too
}

TEST_F(ItemEntryTest, PaymentTextsGoToThePaymentEntry) {
    type("555");
    type("/0=5.00");
    EXPECT_EQ(window.paymentTexts, QStringList{"/0=5.00"});
    EXPECT_EQ(window.entry, "/0=5.00");  // until the payment entry takes it
}

TEST_F(ItemEntryTest, EnterAfterAStoredReceiptClearsTheOldSums) {
    window.ceks.CekaSumma = 12.5;
    window.ceks.Sanemts = 20;
    type("");
    EXPECT_EQ(window.listsCleared, 1);
    EXPECT_EQ(window.ceks.Sanemts, 0);
    EXPECT_EQ(window.sums, (QStringList{"   0.00", "   0.00", "   0.00"}));
    EXPECT_EQ(lines(), 0);
}

TEST_F(ItemEntryTest, ItemNoticeAndNoDiscountFlag) {
    window.discount = "10";
    type("4750004000014");
    ASSERT_EQ(lines(), 1);
    EXPECT_DOUBLE_EQ(line(0).Atlaide, 0);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].first, kPrecesPazinojums);
    EXPECT_EQ(window.notices[0].second, "Tabakas izstrādājumi tikai no 18 gadiem!");
    window.settings.SilentMessage = true;
    type("4750004000014");
    EXPECT_EQ(window.notices.size(), 1u);
}

TEST_F(ItemEntryTest, ADepartmentBelowOneIsRefusedAtEntry) {
    type("NOD0");
    expectRefused("NOD0", 0);
    EXPECT_EQ(window.pazinojumi, QStringList{kNodalasNr});
    window.settings.NeatrastaPreceNodala = 0;
    type("999=1.00");
    expectRefused("999=1.00", 0);
}

TEST_F(ItemEntryTest, TheFiveHundredFirstLineIsRefused) {
    for (int i = 0; i < MaxCekaRindas - 1; ++i) type("555");
    type("-");  // the void makes the 500th
    ASSERT_EQ(lines(), MaxCekaRindas);
    type("555");
    expectRefused("555", MaxCekaRindas);
    type("-");
    expectRefused("-", MaxCekaRindas);
    EXPECT_EQ(window.pazinojumi, (QStringList{kPilnsCeks, kPilnsCeks}));
}

TEST_F(ItemEntryTest, AnnulEntriesClearTheScreenWithNoLines) {
    type("vv");
    EXPECT_EQ(window.screensCleared, 1);
    type("--");
    EXPECT_EQ(window.screensCleared, 2);
    EXPECT_EQ(window.entry, "");
}

// The return check as a table.
struct ReturnCase {
    const char* text;
    bool allowed;
};

TEST(CheckAtgriezDaudzumsTest, ComparesWithTheArticleOnTheReceipt) {
    std::array<TCekaRinda, 3> receipt{};
    for (TCekaRinda& line : receipt) line.Iepakojums = 1;
    receipt[0].Artikuls = "123";
    receipt[0].Daudzums = 1;
    receipt[1].Artikuls = "456";
    receipt[1].Daudzums = 5;
    receipt[2].Artikuls = "123";
    receipt[2].Daudzums = 0.5;
    for (const ReturnCase c : {ReturnCase{"-2*123", false}, ReturnCase{"-1.5*123", true}, ReturnCase{"-1*123", true},
                               ReturnCase{"-2*", false}, ReturnCase{"2*123", false}, ReturnCase{"-x*123", true},
                               ReturnCase{"-abc", true}, ReturnCase{"-5*456", true}, ReturnCase{"-6*456", false},
                               ReturnCase{"-1*789", false}})
        EXPECT_EQ(CheckAtgriezDaudzums(c.text, receipt), c.allowed) << c.text;
}

// A negative quantity takes back what the receipt holds, however the text is written: blanks
// before it (an order's line), a typed price after the code.
TEST(ParseItemEntryTest, EveryNegativeQuantityIsATakeBack) {
    const WeighedLabelFormat none;
    const struct {
        const char* text;
        double takenBack;
        const char* article;
    } cases[] = {
        {"-3*123", 3, "123"},      {" -3*123", 3, "123"},        {"  -3.000*123=    5.00", 3, "123"},
        {"3*123", 0, "123"},       {"-x*123", 0, "123"},         {"-abc", 0, ""},
        {"--", 0, ""},             {"-0*123", 0, "123"},
    };
    for (const auto& c : cases) {
        const ItemEntry e = ParseItemEntry(QString::fromLatin1(c.text), none);
        EXPECT_EQ(e.TakenBack, c.takenBack) << c.text;
        EXPECT_EQ(e.Artikuls, QString::fromLatin1(c.article)) << c.text;
    }
    std::array<TCekaRinda, 1> receipt{};
    receipt[0].Artikuls = "123";
    receipt[0].Daudzums = 2;
    receipt[0].Iepakojums = 1;
    EXPECT_EQ(FindTakeBack(2, "123", std::nullopt, 0, receipt).refusal, TakeBackRefusal::None);
    EXPECT_EQ(FindTakeBack(3, "123", std::nullopt, 0, receipt).refusal, TakeBackRefusal::Quantity);
    EXPECT_EQ(FindTakeBack(1, "456", std::nullopt, 0, receipt).refusal, TakeBackRefusal::Quantity);
}

// A take-back takes back a line the receipt holds, at its own price, discount and pack factor.
TEST(ItemEntryTakeBackTest, TakesBackTheReceiptsOwnLine) {
    const auto line = [](double cena, double daudzums, double atlaide = 0, bool nedot = false, double iepakojums = 1) {
        TCekaRinda l;
        l.Artikuls = "123";
        l.Cena = cena;
        l.Daudzums = daudzums;
        l.Atlaide = atlaide;
        l.Iepakojums = iepakojums;
        l.NedotAtlaidi = nedot;
        return l;
    };
    using R = TakeBackRefusal;
    const struct {
        const char* what;
        std::vector<TCekaRinda> receipt;
        double quantity;
        std::optional<double> price;
        double discount;
        R refusal;
        double cena, atlaide;
    } cases[] = {
        {"no price typed: the line's", {line(1.49, 1)}, 1, {}, 0, R::None, 1.49, 0},
        {"its own price typed", {line(1.49, 1)}, 1, 1.49, 0, R::None, 1.49, 0},
        {"a higher price", {line(1.49, 1)}, 1, 5, 0, R::PriceOrDiscount, 0, 0},
        {"a lower price", {line(1.49, 1)}, 1, 0.01, 0, R::PriceOrDiscount, 0, 0},
        {"the line's discount, none typed", {line(2.00, 2, 10)}, 1, {}, 0, R::None, 2.00, 10},
        {"the line's discount typed", {line(2.00, 2, 10)}, 1, {}, 10, R::None, 2.00, 10},
        {"another discount typed", {line(2.00, 2, 10)}, 1, {}, 50, R::PriceOrDiscount, 0, 0},
        {"a discount on a line that takes none", {line(5.20, 1, 0, true)}, 1, {}, 10, R::None, 5.20, 0},
        {"the second line's price", {line(1.49, 1), line(0.99, 1)}, 1, 0.99, 0, R::None, 0.99, 0},
        {"more than the line at that price", {line(1.49, 1), line(0.99, 1)}, 2, 0.99, 0, R::Quantity, 0, 0},
        {"the first line taken back already", {line(1.49, 1), line(1.49, -1), line(0.99, 1)}, 1, {}, 0, R::None, 0.99, 0},
        {"two boxes of a receipt with one", {line(0.65, 1, 0, false, 12), line(0.65, 1)}, 24, {}, 0, R::Quantity, 0, 0},
        {"another article", {line(1.49, 1)}, 1, {}, 0, R::Quantity, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString article = std::string_view(c.what) == "another article" ? "456" : "123";
        const TakeBack back = FindTakeBack(c.quantity, article, c.price, c.discount, c.receipt);
        EXPECT_EQ(back.refusal, c.refusal);
        if (c.refusal != R::None) continue;
        EXPECT_DOUBLE_EQ(back.line.Cena, c.cena);
        EXPECT_DOUBLE_EQ(back.line.Atlaide, c.atlaide);
    }
}

TEST(ParseItemEntryTest, DecodesTheCommandLanguage) {
    const WeighedLabelFormat none;
    EXPECT_EQ(ParseItemEntry("3*vv", none).Kind, EntryKind::Annul);
    EXPECT_EQ(ParseItemEntry("--x", none).Kind, EntryKind::Annul);
    EXPECT_EQ(ParseItemEntry("-", none).Kind, EntryKind::VoidLast);
    EXPECT_EQ(ParseItemEntry("", none).Kind, EntryKind::Nothing);
    EXPECT_EQ(ParseItemEntry("=5", none).Kind, EntryKind::Nothing);
    EXPECT_EQ(ParseItemEntry("2*/0=1", none).Kind, EntryKind::Payment);
    const ItemEntry both = ParseItemEntry(" 1.5e1 *ABC= 2.25 ", none);
    EXPECT_EQ(both.Kind, EntryKind::Item);
    EXPECT_DOUBLE_EQ(both.Daudzums, 15);
    EXPECT_EQ(both.Artikuls, "ABC");
    EXPECT_TRUE(both.TypedPrice);
    EXPECT_DOUBLE_EQ(both.Cena, 2.25);
    EXPECT_FALSE(ParseEntryNumber("1,5").has_value());
    EXPECT_FALSE(ParseEntryNumber("inf").has_value());
    EXPECT_FALSE(ParseEntryNumber("").has_value());
    EXPECT_DOUBLE_EQ(*ParseEntryNumber("-.5"), -0.5);

    WeighedLabelFormat labels;
    labels.SvaruPrefix = "21";
    labels.ArtikulaStart = 2;
    labels.ArtikulaGarums = 5;
    labels.SvaraStart = 8;
    labels.SvaraGarums = 5;
    // A code with blanks around it is the code ("nav atrasts" for " 4750001000031" after a key
    // pressed in a closing dialog); a label after a blank is still a label.
    EXPECT_EQ(ParseItemEntry(" 4750001000031", none).Artikuls, "4750001000031");
    EXPECT_EQ(ParseItemEntry("2*  ABC  = 2.25", none).Artikuls, "ABC");
    EXPECT_EQ(ParseItemEntry("4750001000031 ", none).Artikuls, "4750001000031");
    EXPECT_TRUE(ParseItemEntry(" 2112345012345", labels).Label);
    const ItemEntry label = ParseItemEntry("2112345012345", labels);
    EXPECT_TRUE(label.Label);
    EXPECT_EQ(label.Artikuls, "11234");
    EXPECT_DOUBLE_EQ(label.Daudzums, 1.234);
    const ItemEntry bad = ParseItemEntry("21123450x2345", labels);
    EXPECT_FALSE(bad.LabelError.isEmpty());
    // The weight field is digits only: a sign, a blank, a point or an exponent make no weight.
    for (const char* text : {"2112345-12345", "2112345+12345", "2112345 1234 ", "211234501.234", "2112345001e1 "}) {
        const ItemEntry notALabel = ParseItemEntry(QString::fromLatin1(text), labels);
        EXPECT_TRUE(notALabel.Label) << text;
        EXPECT_FALSE(notALabel.LabelError.isEmpty()) << text;
        EXPECT_EQ(notALabel.TakenBack, 0) << text;
    }
}

}  // namespace
