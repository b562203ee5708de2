// What the sale window takes from its fields, on the real window offscreen: a typed price whose
// line comes to nothing, the discount field read as every number is and given up at a change of
// cashier, a payment row's kind read as a host's payment kind is, and the sums on screen after F6.
#include "entry_number.h"
#include "payment_text.h"
#include "posmain.h"
#include "sale_engine.h"

#include "till_window.h"

#include <QTest>

namespace {

using namespace sale_messages;

const QString kRupjmaize = "4750001000017";  // 2.15

class SaleEntriesWindow : public testsupport::TillWindowTest {
protected:
    SaleEntriesWindow() : TillWindowTest({.display = false}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TillWindowTest::SetUp());
        setupText("EFT", "3");
        ASSERT_TRUE(startTill());
        messages().clear();
    }

    std::string told() { return messages().texts().join(" | ").toStdString(); }
};

// A typed price is refused alike whatever makes its line 0.00: a price of 0 (or -0) as one of
// 0.004. A price that makes a cent is taken.
TEST_F(SaleEntriesWindow, ATypedPriceWhoseLineIsNothingIsRefused) {
    struct Case {
        QString entry;
        bool refused;
    };
    const Case cases[] = {
        {kRupjmaize + "=0", true},      {kRupjmaize + "=-0", true},     {kRupjmaize + "= 0.00", true},
        {kRupjmaize + "=0.004", true},  {"2*" + kRupjmaize + "=0.002", true}, {"999=0", true},
        {kRupjmaize + "=0.005", false}, {"2*" + kRupjmaize + "=0.003", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        messages().clear();
        enter(c.entry);
        if (c.refused) {
            EXPECT_EQ(messages().texts(), QStringList{kRindaBezSummas});
            EXPECT_EQ(w().RinduSkaits, 0);
            EXPECT_EQ(w().edArtikuls->text(), "");  // emptied for the next code
            continue;
        }
        ASSERT_EQ(w().RinduSkaits, 1) << told();
        EXPECT_EQ(w().shCekaSumma->text(), "   0.01");
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
    }
}

// The discount field is read as every number the till takes: what is no number is refused with
// the reader's reason, never taken as no discount; an empty field is none.
TEST_F(SaleEntriesWindow, TheDiscountFieldIsReadByTheNumberReader) {
    for (const QString typed : {"nan", "0x10", "inf", "10%", "5,5", "1e400"}) {
        SCOPED_TRACE(typed.toStdString());
        messages().clear();
        w().edAtlaide->setText(typed);
        enter(kRupjmaize);
        EXPECT_EQ(messages().texts(), QStringList{ReadEntryNumber(typed, NumberField::Discount).refusal});
        EXPECT_FALSE(messages().texts().value(0).isEmpty());
        EXPECT_EQ(w().RinduSkaits, 0);
        EXPECT_EQ(w().edArtikuls->text(), "");  // emptied for the next code
    }
    EXPECT_TRUE(ReadEntryNumber("5,5", NumberField::Discount).refusal.contains("\".\""));
    struct Read {
        QString typed;
        const char* total;
    };
    for (const Read& r : {Read{"", "   2.15"}, Read{" 10 ", "   1.94"}, Read{"1e1", "   1.94"}}) {
        SCOPED_TRACE(r.typed.toStdString());
        messages().clear();
        w().edAtlaide->setText(r.typed);
        enter(kRupjmaize);
        ASSERT_EQ(w().RinduSkaits, 1) << told();
        EXPECT_EQ(w().shCekaSumma->text(), r.total);
        enter("--");
    }
}

// A payment row's kind ("/1=2.15") is read as every number the till takes, by the rule a host's
// PAYM reads its kind by: a whole number from 0, blanks around it allowed. What is no such number
// is refused with the reader's reason, the receipt left open and nothing paid; a number that is
// no kind in use is refused as such.
TEST_F(SaleEntriesWindow, APaymentRowsKindIsReadByTheNumberReader) {
    w().EFT = 0;  // a card row is booked as paid, no terminal asked
    struct Case {
        QString kind;
        QString refusal;  // empty: paid on the card
    };
    const Case cases[] = {
        {"1", ""},
        {"01", ""},
        {"1.0", ""},
        {" 1", ""},
        {"1e0", ""},
        {"-1", kGuardMessage + ReadEntryNumber("-1", NumberField::PaymentKind).refusal},
        {"1.5", kGuardMessage + ReadEntryNumber("1.5", NumberField::PaymentKind).refusal},
        {"1,0", kGuardMessage + ReadEntryNumber("1,0", NumberField::PaymentKind).refusal},
        {"0x1", kGuardMessage + ReadEntryNumber("0x1", NumberField::PaymentKind).refusal},
        {"", kGuardMessage + ReadEntryNumber("", NumberField::PaymentKind).refusal},
        {"99", kWrongKindMessage},
        // A letter after "/" begins a currency's code: "x=2" is no currency the till knows.
        {"x", UnknownCurrencyMessage("x=2")},
    };
    long long card = record("BANKA_SUM").trimmed().toLongLong();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        messages().clear();
        enter(kRupjmaize);
        ASSERT_EQ(w().RinduSkaits, 1) << told();
        const QString typed = "/" + c.kind + "=2.15";
        enter(typed);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(w().RinduSkaits, 0) << told();
            EXPECT_TRUE(messages().texts().isEmpty()) << told();
            card += 215;
            EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), card);
            continue;
        }
        EXPECT_EQ(messages().texts(), QStringList{c.refusal}) << told();
        EXPECT_EQ(w().RinduSkaits, 1);
        EXPECT_EQ(w().edArtikuls->text(), typed);
        EXPECT_EQ(record("BANKA_SUM").trimmed().toLongLong(), card);
        enter("--");
        ASSERT_EQ(w().RinduSkaits, 0) << told();
    }
}

// A discount one cashier typed is not the next one's: at a change of cashier the field gives it
// up, so ANNA, who may type none, sells the loaf at its price. A chosen customer's discount, which
// any cashier gives, stays.
TEST_F(SaleEntriesWindow, ADiscountTypedByOneCashierGoesWithHim) {
    w().edAtlaide->setText("10");
    ASSERT_NO_FATAL_FAILURE(changeCashier("ANNA", "2"));
    EXPECT_EQ(w().edAtlaide->text(), "");
    enter(kRupjmaize);
    ASSERT_EQ(w().RinduSkaits, 1) << told();
    EXPECT_EQ(w().shCekaSumma->text(), "   2.15");
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Atlaide, 0);

    // ANNA chooses K004 (3 %), the cashier changes to ADMIN and back: the customer's discount stays.
    const std::optional<int> row = [&]() -> std::optional<int> {
        for (int i = 0; i < w().dblKlientuSaraksts->count(); ++i)
            if (w().dblKlientuSaraksts->itemText(i).contains(QStringLiteral("Līga"))) return i;
        return std::nullopt;
    }();
    ASSERT_TRUE(row);
    w().dblKlientuSaraksts->setCurrentIndex(*row);
    w().LoadKlients();
    ASSERT_EQ(w().edAtlaide->text(), "3");
    ASSERT_NO_FATAL_FAILURE(changeCashier("ADMIN", "1"));
    w().edAtlaide->setText("50");
    ASSERT_NO_FATAL_FAILURE(changeCashier("ANNA", "2"));
    EXPECT_EQ(w().edAtlaide->text(), "3");
    enter(kRupjmaize);
    ASSERT_EQ(w().RinduSkaits, 2) << told();
    EXPECT_DOUBLE_EQ(w().CekaRindas[1].Atlaide, 3);
}

// The on-screen keypad serving the discount field when the cashier changed serves the item field
// once the new cashier may not give a discount: ANNA's taps never type one.
TEST_F(SaleEntriesWindow, TheKeypadTypesNoDiscountForACashierWithoutTheRight) {
    w().edAtlaide->setFocus();
    w().AktivaisEdit = w().edAtlaide;  // the field ADMIN worked last
    ASSERT_NO_FATAL_FAILURE(changeCashier("ANNA", "2"));
    ASSERT_FALSE(w().edAtlaide->isEnabled());
    for (const char* key : {"1", "0"}) w().KeypadClick(key);
    EXPECT_EQ(w().edAtlaide->text(), "");
    EXPECT_EQ(w().edArtikuls->text(), "10");
    w().edArtikuls->clear();
    enter(kRupjmaize);
    ASSERT_EQ(w().RinduSkaits, 1) << told();
    EXPECT_EQ(w().shCekaSumma->text(), "   2.15");
    EXPECT_DOUBLE_EQ(w().CekaRindas[0].Atlaide, 0);
}

// A paid receipt's figures stand until the next entry, whatever shows the sums meanwhile: the
// window's activation (as the payment dialog closes) and F6, into a return and back.
TEST_F(SaleEntriesWindow, APaidReceiptsChangeStandsThroughF6) {
    enter(kRupjmaize);
    enter("/5");
    ASSERT_EQ(w().RinduSkaits, 0) << told();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        w().FormActivate();
        w().PirkumsAtgrieana1Click();
        EXPECT_EQ(w().shCekaSumma->text(), "   2.15");
        EXPECT_EQ(w().shSanemts->text(), "   5.00");
        EXPECT_EQ(w().shIzdot->text(), "   2.85");
        EXPECT_FALSE(w().shIzdot->isHidden());
    }
    // The next entry begins the next receipt's figures.
    enter(kRupjmaize);
    EXPECT_EQ(w().shSanemts->text(), "   0.00");
    EXPECT_EQ(w().shIzdot->text(), "   0.00");
}

}  // namespace
