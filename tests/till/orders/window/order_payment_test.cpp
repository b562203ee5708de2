// Paying orders at the till on the real sale window: the lines and their discounts on the
// receipt, the customer and the note on every journal row, and the order marked paid only when
// the receipt that carries its lines was stored; the whole road from Ctrl+P to the paper.
#include "orders_window.h"

#include "fmproc.h"
#include "order_corrections.h"
#include "order_entry.h"
#include "order_merge.h"
#include "order_payment.h"
#include "payment_entry.h"
#include "password_dlg.h"
#include "pending_receipt.h"
#include "printer_sim.h"

#include <QTest>

#include <tuple>

namespace {

class OrderPayment : public OrdersWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OrdersWindow::SetUp());
        // ADMIN may choose customers only by scanning; the order's customer is typed by the window.
        PasswordDlg->KlElektron = false;
    }

    // Stores an order line as the window would have, for order `nr` at table 3 of Anna.
    int line(int nr, const char* artikuls, double cena, double daudzums, double atlaide, const QVariant& klKods = {},
             const QVariant& dzests = {}) {
        exec("INSERT INTO O_PASUT (DATUMS, PASUT_NR, GALDS, BARMENIS, ARTIKULS, CENA, DAUDZUMS, ATLAIDE, APMAKSATS, KL_KODS, "
             "DZESTS) VALUES ('2026-03-02', :N, '3', 'Anna', :A, :C, :Q, :AT, 'F', :K, :D)",
             {{"N", nr}, {"A", artikuls}, {"C", cena}, {"Q", daudzums}, {"AT", atlaide}, {"K", klKods}, {"D", dzests}});
        return value("SELECT MAX(ISN) FROM O_PASUT").toInt();
    }

    // Pays the order of the list's last line with this text.
    void pay(const QString& text) {
        f().RefreshPasutijumi(0);
        type(text);
    }

    // Typed into the sale window's item field and confirmed, as the cashier would.
    void atTheSaleWindow(const QString& text) {
        w().edArtikuls->setText(text);
        w().edArtikulsKeyPress(13);
    }

    std::vector<QString> paidFlags() {
        std::vector<QString> flags;
        for (const auto& row : stored()) flags.push_back(row.apmaksats);
        return flags;
    }

    // Rows of stored receipts, annulled ones left out.
    int journalRows(const QString& where = QStringLiteral("1=1")) {
        return value("SELECT COUNT(*) FROM REALIZ WHERE CEKA_NR IS NOT NULL AND (ANULETS IS NULL OR ANULETS<>'T') AND " + where)
            .toInt();
    }
};

TEST_F(OrderPayment, LinesWithTheirDiscountsTheCustomerOnceAndTheNoteOnEveryRow) {
    line(5, "101", 1.80, 2, -10, "K004");
    line(5, "102", 1.20, 1, 0, "K001");  // a later line's customer is not read
    line(5, "201", 3.90, 1, 0, {}, "T");
    line(5, "202", 7.50, 1, -20);
    open();
    pay("/0=20");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();

    QSqlQuery q = exec("SELECT ARTIKULS, DAUDZUMS, CENA, ATLAIDE, KL_KODS, CITASZINAS FROM REALIZ "
                       "WHERE CEKA_NR IS NOT NULL ORDER BY ISN");
    struct Row {
        QString artikuls;
        double daudzums, cena, atlaide;
    };
    const std::vector<Row> expected{{"101", 2, 1.80, 10}, {"102", 1, 1.20, 0}, {"202", 1, 7.50, 20}};
    for (const Row& e : expected) {
        ASSERT_TRUE(q.next()) << e.artikuls.toStdString();
        EXPECT_EQ(q.value(0).toString(), e.artikuls);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), e.daudzums);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), e.cena);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), e.atlaide);
        EXPECT_EQ(q.value(4).toString(), "K004");
        EXPECT_EQ(q.value(5).toString(), "Viesm.Anna P.Nr 5 Galds 3");
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T", "T", "T"}));
    EXPECT_TRUE(f().Lines().empty());
    EXPECT_EQ(f().shArtikuls->text(), "");
}

// Two boxes of 12 bottles typed into an order are charged and booked as the same entry at the
// sale window: 24 bottles, 15.60.
TEST_F(OrderPayment, ABoxIsChargedAsTheSaleWindowChargesIt) {
    open();
    serve("Anna", "3");
    type("2*14750002000013");
    type("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    atTheSaleWindow("2*14750002000013");
    atTheSaleWindow("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();

    QSqlQuery q = exec("SELECT CEKA_NR, ARTIKULS, DAUDZUMS, CENA FROM REALIZ WHERE DAUDZUMS IS NOT NULL ORDER BY ISN");
    for (int receipt = 0; receipt < 2; ++receipt) {
        ASSERT_TRUE(q.next()) << receipt;
        EXPECT_EQ(q.value(1).toString(), "4750002000016");
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 24);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble() * q.value(3).toDouble(), 15.60);
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T"}));
}

// What an order takes back is taken off the line it takes back from: the receipt charges the rest.
TEST_F(OrderPayment, ATakeBackIsChargedOffItsLine) {
    open();
    serve("Anna", "3");
    type("2*101");
    type("-1*101");
    ASSERT_EQ(stored().size(), 2u) << messages().texts().join(" | ").toStdString();
    type("/0=10");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE CEKA_NR IS NOT NULL").toDouble(), 1.80);
}

// A line is handed to the sale window as the order holds it: a price or a quantity with more
// decimals than the item field's usual text shows is charged as the order sums it, not refused
// (a price of 0.00) nor charged at another amount.
TEST_F(OrderPayment, ALineIsChargedAsTheOrderHoldsIt) {
    open();
    serve("Anna", "3");
    type("1000*101=0.004");
    type("0.0006*102=5000");
    ASSERT_EQ(stored().size(), 2u) << messages().texts().join(" | ").toStdString();
    type("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_NEAR(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE CEKA_NR IS NOT NULL").toDouble(), 7.00, 1e-6);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T"}));
}

// The receipt charges the discount the order stored and sums: the one the sale window gives the
// item's line (a promotion's in place of one typed, none on an item that takes none), handed over
// exactly, and no cashier's maximum bounds what a promotion gives.
TEST_F(OrderPayment, TheReceiptChargesTheDiscountTheOrderStored) {
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA, NEDOT_ATL) "
         "VALUES ('ND1', 'Bez atlaides', 'gab.', 1, 2.50, 'T')");
    const struct {
        const char *cashier, *password, *field, *text;
        double storedAtlaide, charged;
    } cases[] = {
        {"ADMIN", "1", "10", "ND1", 0, 2.50},
        // ANNA may give 10 % at most; the promotion's 15 % is the item's, as at her sale window.
        {"ANNA", "2", "", "4750003000015", -15, 1.27},
        // 12.345 % off 180.00 is 157.78 (157.77 at 12.35 %).
        {"ADMIN", "1", "12.345", "100*101", -12.345, 157.78},
    };
    open();
    for (const auto& c : cases) {
        changeCashier(c.cashier, c.password);
        messages().clear();
        serve("Anna", "3");
        f().chkNewPasut->setChecked(true);
        f().shAtlaide->setText(c.field);
        type(c.text);
        const auto rows = stored();
        ASSERT_FALSE(rows.empty()) << c.text;
        EXPECT_DOUBLE_EQ(rows.back().atlaide, c.storedAtlaide) << c.text;
        const int pasutNr = rows.back().pasutNr;
        EXPECT_NEAR(OrderLinesSum(db(), pasutNr, {}), c.charged, 0.005) << c.text;

        f().shAtlaide->clear();
        pay("/0=200");
        ASSERT_EQ(w().RinduSkaits, 0) << c.text << ": " << messages().texts().join(" | ").toStdString();
        EXPECT_NEAR(w().CekaSumma, c.charged, 1e-9) << c.text;
        // The row keeps the line's percent and a price that gives back its amount at it.
        QSqlQuery q = exec("SELECT ATLAIDE, CENA*DAUDZUMS*(1-ATLAIDE/100) FROM REALIZ WHERE DAUDZUMS IS NOT NULL AND "
                           "CEKA_NR=(SELECT MAX(CEKA_NR) FROM REALIZ)");
        ASSERT_TRUE(q.next()) << c.text;
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.0 - c.storedAtlaide) << c.text;
        EXPECT_NEAR(q.value(1).toDouble(), c.charged, 1e-9) << c.text;
        EXPECT_FALSE(q.next()) << c.text;
        EXPECT_EQ(stored().back().apmaksats, "T") << c.text;
    }
}

TEST_F(OrderPayment, AnOrderIsMarkedPaidOnlyWithItsStoredReceipt) {
    // A surcharge becomes a negative typed discount, which the till refuses: the payment text is
    // not handed over, so the receipt is not closed without that line.
    line(6, "101", 1.80, 1, 0);
    line(6, "102", 1.20, 1, 5);
    open();
    pay("/0=20");
    EXPECT_TRUE(messages().shown("Atlaide nedrīkst pārsniegt 100 % vai būt mazāka par 0"));
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"F", "F"}));
    w().AnuletCeku();

    // A payment the till refuses leaves the lines on the open receipt and the order unpaid; the
    // cashier annuls that receipt.
    exec("UPDATE O_PASUT SET ATLAIDE=0");
    messages().clear();
    pay("/");
    EXPECT_TRUE(messages().shown("Obligāti jāievada saņemtās naudas summa !!!")) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 2);
    w().AnuletCeku();
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"F", "F"}));
    EXPECT_EQ(journalRows(), 0);

    // Paid at last.
    pay("/0=5");
    EXPECT_EQ(journalRows(), 2);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T"}));
}

TEST_F(OrderPayment, AnOrderPaidLaterAtTheSaleWindowIsMarkedWithThatReceipt) {
    line(8, "101", 1.80, 1, 0);
    line(8, "102", 1.20, 1, 0);
    open();
    pay("/");  // refused: the lines wait on the open receipt
    ASSERT_EQ(w().RinduSkaits, 2);
    ASSERT_EQ(paidFlags(), (std::vector<QString>{"F", "F"}));

    // A line the waiter adds meanwhile is not on that receipt.
    line(8, "201", 3.90, 1, 0);
    atTheSaleWindow("/0=10");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows(), 2);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T", "F"}));

    // The next receipt owes the order nothing.
    exec("UPDATE O_PASUT SET APMAKSATS='F'");
    atTheSaleWindow("101");
    atTheSaleWindow("/0=5");
    EXPECT_EQ(journalRows(), 3);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"F", "F", "F"}));

    // Nor does one that follows an annulled hand-over.
    exec("UPDATE O_PASUT SET DZESTS='T' WHERE ARTIKULS='201'");
    pay("/");
    ASSERT_EQ(w().RinduSkaits, 2);
    w().AnuletCeku();
    atTheSaleWindow("101");
    atTheSaleWindow("/0=5");
    EXPECT_EQ(journalRows(), 4);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"F", "F", "F"}));
}

// A line the cashier deletes from the receipt ("Dzēst ierakstu") is not paid by it: its order
// line stays open for a later receipt, which charges it once. Lines typed at the sale window
// before the order's are deleted without touching the order's; an order whose charged lines are
// all deleted takes its line of nothing back too.
TEST_F(OrderPayment, ALineDeletedFromTheReceiptStaysOpenOnItsOrder) {
    line(16, "101", 1.80, 1, 0);
    line(16, "102", 1.20, 1, 0);
    line(16, "202", 7.50, 1, 0);
    line(17, "201", 3.90, 1, 0);
    line(17, "203", 4.20, 0, 0);
    const auto current = [&](int nr) {
        f().RefreshPasutijumi(value("SELECT MIN(ISN) FROM O_PASUT WHERE APMAKSATS='F' AND PASUT_NR=" + QString::number(nr)).toInt());
    };
    const auto deleteLineOf = [&](const char* artikuls) {
        int index = -1;
        for (int i = 0; i < w().RinduSkaits; ++i)
            if (w().CekaRindas[std::size_t(i)].Artikuls == artikuls) index = i;
        ASSERT_GE(index, 0) << artikuls;
        const int before = w().RinduSkaits;
        for (int row = 0; row < w().PirkumuSaraksts->count(); ++row)
            if (w().PirkumuSaraksts->item(row)->text().endsWith("|" + QString::number(index) + "|"))
                w().PirkumuSaraksts->setCurrentRow(row);
        w().Dzstierakstu1Click();
        ASSERT_EQ(w().RinduSkaits, before - 1) << artikuls;
    };
    open();
    atTheSaleWindow("203");
    current(17);
    type("/");  // refused: the lines wait on the open receipt
    current(16);
    type("/");
    ASSERT_EQ(w().RinduSkaits, 5) << messages().texts().join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(deleteLineOf("203"));
    ASSERT_NO_FATAL_FAILURE(deleteLineOf("102"));
    ASSERT_NO_FATAL_FAILURE(deleteLineOf("201"));
    atTheSaleWindow("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows(), 2);
    EXPECT_EQ(journalRows("ARTIKULS IN ('101', '202')"), 2);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "F", "T", "F", "F"}));

    // Paid again, each order charges what it still owes, once.
    current(16);
    type("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    current(17);
    type("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows(), 4);
    EXPECT_EQ(journalRows("ARTIKULS='102'"), 1);
    EXPECT_EQ(journalRows("ARTIKULS='201'"), 1);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T", "T", "T", "T"}));
}

// An order line voided ("-") or taken back at the sale window is paid by the receipt only for what
// is left of it there: voided whole it stays unpaid, taken back in part it is paid for the rest and
// what came off stays on the order as an unpaid line; a take-back comes off the cashier's own
// lines of the goods first. The receipt stored late from the pending file marks the same. Paid
// again, the order charges what it still owes, once.
TEST_F(OrderPayment, AVoidOrTakeBackOfAnOrdersLineLeavesItUnpaidForWhatCameOff) {
    struct Row {
        QString artikuls;
        double daudzums;
        QString apmaksats;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> order;  // article, quantity
        std::vector<QString> before, after;                // typed at the sale window before and after the hand-over
        bool storedLater;                                  // the first receipt's rows refused, stored with the next
        std::vector<Row> rows;                             // the order's lines after the first receipt, by key
        double charged;                                    // what the first receipt took for its goods
    };
    const std::vector<Case> cases{
        {"void of an order's line", {{"101", 1}, {"102", 1}}, {}, {"-"}, false,
         {{"101", 1, "T"}, {"102", 1, "F"}}, 1.80},
        {"void of that void", {{"101", 1}, {"102", 1}}, {}, {"-", "-"}, false,
         {{"101", 1, "T"}, {"102", 1, "T"}}, 3.00},
        {"part taken back", {{"101", 3}}, {}, {"-1*101"}, false,
         {{"101", 2, "T"}, {"101", 1, "F"}}, 3.60},
        {"part taken back, stored later", {{"101", 3}}, {}, {"-1*101"}, true,
         {{"101", 2, "T"}, {"101", 1, "F"}}, 3.60},
        {"whole line taken back", {{"101", 2}, {"102", 1}}, {}, {"-2*101"}, false,
         {{"101", 2, "F"}, {"102", 1, "T"}}, 1.20},
        {"take-back and its void", {{"101", 2}}, {}, {"-1*101", "-"}, false,
         {{"101", 2, "T"}}, 3.60},
        {"the cashier's own line first", {{"101", 1}}, {"2*101"}, {"-2*101"}, false,
         {{"101", 1, "T"}}, 1.80},
        // The goods sent to the bar before their take-back was typed: the two are not joined.
        {"the order's own take-back", {{"101", 3}, {"101", -1}}, {}, {"-1*101"}, false,
         {{"101", 2, "T"}, {"101", -1, "T"}, {"101", 1, "F"}}, 1.80},
    };
    const std::filesystem::path pending = std::filesystem::current_path() / kPendingReceiptFile;
    const auto charged = [&](int cekaNr) {
        return value("SELECT COALESCE(SUM(CENA*DAUDZUMS), 0) FROM REALIZ WHERE CEKA_NR=:N", {{"N", cekaNr}}).toDouble();
    };
    open();
    int nr = 30, cekaNr = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        ++nr;
        for (const auto& [artikuls, daudzums] : c.order) line(nr, artikuls, artikuls == QStringLiteral("101") ? 1.80 : 1.20, daudzums, 0);
        exec("UPDATE O_PASUT SET PRN_BARS='T' WHERE DAUDZUMS>0 AND PASUT_NR=:N", {{"N", nr}});
        for (const QString& text : c.before) atTheSaleWindow(text);
        f().RefreshPasutijumi(value("SELECT MIN(ISN) FROM O_PASUT WHERE PASUT_NR=" + QString::number(nr)).toInt());
        type("/");  // refused: the lines wait on the open receipt
        for (const QString& text : c.after) atTheSaleWindow(text);
        if (c.storedLater) {
            exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
            exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN IF (NEW.CEKA_NR = " + QString::number(cekaNr + 1) +
                 ") THEN EXCEPTION E_REFUSED; END");
        }
        atTheSaleWindow("/0=50");
        ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
        ++cekaNr;
        if (c.storedLater) {
            EXPECT_TRUE(std::filesystem::exists(pending));
            EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE APMAKSATS='T' AND PASUT_NR=" + QString::number(nr)).toInt(), 0);
            exec("ALTER TRIGGER T_REFUSE INACTIVE");
            atTheSaleWindow("102");
            atTheSaleWindow("/0=50");
            ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
            EXPECT_FALSE(std::filesystem::exists(pending));
            ++cekaNr;
            exec("DROP TRIGGER T_REFUSE");
            exec("DROP EXCEPTION E_REFUSED");
        }
        EXPECT_NEAR(charged(c.storedLater ? cekaNr - 1 : cekaNr), c.charged, 1e-6);
        std::vector<Row> rows;
        QSqlQuery q = exec("SELECT ARTIKULS, DAUDZUMS, APMAKSATS FROM O_PASUT WHERE PASUT_NR=" + QString::number(nr) + " ORDER BY ISN");
        while (q.next()) rows.push_back({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toString()});
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].artikuls, c.rows[i].artikuls) << i;
            EXPECT_NEAR(rows[i].daudzums, c.rows[i].daudzums, 1e-9) << i;
            EXPECT_EQ(rows[i].apmaksats, c.rows[i].apmaksats) << i;
        }

        // Paid again: what the order still owes, once.
        double owed = 0;
        for (const Row& row : c.rows)
            if (row.apmaksats == "F") owed += row.daudzums * (row.artikuls == "101" ? 1.80 : 1.20);
        if (owed == 0) continue;
        f().RefreshPasutijumi(value("SELECT MIN(ISN) FROM O_PASUT WHERE APMAKSATS='F' AND PASUT_NR=" + QString::number(nr)).toInt());
        type("/0=50");
        ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
        ++cekaNr;
        EXPECT_NEAR(charged(cekaNr), owed, 1e-6);
        EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE APMAKSATS<>'T' AND PASUT_NR=" + QString::number(nr)).toInt(), 0);
    }
}

// A take-back in an order keeps the goods it comes off: deleting the line it counts on, or moving
// it apart from the take-back (either of them), is refused with a message, as a receipt refuses
// to delete a line a take-back counts on; a line the take-back does not need goes. A join that
// would move a take-back ahead of the goods it comes off leaves its lines apart (each join keeps
// its first line's price and discount). Every order left is then paid whole, none refused.
TEST_F(OrderPayment, ATakeBackInAnOrderKeepsTheGoodsItComesOff) {
    enum Act { Delete, Move, Pay };
    struct Case {
        const char* name;
        std::vector<std::tuple<double, QVariant>> order;  // quantities of 101 in order 21 (the bar flag)
        Act act;
        std::vector<int> lines;  // the lines acted on, by their place in `order`
        QString refusal;         // empty: done
    };
    const std::vector<Case> cases{
        {"delete the goods", {{2, {}}, {-1, {}}}, Delete, {0}, kDeleteLineTakenBack},
        {"delete the take-back", {{2, {}}, {-1, {}}}, Delete, {1}, {}},
        {"delete goods not needed", {{1, {}}, {2, {}}, {-1, {}}}, Delete, {0}, {}},
        {"move the goods", {{2, {}}, {-1, {}}}, Move, {0}, kMoveLinesTakenBack},
        {"move the take-back", {{2, {}}, {-1, {}}}, Move, {1}, kMoveLinesTakenBack},
        {"move both", {{2, {}}, {-1, {}}}, Move, {0, 1}, {}},
        // Merged in unsent, ahead of the goods sent to the bar: joined, the take-back would come first.
        {"join", {{1, {}}, {2, "T"}, {-2, {}}}, Pay, {}, {}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM O_PASUT");
        const int lastReceipt = value("SELECT COALESCE(MAX(CEKA_NR), 0) FROM REALIZ").toInt();
        std::vector<int> isns;
        for (const auto& [daudzums, bars] : c.order) {
            isns.push_back(line(21, "101", 1.80, daudzums, 0));
            exec("UPDATE O_PASUT SET PRN_BARS=:B WHERE ISN=:I", {{"B", bars}, {"I", isns.back()}});
        }
        const auto rows = [&] {
            QStringList all;
            for (const Stored& row : stored()) all << QString::number(row.daudzums) + ":" + QString::number(row.pasutNr) + row.dzests;
            return all;
        };
        const QStringList before = rows();
        f().RefreshPasutijumi(isns.front());
        messages().clear();
        if (c.act == Delete) {
            f().RefreshPasutijumi(isns[std::size_t(c.lines.front())]);
            if (c.refusal.isEmpty()) messages().answerNext(platform::ui::No);
            f().btDzestClick();
        } else if (c.act == Move) {
            QItemSelectionModel* marks = f().grdO_PASUT->selectionModel();
            marks->clearSelection();
            for (const int at : c.lines)
                for (int row = 0; row < int(f().Lines().size()); ++row)
                    if (f().Lines()[std::size_t(row)].isn == isns[std::size_t(at)])
                        marks->select(f().grdO_PASUT->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            f().BitBtn2->click();
        }
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages().texts(), QStringList{c.refusal});
            EXPECT_EQ(rows(), before);
        }

        // Every order left is paid whole: what its live lines hold, charged once.
        const double owed = value("SELECT SUM(CENA*DAUDZUMS) FROM O_PASUT WHERE DZESTS IS NULL").toDouble();
        for (int guard = 0; guard < 3; ++guard) {
            const QVariant unpaid = value("SELECT MIN(ISN) FROM O_PASUT WHERE APMAKSATS='F' AND DZESTS IS NULL");
            if (unpaid.isNull()) break;
            messages().clear();
            f().RefreshPasutijumi(unpaid.toInt());
            type("/0=20");
            ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
        }
        EXPECT_EQ(value("SELECT COUNT(*) FROM O_PASUT WHERE APMAKSATS<>'T'").toInt(), 0) << messages().texts().join(" | ").toStdString();
        EXPECT_NEAR(value("SELECT COALESCE(SUM(CENA*DAUDZUMS), 0) FROM REALIZ WHERE CEKA_NR>:N", {{"N", lastReceipt}}).toDouble(),
                    owed, 1e-6);
    }
}

// A price or quantity typed into the order with more decimals than the hand-over's usual two and
// three is charged as the order shows it, not rounded on the way to the receipt.
TEST_F(OrderPayment, APriceWithMoreDecimalsIsChargedAsTheOrderShowsIt) {
    open();
    serve("Anna", "3");
    type("10*101=1.234");
    type("0.0005*102=1000");
    ASSERT_EQ(stored().size(), 2u) << messages().texts().join(" | ").toStdString();
    ASSERT_DOUBLE_EQ(stored()[0].cena, 1.234);
    const double shown = value("SELECT SUM(DAUDZUMS*CENA) FROM O_PASUT").toDouble();
    type("/0=20");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE CEKA_NR IS NOT NULL").toDouble(), shown);
    EXPECT_DOUBLE_EQ(value("SELECT CENA FROM REALIZ WHERE ARTIKULS='101' AND CEKA_NR IS NOT NULL").toDouble(), 1.234);
    EXPECT_DOUBLE_EQ(value("SELECT DAUDZUMS FROM REALIZ WHERE ARTIKULS='102' AND CEKA_NR IS NOT NULL").toDouble(), 0.0005);
}

// The lines the sale window took before it refused one are paid with the receipt that carries
// them, wherever it is paid; the refused line stays unpaid for another receipt.
TEST_F(OrderPayment, LinesTakenBeforeARefusedOneArePaidWithTheirReceipt) {
    line(10, "101", 1.80, 1, 0);
    line(10, "102", 1.20, 1, 5);  // a surcharge: refused
    open();
    pay("/0=20");
    ASSERT_EQ(w().RinduSkaits, 1);
    w().edAtlaide->clear();  // the refused surcharge is still in the discount field
    atTheSaleWindow("/0=5");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows(), 1);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "F"}));
}

// An order's line at a negative price (kept from before the orders window refused one) is refused
// at the sale window like a typed one: no money paid out through the order, and the line stays
// unpaid.
TEST_F(OrderPayment, ALineAtANegativePriceIsRefusedAndStaysUnpaid) {
    line(10, "101", 1.80, 1, 0);
    line(10, "102", -5, 1, 0);
    open();
    pay("/0=20");
    ASSERT_EQ(w().RinduSkaits, 1);
    EXPECT_TRUE(messages().shown(sale_messages::kNegativaCena)) << messages().texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(w().CekaSumma, 1.80);
    atTheSaleWindow("/0=5");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows("CENA < 0"), 0);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "F"}));
}

// A line of nothing (quantity 0) charges nothing and is no receipt line: it is paid with the
// receipt of the rest. An order of nothing alone is no receipt at all, and no customer's deposit.
TEST_F(OrderPayment, ALineOfNothingIsPaidWithTheRest) {
    line(10, "101", 1.80, 1, 0);
    line(10, "102", 1.20, 0, 0);
    open();
    pay("/0=5");
    ASSERT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows(), 1);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T"}));

    line(11, "102", 1.20, 0, 0);
    pay("/0=5");
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(journalRows(), 1);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T", "F"}));
}

TEST_F(OrderPayment, AMarkingThatFailsIsToldAndTheReceiptStands) {
    line(9, "101", 1.80, 1, 0);
    exec("CREATE EXCEPTION ORDERS_LOCKED 'orders are locked'");
    exec("CREATE TRIGGER O_PASUT_LOCKED FOR O_PASUT BEFORE UPDATE AS BEGIN EXCEPTION ORDERS_LOCKED; END");
    open();
    pay("/0=5");
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(journalRows(), 1);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"F"}));
    EXPECT_TRUE(messages().texts().join(" | ").contains("orders are locked")) << messages().texts().join(" | ").toStdString();
}

TEST_F(OrderPayment, ALineAddedToAPaidOrderIsChargedAlone) {
    line(7, "101", 1.80, 1, 0);
    TPasutijumi& form = open();
    pay("/0=5");
    ASSERT_EQ(journalRows(), 1);

    // All lines listed; the paid one is the current line, so the next joins its order.
    form.AtlaseApmaksa->Item(2)->click();
    serve("Anna", "3");
    type("201");
    ASSERT_EQ(stored().back().pasutNr, 7);
    type("/0=5");
    EXPECT_EQ(journalRows(), 2);
    EXPECT_EQ(journalRows("ARTIKULS='101'"), 1);
    EXPECT_EQ(journalRows("ARTIKULS='201'"), 1);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T"}));
}

// The waiter pays the order, the till refuses the bare "/", and the waiter pays it again with
// money: the lines already on the open receipt are not handed a second time (the waiter is told),
// so the receipt charges them once.
TEST_F(OrderPayment, LinesOnTheOpenReceiptAreNotHandedAgain) {
    line(11, "101", 1.80, 1, 0);
    line(11, "102", 1.20, 1, 0);
    open();
    pay("/");
    ASSERT_EQ(w().RinduSkaits, 2);
    messages().clear();
    pay("/0=10");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_TRUE(messages().shown(kLinesOnReceiptMessage)) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(journalRows(), 2);
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE CEKA_NR IS NOT NULL").toDouble(), 3.00);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T"}));
}

// A unit of the same article added while the order's line waits on the open receipt is not joined
// into that line by the bill ("Rēķins") or the payment: both units are charged.
TEST_F(OrderPayment, ALineAddedWhileTheOrderIsOnTheReceiptIsNotJoinedIntoIt) {
    line(12, "101", 1.80, 1, 0);
    TPasutijumi& form = open();
    pay("/");
    ASSERT_EQ(w().RinduSkaits, 1);
    serve("Anna", "3");
    type("101");
    ASSERT_EQ(stored().size(), 2u);
    ASSERT_EQ(stored()[1].pasutNr, 12);
    ASSERT_DOUBLE_EQ(stored()[1].cena, 1.80);
    form.btPrnRekinsClick();
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_DOUBLE_EQ(stored()[0].daudzums, 1);

    type("/0=10");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA*DAUDZUMS) FROM REALIZ WHERE CEKA_NR IS NOT NULL").toDouble(), 3.60);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T"}));
}

// Lines on the open receipt are neither merged into another order, moved into a new one nor
// deleted (the waiter is told) until the receipt is annulled; then they are free again.
TEST_F(OrderPayment, LinesOnTheOpenReceiptAreNotMergedMovedOrDeletedUntilItIsAnnulled) {
    const int handed = line(13, "101", 1.80, 1, 0);
    line(14, "102", 1.20, 1, 0);
    TPasutijumi& form = open();
    form.AtlaseApmaksa->Item(2)->click();  // every line, paid or not
    form.RefreshPasutijumi(handed);
    type("/");
    ASSERT_EQ(w().RinduSkaits, 1);

    const auto orders = [&] {
        QStringList rows;
        for (const Stored& row : stored()) rows << row.artikuls + ":" + QString::number(row.pasutNr) + row.dzests;
        return rows;
    };
    const auto mergeInto14 = [&] {
        form.shPasutNo->setText("13");
        form.shPasutUz->setText("14");
        form.BitBtn3->click();
    };
    const auto moveHanded = [&] {
        form.RefreshPasutijumi(handed);
        QItemSelectionModel* marks = form.grdO_PASUT->selectionModel();
        marks->clearSelection();
        for (int row = 0; row < int(form.Lines().size()); ++row)
            if (form.Lines()[std::size_t(row)].isn == handed)
                marks->select(form.grdO_PASUT->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.BitBtn2->click();
    };
    const auto deleteHanded = [&] {
        form.RefreshPasutijumi(handed);
        messages().answerNext(platform::ui::No);
        form.btDzestClick();
    };
    const struct {
        std::function<void()> act;
        QString refusal;
    } cases[] = {{mergeInto14, kMergeLinesOnReceipt}, {moveHanded, kMoveLinesOnReceipt}, {deleteHanded, kDeleteLineOnReceipt}};
    for (const auto& c : cases) {
        messages().clear();
        c.act();
        EXPECT_EQ(messages().texts(), QStringList{c.refusal});
        EXPECT_EQ(orders(), (QStringList{"101:13", "102:14"}));
    }

    w().AnuletCeku();
    messages().clear();
    mergeInto14();
    EXPECT_EQ(orders(), (QStringList{"101:14", "102:14"}));
    moveHanded();
    EXPECT_EQ(orders(), (QStringList{"101:15", "102:14"}));
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(" | ").toStdString();
    deleteHanded();
    EXPECT_EQ(orders(), (QStringList{"102:14"}));
}

// The database refuses the rows of an order's receipt after it was printed and counted: the receipt
// stays pending (the cashier told once) with its order line on it, no receipt is paid while it
// cannot be stored, and the first payment after the refusal is lifted stores it first.
TEST_F(OrderPayment, AReceiptTheDatabaseRefusedIsStoredBeforeTheNextOne) {
    line(15, "101", 1.80, 1, 0);
    exec("CREATE EXCEPTION E_REFUSED 'rows refused'");
    exec("CREATE TRIGGER T_REFUSE FOR REALIZ BEFORE INSERT AS BEGIN IF (NEW.CEKA_NR = 42) THEN EXCEPTION E_REFUSED; END");
    const std::filesystem::path pending = std::filesystem::current_path() / kPendingReceiptFile;
    open();
    pay("/0=5");
    EXPECT_EQ(w().RinduSkaits, 0);
    EXPECT_EQ(messages().texts().join(" | ").count(StoredLaterMessage(42)), 1) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(record("CEKANRCOUN").toInt(), 42);
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "42S");
    EXPECT_TRUE(std::filesystem::exists(pending));
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"F"}));

    // The order's line is on that receipt: not handed again; nor is another receipt paid.
    messages().clear();
    pay("/0=5");
    EXPECT_TRUE(messages().shown(kLinesOnReceiptMessage)) << messages().texts().join(" | ").toStdString();
    atTheSaleWindow("102");
    atTheSaleWindow("/0=5");
    EXPECT_TRUE(messages().shown(NotYetStoredMessage(42))) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(w().RinduSkaits, 1);
    EXPECT_EQ(record("CEKANRCOUN").toInt(), 42);
    EXPECT_EQ(journalRows(), 0);

    exec("ALTER TRIGGER T_REFUSE INACTIVE");
    messages().clear();
    atTheSaleWindow("/0=5");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();
    EXPECT_EQ(record("CEKANRCOUN").toInt(), 43);
    EXPECT_EQ(journalRows("CEKA_NR=42 AND ARTIKULS='101'"), 1);
    EXPECT_EQ(journalRows("CEKA_NR=43 AND ARTIKULS='102'"), 1);
    EXPECT_EQ(journalRows(), 2);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T"}));
    EXPECT_EQ(record("CSLEGSANA").trimmed(), "");
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_FALSE(messages().texts().join(" | ").contains(StoredLaterMessage(42)));
}

TEST_F(OrderPayment, FromCtrlPToThePaper) {
    QAction* menu = w().findChild<QAction*>("Pastjumasastdana1");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->shortcut(), QKeySequence("Ctrl+P"));
    // The menu's keys reach the window that has the focus, as on the till's screen.
    w().show();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 5000));
    w().edArtikuls->setFocus();
    QTest::keyClick(w().edArtikuls, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(Pasutijumi);
    TPasutijumi& form = f();
    ASSERT_TRUE(form.isVisible());

    serve("Anna", "1");
    type("2*101");
    type("201");
    serve("Anna", "2");
    type("202");
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored()[2].pasutNr, 2);

    // Back to table 1's order and paid in cash.
    form.tabGaldi->setCurrentIndex(form.FindGaldsTab("1"));
    type("/0=20");
    EXPECT_EQ(w().RinduSkaits, 0) << messages().texts().join(" | ").toStdString();

    EXPECT_TRUE(printed("Čeks Nr 42")) << printer->paperText();
    EXPECT_TRUE(printed("0-Skaidra nauda EUR         20.00")) << printer->paperText();
    EXPECT_EQ(record("CEKANRCOUN").toInt(), 42);
    EXPECT_EQ(journalRows("CITASZINAS='Viesm.Anna P.Nr 1 Galds 1'"), 2);
    EXPECT_EQ(journalRows(), 2);
    EXPECT_EQ(paidFlags(), (std::vector<QString>{"T", "T", "F"}));
    // Table 2's order is what the list still shows.
    EXPECT_EQ(form.Lines().size(), 0u);
    form.tabGaldi->setCurrentIndex(0);
    ASSERT_EQ(form.Lines().size(), 1u);
    EXPECT_EQ(form.Lines()[0].galds, "2");
}

}  // namespace
