#include "fleet_test.h"

#include "database.h"
#include "receipt_printing.h"
#include "send_receive_pass.h"

#include <QProcess>

namespace {

using testsupport::FleetTest;
using tills::SoldLine;

constexpr const char* kAutoDirekcijaKey = "Software\\TOVEL\\Tillora\\AutoDirekcija";

class SecondDatabaseTest : public FleetTest {
protected:
    const QDate day{2015, 2, 10};
    const QString till = QStringLiteral("RIGA1");

    void SetUp() override {
        FleetTest::SetUp();
        fleet().addTill(till);
        // The till's departments: the rates its receipts charge.
        fleet().addDepartments(till, {{1, QStringLiteral("18 %"), 18}, {2, QStringLiteral("0 %"), 0}, {3, QStringLiteral("9 %"), 9},
                                      {4, QStringLiteral("5 %"), 5}});
    }
    // The second database under the alias "AD", with the log-in the till databases take.
    void addSecondDatabase(bool onServer = false) {
        platform::defineAlias(platform::kAutoDirekcijaAlias, fleet().addSecondDatabase(onServer).toStdString());
        const platform::DatabaseLogin login = platform::tillDatabaseLogin();
        settings().writeText(kAutoDirekcijaKey, "UserName", login.user);
        settings().writeText(kAutoDirekcijaKey, "Pasword", login.password);
    }
    void send(const QString& zNr = {}) { SanemAtdKase(context(zNr), till, fleet().path(till)); }
    // The tax a receipt of these lines prints, its tax lines summed, with the fiscal memory's
    // rates taxRates (slot k's rate starts slot k).
    static QString printedTax(const std::vector<SoldLine>& sold, const QString& taxRates, int prepaidNodala = 1) {
        const std::vector<TCekaRinda> lines = tills::ReceiptLines(sold);
        ClosingReceipt receipt;
        receipt.lines = lines;
        ClosingSettings settings;
        settings.PrepaidNodala = prepaidNodala;
        double printed = 0;
        for (const QString& line : TaxSummaryLines(receipt, settings, taxRates, 0))
            if (line.contains(QStringLiteral(" PVN"))) printed += line.section(QStringLiteral(" PVN"), 1).section(QStringLiteral("b/n"), 0, 0).toDouble();
        return QString::number(printed, 'f', 2);
    }
    // The fiscal memory's rate table with these rates of slots 1, 2, ... and 0 for the rest.
    static QString taxRateTable(const std::vector<int>& rates) {
        QString table;
        for (std::size_t slot = 0; slot < 24; ++slot) table += QString::asprintf("%2i%8i", slot < rates.size() ? rates[slot] : 0, 0);
        return table;
    }
    // KASE's receipts as "KvitsNr|PVN".
    QStringList kaseTax() {
        QStringList out;
        for (const QString& row : kase()) out << row.section(u'|', 0, 0) + "|" + row.section(u'|', 5, 5);
        return out;
    }
    // KASE as "KvitsNr|Klienta_id|Pasut_ID|Summa|SummaApm|PVN|Cena|DatumsApm|Parskait|nodala|filiale_ID|Grupa", amounts
    // to the hundredth.
    QStringList kase() {
        QSqlQuery query = testsupport::execSql(fleet().secondDb(), QStringLiteral("SELECT KVITSNR, KLIENTA_ID, PASUT_ID, SUMMA, SUMMAAPM, "
                                                                                  "PVN, CENA, DATUMSAPM, PARSKAIT, NODALA, FILIALE_ID, GRUPA "
                                                                                  "FROM KASE ORDER BY KVITSNR, DATUMSAPM"));
        QStringList out;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < 3; ++i) values << query.value(i).toString();
            for (int i = 3; i < 7; ++i) values << QString::number(query.value(i).toDouble(), 'f', 2);
            values << query.value(7).toDateTime().toString(Qt::ISODate) << query.value(8).toString() << query.value(9).toString()
                   << query.value(10).toString() << query.value(11).toString();
            out << values.join(u'|');
        }
        return out;
    }
};

TEST_F(SecondDatabaseTest, EachReceiptIsOneRowWithItsGroupLetter) {
    addSecondDatabase();
    struct Case {
        int apmVeids;
        int nodala;  // the tax group
        const char* citasZinas;
        const char* klKods;
        const char* row;  // from Klienta_id on
    };
    const Case cases[] = {
        {1, 1, "", "100", "100|0|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|0| |RI|G"},
        {1, 2, "", "ABC", "0|0|11.80|11.80|0.00|11.80|2015-02-10T00:00:00|0| |RI|H"},
        {2, 1, "", "", "0|0|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|1| |RI|I"},
        {2, 2, "", "", "0|0|11.80|11.80|0.00|11.80|2015-02-10T00:00:00|1| |RI|J"},
        {1, 4, "", "", "0|0|11.80|11.80|0.56|11.24|2015-02-10T00:00:00|0| |RI|K"},
        {2, 4, "", "", "0|0|11.80|11.80|0.56|11.24|2015-02-10T00:00:00|1| |RI|L"},
        {1, 1, "Pasūtījums Nr.512", "", "0|512|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|0|L|RI|A"},
        {1, 2, "Pasūtījums Nr.312", "", "0|312|11.80|11.80|0.00|11.80|2015-02-10T00:00:00|0|S|RI|B"},
        {2, 1, "Pasūtījums Nr.  77", "", "0|77|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|1|S|RI|C"},
        {2, 2, "Pasūtījums Nr.5", "", "0|5|11.80|11.80|0.00|11.80|2015-02-10T00:00:00|1|L|RI|D"},
        {1, 4, "Pasūtījums Nr.6", "", "0|6|11.80|11.80|0.56|11.24|2015-02-10T00:00:00|0|S|RI|E"},
        {2, 4, "Pasūtījums Nr.6", "", "0|6|11.80|11.80|0.56|11.24|2015-02-10T00:00:00|1|S|RI|F"},
        {1, 3, "", "", "0|0|11.80|11.80|0.97|10.83|2015-02-10T00:00:00|0| |RI|?"},
        {3, 1, "", "", "0|0|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|1| |RI|?"},
        // Paid in lats (kind 12): cash, no transfer.
        {13, 1, "", "", "0|0|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|0| |RI|G"},
        {13, 2, "Pasūtījums Nr.312", "", "0|312|11.80|11.80|0.00|11.80|2015-02-10T00:00:00|0|S|RI|B"},
        // Without the dot the text marks no order.
        {1, 1, "Pasūtījums Nr 512", "", "0|0|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|0| |RI|G"},
        // The till's own text on the receipt that paid a restaurant order.
        {1, 1, "Viesm.ANNA P.Nr 1 Galds 1", "", "0|1|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|0|S|RI|A"},
        {2, 2, "Viesm.Jānis Bērziņš P.Nr 512 Galds Terase 2", "", "0|512|11.80|11.80|0.00|11.80|2015-02-10T00:00:00|1|L|RI|D"},
        // Text that only looks like it.
        {1, 1, "Viesm.ANNA", "", "0|0|11.80|11.80|1.80|10.00|2015-02-10T00:00:00|0| |RI|G"},
    };
    QStringList expected;
    int kvitsNr = 0;
    for (const Case& c : cases) {
        ++kvitsNr;
        fleet().sell(till, kvitsNr, day, {SoldLine{QStringLiteral("1001"), 11.80, 1, 0, c.nodala}}, false, QString::fromUtf8(c.klKods),
                     c.apmVeids, QString::fromUtf8(c.citasZinas));
        expected << QString::number(kvitsNr) + "|" + QString::fromUtf8(c.row);
    }
    send();
    EXPECT_EQ(kase(), expected);
    EXPECT_EQ(lines(), (QStringList{"Saņem ATD KASE : Sāku procesu", "Saņem ATD KASE : OK"}));
}

// A receipt's tax in KASE is the tax its paper printed: each department's sum taxed once at its
// rate on the till and rounded to cents, as the receipt and the fiscal counters take it; a
// department without tax, a voucher's department and one the till does not know charge none.
TEST_F(SecondDatabaseTest, KaseHoldsTheTaxTheReceiptPrinted) {
    const QString shop = QStringLiteral("TUKUMS");
    fleet().addTill(shop);
    fleet().addDepartments(shop, {{1, QStringLiteral("Preces 21%"), 21}, {2, QStringLiteral("Virtuve 12%"), 12},
                                  {3, QStringLiteral("Grāmatas 5%"), 5}, {4, QStringLiteral("Neapliekamie"), -1},
                                  {70, QStringLiteral("Priekšapmaksas kartes"), -1}});
    addSecondDatabase();
    struct Case {
        std::vector<SoldLine> lines;
        const char* sums;  // Summa|SummaApm|PVN|Cena
    };
    const Case cases[] = {
        // "Likme 1-21% PVN 0.62"
        {{{"1001", 1.20, 3, 0, 1}}, "3.60|3.60|0.62|2.98"},
        // Three lines of 1.20 at 21 % print 0.62 together (0.6248), where each alone would round to
        // 0.21; 3.90 at 12 % prints 0.42; the service without tax.
        {{{"1001", 1.20, 1, 0, 1}, {"1001", 1.20, 1, 0, 1}, {"1001", 1.20, 1, 0, 1}, {"2001", 3.90, 1, 0, 2}, {"APK", 0.75, 1, 0, 4}},
         "8.25|8.25|1.04|7.21"},
        // A newspaper at 5 %.
        {{{"3001", 1.20, 1, 0, 3}}, "1.20|1.20|0.06|1.14"},
        // 2.50 less 10 %: 2.25 at 21 %.
        {{{"1002", 2.50, 1, 10, 1}}, "2.25|2.25|0.39|1.86"},
        {{{"4001", 2.00, 1, 0, 4}}, "2.00|2.00|0.00|2.00"},
        {{{"4750000000001", 5.00, 1, 0, 70}}, "5.00|5.00|0.00|5.00"},
        {{{"9999", 1.00, 1, 0, 15}}, "1.00|1.00|0.00|1.00"},
    };
    // The till's rate table as its receipts read it from the fiscal memory: slot k's rate.
    const QString taxRates = taxRateTable({21, 12, 5, -1});
    QStringList expected;
    for (int n = 1; n <= int(std::size(cases)); ++n) {
        const Case& c = cases[n - 1];
        fleet().sell(shop, n, day, c.lines);
        expected << QString("%1|%2").arg(n).arg(QString::fromLatin1(c.sums));
        // What the receipt's tax lines print, summed, is KASE's PVN.
        EXPECT_EQ(printedTax(c.lines, taxRates, 70), QString::fromLatin1(c.sums).section(u'|', 2, 2)) << "receipt " << n;
    }
    SanemAtdKase(context(), shop, fleet().path(shop));
    QStringList sent;
    for (const QString& row : kase()) sent << row.section(u'|', 0, 0) + "|" + row.section(u'|', 3, 6);
    EXPECT_EQ(sent, expected);
}

// Two loaves at 2.15 (0.75 tax at 21 %) and one taken back: the receipt prints 0.37, the take-back
// taking off its share of its line's tax; KASE books the same, for a sale and a return alike.
TEST_F(SecondDatabaseTest, ATakeBacksTaxIsItsShareOfItsLines) {
    fleet().addDepartments(till, {{5, QStringLiteral("Preces 21%"), 21}});
    addSecondDatabase();
    const std::vector<SoldLine> lines{{"4750001000017", 2.15, 2, 0, 5}, {"4750001000017", 2.15, -1, 0, 5}};
    fleet().sell(till, 1, day, lines);
    fleet().sell(till, 2, day, lines, true);
    send();
    QStringList sent;
    for (const QString& row : kase()) sent << row.section(u'|', 0, 0) + "|" + row.section(u'|', 3, 6);
    EXPECT_EQ(sent, (QStringList{"1|2.15|2.15|0.37|1.78", "2|-2.15|-2.15|-0.37|-1.78"}));
}

// A department's rate changed after its receipts were printed: in the till database, which the
// back office replaces at once, and by the pass's own departments step right before it collects
// the sales. KASE keeps the tax each receipt printed, at the rates the till stored with its lines.
// A till database made before the rows kept their rate is read at its departments' rates.
TEST_F(SecondDatabaseTest, KaseKeepsThePrintedTaxWhenARateChangesBeforeThePass) {
    const QString shop = QStringLiteral("TUKUMS");
    fleet().addTill(shop);
    fleet().addDepartments(shop, {{1, QStringLiteral("Preces"), 21}, {3, QStringLiteral("Grāmatas"), 5}});
    addSecondDatabase();
    const QString printedRates = taxRateTable({21, 0, 5});
    const std::vector<SoldLine> newspaper = {{"3001", 1.20, 1, 0, 3}};
    const std::vector<SoldLine> books = {{"3002", 9.90, 1, 0, 3}, {"1001", 1.20, 1, 0, 1}};
    fleet().sell(shop, 1, day, newspaper);
    fleet().sell(shop, 2, day, books);
    fleet().zReport(shop, 1, day);
    fleet().sell(shop, 3, day.addDays(1), newspaper);
    fleet().zReport(shop, 2, day.addDays(1));
    ASSERT_EQ(printedTax(newspaper, printedRates), "0.06");
    ASSERT_EQ(printedTax(books, printedRates), "0.68");

    testsupport::execSql(fleet().db(shop), QStringLiteral("UPDATE N_NODALAS SET NODOKLIS = 21 WHERE NODALA_NR = 3"));
    SanemAtdKase(context(QStringLiteral("1")), shop, fleet().path(shop));
    EXPECT_EQ(kaseTax(), (QStringList{"1|0.06", "2|0.68"}));

    tills::WriteExchangeTable(dbf() / "NODALAS.DBF", tills::NodalasTable(), {{"1", "Preces", "21"}, {"3", "Gramatas", "12"}});
    LedvikChecks checks;
    checks.Nodalas = true;
    checks.AtdKase = true;
    EXPECT_TRUE(RunSendReceivePass(context(QStringLiteral("2")), checks, {{shop, fleet().path(shop), "F", {}}}).isEmpty())
        << lines().join(u'\n').toStdString();
    QSqlQuery rate = testsupport::execSql(fleet().db(shop), QStringLiteral("SELECT NODOKLIS FROM N_NODALAS WHERE NODALA_NR = 3"));
    ASSERT_TRUE(rate.next());
    EXPECT_EQ(rate.value(0).toInt(), 12);
    EXPECT_EQ(kaseTax(), (QStringList{"1|0.06", "2|0.68", "3|0.06"}));

    // Made before: no such column, its rows taxed at the department's rate as it stands.
    const QString old = QStringLiteral("RIGA2");
    fleet().addTill(old);
    fleet().addDepartments(old, {{3, QStringLiteral("Grāmatas"), 12}});
    testsupport::execSql(fleet().db(old), QStringLiteral("ALTER TABLE REALIZ DROP PVN_LIKME"));
    fleet().closeConnections();
    testsupport::execSql(fleet().db(old), QStringLiteral("INSERT INTO REALIZ (CEKA_NR, DATUMS, ARTIKULS, CENA, NODOKLIS, DAUDZUMS, "
                                                         "APM_VEIDS) VALUES (7, '2015-02-10', '3001', 1.12, 3, 1, 1)"));
    clearLines();
    SanemAtdKase(context(), old, fleet().path(old));
    EXPECT_EQ(lines(), (QStringList{"Saņem ATD KASE : Sāku procesu", "Saņem ATD KASE : OK"}));
    QSqlQuery oldRow = testsupport::execSql(fleet().secondDb(), QStringLiteral("SELECT PVN FROM KASE WHERE FILIALE_ID = 'RI'"));
    ASSERT_TRUE(oldRow.next());
    EXPECT_EQ(QString::number(oldRow.value(0).toDouble(), 'f', 2), "0.12");
}

// A receipt paid in several kinds is booked by its parts: the cash (less the change) as cash, the
// rest as a transfer, the parts' sums and tax adding up to the receipt's. A database whose key
// allows one row per receipt gets the key on its parts first.
TEST_F(SecondDatabaseTest, AReceiptPaidInSeveralKindsIsBookedByItsParts) {
    addSecondDatabase();
    testsupport::execSql(fleet().secondDb(), QStringLiteral("DROP INDEX KASE_RECEIPT_PART"));
    testsupport::execSql(fleet().secondDb(), QStringLiteral("CREATE UNIQUE INDEX KASE_RECEIPT ON KASE (FILIALE_ID, KVITSNR, DATUMSAPM)"));
    fleet().closeConnections();
    struct Case {
        std::vector<SoldLine> lines;
        int apmVeids;
        const char* paymentText;
        std::vector<const char*> rows;  // from Summa on, as kase() shows them
    };
    const Case cases[] = {
        // 7.50 at 18 % (1.14 tax) paid 6.00 cash + 2.00 card, 0.50 change.
        {{{"1001", 7.50, 1, 0, 1}}, 2, "/0=6.00/1=2.00",
         {"5.50|5.50|0.84|4.66|2015-02-10T00:00:00|0| |RI|G", "2.00|2.00|0.30|1.70|2015-02-10T00:00:00|1| |RI|I"}},
        // Card first, then cash: the same parts.
        {{{"1001", 7.50, 1, 0, 1}}, 1, "/1=2.00/0=5.50",
         {"5.50|5.50|0.84|4.66|2015-02-10T00:00:00|0| |RI|G", "2.00|2.00|0.30|1.70|2015-02-10T00:00:00|1| |RI|I"}},
        // Card and a further kind: one transfer part, no kind's letter.
        {{{"1001", 10.00, 1, 0, 2}}, 1, "/0=3/1=2/3=5",
         {"3.00|3.00|0.00|3.00|2015-02-10T00:00:00|0| |RI|H", "7.00|7.00|0.00|7.00|2015-02-10T00:00:00|1| |RI|?"}},
        // Two cash rows: cash alone.
        {{{"1001", 4.00, 1, 0, 2}}, 1, "/0=3.00/0=1.00", {"4.00|4.00|0.00|4.00|2015-02-10T00:00:00|0| |RI|H"}},
        // Two card rows: a transfer alone.
        {{{"1001", 4.00, 1, 0, 2}}, 2, "/1=3.00/1=1.00", {"4.00|4.00|0.00|4.00|2015-02-10T00:00:00|1| |RI|J"}},
    };
    QStringList expected;
    for (int n = 1; n <= int(std::size(cases)); ++n) {
        const Case& c = cases[n - 1];
        fleet().sell(till, n, day, c.lines, false, {}, c.apmVeids, {}, QString::fromLatin1(c.paymentText));
        for (const char* row : c.rows) expected << QString("%1|0|0|").arg(n) + QString::fromLatin1(row);
    }
    std::sort(expected.begin(), expected.end());
    send();
    QStringList rows = kase();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected);
    // Sent again: each part is there already.
    send();
    rows = kase();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(lines().count(QStringLiteral("Saņem ATD KASE : OK")), 2) << lines().join(u'\n').toStdString();
}

// A further kind whose "Kases apmaksa" box the till's set-up ticked (table APM_VEIDI) is money in
// the drawer, as the till's X report counts it: cash in KASE, alone or as a receipt's part. A kind
// not ticked, and every kind of a till whose set-up has not said, is a transfer.
TEST_F(SecondDatabaseTest, AKindTheTillCountsAsDrawerCashIsBookedAsCash) {
    addSecondDatabase();
    // Kind 2 (the first further kind) ticked, kind 3 not.
    testsupport::execSql(fleet().db(till), QStringLiteral("INSERT INTO APM_VEIDI (ISN, GNOS, KASES_APMAKSA) VALUES (2, 'Kupons', 'T')"));
    testsupport::execSql(fleet().db(till), QStringLiteral("INSERT INTO APM_VEIDI (ISN, GNOS, KASES_APMAKSA) VALUES (3, 'Dāvanu karte', 'F')"));
    const std::vector<SoldLine> bread = {{"1001", 8.00, 1, 0, 2}};
    fleet().sell(till, 1, day, bread, false, {}, 3);
    fleet().sell(till, 2, day, bread, false, {}, 4);
    fleet().sell(till, 3, day, bread, false, {}, 2, {}, QStringLiteral("/2=5.00/1=3.00"));
    fleet().sell(till, 4, day, bread, false, {}, 2, {}, QStringLiteral("/2=5.00/0=3.00"));
    send();
    QStringList rows = kase();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QStringList{"1|0|0|8.00|8.00|0.00|8.00|2015-02-10T00:00:00|0| |RI|H",
                                 "2|0|0|8.00|8.00|0.00|8.00|2015-02-10T00:00:00|1| |RI|?",
                                 "3|0|0|3.00|3.00|0.00|3.00|2015-02-10T00:00:00|1| |RI|J",
                                 "3|0|0|5.00|5.00|0.00|5.00|2015-02-10T00:00:00|0| |RI|H",
                                 "4|0|0|8.00|8.00|0.00|8.00|2015-02-10T00:00:00|0| |RI|H"}));

    // A till database made before the table: its set-up has not said, so kind 2 is a transfer.
    const QString old = QStringLiteral("LIEPAJA");
    fleet().addTill(old);
    testsupport::execSql(fleet().db(old), QStringLiteral("DROP TABLE APM_VEIDI"));
    fleet().closeConnections();
    fleet().sell(old, 1, day, bread, false, {}, 3);
    SanemAtdKase(context(), old, fleet().path(old));
    QSqlQuery oldRow = testsupport::execSql(fleet().secondDb(), QStringLiteral("SELECT PARSKAIT FROM KASE WHERE FILIALE_ID = 'LI'"));
    ASSERT_TRUE(oldRow.next());
    EXPECT_EQ(oldRow.value(0).toInt(), 1);
}

TEST_F(SecondDatabaseTest, AnOrderNumberThatIsNoNumberSendsNothingOfTheTill) {
    addSecondDatabase();
    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    fleet().sell(till, 2, day, {{"1001", 1, 1}}, false, {}, 1, QStringLiteral("Pasūtījums Nr.312 galds 4"));
    send();
    EXPECT_TRUE(kase().isEmpty());
    EXPECT_EQ(lines().last(), "Saņem ATD KASE : Nevarēju pieslēgties kasei ??? receipt 2: the order number \"312 galds 4\" is not a number");
}

TEST_F(SecondDatabaseTest, AReceiptsTaxGroupsAreSummedAndZRowsSendNothing) {
    addSecondDatabase();
    fleet().sell(till, 1, day, {{"1001", 11.80, 1, 0, 1}, {"1002", 2.50, 2, 0, 2}, {"1003", 10.50, 1, 0, 3}});
    fleet().annul(till, 2, day, {{"1001", 5, 1}});
    fleet().zReport(till, 1, day);
    fleet().sell(till, 3, day.addMonths(2), {{"1001", 5, 1}});
    fleet().zReport(till, 2, day.addMonths(2));
    send();
    const QStringList rows = kase();
    // The Z reports are no receipts: no row of no amount and no payment kind.
    ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
    // 11.80 + 5.00 + 10.50; tax 1.80 + 0 + 0.87.
    EXPECT_TRUE(rows[0].startsWith("1|0|0|27.30|27.30|2.67|24.63|2015-02-10T00:00:00|0| |RI|")) << rows[0].toStdString();
}

// A pass run again over the same period or Z report, or over a later one, sends each receipt
// once; another till's receipt of the same number and date is its own.
TEST_F(SecondDatabaseTest, ARerunDoublesNoReceipt) {
    addSecondDatabase();
    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    fleet().sell(till, 2, day, {{"1001", 2, 1}});
    fleet().zReport(till, 1, day);
    fleet().sell(till, 3, day.addDays(1), {{"1001", 3, 1}});
    fleet().zReport(till, 2, day.addDays(1));
    send(QStringLiteral("1"));
    const QStringList first = kase();
    EXPECT_EQ(first.size(), 2) << first.join(u'\n').toStdString();
    send(QStringLiteral("1"));
    EXPECT_EQ(kase(), first);
    send();
    send();
    send(QStringLiteral("2"));
    const QStringList all = kase();
    ASSERT_EQ(all.size(), 3) << all.join(u'\n').toStdString();
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(all[n - 1].startsWith(QString("%1|0|0|%1.00|").arg(n))) << all[n - 1].toStdString();
    EXPECT_EQ(lines().count(QStringLiteral("Saņem ATD KASE : OK")), 5);

    const QString other = QStringLiteral("LIEPAJA");
    fleet().addTill(other);
    fleet().sell(other, 1, day, {{"1001", 7, 1}});
    SanemAtdKase(context(), other, fleet().path(other));
    SanemAtdKase(context(), other, fleet().path(other));
    QSqlQuery rows = testsupport::execSql(fleet().secondDb(), QStringLiteral("SELECT FILIALE_ID, KVITSNR, SUMMA FROM KASE WHERE KVITSNR = 1 ORDER BY FILIALE_ID"));
    QStringList ones;
    while (rows.next()) ones << rows.value(0).toString() + "|" + rows.value(1).toString() + "|" + rows.value(2).toString();
    EXPECT_EQ(ones, (QStringList{"LI|1|7", "RI|1|1"}));
}

// A second database made before KASE had its key gets it at the first pass, and from then on a
// doubled row is impossible; one that already holds a receipt twice cannot take the key, and
// nothing is sent there until the doubled row is gone.
TEST_F(SecondDatabaseTest, ASecondDatabaseFoundWithoutTheKeyGetsItOrSendsNothing) {
    // Made and changed by other programs, as the accounting side's database is.
    const std::string file = (dir() / "OLD_AD.GDB").string();
    QProcess make;
    make.start(QStringLiteral(TILLORA_DB_PROGRAM), {QStringLiteral("autodirekcija"), QString::fromStdString(file)});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0);
    const std::string doubled = "INSERT INTO KASE (KVITSNR, DATUMSAPM, FILIALE_ID, SUMMA) VALUES (7, '2015-02-10', 'RI', 9)";
    // The other program stays connected throughout, each statement its own transaction.
    testsupport::SqlPeer peer(file);
    ASSERT_EQ(peer.greeting(), "READY");
    const auto other = [&](const std::vector<std::string>& statements) {
        std::vector<std::string> answers;
        for (const std::string& statement : statements) answers.push_back(peer.run(statement));
        return answers;
    };
    ASSERT_EQ(other({"DROP INDEX KASE_RECEIPT_PART", doubled, doubled}), (std::vector<std::string>{"OK", "OK", "OK"}));
    platform::defineAlias(platform::kAutoDirekcijaAlias, file);
    const auto rowCount = [&] { return other({"SELECT COUNT(*) FROM KASE"}).front(); };

    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    send();
    EXPECT_EQ(rowCount(), "2");
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith("Saņem ATD KASE : Nevarēju pieslēgties kasei ??? nothing sent: KASE has no key on till, receipt "
                                      "number, date and Parskait, and it cannot be made: "))
        << lines()[1].toStdString();
    EXPECT_TRUE(lines()[1].contains("7")) << lines()[1].toStdString();

    platform::closeDatabase(kAutoDirekcijaDB);
    EXPECT_EQ(other({"DELETE FROM KASE WHERE KVITSNR = 7"}).front(), "OK");
    clearLines();
    send();
    EXPECT_EQ(lines(), (QStringList{"Saņem ATD KASE : Sāku procesu", "Saņem ATD KASE : OK"}));
    EXPECT_EQ(rowCount(), "1");
    platform::closeDatabase(kAutoDirekcijaDB);
    const std::vector<std::string> twice = other({doubled, doubled});
    EXPECT_EQ(twice[0], "OK");
    EXPECT_TRUE(twice[1].starts_with("ERROR")) << twice[1];
    send();
    EXPECT_EQ(rowCount(), "2");
}

TEST_F(SecondDatabaseTest, ARefusedReceiptIsNamedLeavesNothingOfTheTillAndARerunDoublesNothing) {
    addSecondDatabase();
    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    send();
    ASSERT_EQ(kase().size(), 1);
    for (int n = 2; n <= 4; ++n) fleet().sell(till, n, day, {{"1001", double(n), 1}});
    fleet().refuseKvitsNr(3);
    clearLines();
    send();
    EXPECT_EQ(kase().size(), 1);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith("Saņem ATD KASE : Nevarēju pieslēgties kasei ??? receipt 3 of 10.02.2015 not taken, the till's "
                                      "receipts wait for the next pass: "))
        << lines()[1].toStdString();
    EXPECT_TRUE(lines()[1].contains("The second database refuses KVITSNR 3")) << lines()[1].toStdString();

    testsupport::execSql(fleet().secondDb(), QStringLiteral("DROP TRIGGER KASE_REFUSE"));
    fleet().closeConnections();
    send();
    const QStringList rows = kase();
    ASSERT_EQ(rows.size(), 4) << rows.join(u'\n').toStdString();
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(rows[n - 1].startsWith(QString("%1|0|0|%1.00|").arg(n))) << rows[n - 1].toStdString();
}

// KASE knows a till by the first two letters of its name: a second till of the same two is not
// sent there (its receipts would be taken for the first one's and skipped), and the pass names it;
// two rows of one database are one till.
TEST_F(SecondDatabaseTest, ATillKaseCannotTellFromAnEarlierOneIsNotSentThere) {
    addSecondDatabase();
    const QString twin = QStringLiteral("RIGA2");
    fleet().addTill(twin);
    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    fleet().sell(twin, 1, day, {{"1001", 2, 1}});
    LedvikChecks checks;
    checks.AtdKase = true;
    const std::vector<TillRow> kases = {{till, fleet().path(till), "F", {}}, {twin, fleet().path(twin), "F", {}}, {"RIGA", fleet().path(till), "F", {}}};
    EXPECT_EQ(RunSendReceivePass(context(), checks, kases), QStringList{twin});
    const QStringList rows = kase();
    ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith("1|0|0|1.00|")) << rows[0].toStdString();
    EXPECT_TRUE(lines().contains("Saņem ATD KASE : not sent: KASE cannot tell till RIGA2 from till RIGA1 (filiale_ID \"RI\")"))
        << lines().join(u'\n').toStdString();
    EXPECT_EQ(lines().count("Saņem ATD KASE : OK"), 2);
}

TEST_F(SecondDatabaseTest, AZNumberChoosesTheReceiptsAndOneTheTillLacksIsItsFailure) {
    addSecondDatabase();
    for (int z = 1; z <= 2; ++z) {
        fleet().sell(till, z, day, {{"1001", double(z), 1}});
        fleet().zReport(till, z, day);
    }
    send(QStringLiteral("2"));
    ASSERT_EQ(kase().size(), 1);
    EXPECT_TRUE(kase()[0].startsWith("2|0|0|2.00|")) << kase()[0].toStdString();
    clearLines();
    send(QStringLiteral("3"));
    EXPECT_EQ(kase().size(), 1);
    EXPECT_EQ(lines(), (QStringList{"Saņem ATD KASE : Sāku procesu", "Saņem ATD KASE : kasē nav Z atskaites Nr. 3"}));
}

TEST_F(SecondDatabaseTest, AnUnreachableTillOrSecondDatabaseIsLogged) {
    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    // No alias "AD" yet.
    send();
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines()[1], "Saņem ATD KASE : Nevarēju pieslēgties kasei ??? Database alias \"AD\" is not defined");

    addSecondDatabase();
    clearLines();
    SanemAtdKase(context(), till, tills::TillFleet::refusedServerPath());
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith("Saņem ATD KASE : Nevarēju pieslēgties kasei ??? Cannot open database")) << lines()[1].toStdString();
    EXPECT_TRUE(kase().isEmpty());
}

TEST_F(SecondDatabaseTest, TheSecondDatabaseOnAServerTakesTheLogInOfItsKey) {
    if (testsupport::testFirebirdServer().empty()) GTEST_SKIP() << "no Firebird server (run through scripts/test)";
    addSecondDatabase(true);
    fleet().sell(till, 1, day, {{"1001", 1, 1}});
    settings().writeText(kAutoDirekcijaKey, "Pasword", "wrong");
    send();
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[1].startsWith("Saņem ATD KASE : Nevarēju pieslēgties kasei ??? ")) << lines()[1].toStdString();
    EXPECT_TRUE(kase().isEmpty());

    settings().writeText(kAutoDirekcijaKey, "Pasword", platform::tillDatabaseLogin().password);
    send();
    EXPECT_EQ(kase().size(), 1);
}

}  // namespace
