// The sale engine's ground: a till database with the demo data, a sale window that records what
// the engine tells it (by channel), and helpers to type into the item field.
#pragma once

#include "receipt_list.h"
#include "sale_engine.h"
#include "test_database.h"
#include "till_database.h"

#include <QSqlDatabase>

#include <utility>
#include <vector>

// Stands in for the sale window. Each call from the engine either lands in a public field or bumps
// a counter, which the tests then read. Each getter returns a field that the test sets before it
// types.
class RecordingSaleWindow : public SaleWindow {
public:
    // Ceks() hands this out by reference, so the engine's changes to the receipt land here, where
    // lines() and line() read them.
    TCekasStavoklis ceks;
    SaleSettings settings;
    QString entry, discount, customerCode, customerKey;
    CustomerBlock customer;
    int paymentKind = 0;
    int saleMode = 0;
    bool sumsOfReturn = false;  // the sums shown are a return's
    QString status = QStringLiteral("(status)");
    QStringList pazinojumi, dialogs;
    std::vector<std::pair<QString, QString>> notices;  // TVaiParbaudijat caption and text
    // Each counter only ever goes up, once per call of its method.
    int beeps = 0, discountFocus = 0, listsCleared = 0, screensCleared = 0;
    TPirkumuSaraksts list;
    QStringList sums;
    TPrintClass* printer = nullptr;
    TFMProc* fm = nullptr;
    QStringList paymentTexts;

    // Gives every test a euro receipt, the cashier ANNA, all four rights granted and a discount
    // ceiling of 100.
    RecordingSaleWindow() {
        settings.Druka.CekaValutaKods = QStringLiteral("EUR");
        settings.Kasieris = QStringLiteral("ANNA");
        settings.rights = {true, true, true, true};
        settings.MaxAtlaide = 100;
    }

    TCekasStavoklis& Ceks() override { return ceks; }
    // The engine gets a copy, so it cannot change the window's settings.
    SaleSettings Iestatijumi() const override { return settings; }
    void ShowPazinojums(const QString& text) override { pazinojumi << text; }
    void ShowDialog(const QString& text) override { dialogs << text; }
    void ShowVaiParbaudijat(const QString& caption, const QString& text) override { notices.emplace_back(caption, text); }
    void Beep() override { ++beeps; }
    QString EntryText() const override { return entry; }
    void SetEntryText(const QString& text) override { entry = text; }
    QString DiscountText() const override { return discount; }
    void FocusDiscount() override { ++discountFocus; }
    QString CustomerCode() const override { return customerCode; }
    QString CustomerListKey() const override { return customerKey; }
    CustomerBlock Customer() const override { return customer; }
    int PaymentKindNumber() const override { return paymentKind; }
    int SaleMode() const override { return saleMode; }
    void SetStatusText(const QString& text) override { status = text; }
    void ShowReceiptList(const TPirkumuSaraksts& shown) override { list = shown; }
    // Counts the clearing and empties the list that the last ShowReceiptList stored.
    void ClearReceiptLists() override {
        ++listsCleared;
        list = {};
    }
    // Each call replaces the earlier figures, so only the latest sums and their return flag are
    // kept.
    void ShowSums(const QString& total, const QString& received, const QString& change, bool returnFigures) override {
        sums = {total, received, change};
        sumsOfReturn = returnFigures;
    }
    void ClearSaleScreen() override { ++screensCleared; }
    TPrintClass* Printer() override { return printer; }
    TFMProc* FiscalMemory() override { return fm; }
    QSqlDatabase PosDb() override { return QSqlDatabase::database(QStringLiteral("TEST_POS_DB")); }
    void PaymentKey(int&) override {}
    // Keeps each payment line that is offered and always answers false.
    bool EnterPayment(const QString& lineText) override {
        paymentTexts << lineText;
        return false;
    }
};

class SaleTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Loads the demo data into the till database before each test. It runs after the base
        // SetUp, which the script depends on.
        platform::runScript(platform::resolveAlias(platform::kPosDbAlias), schema::demoDataScript());
        db();
    }

    void TearDown() override {
        // The engine goes first, before the base class tears down the database.
        engine.reset();
        DatabaseTest::TearDown();
    }

    // The engine is built on first use, so a test can set the window's fields and add goods
    // beforehand.
    SaleEngine& sale() {
        if (!engine) engine = std::make_unique<SaleEngine>(window);
        return *engine;
    }

    // Types the text into the item field and presses the key; returns the key as the handler left it.
    int type(const QString& text, int key = 13) {
        window.entry = text;
        sale().edArtikulsKeyPress(key);
        return key;
    }

    // The extra columns and extra values are pasted into the SQL as text. Each must begin with a
    // comma, and they must match one to one: ", PVN" with ", 21" gives "..., CENA, PVN) VALUES
    // (..., :C, 21)".
    void addItem(const QString& code, const QString& name, double price, int department = 1, const QString& extraColumns = {},
                 const QString& extraValues = {}) {
        exec(QStringLiteral("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA") + extraColumns +
                 QStringLiteral(") VALUES (:A, :G, 'gab.', :N, :C") + extraValues + QStringLiteral(")"),
             {{"A", code}, {"G", name}, {"N", department}, {"C", price}});
    }

    int lines() const { return window.ceks.RinduSkaits; }
    // i must lie below the receipt's line count.
    const TCekaRinda& line(int i) const { return window.ceks.CekaRindas[std::size_t(i)]; }

    RecordingSaleWindow window;
    // Declared after the window, so it is destroyed before the window.
    std::unique_ptr<SaleEngine> engine;
};
