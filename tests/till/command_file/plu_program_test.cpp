// PRG against a real till database: new items inserted, existing ones updated in place.
#include "command_file_messages.h"
#include "command_interpreter.h"
#include "entry_number.h"
#include "fake_till.h"
#include "test_database.h"

#include <gtest/gtest.h>

using namespace command_file;
using command_file_test::FakeTill;

namespace {

class ProgramPlu : public testsupport::DatabaseTest {
protected:
    // Serves one line through a new CommandInterpreter on the shared FakeTill and joins the reply
    // with '|'. A refusal followed by the command's answer then reads "reason|answer". The
    // database is attached again before each reply starts.
    QString serve(const QString& line) {
        till.db = db();
        QStringList& reply = till.StartReply();
        CommandInterpreter(till).Serve({line}, reply);
        return reply.join('|');
    }
    // Reads one column of the N_PRECE row whose ARTIKULS is code. The column name is pasted into
    // the SQL, and only the code is bound.
    QVariant column(const QString& name, const QString& code) {
        return value("SELECT " + name + " FROM N_PRECE WHERE ARTIKULS=:A", {{":A", code}});
    }
    // Kept for the whole test. Its calls list holds what the interpreter asked of the till.
    FakeTill till;
};

}  // namespace

TEST_F(ProgramPlu, NewCodeInsertsARow) {
    EXPECT_EQ(serve("PRG:PLU=4750;GNOS=Ābolu sula 1l;MERV=gab.;NODALA=2;CENA=1.35;"), "OK");
    EXPECT_EQ(column("GNOS", "4750").toString(), QStringLiteral("Ābolu sula 1l"));
    EXPECT_EQ(column("MERVIENIBA", "4750").toString(), "gab.");
    EXPECT_EQ(column("NODALA", "4750").toInt(), 2);
    EXPECT_DOUBLE_EQ(column("CENA", "4750").toDouble(), 1.35);
    // ISN comes from the insert and not from the line, so any positive number passes.
    EXPECT_GT(column("ISN", "4750").toInt(), 0);
}

TEST_F(ProgramPlu, ExistingCodeIsUpdatedInPlace) {
    ASSERT_EQ(serve("PRG:PLU=4750;GNOS=Sula;CENA=1;"), "OK");
    const int isn = column("ISN", "4750").toInt();
    // SHORTKEY is written outside PRG so a later check can show that an update leaves alone the
    // columns PRG does not name.
    exec("UPDATE N_PRECE SET SHORTKEY='K1' WHERE ISN=:I", {{":I", isn}});
    // NODALA is given with an empty value, which the test expects to store department 1.
    EXPECT_EQ(serve("PRG:PLU=4750;GNOS=Sula 2;MERV=l;NODALA=;CENA=2.5;"), "OK");
    // There is still one row with the same ISN: the code matched the stored row, and no second row
    // was added.
    EXPECT_EQ(value("SELECT COUNT(*) FROM N_PRECE").toInt(), 1);
    EXPECT_EQ(column("ISN", "4750").toInt(), isn);
    EXPECT_EQ(column("GNOS", "4750").toString(), "Sula 2");
    EXPECT_EQ(column("NODALA", "4750").toInt(), 1);  // none given: department 1
    EXPECT_DOUBLE_EQ(column("CENA", "4750").toDouble(), 2.5);
    EXPECT_EQ(column("SHORTKEY", "4750").toString(), "K1");  // other columns untouched
}

TEST_F(ProgramPlu, UnitIsCutToThirteenCharacters) {
    EXPECT_EQ(serve("PRG:PLU=1;GNOS=Audums;MERV=kvadrātmetri garumā;"), "OK");
    // "kvadrātmetri garumā" has 19 characters. The first 13, with ā counted as one character, are
    // "kvadrātmetri " including the trailing space.
    EXPECT_EQ(column("MERVIENIBA", "1").toString(), QStringLiteral("kvadrātmetri "));
}

TEST_F(ProgramPlu, MissingCodeOrNameIsRefused) {
    EXPECT_EQ(serve("PRG:GNOS=Sula;"), messages::kNavArtikula);
    EXPECT_EQ(serve("PRG:PLU=;"), messages::kNavArtikula);
    EXPECT_EQ(serve("PRG:PLU=5;GNOS=;"), messages::kNavNosaukuma);
    // No row is stored and the till is never called, so each refusal comes before anything is
    // written.
    EXPECT_EQ(value("SELECT COUNT(*) FROM N_PRECE").toInt(), 0);
    EXPECT_TRUE(till.calls.isEmpty());
}

// A price or a department that is not one is refused as the item field refuses it, never stored as
// a default: its reason, then "Prece nav ierakstīta !!!", the item as it was.
TEST_F(ProgramPlu, ANumberThatIsNotOneIsRefusedAndTheItemLeftAsItWas) {
    ASSERT_EQ(serve("PRG:PLU=4750;GNOS=Sula;NODALA=2;CENA=1.35;"), "OK");
    const struct {
        const char* line;
        const char* text;
        NumberField field;
    } cases[] = {
        {"PRG:PLU=4750;GNOS=Sula 2;CENA=abc;", "abc", NumberField::Price},
        {"PRG:PLU=4750;GNOS=Sula 2;CENA=1,49;", "1,49", NumberField::Price},
        {"PRG:PLU=4750;GNOS=Sula 2;CENA=1e308;", "1e308", NumberField::Price},
        {"PRG:PLU=4750;GNOS=Sula 2;CENA=nan;", "nan", NumberField::Price},
        {"PRG:PLU=4750;GNOS=Sula 2;NODALA=x;CENA=2;", "x", NumberField::Department},
        {"PRG:PLU=4750;GNOS=Sula 2;NODALA=1.5;CENA=2;", "1.5", NumberField::Department},
        {"PRG:PLU=4750;GNOS=Sula 2;NODALA=0;CENA=2;", "0", NumberField::Department},
        {"PRG:PLU=4750;GNOS=Sula 2;NODALA=0x10;CENA=2;", "0x10", NumberField::Department},
        {"PRG:PLU=4750;GNOS=Sula 2;NODALA=99999999999;CENA=2;", "99999999999", NumberField::Department},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The reason is asserted non-empty, so each case is one the reader really refuses for that
        // field.
        const QString refusal = ReadEntryNumber(QString::fromUtf8(c.text), c.field).refusal;
        ASSERT_FALSE(refusal.isEmpty());
        // The reply is the reader's reason, then "Prece nav ierakstīta !!!", joined by serve's
        // '|'.
        EXPECT_EQ(serve(c.line), refusal + "|" + messages::kPreceNavIerakstita);
    }
    // After every refused line, the item still holds what the first PRG stored.
    EXPECT_EQ(column("GNOS", "4750").toString(), "Sula");
    EXPECT_EQ(column("NODALA", "4750").toInt(), 2);
    EXPECT_DOUBLE_EQ(column("CENA", "4750").toDouble(), 1.35);
}

TEST_F(ProgramPlu, DatabaseRefusalIsTheAnswer) {
    // An article code longer than its column: the database's own error text answers the line.
    const QString answer = serve("PRG:PLU=" + QString(40, u'7') + ";GNOS=Sula;");
    // The error text belongs to the database, so the test only checks that it is neither OK nor
    // empty and that no row was added.
    EXPECT_NE(answer, "OK");
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM N_PRECE").toInt(), 0);
}
