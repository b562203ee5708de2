// Storing a registered receipt: the REALIZ rows of a sale and a return, all or none, the receipt
// number from the counter, the text copy.
#include "closing_fixture.h"
#include "payment_kinds.h"
#include "receipt_store.h"

#include <QSqlRecord>

#include <cmath>

namespace {

class ReceiptStore : public ClosingTest {
protected:
    ClosingReceipt Receipt(bool isReturn = false) {
        TCekaRinda box = Line("BOX", 0.50, 1, 3, 0, 12);  // a box of 12 scanned once
        box.Bonuss = 2;
        box.ApmVeids = 2;
        TCekaRinda free = Line("GIFT", 4.00, 1, 5, 100);
        TCekaRinda typed = Line("999", 1.99, 3, 1, 10);
        typed.Nosaukums = "---";
        lines = {box, free, typed};
        ClosingReceipt receipt;
        receipt.lines = lines;
        receipt.isReturn = isReturn;
        receipt.CekaSumma = 6.00 + 0 + 5.37;
        receipt.Sanemts = 20.00;
        return receipt;
    }
    ReceiptRows Rows(const QString& paymentText = "/0=20.00") {
        ReceiptRows rows;
        rows.CekaNr = 42;
        rows.Datums = QDate(2024, 3, 5);
        rows.Laiks = RealizLaiks(9, 5, 3);
        rows.KlKods = "0";
        rows.ApmVeids = 4;  // kind 4, whatever its place in the list
        rows.Kasieris = "ANNA";
        rows.PaymentText = paymentText;
        rows.CitasZinas = "Līgums 7";
        return rows;
    }
    std::vector<QSqlRecord> Stored() {
        std::vector<QSqlRecord> out;
        QSqlQuery query = exec("SELECT * FROM REALIZ ORDER BY ISN");
        while (query.next()) out.push_back(query.record());
        return out;
    }

    std::vector<TCekaRinda> lines;
};

// Each line keeps the rate its receipt printed it at; a receipt whose rates are not known (kept by
// an earlier version) keeps none.
TEST_F(ReceiptStore, EachLineKeepsTheRateItWasPrintedAt) {
    ReceiptRows rows = Rows();
    rows.TaxRates = {5, 21, -1};
    StoreReceiptRows(db(), Receipt(), rows);
    StoreReceiptRows(db(), Receipt(), Rows());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(stored[i].value("PVN_LIKME").toInt(), rows.TaxRates[i]) << i;
    for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(stored[i].value("PVN_LIKME").isNull()) << i;
}

// The row a line's ATGR_ISN names: a return by number's the receipt's row its line names, a
// take-back's within the receipt the row of the line it came off, any other line's none.
TEST(RealizRow, TheRowALineTakesBack) {
    TCekaRinda named = Line("A", 2.15, 1, 1);
    named.AtgrIsn = 500;
    TCekaRinda takeBack = Line("A", 2.15, -1, 1);
    takeBack.TakenBackCents = -215;
    const std::vector<QVariant> isns{QVariant(700), QVariant(701)};
    struct Case {
        const char* name;
        bool returnByNumber;
        std::vector<TCekaRinda> lines;
        std::size_t index;
        QVariant isn;  // null: none
    };
    const Case cases[] = {
        {"a sold line", false, {Line("A", 2.15, 1, 1)}, 0, {}},
        {"a return by number's line", true, {named}, 0, 500},
        {"a line naming a row outside such a return", false, {named}, 0, {}},
        {"a return by number's line naming none", true, {Line("A", 2.15, 1, 1)}, 0, {}},
        {"a take-back off the line before", false, {Line("B", 1, 1, 1), Line("A", 2.15, 2, 1), takeBack}, 2, 701},
        {"a take-back on a return by number", true, {Line("A", 2.15, 2, 1), takeBack}, 1, 700},
        {"a void is no take-back", false, {Line("A", 2.15, 1, 1), Line("A", 2.15, -1, 1)}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant isn = RealizAtgrIsn(c.returnByNumber, c.lines, c.index, isns);
        EXPECT_EQ(isn.isNull(), c.isn.isNull());
        EXPECT_EQ(isn.toInt(), c.isn.toInt());
    }
}

// A return by receipt number keeps that number on each of its rows; other receipts keep none.
TEST_F(ReceiptStore, AReturnByNumberKeepsTheNumberItReturns) {
    ReceiptRows rows = Rows();
    rows.AtgrCekaNr = 7;
    StoreReceiptRows(db(), Receipt(true), rows);
    StoreReceiptRows(db(), Receipt(true), Rows());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(stored[i].value("ATGR_CEKA_NR").toInt(), 7) << i;
    for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(stored[i].value("ATGR_CEKA_NR").isNull()) << i;
}

TEST_F(ReceiptStore, SaleRowsCarryEveryColumn) {
    StoreReceiptRows(db(), Receipt(), Rows());
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 3u);
    const QSqlRecord& box = rows[0];
    EXPECT_EQ(box.value("CEKA_NR").toInt(), 42);
    EXPECT_EQ(box.value("DATUMS").toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(box.value("LAIKS").toString(), "09:05:03");
    EXPECT_EQ(box.value("KL_KODS").toString(), "");
    EXPECT_FALSE(box.value("KL_KODS").isNull());
    EXPECT_EQ(box.value("ARTIKULS").toString(), "BOX");
    EXPECT_DOUBLE_EQ(box.value("CENA").toDouble(), 0.50);
    EXPECT_DOUBLE_EQ(box.value("DAUDZUMS").toDouble(), 12);
    EXPECT_EQ(box.value("NODOKLIS").toInt(), 3);
    EXPECT_DOUBLE_EQ(box.value("SANEMTS").toDouble(), 20.00);
    EXPECT_NEAR(box.value("IZDOTS").toDouble(), 8.63, 1e-9);
    EXPECT_DOUBLE_EQ(box.value("BONUSS").toDouble(), 2);
    EXPECT_EQ(box.value("APM_VEIDS").toInt(), 5);
    EXPECT_EQ(box.value("NODALA").toInt(), 2);
    EXPECT_EQ(box.value("KASIERIS").toString(), "ANNA");
    EXPECT_EQ(box.value("PIEZIMES").toString(), "");
    EXPECT_EQ(box.value("KARTES_NR").toString(), "");
    EXPECT_DOUBLE_EQ(box.value("KARTES_SUMMA").toDouble(), 0);
    EXPECT_EQ(box.value("ANULETS").toString(), "F");
    EXPECT_EQ(box.value("APM_RINDA").toString(), "");  // one payment row
    EXPECT_EQ(box.value("CITASZINAS").toString(), "Līgums 7");

    EXPECT_DOUBLE_EQ(rows[1].value("CENA").toDouble(), 0);  // 100 % discount
    EXPECT_EQ(rows[2].value("PIEZIMES").toString(), "BR.CENA");
    // CENA*DAUDZUMS*(1-ATLAIDE/100) gives back the rounded line amount.
    const double amount = rows[2].value("CENA").toDouble() * rows[2].value("DAUDZUMS").toDouble() *
                          (1 - rows[2].value("ATLAIDE").toDouble() / 100);
    EXPECT_NEAR(amount, 5.37, 1e-9);
}

TEST_F(ReceiptStore, ReturnRowsAreNegativeAndSeveralPaymentRowsAreKept) {
    StoreReceiptRows(db(), Receipt(true), Rows("/0=5.00/1=6.37"));
    for (const QSqlRecord& row : Stored()) {
        EXPECT_LT(row.value("DAUDZUMS").toDouble(), 0);
        EXPECT_GE(row.value("CENA").toDouble(), 0);
        EXPECT_EQ(row.value("APM_RINDA").toString(), "/0=5.00/1=6.37");
    }
    EXPECT_DOUBLE_EQ(Stored()[0].value("DAUDZUMS").toDouble(), -12);
}

// Each row keeps the card charges the receipt's card rows stand for, named, read back as written;
// a receipt no terminal took money for keeps none.
TEST_F(ReceiptStore, TheCardChargesAreKeptNamedOnEachRow) {
    const std::vector<ApprovedCard> cards{{3.00, kCardKind, "000123", {}, "T-1"}, {6.86, kCardKind, "000124", {}, "T-2"}};
    StoreReceiptRows(db(), Receipt(), Rows("/1=3.00/1=6.86"), cards);
    for (const QSqlRecord& row : Stored()) {
        const std::vector<ApprovedCard> read = CardChargesFrom(row.value("KARTES_DARIJUMI").toString());
        ASSERT_EQ(read.size(), 2u);
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(Cents(read[i].Summa), Cents(cards[i].Summa));
            EXPECT_EQ(read[i].transactionId, cards[i].transactionId);
            EXPECT_EQ(read[i].reference, cards[i].reference);
        }
    }
    exec("DELETE FROM REALIZ");
    StoreReceiptRows(db(), Receipt(), Rows());
    EXPECT_TRUE(Stored()[0].value("KARTES_DARIJUMI").isNull());
    EXPECT_TRUE(CardChargesFrom(QStringLiteral("[{\"cents\": \"x\"}]")).empty());
}

// The stored kind is the one the receipt was paid in, whatever the list shows (kind 4 here); of a
// payment of several rows that paid as much, the earlier row's (the list's only with no row).
TEST_F(ReceiptStore, StoredKindIsTheKindPaidIn) {
    const struct {
        std::vector<int> rows;
        int apmVeids;
    } cases[] = {{{}, 5}, {{0}, 1}, {{1}, 2}, {{12}, 13}, {{0, 1}, 1}, {{1, 0}, 2}, {{2, 1, 0}, 3}};
    for (const auto& c : cases) {
        exec("DELETE FROM REALIZ");
        ClosingReceipt receipt = Receipt();
        for (std::size_t i = 0; i < c.rows.size(); ++i) receipt.payments[i] = {1.00, QString(), c.rows[i]};
        StoreReceiptRows(db(), receipt, Rows());
        for (const QSqlRecord& row : Stored()) EXPECT_EQ(row.value("APM_VEIDS").toInt(), c.apmVeids) << c.rows.size();
    }
}

TEST_F(ReceiptStore, ATypedPayerIsStoredOnlyWithoutACustomerCode) {
    const struct {
        const char* klKods;
        QString name;
        const char* regNr;
        QString storedName;
        const char* storedRegNr;
    } cases[] = {
        {"", "SIA Pircējs", "LV40003000009", "SIA Pircējs", "LV40003000009"},
        {"0", "SIA Pircējs", "", "SIA Pircējs", ""},
        // The registered customer is found again by its code.
        {"K001", "SIA \"Ēdināšanas serviss\"", "LV40003000001", "", ""},
        // Longer than the columns: cut, not a failed insert.
        {"", QString(70, u'Ā'), "LV400030000091234567890", QString(60, u'Ā'), "LV400030000091234567"},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM REALIZ");
        ReceiptRows rows = Rows();
        rows.KlKods = c.klKods;
        rows.KlNosaukums = c.name;
        rows.KlRegNr = c.regNr;
        StoreReceiptRows(db(), Receipt(), rows);
        for (const QSqlRecord& row : Stored()) {
            EXPECT_EQ(row.value("KL_NOSAUKUMS").toString(), c.storedName) << c.klKods;
            EXPECT_EQ(row.value("KL_REG_NR").toString(), c.storedRegNr) << c.klKods;
        }
    }
}

// The money received and the change as whole cents, as the paper prints them: lines of 0.10 and
// 0.20 paid with 0.30 give back exactly nothing, not a hair below it.
TEST_F(ReceiptStore, ReceivedAndChangeAreWholeCents) {
    const struct {
        double total, sanemts, SANEMTS, IZDOTS;
    } cases[] = {{0.1 + 0.2, 0.30, 0.30, 0}, {1.01, 1.015, 1.02, 0.01}, {0.70 + 0.10, 1.00, 1.00, 0.20}};
    for (const auto& c : cases) {
        ClosingReceipt receipt = Receipt();
        receipt.CekaSumma = c.total;
        receipt.Sanemts = c.sanemts;
        StoreReceiptRows(db(), receipt, Rows());
        const double stored = value("SELECT MIN(IZDOTS) FROM REALIZ").toDouble();
        EXPECT_EQ(stored, c.IZDOTS) << c.sanemts;
        EXPECT_FALSE(std::signbit(stored)) << c.sanemts;
        EXPECT_EQ(value("SELECT MAX(IZDOTS) FROM REALIZ").toDouble(), c.IZDOTS) << c.sanemts;
        EXPECT_EQ(value("SELECT MIN(SANEMTS) FROM REALIZ").toDouble(), c.SANEMTS) << c.sanemts;
        exec("DELETE FROM REALIZ");
    }
}

TEST_F(ReceiptStore, AFailingRowStoresNoneOfTheReceipt) {
    exec("ALTER TABLE REALIZ ADD CONSTRAINT REALIZ_NOT_GIFT CHECK (ARTIKULS <> 'GIFT')");
    EXPECT_THROW(StoreReceiptRows(db(), Receipt(), Rows()), ReceiptStoreError);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 0);
    // The connection is usable again afterwards.
    exec("ALTER TABLE REALIZ DROP CONSTRAINT REALIZ_NOT_GIFT");
    StoreReceiptRows(db(), Receipt(), Rows());
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ").toInt(), 3);
}

TEST_F(ReceiptStore, NumberFromTheCounter) {
    EXPECT_EQ(StoredReceiptNumber(*fm), 41);
    ASSERT_TRUE(fm->FMWrite("CEKANRCOUN", "0000000004x"));
    EXPECT_EQ(StoredReceiptNumber(*fm), std::nullopt);  // never receipt 1
    module->faults().arm("silent", 1000);
    EXPECT_EQ(StoredReceiptNumber(*fm), std::nullopt);
}

TEST_F(ReceiptStore, TextCopyAndKeptLines) {
    const auto file = ReceiptCopyFile((dir() / "kopijas" / "").string().c_str(), 42, " 3 ");
    EXPECT_EQ(file.filename(), "42.3");
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(WriteReceiptCopy(file, Receipt(), "EUR"));
    EXPECT_EQ(testsupport::readFile(file), "BOX      0.500 x     12.000 \n"
                                           "GIFT      0.000 x      1.000 \n"
                                           "999      1.989 x      3.000 \n"  // 5.37 over 3 at 10 %
                                           "\n Kopa EUR=      11.37 \n");
    EXPECT_FALSE(WriteReceiptCopy(dir() / "nav" / "42.3", Receipt(), "EUR"));

    TCekaRinda line = Line("A", 1, 1, 1);
    line.Pazinojums = "notice";
    line.PrepaidRef = "ref";
    line.Tara = true;
    const auto kept = IeprCekaRindas(std::vector<TCekaRinda>{line});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Artikuls, "A");
    EXPECT_TRUE(kept[0].Pazinojums.isEmpty());
    EXPECT_TRUE(kept[0].PrepaidRef.isEmpty());
    EXPECT_FALSE(kept[0].Tara);
}

// The same storing through a Firebird server on loopback, as a till on the network stores.
class ReceiptStoreOnServer : public ReceiptStore {
protected:
    bool throughFirebirdServer() const override { return true; }
};

TEST_F(ReceiptStoreOnServer, SaleRowsReachTheDatabaseThroughTheServer) {
    ASSERT_EQ(connectionProtocol(), "TCPv4");
    StoreReceiptRows(db(), Receipt(), Rows());
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value("ARTIKULS").toString(), "BOX");
    EXPECT_EQ(rows[2].value("PIEZIMES").toString(), "BR.CENA");
    for (const QSqlRecord& row : rows) {
        EXPECT_EQ(row.value("CEKA_NR").toInt(), 42);
        EXPECT_EQ(row.value("KASIERIS").toString(), "ANNA");
        EXPECT_EQ(row.value("CITASZINAS").toString(), "Līgums 7");
    }
}

}  // namespace
