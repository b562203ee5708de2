// The payment text: rows, received money, change, and every refusal of a payment.
#include "payment_text.h"

#include "payment/payment_text_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

// Texts in failure output.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

class PaymentText : public ::testing::Test {
protected:
    PaymentEntry Entry(const QString& text, double total = 15.50) {
        PaymentEntry entry;
        entry.text = text;
        entry.CekaSumma = total;
        entry.lineCount = 1;
        entry.kinds = &kinds;
        entry.CekaValuta = 1;
        entry.EUR_Kurss = 1.422872;
        entry.CekaValutaKods = QStringLiteral("EUR");
        entry.rate = [this](const QString& code) -> std::optional<double> {
            if (auto it = rates.find(code); it != rates.end()) return it->second;
            return std::nullopt;
        };
        return entry;
    }

    PaymentKindList kinds = PaymentTextKinds();
    std::map<QString, double> rates{{"USD", 0.8}};
};

TEST_F(PaymentText, RowsOfCashAndCard) {
    const PaymentResult r = ParsePaymentText(Entry("/0=10.00/1=5.50"));
    ASSERT_EQ(r.verdict, PaymentResult::Accepted) << r.message.toStdString();
    EXPECT_EQ(r.rowCount, 2);
    EXPECT_EQ(r.rows[0].Veids, 0);
    EXPECT_EQ(r.rows[0].Summa, 10.0);
    EXPECT_EQ(r.rows[0].Teksts, "0-Skaidra nauda EUR");
    EXPECT_EQ(r.rows[1].Veids, 1);
    EXPECT_EQ(r.rows[1].Summa, 5.5);
    EXPECT_EQ(r.rows[2].Veids, -1);
    EXPECT_DOUBLE_EQ(r.Sanemts, 15.50);
    EXPECT_TRUE(r.ApmValuta.isEmpty());
}

// A total summed from lines (0.70 + 0.10 is 0.7999999999999999) is the 0.80 it shows. Money
// short of the total is judged as given: 1.005 does not pay 1.01, though it rounds to it. The
// other checks judge the cents each row is taken as.
struct CentsCase {
    const char* text;
    double total;
    int selectedKind;
    bool isReturn;
    QString refusal;  // empty: accepted
};

TEST_F(PaymentText, AmountsAreJudgedInWholeCents) {
    const double summed = 0.70 + 0.10;
    ASSERT_LT(summed, 0.80);
    const CentsCase cases[] = {
        {"/0=0.80", summed, 0, false, {}},
        {"/0=0.7995", summed, 0, false, {}},
        {"/0=0.796", summed, 0, false, kNotEnoughMessage},
        {"/0=0.794", summed, 0, false, kNotEnoughMessage},
        {"/0=1.005", 1.01, 0, false, kNotEnoughMessage},
        {"/1=1.005", 1.01, 1, false, kNotEnoughMessage},
        {"/0=0.50/0=0.505", 1.01, 0, false, kNotEnoughMessage},
        {"/0=1.015", 1.01, 0, false, {}},
        // Each row taken as its whole cents: 0.40 and 0.39 do not pay 0.80.
        {"/0=0.4049/0=0.3949", summed, 0, false, kNotEnoughMessage},
        {"/0=0.79", summed, 0, false, kNotEnoughMessage},
        {"/1=0.80", summed, 1, false, {}},
        {"/1=0.803", summed, 1, false, {}},
        {"/1=0.81", summed, 1, false, kCardEqualMessage},
        {"/1=0.79", summed, 1, false, kNotEnoughMessage},
        {"/0=0.20/1=0.80", summed, 0, false, {}},
        {"/0=0.20/1=0.804", summed, 0, false, {}},
        {"/0=0.20/1=0.81", summed, 0, false, kCardBelowMessage},
        // Card rows that together make the total; change from cash above it.
        {"/1=0.40/1=0.40", summed, 1, false, {}},
        {"/1=0.40/2=0.40/0=5", summed, 0, false, {}},
        {"/1=0.40/2=0.404", summed, 2, false, {}},
        {"/12=1/1=0.80", summed, 1, false, {}},
        // A return's cash row of less than a cent is no amount: the whole total goes back.
        {"/0=0.004", summed, 0, true, {}},
        {"/0=0.01", summed, 0, true, kReturnCashMessage},
        // A return pays out its total at most, to the cent.
        {"/1=4.47", 4.47, 1, true, {}},
        {"/0=4.47", 4.47, 1, true, {}},
        {"/0=4.47", 4.47, 0, true, {}},
        {"/1=4.474", 4.47, 1, true, {}},
        {"/1=4.48", 4.47, 1, true, ReturnAboveLeftMessage(4.47)},
        {"/0=4.48", 4.47, 1, true, ReturnAboveLeftMessage(4.47)},
        {"/0=10000.004", 10000.00, 0, false, {}},
        {"/0=10000.01", 10000.00, 0, false, "Apmaksas summa nedrīkst būt lielāka par EUR 10000"},
    };
    for (const CentsCase& c : cases) {
        PaymentEntry entry = Entry(QString::fromUtf8(c.text), c.total);
        entry.selectedKind = c.selectedKind;
        entry.isReturn = c.isReturn;
        const PaymentResult r = ParsePaymentText(entry);
        EXPECT_EQ(r.verdict, c.refusal.isEmpty() ? PaymentResult::Accepted : PaymentResult::Refused) << c.text;
        EXPECT_EQ(r.message, c.refusal) << c.text;
        if (c.isReturn && c.refusal.isEmpty()) { EXPECT_EQ(r.rows[0].Summa, -c.total) << c.text; }
    }
}

// The rows and the money received are the whole cents the paper prints, the counters add and
// REALIZ keeps; the change is 0 to the cent, never a hair below it.
struct TakenCase {
    const char* text;
    double total;
    std::vector<double> rows;
    double sanemts;
    const char* display;
};

// A payment is kept as it was taken, each row's kind and amount written out in one form (lats as
// lats), and that text read back by the same rule gives the money each kind took.
TEST_F(PaymentText, APaymentIsKeptAsItWasTaken) {
    const struct {
        const char* text;
        double total;
        bool isReturn;
        const char* kept;
        std::vector<KindCents> read;
    } cases[] = {
        {"/1=10.00/4.30", 14.30, false, "/1=10.00/0=4.30", {{1, 1000}, {0, 430}}},
        {"/1.0=10.00/0=4.30", 14.30, false, "/1=10.00/0=4.30", {{1, 1000}, {0, 430}}},
        {"/01=10/ 0=4.3", 14.30, false, "/1=10.00/0=4.30", {{1, 1000}, {0, 430}}},
        {"/12=5/0=3", 9.86, false, "/12=5.00/0=3.00", {{12, 711}, {0, 300}}},
        {"/4.47", 4.47, false, "/0=4.47", {{0, 447}}},
        {"/0=0", 4.47, true, "/0=4.47", {{0, 447}}},  // a return's row of 0: its whole total
    };
    for (const auto& c : cases) {
        PaymentEntry entry = Entry(QString::fromUtf8(c.text), c.total);
        entry.isReturn = c.isReturn;
        const PaymentResult r = ParsePaymentText(entry);
        ASSERT_EQ(r.verdict, PaymentResult::Accepted) << c.text << ": " << r.message.toStdString();
        EXPECT_EQ(r.text, c.kept) << c.text;
        EXPECT_EQ(StoredPaymentRows(r.text, kCardKind, entry.EUR_Kurss), c.read) << c.text;
    }
    // A text no payment takes reads as none.
    EXPECT_EQ(StoredPaymentRows("/x=1/0=2", kCashKind, 1.422872), std::nullopt);
    EXPECT_EQ(StoredPaymentRows("/12=5/0=3", kCashKind, 0), std::nullopt);
}

TEST_F(PaymentText, TakenMoneyIsWholeCentsAndTheChangeNeverBelowZero) {
    const TakenCase cases[] = {
        {"/0=0.30", 0.1 + 0.2, {0.30}, 0.30, "Saņ  0.30 Izd  0.00"},
        {"/0=1.015", 1.01, {1.02}, 1.02, "Saņ  1.02 Izd  0.01"},
        {"/0=0.5049/1=0.3050", 0.70 + 0.10, {0.50, 0.31}, 0.81, "Saņ  0.81 Izd  0.01"},
        {"/USD20.004", 16.00, {16.00}, 16.00, "Saņ 16.00 Izd  0.00"},
    };
    for (const TakenCase& c : cases) {
        const PaymentResult r = ParsePaymentText(Entry(QString::fromUtf8(c.text), c.total));
        ASSERT_EQ(r.verdict, PaymentResult::Accepted) << c.text << ": " << r.message.toStdString();
        ASSERT_EQ(r.rowCount, int(c.rows.size())) << c.text;
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(r.rows[i].Summa, c.rows[i]) << c.text;
        EXPECT_EQ(r.Sanemts, c.sanemts) << c.text;
        EXPECT_EQ(PaymentDisplayLines(false, c.total, r.Sanemts).second, c.display) << c.text;
    }
    // A return paid back to the cent (lines of 0.10 and 0.20 taken back) shows no minus zero either.
    EXPECT_EQ(PaymentDisplayLines(true, 0.1 + 0.2, 0.30).second, "Atg  0.30 Izd  0.00");
}

TEST_F(PaymentText, CashAboveTheTotalGivesChange) {
    const PaymentResult r = ParsePaymentText(Entry("/0=16.00"));
    ASSERT_EQ(r.verdict, PaymentResult::Accepted);
    EXPECT_DOUBLE_EQ(r.Sanemts, 16.0);
    const auto [line1, line2] = PaymentDisplayLines(false, 15.50, r.Sanemts);
    EXPECT_EQ(line1, "Kopā   15.50");
    EXPECT_EQ(line2, "Saņ 16.00 Izd  0.50");
}

TEST_F(PaymentText, ForeignCurrencyAtItsRate) {
    const PaymentResult r = ParsePaymentText(Entry("/USD20"));
    ASSERT_EQ(r.verdict, PaymentResult::Accepted) << r.message.toStdString();
    EXPECT_EQ(r.ApmValuta, "USD");
    EXPECT_DOUBLE_EQ(r.valutasKurss, 0.8);
    EXPECT_EQ(r.rowCount, 1);
    EXPECT_EQ(r.rows[0].Veids, 0);
    EXPECT_DOUBLE_EQ(r.rows[0].Summa, 16.0);
    EXPECT_DOUBLE_EQ(r.Sanemts, 16.0);
}

TEST_F(PaymentText, ReturnWithSlashAloneRefundsTheWholeTotal) {
    PaymentEntry entry = Entry("/");
    entry.isReturn = true;
    const PaymentResult r = ParsePaymentText(entry);
    ASSERT_EQ(r.verdict, PaymentResult::Accepted) << r.message.toStdString();
    EXPECT_EQ(r.rowCount, 1);
    EXPECT_DOUBLE_EQ(r.rows[0].Summa, -15.50);
    EXPECT_EQ(r.Sanemts, 0);
    EXPECT_EQ(PaymentDisplayLines(true, 15.50, r.Sanemts).second, "Atg  0.00 Izd-15.50");
}

TEST_F(PaymentText, TwentyRowsAtMost) {
    QString text;
    for (int i = 0; i < 21; ++i) text += "/0=1";
    const PaymentResult r = ParsePaymentText(Entry(text, 20.0));
    ASSERT_EQ(r.verdict, PaymentResult::Accepted) << r.message.toStdString();
    EXPECT_EQ(r.rowCount, 20);
    EXPECT_DOUBLE_EQ(r.Sanemts, 20.0);
}

TEST_F(PaymentText, KindsAreFoundByTheirOwnNumber) {
    // Kind 3 is not in use, so kind 4 stands at place 3 of the list: /4= is still kind 4.
    PaymentEntry entry = Entry("/4=15.50");
    entry.selectedKind = 4;
    const PaymentResult r = ParsePaymentText(entry);
    ASSERT_EQ(r.verdict, PaymentResult::Accepted) << r.message.toStdString();
    EXPECT_EQ(r.rows[0].Veids, 4);
    EXPECT_EQ(r.rows[0].Teksts, "4-Pārskaitījums");
    EXPECT_EQ(ParsePaymentText(Entry("/3=15.50")).message, kWrongKindMessage);
}

TEST_F(PaymentText, LatsAtTheSecondCurrencyRate) {
    const PaymentResult r = ParsePaymentText(Entry("/12=11"));
    ASSERT_EQ(r.verdict, PaymentResult::Accepted) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(r.rows[0].Summa, 15.65);  // 11 x 1.422872 in cents
    EXPECT_EQ(r.rows[0].Teksts, kSecondCurrencyText);
}

// A lats amount counts at the santīmi its payment text keeps, on every road (the text typed, the
// payment dialog's fields, the kept text read back): what is paid is what is read back, to the
// cent. Finer lats are rounded before they count, so a payment short as kept is refused.
TEST_F(PaymentText, LatsCountAsTheyAreKept) {
    const struct {
        const char* text;
        double total;
        double rate;
        std::vector<QString> fields;  // the dialog's fields of the same money: kind 12, then kind 1
        const char* kept;             // nullptr: refused as short
        long long counted;            // what the rows count as, in cents
    } cases[] = {
        // 1.00 LVL are 1.42: with 0.72 short of 2.15, though 1.004 LVL would be 1.43.
        {"/12=1.004/1=0.72", 2.15, 1.422872, {"1.004", "0.72"}, nullptr, 214},
        {"/12=1.004/1=0.72", 2.14, 1.422872, {"1.004", "0.72"}, "/12=1.00/1=0.72", 214},
        // 1.74 LVL are 2.48, not the 2.47 that 1.7364 LVL would be.
        {"/12=1.7364", 2.47, 1.422872, {"1.7364", ""}, "/12=1.74", 248},
        {"/12=1.005", 1.43, 1.422872, {"1.005", ""}, "/12=1.01", 144},
        // 3.82 LVL at 3.14159 are 12.00, not the 12.01 of 3.824 LVL.
        {"/12.0=3.824", 12.01, 3.14159, {"3.824", ""}, nullptr, 1200},
        {"/12.0=3.824", 12.00, 3.14159, {"3.824", ""}, "/12=3.82", 1200},
    };
    for (const auto& c : cases) {
        PaymentEntry entry = Entry(QString::fromUtf8(c.text), c.total);
        entry.EUR_Kurss = c.rate;
        const PaymentResult r = ParsePaymentText(entry);
        PaymentFields fields;
        fields[12] = c.fields[0];
        fields[1] = c.fields[1];
        EXPECT_EQ(Cents(PaymentDialogSum(fields, c.rate)), c.counted) << c.text << " in the dialog";
        if (!c.kept) {
            EXPECT_EQ(r.verdict, PaymentResult::Refused) << c.text << " on " << c.total;
            EXPECT_EQ(r.message, kNotEnoughMessage) << c.text;
            continue;
        }
        ASSERT_EQ(r.verdict, PaymentResult::Accepted) << c.text << ": " << r.message.toStdString();
        EXPECT_EQ(Cents(r.Sanemts), c.counted) << c.text;
        EXPECT_EQ(r.text, c.kept) << c.text;
        const std::optional<std::vector<KindCents>> read = StoredPaymentRows(r.text, kCashKind, c.rate);
        ASSERT_TRUE(read.has_value()) << c.text;
        long long readBack = 0;
        for (std::size_t row = 0; row < read->size(); ++row) {
            EXPECT_EQ((*read)[row].cents, Cents(r.rows[row].Summa)) << c.text << " row " << row;
            readBack += (*read)[row].cents;
        }
        EXPECT_EQ(readBack, c.counted) << c.text;
    }
}

TEST_F(PaymentText, CardChargedRowByRowAndADeclineStops) {
    PaymentEntry entry = Entry("/0=10.00/1=5.50");
    std::vector<double> charged;
    entry.chargeCard = [&](const TApmaksasRinda& row, const PaymentResult&) {
        charged.push_back(row.Summa);
        return false;
    };
    const PaymentResult declined = ParsePaymentText(entry);
    EXPECT_EQ(declined.verdict, PaymentResult::Refused);
    EXPECT_TRUE(declined.message.isEmpty());
    EXPECT_EQ(declined.Sanemts, 0);
    EXPECT_EQ(charged, std::vector<double>{5.5});

    // A return's card row, a stored receipt's returned by its number among them, is booked only as
    // the terminal refunds it: declined, the return is not paid.
    entry.text = "/1=15.50";
    entry.isReturn = true;
    entry.selectedKind = 1;
    charged.clear();
    EXPECT_EQ(ParsePaymentText(entry).verdict, PaymentResult::Refused);
    ASSERT_EQ(charged.size(), 1u);
    EXPECT_NEAR(std::fabs(charged[0]), 15.5, 1e-9);
}

// A payment the checks refuse charges no card, so a retry cannot charge it twice; each card row
// of an accepted payment is charged its own amount, in row order, with the payment as accepted
// (kept with the charge, for the receipt to be finished from).
TEST_F(PaymentText, CardsAreChargedOnlyAfterTheChecksEachRowItsOwnAmount) {
    struct Case {
        const char* text;
        int selectedKind;
        PaymentResult::Verdict verdict;
        std::vector<double> charged;
    };
    const Case cases[] = {
        {"/1=5.00", 0, PaymentResult::Refused, {}},                // not enough money (check a)
        {"/1=15.00", 1, PaymentResult::Refused, {}},               // one card row not equal to the total (check c)
        {"/0=5.00/1=16.00", 0, PaymentResult::Refused, {}},        // a card row above the total (check d)
        {"/0=10001.00/1=1.00", 0, PaymentResult::Refused, {}},     // above 10000 (check e)
        {"/1=5.50/0=5.00/1=5.00", 0, PaymentResult::Accepted, {5.5, 5.0}},
    };
    for (const Case& c : cases) {
        PaymentEntry entry = Entry(c.text);
        entry.selectedKind = c.selectedKind;
        std::vector<double> charged;
        entry.chargeCard = [&](const TApmaksasRinda& row, const PaymentResult& payment) {
            charged.push_back(row.Summa);
            EXPECT_EQ(payment.verdict, PaymentResult::Accepted) << c.text;
            EXPECT_EQ(payment.Sanemts, 15.50) << c.text;
            EXPECT_EQ(payment.rowCount, 3) << c.text;
            return true;
        };
        const PaymentResult r = ParsePaymentText(entry);
        EXPECT_EQ(r.verdict, c.verdict) << c.text;
        EXPECT_EQ(charged, c.charged) << c.text;
    }
}

// A return of 4.47 the terminal refunded 2.00 of: the refund stands as the first card row, as it
// is, and the text pays the rest, 2.47, exactly (a row of 0 is the whole rest); a text paying more
// (the first payment sent again) or less is refused with what is left to pay. Only the card rows
// the text adds are asked of the terminal. The money given back is the whole return, however the
// rest is written.
TEST_F(PaymentText, AReturnPartlyRefundedIsPaidTheRest) {
    struct Case {
        const char* text;
        int selectedKind;
        const char* rows;  // the payment's rows, as the payment keeps them; empty: refused
        std::vector<double> charged;
    };
    const Case cases[] = {
        {"/0=0", 1, "/1=2.00/0=2.47", {}},
        {"/0=2.47", 0, "/1=2.00/0=2.47", {}},  // cash in one row: the refund is the other
        {"/", 0, "/1=2.00/0=2.47", {}},
        {"/", 1, "/1=2.00/1=2.47", {-2.47}},
        {"/1=2.47", 1, "/1=2.00/1=2.47", {-2.47}},
        {"/0=1.47/1=1.00", 0, "/1=2.00/0=1.47/1=1.00", {-1.00}},
        {"/1=2.00/1=2.47", 1, "", {}},  // the first payment again: never refunded twice
        {"/0=2.00", 0, "", {}},
        {"/0=4.47", 0, "", {}},
    };
    for (const Case& c : cases) {
        PaymentEntry entry = Entry(c.text, 4.47);
        entry.isReturn = true;
        entry.refunded = 2.00;
        entry.selectedKind = c.selectedKind;
        std::vector<double> charged;
        entry.chargeCard = [&](const TApmaksasRinda& row, const PaymentResult&) {
            charged.push_back(row.Summa);
            return true;
        };
        const PaymentResult r = ParsePaymentText(entry);
        if (std::string(c.rows).empty()) {
            EXPECT_EQ(r.verdict, PaymentResult::Refused) << c.text;
            EXPECT_EQ(r.message, ReturnRestMessage(2.00, 2.47)) << c.text;
            EXPECT_TRUE(charged.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(r.verdict, PaymentResult::Accepted) << c.text << ": " << r.message.toStdString();
        EXPECT_EQ(r.text, c.rows) << c.text;
        EXPECT_EQ(r.rows[0].Teksts, "1-Bankas karte") << c.text;
        EXPECT_DOUBLE_EQ(r.Sanemts, 4.47) << c.text;
        EXPECT_EQ(charged, c.charged) << c.text;
    }
}

// A sale of 4.47 with a card charge of 2.00 standing on it: whatever road the text comes by, a text
// short of the total pays the rest, the charge beside it as the first card row; a text that pays
// the whole total itself (the same payment sent again) has its card rows take the charge up (the
// payment entry refuses one whose card rows hold less).
TEST_F(PaymentText, ASaleWithAChargeStandingIsPaidTheRest) {
    struct Case {
        const char* text;
        int selectedKind;
        const char* rows;  // the payment's rows, as the payment keeps them; empty: refused
        double received;
        QString refusal = {};
    };
    const Case cases[] = {
        {"/0=2.47", 0, "/1=2.00/0=2.47", 4.47},
        {"/2.47", 0, "/1=2.00/0=2.47", 4.47},
        {"/1=2.47", 1, "/1=2.00/1=2.47", 4.47},
        {"/0=3.00", 0, "/1=2.00/0=3.00", 5.00},  // change from the rest
        {"/0=4.47", 0, "/0=4.47", 4.47},         // the whole total: no card row to take the charge up
        {"/0=1.00/1=1.47", 0, "/1=2.00/0=1.00/1=1.47", 4.47},
        {"/1=2.00/0=2.47", 0, "/1=2.00/0=2.47", 4.47},  // the charge taken up by its own row
        {"/1=2.00/1=2.47", 1, "/1=2.00/1=2.47", 4.47},  // the payment sent again
        {"/1=4.47", 1, "/1=4.47", 4.47},
        {"/0=2.00", 0, "", 0, kNotEnoughMessage},
        {"/1=2.48", 1, "", 0, NonCashAboveTotalMessage(4.47)},
    };
    for (const Case& c : cases) {
        PaymentEntry entry = Entry(c.text, 4.47);
        entry.standing = 2.00;
        entry.selectedKind = c.selectedKind;
        int charged = 0;
        entry.chargeCard = [&](const TApmaksasRinda&, const PaymentResult&) { return ++charged > 0; };
        const PaymentResult r = ParsePaymentText(entry);
        if (std::string(c.rows).empty()) {
            EXPECT_EQ(r.verdict, PaymentResult::Refused) << c.text;
            EXPECT_EQ(r.message, c.refusal) << c.text;
            EXPECT_EQ(charged, 0) << c.text;
            continue;
        }
        ASSERT_EQ(r.verdict, PaymentResult::Accepted) << c.text << ": " << r.message.toStdString();
        EXPECT_EQ(r.text, c.rows) << c.text;
        if (r.rows[0].Veids == kCardKind) {
            EXPECT_EQ(r.rows[0].Teksts, "1-Bankas karte") << c.text;
        }
        EXPECT_DOUBLE_EQ(r.Sanemts, c.received) << c.text;
    }
    // No charge standing: the text alone pays, as ever.
    EXPECT_EQ(ParsePaymentText(Entry("/0=2.47", 4.47)).message, kNotEnoughMessage);
}

TEST_F(PaymentText, DepositNeedsACustomer) {
    PaymentEntry entry = Entry("/50");
    entry.lineCount = 0;
    EXPECT_EQ(ParsePaymentText(entry).message, kChooseCustomerMessage);
    entry.customerChosen = true;
    const PaymentResult r = ParsePaymentText(entry);
    EXPECT_EQ(r.verdict, PaymentResult::DepositLine);
    EXPECT_EQ(r.depositAmount, 50.0);
    entry.text = "/-50";  // money paid out is no deposit
    EXPECT_EQ(ParsePaymentText(entry).message, kNegativeAmountMessage);
    const TCekaRinda line = KlientaIemaksasRinda(r.depositAmount);
    EXPECT_EQ(line.Nosaukums, "Klienta naudas iemaksa");
    EXPECT_EQ(line.Nodala, 20);
    EXPECT_EQ(line.ApmVeids, 2);
    EXPECT_EQ(RindasSumma(line), 50.0);
}

struct Refusal {
    const char* text;
    double total;
    int selectedKind;
    bool isReturn;
    QString message;
    bool clearsField;
};

class PaymentRefusals : public PaymentText, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PaymentRefusals, MessageAndField) {
    const Refusal c = GetParam();
    PaymentEntry entry = Entry(QString::fromUtf8(c.text), c.total);
    entry.selectedKind = c.selectedKind;
    entry.isReturn = c.isReturn;
    if (QString::fromUtf8(c.text).startsWith("/12") && c.message == kNoSecondCurrencyRateMessage) entry.EUR_Kurss = 0;
    bool charged = false;
    entry.chargeCard = [&charged](const TApmaksasRinda&, const PaymentResult&) { return charged = true; };
    const PaymentResult r = ParsePaymentText(entry);
    EXPECT_FALSE(charged);  // refused before anything is sent
    EXPECT_EQ(r.verdict, PaymentResult::Refused);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.clearField, c.clearsField);
    EXPECT_EQ(r.Sanemts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaymentRefusals,
    ::testing::Values(
        Refusal{"/0=10.00/1=5.50", 16.00, 0, false, kNotEnoughMessage, true},
        Refusal{"/", 15.50, 0, false, kNoAmountMessage, false},
        Refusal{"/USD20", 15.50, 0, true, kReturnInCurrencyMessage, false},
        // A code the currency table does not know is not taken at 1:1.
        Refusal{"/ABC20", 15.50, 0, false, UnknownCurrencyMessage("ABC"), false},
        Refusal{"/7=5", 15.50, 0, false, kWrongKindMessage, false},
        // "x=5" reads as a currency code with an empty amount.
        Refusal{"/x=5", 15.50, 0, false, kGuardMessage + ReadEntryNumber("", NumberField::Amount).refusal, false},
        Refusal{"/0x=5", 15.50, 0, false, kGuardMessage + ReadEntryNumber("0x", NumberField::PaymentKind).refusal, false},
        Refusal{"/0=5,50", 5.50, 0, false,
                kGuardMessage + "Nepareiza summa '5,50': decimāldaļu atdala ar punktu \".\", nevis ar komatu !!!", false},
        // Rows far above what a payment may bring are refused each, before their cents are summed:
        // they would wrap to a payment.
        Refusal{"/1=1e308/1=1e308/0=10.00", 10.00, 0, false,
                kGuardMessage + "Nepareiza summa '1e308': skaitlis nedrīkst pārsniegt 1 000 000 000 !!!", false},
        Refusal{"/1=1e9/1=1e9/0=10.00", 10.00, 0, false, "Apmaksas summa nedrīkst būt lielāka par EUR 10000", true},
        Refusal{"/0=1e9/0=-1e9", 10.00, 0, false, "Apmaksas summa nedrīkst būt lielāka par EUR 10000", true},
        Refusal{"/USD1e9", 10.00, 0, false, "Apmaksas summa nedrīkst būt lielāka par EUR 10000", true},
        Refusal{"/16", 15.50, 1, false, kCardEqualMessage, true},
        Refusal{"/0=10/1=16", 15.50, 0, false, kCardBelowMessage, true},
        Refusal{"/5", 15.50, 0, true, kReturnCashMessage, true},
        Refusal{"/0=10000.01", 10000.00, 0, false, "Apmaksas summa nedrīkst būt lielāka par EUR 10000", true},
        // Lats without a rate are refused, not taken 1:1.
        Refusal{"/12=10", 14.23, 0, false, kNoSecondCurrencyRateMessage, false},
        // A return's rows never pay out more than it holds, whatever kind the list shows; a row of
        // 0 is the whole return on top of the others.
        Refusal{"/1=100", 4.30, 1, true, ReturnAboveLeftMessage(4.30), true},
        Refusal{"/0=100", 4.30, 1, true, ReturnAboveLeftMessage(4.30), true},
        Refusal{"/1=2.00/1=100.00", 4.47, 1, true, ReturnAboveLeftMessage(4.47), true},
        Refusal{"/1=2.00/0=100.00", 4.47, 1, true, ReturnAboveLeftMessage(4.47), true},
        Refusal{"/1=2.00/0=100.00", 4.47, 0, true, ReturnAboveLeftMessage(4.47), true},
        Refusal{"/1=2.00/0=0", 4.47, 1, true, ReturnAboveLeftMessage(4.47), true},
        // The mode gives a row its sign.
        Refusal{"/1=-5", 4.47, 1, true, kNegativeAmountMessage, false},
        Refusal{"/0=20/1=-4.50", 15.50, 0, false, kNegativeAmountMessage, false},
        Refusal{"/-5", 15.50, 0, false, kNegativeAmountMessage, false},
        Refusal{"/USD-20", 15.50, 0, false, kNegativeAmountMessage, false},
        // A sale below a cent, whatever pays it.
        Refusal{"/1=-5", -5, 1, false, MinimumTotalMessage("EUR"), false},
        Refusal{"/0=-5", -5, 0, false, MinimumTotalMessage("EUR"), false},
        Refusal{"/0=0.01", -20, 0, false, MinimumTotalMessage("EUR"), false},
        Refusal{"/0=1", 0.004, 0, false, MinimumTotalMessage("EUR"), false},
        // Rows other than cash together within a sale's total, each row within it or not, whatever
        // the list shows: change comes from cash only.
        Refusal{"/1=4.47/1=4.47", 4.47, 1, false, NonCashAboveTotalMessage(4.47), true},
        Refusal{"/1=4.00/1=4.00/1=4.00", 4.47, 1, false, NonCashAboveTotalMessage(4.47), true},
        Refusal{"/0=1/1=2.00/1=2.48", 4.47, 0, false, NonCashAboveTotalMessage(4.47), true},
        Refusal{"/1=4.47/2=0.01", 4.47, 0, false, NonCashAboveTotalMessage(4.47), true},
        // One row of a kind other than cash pays a sale's total exactly, whatever the list shows.
        Refusal{"/1=10", 4.47, 0, false, kCardEqualMessage, true},
        Refusal{"/2=20", 15.50, 0, false, kCardEqualMessage, true},
        Refusal{"/2=20", 15.50, 2, false, kCardEqualMessage, true},
        // A return below a cent, whatever pays it out: its refund would be booked as money taken in.
        Refusal{"/", 0, 1, true, MinimumTotalMessage("EUR", true), false},
        Refusal{"/1=0", -2.85, 1, true, MinimumTotalMessage("EUR", true), false},
        Refusal{"/1=0/1=0", -5, 1, true, MinimumTotalMessage("EUR", true), false},
        Refusal{"/0=0", 0.004, 0, true, MinimumTotalMessage("EUR", true), false}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return "Case" + std::to_string(info.index); });

// Every check follows each row's own kind: the list gives a kind only to a row typed without one.
struct RowKindCase {
    const char* text;
    double total;
    int selectedKind;  // -1: the list shows no kind
    bool isReturn;
    QString refusal;             // empty: accepted
    std::vector<int> kinds = {};  // the accepted rows' kinds
};

TEST_F(PaymentText, EachRowIsCheckedByItsOwnKind) {
    const RowKindCase cases[] = {
        // Foreign money is cash in that currency, whatever the list shows.
        {"/USD6", 4.47, 1, false, {}, {0}},
        {"/USD6", 4.47, 2, false, {}, {0}},
        {"/USD6", 4.47, 0, false, {}, {0}},
        // Cash gives change whatever the list shows; a kind other than cash does not.
        {"/0=5", 4.47, 1, false, {}, {0}},
        {"/0=5", 4.47, 2, false, {}, {0}},
        {"/12=5", 4.47, 1, false, {}, {12}},
        {"/1=5", 4.47, 0, false, kCardEqualMessage},
        {"/5", 4.47, 1, false, kCardEqualMessage},
        {"/5", 4.47, 0, false, {}, {0}},
        // A list showing no kind (a host's kind not in use) pays nothing by itself.
        {"/2.15", 2.15, -1, false, kWrongKindMessage},
        {"/0=2.15", 2.15, -1, false, {}, {0}},
        // A return's one cash row pays out the whole return, whatever the list shows.
        {"/0=2.00", 4.47, 1, true, kReturnCashMessage},
        {"/0=2.00", 4.47, 0, true, kReturnCashMessage},
        {"/2.00", 4.47, 0, true, kReturnCashMessage},
        {"/4.47", 4.47, 0, true, {}, {0}},
        // Short of the total, a plain return's rest is paid out in cash, a row of its own.
        {"/1=2.00", 4.47, 0, true, {}, {1, 0}},
        {"/0=2.47/1=2.00", 4.47, 0, true, {}, {0, 1}},
    };
    for (const RowKindCase& c : cases) {
        PaymentEntry entry = Entry(QString::fromUtf8(c.text), c.total);
        entry.selectedKind = c.selectedKind;
        entry.isReturn = c.isReturn;
        bool charged = false;
        entry.chargeCard = [&charged](const TApmaksasRinda&, const PaymentResult&) { return charged = true; };
        const PaymentResult r = ParsePaymentText(entry);
        EXPECT_EQ(r.verdict, c.refusal.isEmpty() ? PaymentResult::Accepted : PaymentResult::Refused)
            << c.text << " list " << c.selectedKind;
        EXPECT_EQ(r.message, c.refusal) << c.text << " list " << c.selectedKind;
        if (!c.refusal.isEmpty()) continue;
        std::vector<int> kinds;
        for (int i = 0; i < r.rowCount; ++i) kinds.push_back(r.rows[std::size_t(i)].Veids);
        EXPECT_EQ(kinds, c.kinds) << c.text << " list " << c.selectedKind;
        EXPECT_EQ(charged, std::find(kinds.begin(), kinds.end(), kCardKind) != kinds.end())
            << c.text << " list " << c.selectedKind;
        if (kinds == std::vector<int>{0}) { EXPECT_EQ(r.rows[0].Teksts, "0-Skaidra nauda EUR") << c.text; }
    }
}

// A return by receipt number of 9.86, paid 5.00 by card and 4.86 in cash: each kind pays out at
// most what it has left (the card less what it refunded already). Card rows short of the rest are
// refunded and leave the rest open (the payment is not taken); a short text of another kind is
// refused, nothing refunded. A refusal names what each kind has left now.
TEST_F(PaymentText, AReturnByNumberPaysEachKindWithinItsBoundAndLeavesAShortCardRowsRestOpen) {
    const struct Case {
        const char* text;
        double refunded;
        PaymentResult::Verdict verdict;
        QString message;
        std::vector<double> charged;
    } cases[] = {
        {"/1=1.00", 0, PaymentResult::Refused, {}, {-1.00}},
        {"/1=1.00/1=2.00", 0, PaymentResult::Refused, {}, {-1.00, -2.00}},
        {"/12=1", 0, PaymentResult::Refused, ReturnShortMessage(9.86), {}},
        {"/0=4.86", 0, PaymentResult::Refused, ReturnShortMessage(9.86), {}},
        {"/1=1.00/0=4.86", 0, PaymentResult::Refused, ReturnShortMessage(9.86), {}},
        {"/1=4.00/0=4.86", 1.00, PaymentResult::Accepted, {}, {-4.00}},
        {"/1=2.00", 1.00, PaymentResult::Refused, {}, {-2.00}},
        {"/1=5.00/0=3.86", 1.00, PaymentResult::Refused,
         ReturnKindsMessage({{kCardKind, 400}, {kCashKind, 486}}, &kinds), {}},
        {"/1=6.00", 0, PaymentResult::Refused, ReturnKindsMessage({{kCardKind, 500}, {kCashKind, 486}}, &kinds), {}},
        {"/1=5.00/0=4.86", 0, PaymentResult::Accepted, {}, {-5.00}},
    };
    for (const Case& c : cases) {
        PaymentEntry entry = Entry(c.text, 9.86);
        entry.isReturn = true;
        entry.refunded = c.refunded;
        entry.kindsLeft = std::vector<KindCents>{{kCardKind, 500}, {kCashKind, 486}};
        std::vector<double> charged;
        entry.chargeCard = [&](const TApmaksasRinda& row, const PaymentResult&) {
            charged.push_back(row.Summa);
            return true;
        };
        const PaymentResult r = ParsePaymentText(entry);
        EXPECT_EQ(r.verdict, c.verdict) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(charged, c.charged) << c.text;
        if (r.verdict == PaymentResult::Refused) { EXPECT_TRUE(r.clearField) << c.text; }
    }
}

TEST_F(PaymentText, TenThousandIsAccepted) {
    EXPECT_EQ(ParsePaymentText(Entry("/0=10000.00", 10000.00)).verdict, PaymentResult::Accepted);
}

TEST_F(PaymentText, LatsOnlyWhileReceiptsAreInEuros) {
    PaymentEntry entry = Entry("/12=10", 10.0);
    entry.CekaValuta = 0;
    EXPECT_EQ(ParsePaymentText(entry).message, kNoSecondCurrencyRateMessage);
}

TEST(PaymentTextHelpers, PosNAndRows) {
    EXPECT_EQ(PosN("/", "/0=1/1=2", 2), 5);
    EXPECT_EQ(PosN("/", "/0=1", 2), 0);
    EXPECT_EQ(PaymentTextRow(0, 20), "/0=20.00");
    EXPECT_EQ(PaymentTextRow(1, 5.345), "/1=5.35");
    EXPECT_EQ(ParseEntryNumber(" 12.5 "), 12.5);
    EXPECT_EQ(ParseEntryNumber("1e2"), 100.0);
    EXPECT_FALSE(ParseEntryNumber("12,5"));
    EXPECT_FALSE(ParseEntryNumber(""));
    for (const char* text : {"nan", "-nan", "NAN", "inf", "-inf", "infinity", "0x10", "4,47", "abc", "1e999"})
        EXPECT_FALSE(ParseEntryNumber(text)) << text;
}

}  // namespace

namespace {

TEST(PaymentDialogRules, TextAndSum) {
    PaymentFields fields;
    fields[0] = "20";
    fields[1] = " 5.35 ";
    fields[2] = "abc";
    fields[3] = "0.00";
    EXPECT_EQ(PaymentDialogText(fields), (std::pair<QString, int>{"/0=20.00/1=5.35", 1}));
    EXPECT_DOUBLE_EQ(PaymentDialogSum(fields, 1.5), 25.35);
    fields = {};
    fields[12] = "10";
    EXPECT_EQ(PaymentDialogText(fields), (std::pair<QString, int>{"/12=10.00", 12}));
    EXPECT_DOUBLE_EQ(PaymentDialogSum(fields, 1.422872), 14.23);  // as the payment counts them
    fields[1] = "10.003";  // the card field rounds to cents
    EXPECT_EQ(PaymentDialogText(fields).first, "/1=10.00/12=10.00");
    EXPECT_EQ(PaymentDialogText({}), (std::pair<QString, int>{"", 0}));
}

}  // namespace
