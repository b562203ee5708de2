// Discounted lines returned by their receipt's number at the sale window of the real till program,
// worked with real keys: a return gives back each line at the price and discount it was sold at.
// Its paper prints the price and discount the sale printed, and the day's discounts ("Atlaides" of
// the X report, the fiscal memory's DIENAS_ATL) go back by what each line took off, so a receipt
// returned whole, at once or row by row, leaves them where they were before the sale.
#include "pending_receipt.h"
#include "real_till.h"

#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const char* const kSaleWindow = "^Tillora Te str";
const char* const kReturnQuestion = "^TOVEL Tillora 2013$";
const char* const kLoaf = "4750001000017";  // 2.15
const char* const kMilk = "4750001000024";  // 1.49
// The first receipt's number on a fresh fiscal memory.
constexpr int kFirstNumber = 2;

class ReturnedDiscount : public testsupport::RealTillTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RealTillTest::SetUp());
        if (IsSkipped()) return;
        setupInteger("FiskPrinteris", 0);
        ASSERT_TRUE(startTill());
    }

    void toSaleWindow() { giveKeyboard(waitForWindow(kSaleWindow)); }
    void enter(const QString& text) {
        typeText(text);
        pressKeys({"Return"});
    }
    // `count` lines of `code` at `discount` per cent (the discount field, F9, then the item field, F4).
    void sellAtDiscount(const QString& code, int discount, int count) {
        toSaleWindow();
        pressKeys({"F9"});
        typeText(QString::number(discount));
        pressKeys({"F4"});
        for (int i = 0; i < count; ++i) enter(code);
    }
    // Paid in cash with "/" and the payment dialog's Enter.
    void payInCash(const QString& total) {
        ASSERT_TRUE(waitForShownText("POSMain/shCekaSumma", total)) << shownText("POSMain/shCekaSumma").value_or("").toStdString();
        typeText("/");
        const QString dialog = waitForWindow("^Čeka apmaksa$");
        ASSERT_FALSE(dialog.isEmpty());
        giveKeyboard(dialog);
        pressKeys({"Return"});
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    }
    void waitUntilStored() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dir() / kPendingReceiptFile) && !windowShown("^Čeka apmaksa$"); }, 30000));
        QTest::qWait(500);
    }
    // The sale's number into the return field (F6 first), its question answered with `answer`
    // (Return: the whole rest at once, paid back in cash; Tab and space: its lines left on the
    // return), then `takenBack` taken back off it and "/" paying the rest back.
    void returnByNumber(const QStringList& answer, int takenBack = 0) {
        toSaleWindow();
        pressKeys({"F6"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownText("POSMain/shAtgrnr").has_value(); }, 5000));
        clickAt(741, 93);
        QTest::qWait(300);
        pressKeys({"ctrl+a"});
        enter(QString::number(kFirstNumber));
        const QString box = waitForWindow(kReturnQuestion);
        ASSERT_FALSE(box.isEmpty()) << "no return question";
        giveKeyboard(box);
        pressKeys(answer);
        ASSERT_TRUE(waitUntilGone(kReturnQuestion));
        if (answer.size() > 1) {
            toSaleWindow();
            for (int i = 0; i < takenBack; ++i) enter(QStringLiteral("-1*") + kMilk);
            enter("/");
        }
        ASSERT_NO_FATAL_FAILURE(waitUntilStored());
    }
    // An X report (Ctrl+X): its lines of the day's sales, cash returned and discounts.
    std::vector<std::string> xReport() {
        const std::size_t from = paper().size();
        toSaleWindow();
        pressKeys({"ctrl+x"});
        if (!QTest::qWaitFor([&] { return !paperLinesStarting({"Atlaides"}, from).empty(); }, 15000)) return {"(no X report)"};
        return paperLinesStarting({"Kopā realizēts", "Atgriezts sk.", "Atlaides"}, from);
    }

    // The till stopped, everything sold given back: REALIZ nets to nothing, its rows' discounts
    // (the goods at their price before discount less what they brought in) too, and so does the
    // fiscal memory's day discount.
    void expectNothingLeftOfTheDay() {
        EXPECT_EQ(std::llround(value("SELECT SUM(CENA*DAUDZUMS*(1-ATLAIDE/100)) FROM REALIZ").toDouble() * 100), 0);
        EXPECT_EQ(std::llround(value("SELECT SUM(PARD_CENA*DAUDZUMS) - SUM(CAST(CENA*DAUDZUMS*(1-ATLAIDE/100) AS NUMERIC(18,2))) "
                                     "FROM REALIZ")
                                   .toDouble() * 100),
                  0);
        closeDb();
        EXPECT_EQ(fiscalRecord("DIENAS_ATL").trimmed().toLongLong(), 0);
    }
};

// A 2.15 loaf at 10 % (1.94), returned whole by its number: its return prints "2.15" and "0.215"
// as the sale did, and the day's discount is back to 0.00.
TEST_F(ReturnedDiscount, ALineReturnedWholeGivesBackItsOwnPriceAndDiscount) {
    sellAtDiscount(kLoaf, 10, 1);
    ASSERT_NO_FATAL_FAILURE(payInCash("1.94"));
    const std::vector<std::string> sold = paperLinesStarting({"C.bez atl."});
    ASSERT_EQ(sold.size(), 1u) << printer->paperText();
    EXPECT_NE(sold.front().find("2.15"), std::string::npos) << sold.front();
    EXPECT_NE(sold.front().find("0.215"), std::string::npos) << sold.front();
    EXPECT_EQ(xReport(), (std::vector<std::string>{"Kopā realizēts=      1.94", "Atgriezts sk. =      0.00",
                                                   "Atlaides      =      0.21"}));
    const std::size_t from = paper().size();
    ASSERT_NO_FATAL_FAILURE(returnByNumber({"Return"}));
    const std::vector<std::string> printed = paperLinesStarting({"C.bez atl."}, from);
    ASSERT_EQ(printed.size(), 1u) << printer->paperText();
    EXPECT_EQ(printed.front(), sold.front());
    EXPECT_EQ(xReport(), (std::vector<std::string>{"Kopā realizēts=      0.00", "Atgriezts sk. =      1.94",
                                                   "Atlaides      =      0.00"}));
    stopTill();
    EXPECT_EQ(value("SELECT PARD_CENA FROM REALIZ WHERE CEKA_NR = :N", {{":N", kFirstNumber}}).toDouble(), 2.15);
    expectNothingLeftOfTheDay();
}

// Ten rows of 1.49 at 50 % (0.745 each, 0.75 on the receipt), returned one row at a time (the
// others taken back off each return, the last row at once): the day's discount is back to 0.00,
// never below it.
TEST_F(ReturnedDiscount, TenRowsReturnedOneByOneLeaveNoDiscount) {
    sellAtDiscount(kMilk, 50, 10);
    ASSERT_NO_FATAL_FAILURE(payInCash("7.50"));
    EXPECT_EQ(xReport(), (std::vector<std::string>{"Kopā realizēts=      7.50", "Atgriezts sk. =      0.00",
                                                   "Atlaides      =      7.40"}));
    for (int left = 10; left > 1; --left) ASSERT_NO_FATAL_FAILURE(returnByNumber({"Tab", "space"}, left - 1));
    ASSERT_NO_FATAL_FAILURE(returnByNumber({"Return"}));
    EXPECT_EQ(xReport(), (std::vector<std::string>{"Kopā realizēts=      0.00", "Atgriezts sk. =      7.50",
                                                   "Atlaides      =      0.00"}));
    stopTill();
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CEKA_NR) FROM REALIZ").toInt(), 11);
    expectNothingLeftOfTheDay();
}

}  // namespace
