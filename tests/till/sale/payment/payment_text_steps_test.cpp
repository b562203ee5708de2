// Reading a payment text step by step: its head, the rows it splits into, each row's kind, amount
// and money, a standing charge among them, and the bounds a sale's and a return's rows are held to.
#include "payment_text_steps.h"

#include "payment/payment_text_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

// Lets gtest print a QString in a failed expectation as its text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// One list shared by every entry. Entry keeps only its address, so the list lives at namespace
// scope for the whole run.
const PaymentKindList kKinds = PaymentTextKinds();

// An entry for the given total and mode, with one receipt line and receipt currency 1. Its rate
// lookup knows USD at 0.8, gives XXX a rate of 0, and knows no other code.
PaymentEntry Entry(const QString& text, double total, bool isReturn = false) {
    PaymentEntry entry;
    entry.text = text;
    entry.CekaSumma = total;
    entry.lineCount = 1;
    entry.isReturn = isReturn;
    entry.kinds = &kKinds;
    entry.CekaValuta = 1;
    entry.EUR_Kurss = 1.422872;
    entry.CekaValutaKods = QStringLiteral("EUR");
    // XXX returns a rate of 0 rather than none, so the currency test can show that a zero rate is
    // refused like an unknown code.
    entry.rate = [](const QString& code) -> std::optional<double> {
        if (code == "USD") return 0.8;
        if (code == "XXX") return 0.0;
        return std::nullopt;
    };
    return entry;
}

// A step's refusal message, or "" when it found its value.
template <class T>
QString MessageOf(const PaymentStep<T>& step) {
    // RefusalOf gives null when the step holds its value, so the message is empty exactly when the
    // step succeeded.
    const PaymentRefusal* refusal = RefusalOf(step);
    return refusal ? refusal->message : QString();
}

// The refusal for money above 10000 EUR, shared by the deposit, row money and bounds cases.
const QString kMost = QStringLiteral("Apmaksas summa nedrīkst būt lielāka par EUR 10000");

// A sale's text after "/" is kept whole. A non-numeric start such as "USD", "us" or "x=5" is taken
// as the currency. A sale with nothing after "/" is refused without clearing the field. A return
// with no amount reads as "0.00", and a return in a currency is refused.
TEST(PaymentTextSteps, TheHeadSaysWhetherThereIsAnAmountAndInWhatCurrency) {
    const struct {
        const char* text;
        bool isReturn;
        PaymentStep<PaymentTextHead> head;
    } cases[] = {
        {"/0=1/1=2", false, PaymentTextHead{"", "/0=1/1=2"}},
        {"/USD20", false, PaymentTextHead{"USD", "/USD20"}},
        {"/us", false, PaymentTextHead{"us", "/us"}},
        {"/x=5", false, PaymentTextHead{"x=5", "/x=5"}},
        {"/", true, PaymentTextHead{"", "0.00"}},
        {"", true, PaymentTextHead{"", "0.00"}},
        {"/ ", false, PaymentRefusal{kNoAmountMessage, false}},
        {"/", false, PaymentRefusal{kNoAmountMessage, false}},
        {"/USD20", true, PaymentRefusal{kReturnInCurrencyMessage, false}},
    };
    // Each case builds a fresh entry with total 1, so only the text and the mode decide the head.
    for (const auto& c : cases) EXPECT_EQ(ReadPaymentHead(Entry(c.text, 1, c.isReturn)), c.head) << c.text;
}

// A deposit is read from the whole text. It needs a chosen customer, takes 0 through 10000
// inclusive, and refuses 10000.01 and negatives. A currency-looking amount fails in the number
// reader, and its refusal is prefixed with the guard message. No deposit refusal clears the field.
TEST(PaymentTextSteps, ADepositNeedsACustomerAndAnAmountWithinTheMost) {
    const struct {
        const char* text;
        bool customer;
        double amount;
        QString refusal;
    } cases[] = {
        {"/50", true, 50, {}},
        {"/0", true, 0, {}},
        {"/10000", true, 10000, {}},
        {"/50", false, 0, kChooseCustomerMessage},
        {"/-50", true, 0, kNegativeAmountMessage},
        {"/10000.01", true, 0, kMost},
        {"/USD5", true, 0, kGuardMessage + ReadEntryNumber("USD5", NumberField::Amount).refusal},
    };
    for (const auto& c : cases) {
        PaymentEntry entry = Entry(c.text, 0);
        entry.customerChosen = c.customer;
        const PaymentStep<double> deposit = ReadDeposit(entry, entry.text);
        EXPECT_EQ(MessageOf(deposit), c.refusal) << c.text;
        if (c.refusal.isEmpty()) { EXPECT_EQ(std::get<double>(deposit), c.amount) << c.text; }
        if (const PaymentRefusal* refusal = RefusalOf(deposit)) { EXPECT_FALSE(refusal->clearField) << c.text; }
    }
}

// For a sale, a standing card charge becomes cents and costs one of the 20 text rows, but the due
// stays 9.86. For a return, a refund of 4.00 gives 400 cents and a due of 9.86 − 4.00 = 5.86, also
// leaving 19 rows. Each mode ignores the other's field, and a negative refund is ignored.
TEST(PaymentTextSteps, TheCardMoneyStandingOnTheReceiptTakesARow) {
    const struct {
        bool isReturn;
        double refunded, standing;
        PaymentDue due;
        int mostRows;
    } cases[] = {
        {false, 0, 0, {0, 0, 9.86}, 20},
        {false, 0, 4.00, {0, 400, 9.86}, 19},
        {false, 4.00, 0, {0, 0, 9.86}, 20},  // a sale has no refunds
        {true, 4.00, 0, {400, 0, 5.86}, 19},
        {true, 0, 4.00, {0, 0, 9.86}, 20},  // a return has no standing charge
        {true, -4.00, 0, {0, 0, 9.86}, 20},
    };
    // Every case uses the bare text "/" on a 9.86 total, so only the refund and the standing
    // charge vary.
    for (const auto& c : cases) {
        PaymentEntry entry = Entry("/", 9.86, c.isReturn);
        entry.refunded = c.refunded;
        entry.standing = c.standing;
        const PaymentDue due = DueOf(entry);
        EXPECT_EQ(due.refundedCents, c.due.refundedCents) << c.refunded << " " << c.standing;
        EXPECT_EQ(due.standingCents, c.due.standingCents) << c.refunded << " " << c.standing;
        EXPECT_DOUBLE_EQ(due.due, c.due.due) << c.refunded << " " << c.standing;
        EXPECT_EQ(MostTextRows(due), c.mostRows) << c.refunded << " " << c.standing;
    }
}

// Rows split at "/". A row with "=" carries its kind before it, and a row without "=" has no kind
// and falls back on the list. Rows past the most are dropped, and a most of 0 gives no rows. A
// currency head keeps everything after its code as one amount, "20/0=5".
TEST(PaymentTextSteps, TheRowsAreSplitAsWrittenAndNoMoreThanTheMost) {
    using Part = std::pair<std::optional<QString>, QString>;
    const struct {
        PaymentTextHead head;
        int most;
        std::vector<Part> parts;
    } cases[] = {
        {{"", "/0=10.00/1=5.50"}, 20, {{"0", "10.00"}, {"1", "5.50"}}},
        {{"", "/12.50"}, 20, {{std::nullopt, "12.50"}}},
        {{"", "/1=10/4.30"}, 20, {{"1", "10"}, {std::nullopt, "4.30"}}},
        {{"", "0.00"}, 20, {{std::nullopt, "0.00"}}},
        {{"", "/0=1/0=2/0=3"}, 2, {{"0", "1"}, {"0", "2"}}},
        {{"USD", "/USD20"}, 20, {{std::nullopt, "20"}}},
        {{"USD", "/USD20/0=5"}, 20, {{std::nullopt, "20/0=5"}}},  // a currency payment is one row
        {{"", "/0=1"}, 0, {}},
    };
    // Only the kind and the amount texts are compared, in their written order.
    for (const auto& c : cases) {
        std::vector<Part> parts;
        for (const PaymentTextPart& part : SplitPaymentRows(c.head, c.most)) parts.push_back({part.kind, part.amount});
        EXPECT_EQ(parts, c.parts) << c.head.text.toStdString();
    }
}

// A typed kind is read as a number, so " 01" is kind 1, and is looked up in the list. A row
// without a kind takes the selected kind instead. In a currency payment the row is always cash,
// kind 0, whatever kind is typed or selected. Kind 3 is not in the list, so a typed 3 and a
// selected 3 are both refused; malformed numbers get the guard refusal.
TEST(PaymentTextSteps, EachRowsKindIsItsOwnOrTheListsInUse) {
    const struct {
        std::optional<QString> kind;
        bool currency;
        int selected;
        int veids;
        QString text;
        QString refusal;
    } cases[] = {
        {"1", false, 0, 1, "1-Bankas karte", {}},
        {" 01", false, 0, 1, "1-Bankas karte", {}},
        {"4", false, 0, 4, "4-Pārskaitījums", {}},
        {"12", false, 0, 12, kSecondCurrencyText, {}},
        {std::nullopt, false, 2, 2, "2-Dāvanu karte", {}},
        {std::nullopt, true, 1, 0, "0-Skaidra nauda EUR", {}},  // foreign money is cash
        {"1", true, 1, 0, "0-Skaidra nauda EUR", {}},
        {"3", false, 0, -1, {}, kWrongKindMessage},
        {std::nullopt, false, 3, -1, {}, kWrongKindMessage},
        {"0x", false, 0, -1, {}, kGuardMessage + ReadEntryNumber("0x", NumberField::PaymentKind).refusal},
        {"-1", false, 0, -1, {}, kGuardMessage + ReadEntryNumber("-1", NumberField::PaymentKind).refusal},
    };
    // The amount "1" is fixed; only the kind part and the selection vary.
    for (const auto& c : cases) {
        PaymentEntry entry = Entry("/", 1);
        entry.selectedKind = c.selected;
        const PaymentStep<TApmaksasRinda> row = ReadRowKind({c.kind, "1"}, entry, c.currency);
        const std::string name = c.kind.value_or("(list)").toStdString();
        EXPECT_EQ(MessageOf(row), c.refusal) << name;
        if (!c.refusal.isEmpty()) continue;
        EXPECT_EQ(std::get<TApmaksasRinda>(row).Veids, c.veids) << name;
        EXPECT_EQ(std::get<TApmaksasRinda>(row).Teksts, c.text) << name;
    }
}

// Blanks are trimmed and an exponent is read. A minus sign is refused for a sale and a return
// alike, so a return's sign cannot come from the text. A comma, an empty text and an overflowing
// 1e308 fail in the number reader.
TEST(PaymentTextSteps, EachRowsAmountIsANumberTheModeGivesItsSign) {
    const struct {
        const char* text;
        bool isReturn;
        double amount;
        QString refusal;
    } cases[] = {
        {"10.50", false, 10.5, {}},
        {" 0 ", true, 0, {}},
        {"1e2", false, 100, {}},
        {"-5", false, 0, kNegativeAmountMessage},
        {"-5", true, 0, kNegativeAmountMessage},
        {"5,50", false, 0, kGuardMessage + ReadEntryNumber("5,50", NumberField::Amount).refusal},
        {"", false, 0, kGuardMessage + ReadEntryNumber("", NumberField::Amount).refusal},
        {"1e308", false, 0, kGuardMessage + ReadEntryNumber("1e308", NumberField::Amount).refusal},
    };
    for (const auto& c : cases) {
        const PaymentStep<double> amount = ReadRowAmount(c.text, c.isReturn);
        EXPECT_EQ(MessageOf(amount), c.refusal) << c.text;
        if (c.refusal.isEmpty()) { EXPECT_EQ(std::get<double>(amount), c.amount) << c.text; }
    }
}

// An empty code means the receipt's own money, rate 1. A code is taken only at a positive rate
// from the lookup: unknown, zero and no lookup at all give the same refusal.
TEST(PaymentTextSteps, ACurrencyIsTakenOnlyAtARateItsTableKnows) {
    const PaymentEntry entry = Entry("/", 1);
    EXPECT_EQ(CurrencyRate(entry, ""), PaymentStep<double>(1.0));
    EXPECT_EQ(CurrencyRate(entry, "USD"), PaymentStep<double>(0.8));
    EXPECT_EQ(MessageOf(CurrencyRate(entry, "ABC")), UnknownCurrencyMessage("ABC"));
    EXPECT_EQ(MessageOf(CurrencyRate(entry, "XXX")), UnknownCurrencyMessage("XXX"));
    PaymentEntry noTable = entry;
    noTable.rate = nullptr;
    EXPECT_EQ(MessageOf(CurrencyRate(noTable, "USD")), UnknownCurrencyMessage("USD"));
}

// Row money is the typed amount times the rate, booked to the cent: 20.004 × 0.8 = 16.0032 is
// given and 16.00 booked. For lats the case expects 1.7364 to be kept as 1.74 first; 1.74 ×
// 1.422872 ≈ 2.4758 books 2.48. A return books negative, and a row of 0, or one below half a cent,
// books the whole 5.86 left.
TEST(PaymentTextSteps, ARowsMoneyIsWholeCentsWithinTheMostAReturnsPayingOut) {
    const struct {
        const char* name;
        int kind;
        double amount, rate;
        bool isReturn;
        int cekaValuta;
        double summa, given;
        long long cents;
        double lats;
        QString refusal;
        bool clears;
    } cases[] = {
        {"cash", 0, 1.015, 1, false, 1, 1.02, 1.015, 102, 0, {}, false},
        {"a currency at its rate", 0, 20.004, 0.8, false, 1, 16.00, 16.0032, 1600, 0, {}, false},
        {"lats as kept", 12, 1.7364, 1, false, 1, 2.48, 2.48, 248, 1.74, {}, false},
        {"lats while receipts are in lats", 12, 10, 1, false, 0, 0, 0, 0, 0, kNoSecondCurrencyRateMessage, false},
        {"a return pays out", 1, 4.47, 1, true, 1, -4.47, 4.47, 447, 0, {}, false},
        {"a return's row of 0 is the whole rest", 0, 0, 1, true, 1, -5.86, 0, 0, 0, {}, false},
        {"a return's row below a cent too", 0, 0.004, 1, true, 1, -5.86, 0.004, 0, 0, {}, false},
        {"10000 and a hair", 0, 10000.004, 1, false, 1, 10000, 10000.004, 1000000, 0, {}, false},
        {"above the most", 1, 1e9, 1, false, 1, 0, 0, 0, 0, kMost, true},
        {"above the most at a rate", 0, 20000, 0.8, false, 1, 0, 0, 0, 0, kMost, true},
    };
    for (const auto& c : cases) {
        PaymentEntry entry = Entry("/", 9.86, c.isReturn);
        entry.CekaValuta = c.cekaValuta;
        TApmaksasRinda row;
        row.Veids = c.kind;
        // The last argument, 5.86, is what is left to pay; a return's empty row books exactly
        // that.
        const PaymentStep<TakenRow> money = RowMoney(row, c.amount, c.rate, entry, 5.86);
        EXPECT_EQ(MessageOf(money), c.refusal) << c.name;
        if (const PaymentRefusal* refusal = RefusalOf(money)) {
            EXPECT_EQ(refusal->clearField, c.clears) << c.name;
            continue;
        }
        const TakenRow& taken = std::get<TakenRow>(money);
        EXPECT_DOUBLE_EQ(taken.row.Summa, c.summa) << c.name;
        EXPECT_EQ(taken.row.Veids, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(taken.given, c.given) << c.name;
        EXPECT_EQ(taken.cents, c.cents) << c.name;
        EXPECT_DOUBLE_EQ(taken.lats, c.lats) << c.name;
        EXPECT_EQ(taken.rate, c.rate) << c.name;
    }
}

// Rows as taken, built from (kind, booked amount) pairs.
TakenPayment Taken(const std::vector<std::pair<int, double>>& rows) {
    // Amounts go in as given, unrounded; only the cents total is rounded per row.
    TakenPayment taken;
    for (const auto& [kind, summa] : rows) {
        taken.rows[std::size_t(taken.rowCount++)] = {summa, kKinds.find(kind) ? kKinds.find(kind)->text : QString(), kind};
        // Absolute values, so a return's negative rows add to the money given as positive sums.
        taken.given += std::fabs(summa);
        taken.cents += std::abs(Cents(summa));
    }
    return taken;
}

// The first rowCount rows as (kind, booked amount), so a case checks both order and sign.
std::vector<std::pair<int, double>> RowsOf(const TakenPayment& taken) {
    std::vector<std::pair<int, double>> rows;
    for (int r = 0; r < taken.rowCount; ++r) rows.push_back({taken.rows[std::size_t(r)].Veids, taken.rows[std::size_t(r)].Summa});
    return rows;
}

// When the text pays less than the total, the standing charge goes in front as a bank-card row.
// The written rows, and their lats amounts, shift one place back. A text paying the whole 9.86, or
// a charge of 0, leaves the rows alone.
TEST(PaymentTextSteps, AStandingChargeIsTheFirstCardRowOfATextPayingLessThanTheTotal) {
    const struct {
        std::vector<std::pair<int, double>> rows;
        double standing;
        std::vector<std::pair<int, double>> after;
    } cases[] = {
        {{{0, 5.00}}, 4.00, {{1, 4.00}, {0, 5.00}}},
        {{{12, 1.42}, {0, 3.00}}, 4.00, {{1, 4.00}, {12, 1.42}, {0, 3.00}}},
        {{{1, 9.00}, {0, 0.86}}, 4.00, {{1, 9.00}, {0, 0.86}}},  // the text pays the whole total
        {{{0, 5.00}}, 0, {{0, 5.00}}},
    };
    for (const auto& c : cases) {
        PaymentEntry entry = Entry("/", 9.86);
        entry.standing = c.standing;
        TakenPayment taken = Taken(c.rows);
        // Marks a first lats row, so the shift shows up as that lats amount moving to place 1.
        taken.lats[0] = c.rows[0].first == 12 ? 1.00 : 0;
        const long long cents = taken.cents;
        PutStandingCharge(taken, entry, DueOf(entry));
        EXPECT_EQ(RowsOf(taken), c.after);
        const bool put = c.after.size() > c.rows.size();
        // The cents grow by the charge only when the row was put.
        EXPECT_EQ(taken.cents, cents + (put ? Cents(c.standing) : 0));
        if (put) {
            EXPECT_EQ(taken.rows[0].Teksts, "1-Bankas karte");
            EXPECT_EQ(taken.lats[0], 0);
            EXPECT_EQ(taken.lats[1], c.rows[0].first == 12 ? 1.00 : 0);
        }
    }
}

// Change is allowed only from cash and lats. A card or gift card alone above the total is refused,
// and so is a card above the total beside cash. Non-cash rows summing above the total are refused
// even when each is below it; card 5.00 plus cash 5.00 on 9.86 passes. Every refusal clears the
// field.
TEST(PaymentTextSteps, ASalesRowsPayTheTotalAndOnlyCashGivesChange) {
    // 0.70 + 0.10 is not exactly 0.80 in binary, and a row of 0.80 must still pay it.
    const double summed = 0.70 + 0.10;
    const struct {
        std::vector<std::pair<int, double>> rows;
        double given;  // money as given, when it differs from the rows
        double total;
        QString refusal;
    } cases[] = {
        {{{0, 0.80}}, 0, summed, {}},
        {{{0, 1.01}}, 1.005, 1.01, kNotEnoughMessage},
        {{{0, 0.40}, {0, 0.39}}, 0.7998, summed, kNotEnoughMessage},
        {{{0, 20.00}}, 0, 15.50, {}},
        {{{12, 20.00}}, 0, 15.50, {}},
        {{{1, 16.00}}, 0, 15.50, kCardEqualMessage},
        {{{2, 16.00}}, 0, 15.50, kCardEqualMessage},
        {{{0, 10.00}, {1, 16.00}}, 0, 15.50, kCardBelowMessage},
        {{{1, 4.47}, {2, 0.01}}, 0, 4.47, NonCashAboveTotalMessage(4.47)},
        {{{1, 5.00}, {1, 5.00}}, 0, 9.86, NonCashAboveTotalMessage(9.86)},
        {{{1, 5.00}, {0, 5.00}}, 0, 9.86, {}},
    };
    for (const auto& c : cases) {
        TakenPayment taken = Taken(c.rows);
        // Overrides the money given, so 1.005 against 1.01 is short although its row books 1.01.
        if (c.given != 0) taken.given = c.given;
        const PaymentCheck check = CheckSaleRows(Entry("/", c.total), taken, c.total);
        EXPECT_EQ(check ? check->message : QString(), c.refusal) << c.rows.size() << " rows of " << c.total;
        if (check) { EXPECT_TRUE(check->clearField); }
    }
}

// A plain return tops up a short card row with a cash row for the rest, 9.86 − 2.00 = 7.86, but
// refuses cash alone short. A return by receipt number leaves a short card payout open instead. It
// refuses short cash and any kind paying above what that kind has left. Refunds come first and
// must be followed by the rest in full.
TEST(PaymentTextSteps, AReturnsRowsPayOutWhatItHasLeftNeverMore) {
    // What each kind still has to pay out by the receipt number: card 5.00 and cash 4.86, together
    // the 9.86 total.
    const std::vector<KindCents> byNumber{{kCardKind, 500}, {kCashKind, 486}};
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> rows;  // a return's refunds first when `refunded`
        double refunded;
        bool byReceipt;
        QString refusal;
        bool restOpen;
        std::vector<std::pair<int, double>> after;
        long long cents;  // the money given back
    } cases[] = {
        {"whole", {{1, -9.86}}, 0, false, {}, false, {{1, -9.86}}, 986},
        {"above", {{1, -9.87}}, 0, false, ReturnAboveLeftMessage(9.86), false, {}, 0},
        {"the rest in cash", {{1, -2.00}}, 0, false, {}, false, {{1, -2.00}, {0, -7.86}}, 986},
        {"one cash row short", {{0, -2.00}}, 0, false, kReturnCashMessage, false, {}, 0},
        {"by number, card short", {{1, -2.00}}, 0, true, {}, true, {{1, -2.00}}, 200},
        {"by number, cash short", {{0, -4.86}}, 0, true, ReturnShortMessage(9.86), false, {}, 0},
        {"by number, a kind above its own",
         {{1, -6.00}, {0, -3.86}},
         0,
         true,
         ReturnKindsMessage(byNumber, &kKinds),
         false,
         {},
         0},
        {"refunds and the rest", {{1, -1.00}, {1, -4.00}, {0, -4.86}}, 1.00, true, {}, false, {{1, -1.00}, {1, -4.00}, {0, -4.86}}, 986},
        {"refunds alone", {{1, -1.00}}, 1.00, false, ReturnRestMessage(1.00, 8.86), false, {}, 0},
        {"refunds, a plain return's rest short", {{1, -1.00}, {0, -2.00}}, 1.00, false, ReturnRestMessage(1.00, 8.86), false, {}, 0},
    };
    // Each return is of 9.86; the kinds left apply only to the by-number cases.
    for (const auto& c : cases) {
        PaymentEntry entry = Entry("/", 9.86, true);
        entry.refunded = c.refunded;
        if (c.byReceipt) entry.kindsLeft = byNumber;
        TakenPayment taken = Taken(c.rows);
        if (c.refunded > 0) taken.cents -= Cents(c.refunded);  // the refunds are no money the text brings
        const BoundsCheck check = CheckReturnRows(entry, taken, DueOf(entry));
        EXPECT_EQ(check.refusal ? check.refusal->message : QString(), c.refusal) << c.name;
        if (check.refusal) {
            EXPECT_TRUE(check.refusal->clearField) << c.name;
            continue;
        }
        EXPECT_EQ(check.restOpen, c.restOpen) << c.name;
        EXPECT_EQ(RowsOf(taken), c.after) << c.name;
        EXPECT_EQ(taken.cents, c.cents) << c.name;
    }
}

// 1000000 cents, 10000.00, is the most taken; one cent more is refused with the field cleared.
TEST(PaymentTextSteps, APaymentBringsTenThousandAtMost) {
    EXPECT_EQ(CheckMostReceived(1000000, "EUR"), std::nullopt);
    EXPECT_EQ(CheckMostReceived(1000001, "EUR"), (PaymentRefusal{kMost, true}));
    // The bounds step checks it after a sale's or a return's own rows.
    TakenPayment taken = Taken({{0, 10000.00}, {0, 0.01}});
    // Cash change of 0.01 is allowed by the sale's rows, but 10000.01 received exceeds the most.
    EXPECT_EQ(CheckPaymentBounds(Entry("/", 10000.00), taken, DueOf(Entry("/", 10000.00))).refusal, (PaymentRefusal{kMost, true}));
    // A card above the total is refused by the sale's own rule before the most is reached.
    taken = Taken({{1, 10000.01}, {0, 1}});
    EXPECT_EQ(CheckPaymentBounds(Entry("/", 10000.00), taken, DueOf(Entry("/", 10000.00))).refusal,
              (PaymentRefusal{kCardBelowMessage, true}));
}

// Each row is written as "/kind=amount" with two decimals and no sign: a lats row with its lats
// amount 5.00, not its booked 7.11, and the return row as 4.30. No rows give an empty text.
TEST(PaymentTextSteps, ThePaymentIsKeptEachRowWrittenOutLatsAsLats) {
    TakenPayment taken = Taken({{1, 10.00}, {12, 7.11}, {0, -4.30}});
    taken.lats[1] = 5.00;
    EXPECT_EQ(KeptPaymentText(taken), "/1=10.00/12=5.00/0=4.30");
    EXPECT_EQ(KeptPaymentText(TakenPayment{}), "");
}

// Only bank-card rows, kind 1, are sent; gift card and cash rows are not. Sending starts at the
// given row, so a start of 1 skips the refund ahead of it. A decline stops at once and the result
// is false. With no card rows, nothing is asked and the result is true.
TEST(PaymentTextSteps, CardRowsAreChargedInOrderFromTheFirstNotSentAndADeclineStops) {
    const struct {
        std::vector<std::pair<int, double>> rows;
        int first;
        int declineAt;  // the charge declined, counted from 0; -1 none
        bool charged;
        std::vector<double> asked;
    } cases[] = {
        {{{0, 5.00}, {1, 5.50}, {2, 1.00}, {1, 2.00}}, 0, -1, true, {5.50, 2.00}},
        {{{1, -1.00}, {1, -4.00}, {0, -4.86}}, 1, -1, true, {-4.00}},
        {{{1, 5.50}, {1, 2.00}}, 0, 0, false, {5.50}},
        {{{0, 5.00}}, 0, 0, true, {}},
    };
    for (const auto& c : cases) {
        PaymentEntry entry = Entry("/", 1);
        std::vector<double> asked;
        entry.chargeCard = [&](const TApmaksasRinda& row, const PaymentResult&) {
            asked.push_back(row.Summa);
            return int(asked.size()) - 1 != c.declineAt;
        };
        PaymentResult payment;
        const TakenPayment taken = Taken(c.rows);
        payment.rows = taken.rows;
        payment.rowCount = taken.rowCount;
        // The first not-sent row index decides where charging starts.
        EXPECT_EQ(ChargeCardRows(entry, payment, c.first), c.charged);
        EXPECT_EQ(asked, c.asked);
    }
    // No terminal to ask: the rows go as they are.
    PaymentResult payment;
    payment.rows[0] = {5.00, {}, kCardKind};
    payment.rowCount = 1;
    EXPECT_TRUE(ChargeCardRows(Entry("/", 5), payment, 0));
}

}  // namespace
