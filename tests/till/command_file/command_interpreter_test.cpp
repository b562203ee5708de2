// The interpreter's parsing, checks and answers against a recording till: what each command
// asks of the till, in which order, and what the reply list holds.
#include "command_file_messages.h"
#include "command_interpreter.h"
#include "entry_number.h"
#include "fake_till.h"
#include "ui_services.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace command_file;
using command_file_test::FakeTill;

namespace {

class Interpreter : public ::testing::Test {
protected:
    // Serves the lines as one file and returns the reply list.
    QStringList serve(const QStringList& lines) {
        QStringList& reply = till.StartReply();
        CommandInterpreter(till).Serve(lines, reply);
        return reply;
    }
    FakeTill till;
};

}  // namespace

TEST_F(Interpreter, CommandTableOrder) {
    QStringList keywords;
    for (const auto& command : CommandInterpreter::Commands()) keywords << QString::fromUtf16(command.keyword.data(), qsizetype(command.keyword.size()));
    EXPECT_EQ(keywords, (QStringList{"PRG", "DISC", "SALE", "RETURN", "HEAD", "PAYM", "DISPLAY", "CASHSUM", "INOUTCASH",
                                     "OPENCASH", "LASTCHEQUE", "RESET", "X_REPORT", "Z_REPORT"}));
}

TEST_F(Interpreter, UnknownKeywordsAnswerAnErrorNotThePreviousAnswer) {
    EXPECT_EQ(serve({"OPENCASH:", "opencash:", "OPENCASH", " OPENCASH:", ":"}),
              (QStringList{"OK", messages::kNezinamaKomanda, messages::kNezinamaKomanda, messages::kNezinamaKomanda,
                           messages::kNezinamaKomanda}));
    EXPECT_EQ(till.calls, QStringList{"drawer"});
}

// A line of nothing but blanks asks for nothing: among commands it is neither served nor answered,
// and it stops no payment, wherever it stands. A file of such lines alone is answered line by line
// as lines no command knows: never "OK", for nothing was done.
TEST_F(Interpreter, BlankLinesAreNoCommandsButAFileOfThemAloneIsAnswered) {
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"after the payment", {"SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;", ""}},
        {"between the lines", {"SALE:PLU=4750;QNTY=1;", "", "  ", "PAYM:MEDIA=0;AMOUNT=5;"}},
        {"first, of blanks and a tab", {" \t", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;", "\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        till.calls.clear();
        till.lines = 0;
        EXPECT_EQ(serve(c.lines), (QStringList{"OK", "OK"}));
        EXPECT_EQ(till.calls, (QStringList{"mode 0", "enter 4750", "kind 0", "enter /0=5"}));
    }
    till.calls.clear();
    EXPECT_EQ(serve({"", " "}), (QStringList{messages::kNezinamaKomanda, messages::kNezinamaKomanda}));
    EXPECT_TRUE(till.calls.isEmpty());
}

TEST_F(Interpreter, OpenDrawerAndDisplayAnswerOkEach) {
    EXPECT_EQ(serve({"OPENCASH:", "DISPLAY:LINE1=Labdien;LINE2=Kopā 3.00;"}), (QStringList{"OK", "OK"}));
    EXPECT_EQ(till.calls, (QStringList{"drawer", "display [Labdien][Kopā 3.00]"}));
}

TEST_F(Interpreter, DisplayWithOneLineSendsAnEmptySecondLine) {
    serve({"DISPLAY:LINE1=Sveiki;"});
    EXPECT_EQ(till.calls, QStringList{"display [Sveiki][]"});
}

TEST_F(Interpreter, SaleLineEntryTexts) {
    struct Case {
        QString line;
        QString entry;
    } const cases[] = {
        {"SALE:PLU=4750;QNTY=1;", "4750"},
        {"SALE:PLU=4750;QNTY=2.5;CENA=1.2;", "2.5*4750=1.2"},
        {"SALE:CENA=0.99;QNTY=3;PLU=A 1;", "3*A 1=0.99"},
        {"SALE:PLU=4750;QNTY=1;CENA=0;", "4750"},  // a price of 0 is the item's own
    };
    for (const Case& c : cases) {
        till.calls.clear();
        till.lines = 0;  // each line the first of a receipt
        EXPECT_EQ(serve({c.line}), QStringList{"OK"}) << c.line.toStdString();
        EXPECT_EQ(till.calls, (QStringList{"mode 0", "enter " + c.entry})) << c.line.toStdString();
    }
}

TEST_F(Interpreter, SaleWithoutQuantityIsRefusedAndChangesNothing) {
    till.mode = 1;
    for (const QString& line : {QStringLiteral("SALE:PLU=4750;"), QStringLiteral("SALE:PLU=4750;QNTY=2"),
                                QStringLiteral("SALE:PLU=4750;QNTY=;"), QStringLiteral("SALE:PLU=4750;QNTY=0;")}) {
        EXPECT_EQ(serve({line}), QStringList{messages::kNavDaudzuma}) << line.toStdString();
    }
    EXPECT_TRUE(till.calls.isEmpty());
    EXPECT_EQ(till.mode, 1);
}

TEST_F(Interpreter, SaleWithoutArticleIsRefused) {
    EXPECT_EQ(serve({"SALE:QNTY=1;", "RETURN:PLU=;QNTY=1;"}), (QStringList{messages::kNavArtikula, messages::kNavArtikula}));
    EXPECT_TRUE(till.calls.isEmpty());
}

TEST_F(Interpreter, ReturnAsFirstLineSwitchesToReturnMode) {
    serve({"RETURN:PLU=4750;QNTY=1;"});
    EXPECT_EQ(till.calls, (QStringList{"mode 1", "enter 4750"}));
}

TEST_F(Interpreter, LineOfTheOtherKindOnAnOpenReceiptIsRefused) {
    till.lines = 2;
    till.mode = 0;
    EXPECT_EQ(serve({"RETURN:PLU=4750;QNTY=1;"}), QStringList{messages::kJauktsCeks});
    till.mode = 1;
    EXPECT_EQ(serve({"SALE:PLU=4750;QNTY=1;"}), QStringList{messages::kJauktsCeks});
    EXPECT_TRUE(till.calls.isEmpty());
    // The same kind goes on without a mode switch.
    EXPECT_EQ(serve({"RETURN:PLU=4750;QNTY=1;"}), QStringList{"OK"});
    EXPECT_EQ(till.calls, QStringList{"enter 4750"});
}

// Money the terminal moved stands on the open receipt: a line of either sign is refused, the
// till's reason told before the answer, and nothing reaches the item field.
TEST_F(Interpreter, ALineOnAReceiptWhoseLinesAreFixedIsRefused) {
    till.lines = 2;
    till.mode = 1;
    till.linesFixed = "fixed";
    EXPECT_EQ(serve({"RETURN:PLU=4750;QNTY=-1;", "RETURN:PLU=4751;QNTY=1;"}),
              (QStringList{"fixed", messages::kRindaNavPievienota, "fixed", messages::kRindaNavPievienota}));
    EXPECT_EQ(till.calls, (QStringList{"message fixed", "message fixed"}));
}

TEST_F(Interpreter, MessagesRaisedByACommandStandBeforeItsAnswer) {
    till.onEntry = [&](const QString&) { till.ShowPazinojums("Preces paziņojums"); };
    EXPECT_EQ(serve({"SALE:PLU=9;QNTY=1;", "OPENCASH:"}), (QStringList{"Preces paziņojums", "OK", "OK"}));
}

// A line the item entry refused (its reason raised before the answer) is not done, and the
// payment of its file would close the receipt without it: the payment is refused, nothing
// selected or entered, and the receipt left open for the next file to pay or RESET to annul.
TEST_F(Interpreter, ALineTheItemEntryRefusedIsNotDoneAndItsFilesPaymentPaysNothing) {
    const QString why = QStringLiteral("Cena nedrīkst būt negatīva !!!");
    till.onEntry = [&](const QString& text) {
        if (text.startsWith(u'/') || text == QStringLiteral("--")) {
            till.lines = 0;  // paid or annulled
            return;
        }
        till.takesLines = !text.contains(QStringLiteral("=-"));
        if (!till.takesLines) till.ShowPazinojums(why);
    };
    till.mode = 1;
    EXPECT_EQ(serve({"RETURN:PLU=4750;QNTY=3;", "RETURN:PLU=4751;QNTY=1;CENA=-5;", "PAYM:MEDIA=1;AMOUNT=0;"}),
              (QStringList{"OK", why, messages::kRindaNavPievienota, messages::kCeksBezRindas}));
    EXPECT_TRUE(till.calls.filter("kind").isEmpty());
    EXPECT_TRUE(till.calls.filter("enter /").isEmpty());
    // Refused first, a later line taken all the same.
    EXPECT_EQ(serve({"RETURN:PLU=4751;QNTY=1;CENA=-5;", "RETURN:PLU=4750;QNTY=3;", "PAYM:MEDIA=0;AMOUNT=0;"}),
              (QStringList{why, messages::kRindaNavPievienota, "OK", messages::kCeksBezRindas}));
    EXPECT_TRUE(till.calls.filter("enter /").isEmpty());
    // The next payment, in a file of its own or after a RESET, is its own.
    EXPECT_EQ(serve({"PAYM:MEDIA=1;AMOUNT=4.47;"}), QStringList{"OK"});
    EXPECT_EQ(serve({"RETURN:PLU=4751;QNTY=1;CENA=-5;", "RESET:", "RETURN:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=0;"}),
              (QStringList{why, messages::kRindaNavPievienota, "OK", "OK", "OK"}));
    EXPECT_EQ(till.calls.filter("enter /"), (QStringList{"enter /1=4.47", "enter /0=0"}));
}

// A quantity or a price that is not a number, or more than the records hold, is refused naming
// it, never read as 0, 1 or the item's own price; the line changes nothing. It is answered as a
// line the item entry refused: the reason, then "Rinda čekam nav pievienota !!!".
TEST_F(Interpreter, NumbersOfASaleLineThatAreNotNumbersAreRefused) {
    const struct {
        const char* line;
        const char* text;
        NumberField field;
    } cases[] = {
        {"SALE:PLU=4750;QNTY=1;CENA=abc;", "abc", NumberField::Price},
        {"SALE:PLU=4750;QNTY=1;CENA=0,50;", "0,50", NumberField::Price},
        {"SALE:PLU=4750;QNTY=1;CENA=1e308;", "1e308", NumberField::Price},
        {"SALE:PLU=4750;QNTY=two;", "two", NumberField::Quantity},
        {"SALE:PLU=4750;QNTY=1,5;", "1,5", NumberField::Quantity},
        {"SALE:PLU=4750;QNTY=1e10;", "1e10", NumberField::Quantity},
        {"RETURN:PLU=4750;QNTY=nan;", "nan", NumberField::Quantity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        till.calls.clear();
        till.mode = 1;
        const QString refusal = ReadEntryNumber(QString::fromUtf8(c.text), c.field).refusal;
        ASSERT_FALSE(refusal.isEmpty());
        EXPECT_EQ(serve({c.line}), (QStringList{refusal, messages::kRindaNavPievienota}));
        EXPECT_EQ(till.calls, QStringList{"message " + refusal});
        EXPECT_EQ(till.mode, 1);
    }
}

// A host line refused by any step, before the item entry as by it, leaves the receipt without a
// line the file asked for: the file's payment is refused, nothing entered. So is a discount the
// receipt's fixed lines cannot be given.
TEST_F(Interpreter, ALineRefusedBeforeTheItemEntryStopsItsFilesPayment) {
    const QString fixed = QStringLiteral("Ar karti šim čekam jau samaksāts !!!");
    const struct {
        const char* name;
        int openLines;  // of a sale left open before the file
        bool linesFixed;
        QStringList lines;
        QStringList answers;
    } cases[] = {
        {"no article", 0, false, {"SALE:PLU=4750;QNTY=1;", "SALE:QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {"OK", messages::kNavArtikula, messages::kCeksBezRindas}},
        {"quantity 0", 0, false, {"SALE:PLU=4750;QNTY=1;", "SALE:PLU=4751;QNTY=0;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {"OK", messages::kNavDaudzuma, messages::kCeksBezRindas}},
        {"quantity not a number", 0, false, {"SALE:PLU=4750;QNTY=1;", "SALE:PLU=4751;QNTY=abc;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {"OK", ReadEntryNumber("abc", NumberField::Quantity).refusal, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"a return among sales", 0, false, {"SALE:PLU=4750;QNTY=1;", "RETURN:PLU=4751;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {"OK", messages::kJauktsCeks, messages::kCeksBezRindas}},
        {"lines fixed", 1, true, {"SALE:PLU=4751;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {fixed, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"discount on fixed lines", 1, true, {"DISC:PRC=10;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {fixed, messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"discount not a number", 0, false, {"DISC:PRC=nan;", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {ReadEntryNumber("nan", NumberField::Discount).refusal, messages::kRindaNavPievienota, messages::kAtlaideNavDota,
          messages::kRindaNavPievienota, messages::kCeksBezRindas}},
        {"an item not written", 0, false, {"PRG:PLU=4750;GNOS=Sula;CENA=abc;", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {ReadEntryNumber("abc", NumberField::Price).refusal, messages::kPreceNavIerakstita, "OK", messages::kCeksBezRindas}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        till.calls.clear();
        till.mode = 0;
        till.lines = c.openLines;
        till.linesFixed = c.linesFixed ? fixed : QString();
        EXPECT_EQ(serve(c.lines), c.answers);
        EXPECT_TRUE(till.calls.filter("enter /").isEmpty());
        EXPECT_TRUE(till.calls.filter("discount").isEmpty());
    }
}

// After a DISC refused, for any reason, the discount in force is not the one the file asks: its
// lines are refused, saying why, not entered at another, until a DISC is given. A discount ended
// (a per cent below 1) is given too.
TEST_F(Interpreter, LinesAfterARefusedDiscountAreNotEnteredUntilOneIsGiven) {
    const QString nan = ReadEntryNumber("nan", NumberField::Discount).refusal;
    const struct {
        const char* name;
        QString given;
        QString field;
    } cases[] = {{"a discount", "DISC:PRC=5;", "discount 5"}, {"none", "DISC:PRC=0;", "discount "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        till.calls.clear();
        till.lines = 0;
        EXPECT_EQ(serve({"DISC:PRC=nan;", "SALE:PLU=4750;QNTY=1;", "RETURN:PLU=4750;QNTY=1;", c.given, "SALE:PLU=4751;QNTY=1;",
                         "PAYM:MEDIA=0;AMOUNT=5;"}),
                  (QStringList{nan, messages::kRindaNavPievienota, messages::kAtlaideNavDota, messages::kRindaNavPievienota,
                               messages::kAtlaideNavDota, messages::kRindaNavPievienota, "OK", "OK", messages::kCeksBezRindas}));
        EXPECT_EQ(till.calls, (QStringList{"message " + nan, "message " + messages::kAtlaideNavDota,
                                           "message " + messages::kAtlaideNavDota, c.field, "mode 0", "enter 4751"}));
    }
}

// A line no command knows (a keyword written in lower case, one with no keyword) may be one the driving
// program meant for the receipt: it is answered "Nezināma komanda !!!" and its file's payment is
// refused as after any line not entered, nothing selected or entered. A RESET after it starts the
// file's next receipt, whose payment pays.
TEST_F(Interpreter, ALineOfAKeywordNoCommandKnowsStopsItsFilesPayment) {
    const struct {
        const char* name;
        QStringList lines;
        QStringList answers;
    } cases[] = {
        {"lower case", {"SALE:PLU=4750;QNTY=1;", "Sale:PLU=4751;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {"OK", messages::kNezinamaKomanda, messages::kCeksBezRindas}},
        {"first", {"Sale:PLU=4751;QNTY=1;", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {messages::kNezinamaKomanda, "OK", messages::kCeksBezRindas}},
        {"a colon alone", {"SALE:PLU=4750;QNTY=1;", ":", "PAYM:MEDIA=0;AMOUNT=5;"}, {"OK", messages::kNezinamaKomanda, messages::kCeksBezRindas}},
        {"no colon", {"SALE:PLU=4750;QNTY=1;", "SALE PLU=4751;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"},
         {"OK", messages::kNezinamaKomanda, messages::kCeksBezRindas}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        till.calls.clear();
        till.lines = 0;
        EXPECT_EQ(serve(c.lines), c.answers);
        EXPECT_EQ(till.calls, (QStringList{"mode 0", "enter 4750"}));
    }
    // Only the payment after it in the same receipt: a RESET between, or the next file, pays.
    till.calls.clear();
    till.lines = 0;
    EXPECT_EQ(serve({"Sale:PLU=4751;QNTY=1;", "RESET:", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"}),
              (QStringList{messages::kNezinamaKomanda, "OK", "OK", "OK"}));
    EXPECT_EQ(serve({"PAYM:MEDIA=0;AMOUNT=5;"}), QStringList{"OK"});
    EXPECT_EQ(till.calls.filter("enter /"), (QStringList{"enter /0=5", "enter /0=5"}));
}

// A line whose command ended in an error may or may not be on the receipt: its file's payment is
// refused.
TEST_F(Interpreter, ALineEndedByAnErrorStopsItsFilesPayment) {
    till.onEntry = [](const QString& text) {
        if (text == QStringLiteral("4751")) throw std::runtime_error("Datu bāzes kļūda");
    };
    EXPECT_EQ(serve({"SALE:PLU=4750;QNTY=1;", "SALE:PLU=4751;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"}),
              (QStringList{"OK", "Datu bāzes kļūda", messages::kCeksBezRindas}));
    EXPECT_TRUE(till.calls.filter("enter /").isEmpty());
}

TEST_F(Interpreter, DiscountField) {
    struct Case {
        QString line;
        QString field;
    } const cases[] = {
        {"DISC:PRC=10;", "10"}, {"DISC:PRC=12.5;", "12.5"}, {"DISC:PRC=1;", "1"}, {"DISC:PRC=100;", "100"},
        {"DISC:PRC=0;", ""},    {"DISC:", ""},              {"DISC:PRC=;", ""},
    };
    for (const Case& c : cases) {
        till.calls.clear();
        EXPECT_EQ(serve({c.line}), QStringList{"OK"});
        EXPECT_EQ(till.calls, QStringList{"discount " + c.field}) << c.line.toStdString();
    }
}

// A percentage that is neither none nor from 1 to 100 gives no discount the host asked for: it is
// refused with its reason, the field left as it was, and the file's lines after it and its payment
// with it.
TEST_F(Interpreter, ADiscountOutsideItsBoundsIsRefused) {
    for (const char* text : {"150", "0.5", "-5", "100.01"}) {
        SCOPED_TRACE(text);
        till.calls.clear();
        EXPECT_EQ(serve({QStringLiteral("DISC:PRC=%1;").arg(QString::fromUtf8(text))}),
                  (QStringList{messages::kAtlaidesRobezas, messages::kRindaNavPievienota}));
        EXPECT_EQ(till.calls, QStringList{"message " + messages::kAtlaidesRobezas});
    }
    const QStringList answers = serve({"DISC:PRC=150;", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5;"});
    EXPECT_EQ(answers.back(), messages::kCeksBezRindas);
    EXPECT_TRUE(till.calls.filter("enter ").isEmpty());
}

// The discount is read as the discount field reads it: text that is not a number, or beyond the
// bounds, is refused naming it (never taken as no discount), answered as a line not entered, the
// field left as it was.
TEST_F(Interpreter, ADiscountThatIsNotANumberIsRefused) {
    for (const char* text : {"x", "nan", "0x10", "1,5", "1e308", "inf", "10%"}) {
        SCOPED_TRACE(text);
        till.calls.clear();
        const QString refusal = ReadEntryNumber(QString::fromUtf8(text), NumberField::Discount).refusal;
        ASSERT_FALSE(refusal.isEmpty());
        EXPECT_EQ(serve({QStringLiteral("DISC:PRC=%1;").arg(QString::fromUtf8(text))}),
                  (QStringList{refusal, messages::kRindaNavPievienota}));
        EXPECT_EQ(till.calls, QStringList{"message " + refusal});
    }
}

TEST_F(Interpreter, HeaderSetsTheFieldsThatOccurInOrder) {
    serve({"HEAD:ADR=Rīga;MAKS=SIA Ābele;COMENT=;"});
    EXPECT_EQ(till.calls, (QStringList{"customer 0 ", "customer 1 SIA Ābele", "customer 3 Rīga"}));
}

TEST_F(Interpreter, PaymentRowsInOrderFirstKindSelected) {
    EXPECT_EQ(serve({"PAYM:MEDIA=0;AMOUNT=10.00;MEDIA=1;AMOUNT=5.00;"}), QStringList{"OK"});
    EXPECT_EQ(till.calls, (QStringList{"kind 0", "enter /0=10.00/1=5.00"}));
}

// A kind that is not a whole number is refused naming it, never left out with its amount (the
// other rows would pay the receipt alone); a kind written otherwise reaches the payment as its number.
TEST_F(Interpreter, PaymentKindThatIsNotANumberIsRefused) {
    for (const char* kind : {"x", "1.5", "-1", "0x1", "1,0", "nan", ""}) {
        SCOPED_TRACE(kind);
        till.calls.clear();
        const QString refusal = ReadEntryNumber(QString::fromUtf8(kind), NumberField::PaymentKind).refusal;
        ASSERT_FALSE(refusal.isEmpty());
        EXPECT_EQ(serve({QStringLiteral("PAYM:MEDIA=0;AMOUNT=3;MEDIA=%1;AMOUNT=7.5;").arg(QString::fromUtf8(kind))}),
                  (QStringList{refusal, messages::kNavSummas}));
        EXPECT_TRUE(till.calls.filter("enter").isEmpty());
    }
    till.calls.clear();
    EXPECT_EQ(serve({"PAYM:MEDIA=+2;AMOUNT=7.5;MEDIA= 1e0 ;AMOUNT=1;"}), QStringList{"OK"});
    EXPECT_EQ(till.calls, (QStringList{"kind 2", "enter /2=7.5/1=1"}));
}

TEST_F(Interpreter, PaymentOfZeroInSaleModeIsRefused) {
    const QString notANumber = ReadEntryNumber("x", NumberField::Amount).refusal;
    const struct {
        QString line;
        QStringList reply;
    } cases[] = {
        {"PAYM:MEDIA=0;AMOUNT=0;", {messages::kNavSummas}},
        {"PAYM:MEDIA=0;AMOUNT=x;", {notANumber, messages::kNavSummas}},
        {"PAYM:MEDIA=0;AMOUNT=5", {ReadEntryNumber("", NumberField::Amount).refusal, messages::kNavSummas}},  // not closed
        {"PAYM:", {messages::KeyMissing("MEDIA"), messages::kNavSummas}},
    };
    for (const auto& [line, reply] : cases) {
        till.calls.clear();
        EXPECT_EQ(serve({line}), reply) << line.toStdString();
        EXPECT_FALSE(till.calls.join('|').contains("enter")) << line.toStdString();
    }
    till.mode = 1;
    till.calls.clear();
    EXPECT_EQ(serve({"PAYM:MEDIA=0;AMOUNT=0;"}), QStringList{"OK"});
    EXPECT_EQ(till.calls, (QStringList{"kind 0", "enter /0=0"}));
}

// An amount that is not a number never becomes the bare "/kind", read as an amount of the kind's
// number: the payment is refused whole, in a return as in a sale.
TEST_F(Interpreter, PaymentAmountThatIsNotANumberIsRefusedInBothModes) {
    for (const int mode : {0, 1}) {
        till.mode = mode;
        // Each amount that is not a number is named, a decimal comma told to be typed ".".
        const struct {
            const char* line;
            const char* amount;  // none: no amount to name
        } cases[] = {
            {"PAYM:MEDIA=1;AMOUNT=abc;", "abc"}, {"PAYM:MEDIA=1;AMOUNT=;", ""},       {"PAYM:MEDIA=1;AMOUNT=0x10;", "0x10"},
            {"PAYM:MEDIA=1;AMOUNT=nan;", "nan"}, {"PAYM:MEDIA=1;AMOUNT=inf;", "inf"}, {"PAYM:MEDIA=1;AMOUNT=4,47;", "4,47"},
            {"PAYM:MEDIA=1;AMOUNT=1e308;", "1e308"}, {"PAYM:MEDIA=1;", nullptr}, {"PAYM:MEDIA=0;AMOUNT=5;MEDIA=1;AMOUNT=x;", "x"},
        };
        for (const auto& [line, amount] : cases) {
            till.calls.clear();
            QStringList reply{messages::kNavSummas};
            reply.prepend(amount ? ReadEntryNumber(amount, NumberField::Amount).refusal : messages::KeyMissing("AMOUNT"));
            EXPECT_EQ(serve({line}), reply) << mode << " " << line;
            EXPECT_FALSE(till.calls.join('|').contains("enter")) << mode << " " << line;
        }
    }
}

// A key misspelt is named, once, before the answer; nothing is paid.
TEST_F(Interpreter, PaymentMissingAKeyNamesIt) {
    for (const int mode : {0, 1}) {
        till.mode = mode;
        const struct {
            const char* line;
            const char* key;
        } cases[] = {
            {"PAYM:MEDA=0;AMOUNT=5.00;", "MEDIA"},
            {"PAYM:KIND=0;AMOUNT=0;", "MEDIA"},
            {"PAYM:MEDIA=0;AMOUT=5.00;", "AMOUNT"},
            {"PAYM:MEDIA=0;SUM=1;MEDIA=1;SUM=2;", "AMOUNT"},
        };
        for (const auto& [line, key] : cases) {
            till.calls.clear();
            EXPECT_EQ(serve({line}), (QStringList{messages::KeyMissing(key), messages::kNavSummas})) << mode << " " << line;
            EXPECT_FALSE(till.calls.join('|').contains("enter")) << mode << " " << line;
        }
    }
}

TEST_F(Interpreter, PaymentNotClosedBySemicolonEndsWithAnError) {
    for (const QString& line : {QStringLiteral("PAYM:MEDIA=0"), QStringLiteral("PAYM:MEDIA=0;AMOUNT=5;MEDIA=1")}) {
        till.calls.clear();
        EXPECT_EQ(serve({line, "OPENCASH:"}), (QStringList{messages::kNepabeigtaApmaksa, "OK"})) << line.toStdString();
        EXPECT_FALSE(till.calls.join('|').contains("enter"));
    }
}

TEST_F(Interpreter, RefusedCardPaymentAnswersEftCancel) {
    till.cardRefused = true;
    till.paymentStores = false;
    EXPECT_EQ(serve({"PAYM:MEDIA=1;AMOUNT=5;"}), QStringList{"EFT - Cancel"});
    till.cardRefused = false;
    till.paymentStores = true;
    EXPECT_EQ(serve({"PAYM:MEDIA=0;AMOUNT=5;"}), QStringList{"OK"});
}

// "OK" only for a payment that stored its receipt. Any other end, refused and left open or
// annulled, is answered by the till's messages and "Nav ievadīta summa !!!"; "EFT - Cancel" when a
// card row of this very payment moved no money.
TEST_F(Interpreter, APaymentIsOkOnlyWhenItStoredItsReceipt) {
    const struct {
        bool stores;
        bool cardRefused;
        const char* line;
        QString answer;
    } cases[] = {
        {true, false, "PAYM:MEDIA=0;AMOUNT=5;", messages::kOk},
        {true, false, "PAYM:MEDIA=1;AMOUNT=1;MEDIA=0;AMOUNT=4;", messages::kOk},
        {false, false, "PAYM:MEDIA=0;AMOUNT=5;", messages::kNavSummas},
        {false, false, "PAYM:MEDIA=1;AMOUNT=1;MEDIA=0;AMOUNT=4;", messages::kNavSummas},
        {false, true, "PAYM:MEDIA=1;AMOUNT=1;MEDIA=1;AMOUNT=4;", messages::kEftCancel},
        {false, true, "PAYM:MEDIA=0;AMOUNT=5;", messages::kNavSummas},  // no card row in this one
    };
    for (const auto& c : cases) {
        till.paymentStores = c.stores;
        till.cardRefused = c.cardRefused;
        EXPECT_EQ(serve({c.line}), QStringList{c.answer}) << c.line;
    }
}

TEST_F(Interpreter, ResetEntersTheAnnulmentEvenWithNoReceipt) {
    EXPECT_EQ(serve({"RESET:"}), QStringList{"OK"});
    EXPECT_EQ(till.calls, QStringList{"enter --"});
}

// A receipt the annulment left open (its store held by another program, its entry refused) is
// not answered "OK".
TEST_F(Interpreter, ResetOfAReceiptLeftOpenIsNotOk) {
    till.lines = 2;
    EXPECT_EQ(serve({"RESET:"}), QStringList{messages::kNavAnulets});
    EXPECT_EQ(till.calls, QStringList{"enter --"});
}

// A return the terminal refunded part of stays open: neither its payment nor a RESET is answered
// "OK", nor as a command that did nothing; the answer names what the next payment pays.
TEST_F(Interpreter, AReturnRefundedInPartIsAnsweredWithWhatIsLeftToPay) {
    till.mode = 1;
    till.lines = 1;
    till.paymentStores = false;
    till.cardRefused = true;
    till.leftToPay = QStringLiteral("Kartē jau atmaksāts 2.00, atgriešanas čekam jāatmaksā vēl 2.47 !!!");
    const QString answer = messages::kDalejiAtmaksats + till.leftToPay;
    EXPECT_EQ(serve({"PAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;"}), QStringList{answer});
    EXPECT_EQ(serve({"RESET:"}), QStringList{answer});
    till.leftToPay.clear();
    EXPECT_EQ(serve({"RESET:"}), QStringList{messages::kNavAnulets});
}

// A payment pays the receipt its file's lines made, or, in a file of payments alone, the receipt
// left open. A line of the other kind refused because a receipt holding none of the file's lines is
// open (a return the terminal refunded part of, left open by an earlier file, or by this file's
// payment or RESET before the line) means the payments after it are not that receipt's: they are
// refused the same way, nothing selected or entered. A line of the other kind refused on the
// file's own receipt leaves its payment paying it.
TEST_F(Interpreter, APaymentAfterALineRefusedForAnotherReceiptPaysNothing) {
    const QString left = QStringLiteral("Kartē jau atmaksāts 2.00, atgriešanas čekam jāatmaksā vēl 2.47 !!!");
    const QString partly = messages::kDalejiAtmaksats + left;
    const QString& mixed = messages::kJauktsCeks;
    const struct {
        bool returnOpen;  // left open by an earlier file
        QStringList lines;
        QStringList answers;
        QStringList payments;  // the payment texts entered
    } cases[] = {
        {true, {"SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=2.47;"}, {mixed, mixed}, {}},
        {true, {"SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=1;AMOUNT=2.47;"}, {mixed, mixed}, {}},
        {true, {"SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=2.47;", "PAYM:MEDIA=0;AMOUNT=0;"}, {mixed, mixed, mixed}, {}},
        {true, {"SALE:PLU=4750;QNTY=1;", "RESET:", "PAYM:MEDIA=0;AMOUNT=0;"}, {mixed, partly, mixed}, {}},
        {true, {"RESET:", "SALE:PLU=4750;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=2.47;"}, {partly, mixed, mixed}, {}},
        {false,
         {"RETURN:PLU=4750;QNTY=3;", "PAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;", "SALE:PLU=4751;QNTY=1;",
          "PAYM:MEDIA=0;AMOUNT=2.47;"},
         {"OK", partly, mixed, mixed},
         {"enter /1=2.00/1=2.47"}},
        {false, {"RETURN:PLU=4750;QNTY=1;", "SALE:PLU=4751;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=0;"},
         {"OK", mixed, messages::kCeksBezRindas}, {}},
        {true, {"PAYM:MEDIA=0;AMOUNT=0;"}, {"OK"}, {"enter /0=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        till.calls.clear();
        till.mode = 1;
        till.lines = c.returnOpen ? 1 : 0;
        till.leftToPay = c.returnOpen ? left : QString();
        till.paymentStores = false;
        // The two card rows leave the return open for its rest; any other payment stores it.
        till.onEntry = [&](const QString& text) {
            if (text == QStringLiteral("/1=2.00/1=2.47")) {
                till.leftToPay = left;
            } else if (text.startsWith(u'/')) {
                ++till.lastStored;
                till.lines = 0;
                till.leftToPay.clear();
            } else if (text != QStringLiteral("--")) {
                ++till.lines;
            }
        };
        EXPECT_EQ(serve(c.lines), c.answers);
        EXPECT_EQ(till.calls.filter("enter /"), c.payments);
        if (c.payments.isEmpty()) {
            EXPECT_TRUE(till.calls.filter("kind").isEmpty());
        }
    }
}

// A command done that left money for a person to settle is answered so itself, by the first
// message of unknown outcome it raised; "OK" never follows such a message. Other answers stay.
TEST_F(Interpreter, ACommandLeavingMoneyUnsettledIsAnsweredSo) {
    const QString unknown = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes atmaksa 2.00 terminālī izmaksāta !!!");
    till.onEntry = [&](const QString&) { till.ShowPazinojums(QStringLiteral("Čeks Nr 3 anulēts !!!\n") + unknown); };
    EXPECT_EQ(serve({"RESET:"}), (QStringList{QStringLiteral("Čeks Nr 3 anulēts !!!\n") + unknown, unknown}));
    till.lines = 1;
    EXPECT_EQ(serve({"RESET:"}).last(), messages::kNavAnulets);
    till.lines = 0;
    till.onEntry = [&](const QString&) { till.ShowPazinojums(QStringLiteral("Čeks Nr 3 anulēts !!!")); };
    EXPECT_EQ(serve({"RESET:"}).last(), messages::kOk);
}

// The answer a line is given for the answer its command gave and the messages it raised.
TEST(CommandAnswer, AnUnknownOutcomeRaisedReplacesOkAndEftCancelOnly) {
    const QString unknown = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes atmaksa 2.00 terminālī izmaksāta !!!");
    const QString other = QStringLiteral("NEZINĀMS IZNĀKUMS: otrs");
    const struct {
        const char* name;
        QString answer;
        QStringList raised;
        QString given;
    } cases[] = {
        {"OK, nothing raised", messages::kOk, {}, messages::kOk},
        {"OK, a plain message", messages::kOk, {"Čeks Nr 3 anulēts !!!"}, messages::kOk},
        {"OK, an unknown outcome", messages::kOk, {unknown}, unknown},
        {"OK, one on a message's second line", messages::kOk, {"Čeks Nr 3 anulēts !!!\n" + unknown}, unknown},
        {"OK, the first of two", messages::kOk, {unknown, other}, unknown},
        {"EFT - Cancel, an unknown outcome", messages::kEftCancel, {unknown}, unknown},
        {"a refusal keeps its words", messages::kNavAnulets, {unknown}, messages::kNavAnulets},
        {"not at a line's start", messages::kOk, {"teksts " + unknown}, messages::kOk},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerOfItsClass(c.answer, c.raised), c.given) << c.name;
}

TEST(CommandAnswer, WhatAPaymentsAnswerSaysOfItsReceipt) {
    const struct {
        QString answer;
        PaymentOutcome outcome;
    } cases[] = {
        {messages::kOk, PaymentOutcome::Paid},
        {messages::kDalejiAtmaksats + "1.00", PaymentOutcome::RestToRefund},
        {messages::kEftCancel, PaymentOutcome::Refused},
        {messages::kKluda, PaymentOutcome::Refused},
        {"OK ", PaymentOutcome::Refused},
    };
    for (const auto& c : cases) EXPECT_EQ(OutcomeOfPayment(c.answer), c.outcome) << c.answer.toStdString();
}

TEST_F(Interpreter, CashInOutAmounts) {
    struct Case {
        QString line;
        QString call;
    } const cases[] = {
        {"INOUTCASH:SUM=50;", "cash [50][]"},
        {"INOUTCASH:SUM=-20.5;", "cash [][20.50]"},
        {"INOUTCASH:SUM= 12.345 ;", "cash [12.345][]"},
    };
    for (const Case& c : cases) {
        till.calls.clear();
        EXPECT_EQ(serve({c.line}), QStringList{"OK"});
        EXPECT_EQ(till.calls, (QStringList{"finish pending", c.call})) << c.line.toStdString();
    }
}

// Cash moves only once a receipt cut short is finished; one that cannot be finished yet refuses
// the operation, and the till goes on with the next line.
TEST_F(Interpreter, CashInOutFinishesAPendingReceiptFirst) {
    till.pendingFinishes = false;
    EXPECT_EQ(serve({"INOUTCASH:SUM=50;", "OPENCASH:"}), (QStringList{messages::kJanobeidzCeks, "OK"}));
    EXPECT_EQ(till.calls, (QStringList{"finish pending", "drawer"}));
}

TEST_F(Interpreter, CashInOutRefusals) {
    // An amount is read as every amount is, bounded by the eight digits of cents its record holds:
    // the reason told, then the answer.
    const auto refused = [](const char* text) {
        return QStringList{ReadEntryNumber(QString::fromUtf8(text), NumberField::Amount, 999999.99).refusal,
                           messages::kNepareizaSumma};
    };
    struct Case {
        QString line;
        QStringList reply;
    } const cases[] = {
        {"INOUTCASH:", {"OK"}},
        {"INOUTCASH:SUM=abc;", refused("abc")},
        {"INOUTCASH:SUM=5,5;", refused("5,5")},
        {"INOUTCASH:SUM=50", refused("")},  // not closed: empty
        {"INOUTCASH:SUM=1000000;", refused("1000000")},
        {"INOUTCASH:SUM=-1e6;", refused("-1e6")},
        {"INOUTCASH:SUM=0x10;", refused("0x10")},
        {"INOUTCASH:SUM=0;", {messages::kNavSummasInkasacijai}},
    };
    for (const Case& c : cases) EXPECT_EQ(serve({c.line}), c.reply) << c.line.toStdString();
    EXPECT_EQ(refused("1000000").first(), QStringLiteral("Nepareiza summa '1000000': skaitlis nedrīkst pārsniegt 999 999.99 !!!"));
    EXPECT_TRUE(till.calls.filter("cash").isEmpty());
}

TEST_F(Interpreter, CashInOutWithAnOpenReceiptRepliesTwice) {
    till.lines = 1;
    EXPECT_EQ(serve({"INOUTCASH:SUM=50;"}), (QStringList{messages::kJanobeidzCeks, messages::kJanobeidzCeks}));
    EXPECT_EQ(till.calls, QStringList{"message " + messages::kJanobeidzCeks});
}

TEST_F(Interpreter, CashInOutFiscalFailure) {
    till.cashInOutResult = -2;
    EXPECT_EQ(serve({"INOUTCASH:SUM=50;"}), (QStringList{messages::kDarbsPartraukts, messages::kFmKluda}));
}

TEST_F(Interpreter, CashInOutRefusedByTheFormIsNotAnsweredOk) {
    till.cashInOutResult = 0;
    EXPECT_EQ(serve({"INOUTCASH:SUM=50;"}), QStringList{messages::kNepareizaSumma});
}

// Another program held the fiscal memory's store past every wait, before the booking (as a receipt
// cut short was looked for) or in it: nothing booked, answered with the store's message.
TEST_F(Interpreter, CashInOutRefusedForAHeldStoreIsAnsweredSo) {
    till.storeHeld = true;
    till.cashInOutResult = 0;
    EXPECT_EQ(serve({"INOUTCASH:SUM=-20.00;"}), QStringList{messages::kBlokuLietoCitaPrograma});
    till.pendingFinishes = false;
    EXPECT_EQ(serve({"INOUTCASH:SUM=-20.00;"}), QStringList{messages::kBlokuLietoCitaPrograma});
    EXPECT_EQ(till.calls.filter("cash").size(), 1);
}

TEST_F(Interpreter, CashSummaryOfAFreshDay) {
    till.FreshDay();
    EXPECT_EQ(serve({"CASHSUM:"}), (QStringList{"Sākuma atl.kasē =0.00", "Kopā realizēts  =0.00", "Maiņas nauda    =0.00",
                                                "Inkasācija      =0.00", "Bankas karte    =0.00", "Bankas k.atgr.  =0.00",
                                                "Inkasācij.tara  =0.00", "Atlikums kasē   =0.00", "OK"}));
}

TEST_F(Interpreter, CashSummaryFiguresAndBalance) {
    till.FreshDay();
    till.records["ATLNOIEPR"] = "      2500";
    // Three of the 24 day fields carry sales; the first two characters of a field are not money.
    QString day(240, u'0');
    day.replace(0, 10, "0100012345");
    day.replace(50, 10, "99  000100");
    day.replace(230, 10, "xx00000005");
    till.records["NOD_D_SUM"] = day;
    till.records["IELIKTS"] = "   200005000";
    till.records["IZNEMTS"] = "   100001000";
    till.records["BANKA_SUM"] = " 3000 ";
    till.records["BANKA_ATGR"] = "500";
    till.records["ATGRTARA"] = "   1000000zz";  // unreadable digits count as 0
    till.kinds[3] = {true, "Kupons", 700};
    till.kinds[4] = {false, "VISA", 1250};
    till.kinds[5] = {false, "Ļoti garš maksājuma veids", 100};
    till.drawerCash = 14100;  // the till's own reckoning, the X report's
    const QStringList reply = serve({"CASHSUM:"});
    ASSERT_EQ(reply.size(), 12);
    EXPECT_EQ(reply[0], "Sākuma atl.kasē =25.00");
    EXPECT_EQ(reply[1], "Kopā realizēts  =124.50");
    EXPECT_EQ(reply[2], "Maiņas nauda    =50.00");
    EXPECT_EQ(reply[3], "Inkasācija      =10.00");
    EXPECT_EQ(reply[4], "Bankas karte    =30.00");
    EXPECT_EQ(reply[5], "Bankas k.atgr.  =5.00");
    EXPECT_EQ(reply[6], "Inkasācij.tara  =0.00");
    EXPECT_EQ(reply[7], "Kupons          =      7.00 Nauda kasē");
    EXPECT_EQ(reply[8], "VISA            =     12.50 Bezs.nauda");
    EXPECT_EQ(reply[9], "Ļoti garš maksāj=      1.00 Bezs.nauda");
    EXPECT_EQ(reply[10], "Atlikums kasē   =141.00");
    EXPECT_EQ(reply[11], "OK");
}

// The summary reads the counters only after a receipt cut short is finished; when it cannot be,
// no counter is read and the answer is the read error.
TEST_F(Interpreter, CashSummaryFinishesAPendingReceiptFirst) {
    till.FreshDay();
    EXPECT_EQ(serve({"CASHSUM:"}).last(), "OK");
    EXPECT_EQ(till.calls, QStringList{"finish pending"});

    till.calls.clear();
    till.pendingFinishes = false;
    EXPECT_EQ(serve({"CASHSUM:"}), QStringList{"-2"});
    EXPECT_EQ(till.calls, QStringList{"finish pending"});
}

TEST_F(Interpreter, CashSummaryStopsAtAnUnreadableRecord) {
    till.FreshDay();
    till.records.remove("IZNEMTS");
    const QStringList reply = serve({"CASHSUM:", "OPENCASH:"});
    EXPECT_EQ(reply, (QStringList{"Sākuma atl.kasē =0.00", "Kopā realizēts  =0.00", "Maiņas nauda    =0.00", "-2", "OK"}));

    till.FreshDay();
    till.unreadableKinds = {2};
    till.kinds[1] = {false, "Čeks", 100};
    const QStringList kinds = serve({"CASHSUM:"});
    ASSERT_EQ(kinds.size(), 9);
    EXPECT_EQ(kinds[7], "Čeks            =      1.00 Bezs.nauda");
    EXPECT_EQ(kinds[8], "-2");

    // The balance's own reading of the counters fails: every line but the balance, then -2.
    till.FreshDay();
    till.unreadableKinds.clear();
    till.drawerCash.reset();
    const QStringList noBalance = serve({"CASHSUM:"});
    ASSERT_EQ(noBalance.size(), 9);
    EXPECT_EQ(noBalance[7], "Čeks            =      1.00 Bezs.nauda");
    EXPECT_EQ(noBalance[8], "-2");
}

TEST_F(Interpreter, ReportsAnswerOkWhenDone) {
    EXPECT_EQ(serve({"OPENCASH:", "X_REPORT:", "Z_REPORT:", "LASTCHEQUE:"}), (QStringList{"OK", "OK", "OK", "OK"}));
    EXPECT_EQ(till.calls, (QStringList{"drawer", "x report", "display clear", "z report", "display idle", "copy"}));
}

// Refused for an open receipt, its reason told once: as the answer.
TEST_F(Interpreter, XReportRefusedForAnOpenReceipt) {
    till.lines = 3;
    EXPECT_EQ(serve({"X_REPORT:"}), QStringList{messages::kAtskaitiNedrikst});
    EXPECT_TRUE(till.calls.filter("x report").isEmpty());
}

TEST_F(Interpreter, ZReportWithAnOpenReceiptEndsTheFile) {
    till.lines = 3;
    EXPECT_EQ(serve({"DISPLAY:LINE1=a;", "Z_REPORT:", "OPENCASH:", "RESET:"}), (QStringList{"OK", messages::kAtskaitiNedrikst}));
    EXPECT_EQ(till.calls, QStringList{"display [a][]"});
}

TEST_F(Interpreter, ZReportFailureAnswersTwoLinesAndGoesOn) {
    till.zResult = -2;
    EXPECT_EQ(serve({"Z_REPORT:", "OPENCASH:"}), (QStringList{messages::kZAtskaitesKluda, "OK"}));
    EXPECT_EQ(till.calls, (QStringList{"display clear", "z report", "display idle", "drawer"}));
}

TEST_F(Interpreter, AnErrorInsideACommandAnswersItsTextAndServingGoesOn) {
    till.onEntry = [](const QString&) { throw std::runtime_error("Printeris neatbild"); };
    EXPECT_EQ(serve({"SALE:PLU=1;QNTY=1;", "OPENCASH:"}), (QStringList{"Printeris neatbild", "OK"}));
}

TEST_F(Interpreter, TheProgramsEndPassesThrough) {
    till.onEntry = [](const QString&) { platform::ui::endProgram(1); };
    platform::ui::setEndProgramThrows(true);
    EXPECT_THROW(serve({"SALE:PLU=1;QNTY=1;"}), platform::ui::ProgramEnded);
    platform::ui::setEndProgramThrows(false);
}
