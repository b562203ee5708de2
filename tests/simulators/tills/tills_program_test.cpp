// tillora-tills: the demo fleet's exchange tables hold the texts meant, byte for byte.
#include "codepage_1257.h"
#include "database.h"
#include "dbf_table.h"
#include "latdosrm.h"

#include "test_database.h"
#include "test_environment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using testsupport::TestEnvironment;

class TillsProgramTest : public TestEnvironment {
protected:
    void runProgram(const char* program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString::fromLatin1(program), arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << program;
    }
};

// Names with Latvian letters reach USERS.DBF (in the Latvian DOS code page) whole: a hex escape followed by a letter that is also
// a hex digit ("\xB7a") would be read as one out-of-range byte and lose the letter.
TEST_F(TillsProgramTest, TheDemoCashiersNameIsWrittenWhole) {
    runProgram(TILLS_PROGRAM, {QString::fromStdString(dir().string())});

    const DbfTable users = DbfTable::open(dir() / "USERS.DBF");
    QStringList names;
    for (int r = 0; r < users.recordCount(); ++r) names << fromCp1257(LatDosToWin(users.text(r, 2))).trimmed();
    EXPECT_EQ(names, QStringList({QStringLiteral("Administrators"), QStringLiteral("Anna Bērziņa")}));
}

// A pass that sends the demo's NODALAS.DBF to the demo till (added to the back office's till
// list) leaves the till's departments and their rates as they are.
TEST_F(TillsProgramTest, TheDemoDepartmentsTableHoldsTheDemoTillsDepartments) {
    runProgram(TILLS_PROGRAM, {QString::fromStdString(dir().string())});
    const auto demoTill = dir() / "POS_DATI.GDB";
    runProgram(TILLORA_DB_PROGRAM, {QStringLiteral("demo"), QString::fromStdString(demoTill.string())});

    const DbfTable nodalas = DbfTable::open(dir() / "NODALAS.DBF");
    QStringList sent;
    for (int r = 0; r < nodalas.recordCount(); ++r)
        sent << QString("%1|%2|%3").arg(nodalas.number(r, 0)).arg(fromCp1257(LatDosToWin(nodalas.text(r, 1))).trimmed()).arg(nodalas.number(r, 2));
    const QSqlDatabase db = platform::openDatabaseAt(platform::parseDatabaseLocation(demoTill.string()), QStringLiteral("demo"),
                                                     platform::tillDatabaseLogin());
    QSqlQuery held = testsupport::execSql(db, QStringLiteral("SELECT NODALA_NR, GNOS, NODOKLIS FROM N_NODALAS ORDER BY NODALA_NR"));
    QStringList departments;
    while (held.next()) departments << QString("%1|%2|%3").arg(held.value(0).toInt()).arg(held.value(1).toString()).arg(held.value(2).toDouble());
    EXPECT_EQ(departments.size(), 6);
    EXPECT_EQ(sent, departments);
}

}  // namespace
