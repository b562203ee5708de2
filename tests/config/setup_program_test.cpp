// TilloraConfig run as a program: the decimal-symbol check and the unattended save an
// installation script uses.
#include "program_stop.h"
#include "setup_entries.h"
#include "setup_fixture.h"

#include <QProcess>

#include <fstream>

namespace setuptest {
namespace {

class SetupProgram : public SetupOnModule {
protected:
    // Runs build/bin/tilloraconfig with the test's settings and ports; its exit code, -1 when it
    // hung. The module's port is the program's while it runs.
    int runProgram(const QStringList& arguments, QByteArray* errors = nullptr)
    {
        // The port is closed before the child starts and reopened after every outcome, even a
        // kill, so that record() can then read through the port what the child wrote.
        MEMORIX_CloseComPort();
        QProcess process;
        process.start(QStringLiteral(TILLORACONFIG_PROGRAM), arguments);
        // The program gets 60 seconds; one still running then is killed and waited on, so that it
        // no longer holds the port when the fixture reopens it.
        const bool finished = process.waitForFinished(60000);
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        if (errors) *errors = process.readAllStandardError();
        EXPECT_EQ(MEMORIX_OpenComPort(kModulePort, 115200), 0);
        // A crash or a kill also gives -1, not only a hang, because Qt's exitCode() has meaning
        // only for a normal exit.
        return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

TEST_F(SetupProgram, SavesTheEntriesOfAFile)
{
    settings().writeText("Control Panel\\International", "sDecimal", ".");
    // Department 1 at rate 21 becomes the first NOD_D_SUM slot checked at the end of this test.
    exec(QStringLiteral("INSERT INTO N_NODALAS (ISN, NODALA_NR, GNOS, NODOKLIS) VALUES (1, 1, 'N', 21)"));
    // Each line names a form field and its value; the test expects exit 0 even with the trailing
    // empty line.
    std::ofstream(dir() / "entries.txt") << "Rinda_1=SIA Demo\nedApmVeids2=Pārskaitījums\nchkApmFlag2=T\n\n";
    EXPECT_EQ(runProgram({QStringLiteral("--save"), QStringLiteral("entries.txt")}), 0);
    EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Demo"));
    EXPECT_EQ(record("CEKAGALVA2").trimmed(), QStringLiteral("Rīga, Brīvības 1"));
    EXPECT_EQ(record("APMVEID2").trimmed(), QStringLiteral("Pārskaitījums"));
    EXPECT_EQ(record("APMFLAG2"), QStringLiteral("T"));
    // Each slot is 10 characters: 2 for the rate and 8 for the day sum. "21       0" is department
    // 1 at 21 with no sales, and " 0       0" is the next, unused slot.
    EXPECT_EQ(record("NOD_D_SUM").left(20), QStringLiteral("21       0 0       0"));
}

TEST_F(SetupProgram, LineNamingNoFieldChangesNothing)
{
    std::ofstream(dir() / "entries.txt") << "Rinda_1=SIA Demo\nRinda_9=x\n";
    QByteArray errors;
    EXPECT_EQ(runProgram({QStringLiteral("--save"), QStringLiteral("entries.txt")}, &errors), 1);
    EXPECT_TRUE(QString::fromUtf8(errors).contains(QStringLiteral("Nesaprotu rindu \"Rinda_9=x\" !!!"))) << errors.toStdString();
    // The valid Rinda_1 line came first, yet the stored header is unchanged: the bad line refused
    // the whole file before any write.
    EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Veikals"));
}

TEST_F(SetupProgram, DecimalCommaRefusesToStart)
{
    settings().writeText("Control Panel\\International", "sDecimal", ",");
    std::ofstream(dir() / "entries.txt") << "Rinda_1=SIA Demo\n";
    QByteArray errors;
    // The refusal exits with 0 and shows only on stderr, so a caller must read the errors to see
    // that nothing was saved.
    EXPECT_EQ(runProgram({QStringLiteral("--save"), QStringLiteral("entries.txt")}, &errors), 0);
    EXPECT_TRUE(QString::fromUtf8(errors).contains(QStringLiteral("Decimālzīmes formātam jābūt punktam(.)"))) << errors.toStdString();
    EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Veikals"));
}

// Told to end by the system (a service's stop), the program closes its form as its user does:
// the form's values saved, exit status 0.
TEST_F(SetupProgram, EndsOnAStopAsItsCloseDoes)
{
    settings().writeText("Control Panel\\International", "sDecimal", ".");
    // The value is removed first, so its presence at the end shows that the settings were written
    // on the stop.
    settings().deleteValue(testsupport::kSetupKey, "IngenicoPardosana");
    MEMORIX_CloseComPort();
    QProcess process;
    process.start(QStringLiteral(TILLORACONFIG_PROGRAM), {});
    const bool stopped = testsupport::stopsOnSigterm(process);
    if (!stopped) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_EQ(MEMORIX_OpenComPort(kModulePort, 115200), 0);
    // The assertion comes after the port is reopened, so a failed stop still leaves the port open
    // for the following tests.
    ASSERT_TRUE(stopped) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(settings().valueExists(testsupport::kSetupKey, "IngenicoPardosana"));
}

}  // namespace
}  // namespace setuptest
