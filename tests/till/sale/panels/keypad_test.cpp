// The touch keypads' caption rule, and deleting a line of the open receipt by its list row.
#include "keypad.h"
#include "receipt_list.h"
#include "sale_engine.h"

#include <gtest/gtest.h>

namespace {

TEST(Keypad, CaptionRule) {
    const struct {
        const char* before;
        const char* caption;
        const char* after;  // nullptr: Enter, left to the keypad's owner
    } cases[] = {
        {"12", "3", "123"},       {"12", "00", "1200"},        {"12", ".", "12."},          {"12", "&7", "127"},
        {"12", "C", ""},          {"12", "&C", ""},            {"12", "<-", "1"},           {"", "<-", ""},
        {"12", "<- Dzēst", "1"},  {"12", "Daudzums *", "12*"}, {"", "Cena =", "="},         {"2", "Cena =", "2="},
        {"12", "Enter", nullptr}, {"12", "&Enter", nullptr},   {"x", "Citi", ""},
    };
    for (const auto& c : cases) {
        const std::optional<QString> text = KeypadText(QString::fromUtf8(c.before), QString::fromUtf8(c.caption));
        if (c.after) EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.before << " + " << c.caption;
        else EXPECT_FALSE(text) << c.before << " + " << c.caption;
    }
}

TEST(Keypad, RowKeyIsTheRowsEnd) {
    EXPECT_EQ(RindasIndekss("Maize" + RindasAtslega(3)), 3);
    EXPECT_EQ(RindasIndekss("A|1| nosaukums" + RindasAtslega(4)), 4);  // a name holding "|"
    EXPECT_EQ(RindasIndekss(""), -1);
    EXPECT_EQ(RindasIndekss("A|1| nosaukums"), -1);
    EXPECT_EQ(RindasIndekss("||"), -1);
}

TEST(Keypad, DeletingALineMovesTheLaterOnesWhole) {
    TCekasStavoklis r;
    for (int i = 0; i < 5; ++i) {
        TCekaRinda& line = r.CekaRindas[std::size_t(i)];
        line.Artikuls = QString::number(i);
        line.Cena = i;
        line.Pazinojums = "P" + QString::number(i);
        line.PrepaidRef = "R" + QString::number(i);
        line.PrepaidAtbilde = "V" + QString::number(i);
        line.Tara = i == 3;
    }
    r.RinduSkaits = 5;
    ASSERT_TRUE(DzestRindu(r, 1));
    ASSERT_EQ(r.RinduSkaits, 4);
    const char* expected[] = {"0", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) {
        const TCekaRinda& line = r.CekaRindas[std::size_t(i)];
        EXPECT_EQ(line.Artikuls, expected[i]);
        EXPECT_EQ(line.Pazinojums, QString("P") + expected[i]);
        EXPECT_EQ(line.PrepaidRef, QString("R") + expected[i]);
        EXPECT_EQ(line.PrepaidAtbilde, QString("V") + expected[i]);
    }
    EXPECT_TRUE(r.CekaRindas[2].Tara);
    EXPECT_TRUE(r.CekaRindas[4].Artikuls.isEmpty());  // no copy of the last line left behind
    EXPECT_FALSE(DzestRindu(r, 4));
    EXPECT_FALSE(DzestRindu(r, -1));
    EXPECT_EQ(r.RinduSkaits, 4);
}

// An order line leaves the receipt with the line that charges it; the later ones follow their
// lines; an order left with no charged line takes its lines of nothing back; and the positions
// survive the pending file, so a receipt brought back at a start deletes the same way.
TEST(Keypad, DeletingALineTakesItsOrderLineOffTheReceipt) {
    TCekasStavoklis r;
    r.RinduSkaits = 4;  // line 0 typed by the cashier, 1 and 3 of order 7, 2 of order 8
    r.OrderLines = {{7, 70, 1}, {7, 71, -1}, {8, 80, 2}, {8, 81, -1}, {7, 72, 3}};
    r.OrderLines = OrderLinesFrom(OrderLinesJson(r.OrderLines));
    const auto left = [&] {
        std::vector<std::pair<int, int>> isnLine;
        for (const OrderLineOnReceipt& line : r.OrderLines) isnLine.emplace_back(line.isn, line.line);
        return isnLine;
    };
    ASSERT_TRUE(DzestRindu(r, 0));
    EXPECT_EQ(left(), (std::vector<std::pair<int, int>>{{70, 0}, {71, -1}, {80, 1}, {81, -1}, {72, 2}}));
    ASSERT_TRUE(DzestRindu(r, 1));
    EXPECT_EQ(left(), (std::vector<std::pair<int, int>>{{70, 0}, {71, -1}, {72, 1}}));
    ASSERT_TRUE(DzestRindu(r, 0));
    EXPECT_EQ(left(), (std::vector<std::pair<int, int>>{{71, -1}, {72, 0}}));
    ASSERT_TRUE(DzestRindu(r, 0));
    EXPECT_TRUE(left().empty());
}

// A return by receipt number whose every line is deleted is no longer one.
TEST(Keypad, DeletingEveryLineOfAReturnByNumberEndsIt) {
    TCekasStavoklis r;
    r.RinduSkaits = 2;
    r.returnedReceipt = 7;
    ASSERT_TRUE(DzestRindu(r, 0));
    EXPECT_EQ(r.returnedReceipt, 7);
    ASSERT_TRUE(DzestRindu(r, 0));
    EXPECT_EQ(r.returnedReceipt, 0);
}

// Money the terminal moved stands on the receipt: no line leaves it until it is paid. A return
// by receipt number: a take-back naming one row counts on that row's line, though another row
// sold the same goods.
TEST(Keypad, DeletingIsRefusedWhereTheReceiptCountsOnTheLine) {
    const auto line = [](int isn, double daudzums, std::optional<long long> cents = {}) {
        TCekaRinda l;
        l.Artikuls = "A1";
        l.Cena = 2.15;
        l.Daudzums = daudzums;
        l.Iepakojums = 1;
        l.Nodala = 1;
        l.AtgrIsn = isn;
        l.TakenBackCents = cents;
        return l;
    };
    TCekasStavoklis r;
    r.CekaRindas[0] = line(0, 1);
    r.RinduSkaits = 1;
    r.approvedCards.push_back({2.15, 1, "T1"});
    EXPECT_EQ(DzesanasAtteikums(r, 0), sale_messages::kRindasNemainamas);
    EXPECT_FALSE(DzestRindu(r, 0));
    EXPECT_EQ(r.RinduSkaits, 1);

    TCekasStavoklis back;
    back.returnedReceipt = 7;
    back.CekaRindas[0] = line(11, 1);
    back.CekaRindas[1] = line(12, 1);
    back.CekaRindas[2] = line(11, -1, -215);
    back.RinduSkaits = 3;
    EXPECT_EQ(DzesanasAtteikums(back, 0), kDzestAtgriezto);
    EXPECT_FALSE(DzestRindu(back, 0));
    EXPECT_EQ(DzesanasAtteikums(back, 1), QString());
    EXPECT_EQ(DzesanasAtteikums(back, 2), QString());
    ASSERT_TRUE(DzestRindu(back, 1));
    EXPECT_EQ(back.RinduSkaits, 2);
    EXPECT_EQ(back.CekaRindas[1].TakenBackCents, -215);
}

}  // namespace
