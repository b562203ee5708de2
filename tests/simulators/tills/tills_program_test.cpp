// tillora-tills: the demo's back office holds what the demo till holds, and each exchange table's
// header declares only a code page its texts are in.
#include "codepage_1257.h"
#include "database.h"
#include "dbf_table.h"
#include "latdosrm.h"
#include "till_fleet.h"
#include "transfer_steps.h"

#include "test_database.h"
#include "test_environment.h"

#include <QProcess>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using testsupport::TestEnvironment;

// The back office's folder as scripts/demo makes it, and the demo till beside it.
class TillsProgramTest : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        runProgram(TILLS_PROGRAM, {QString::fromStdString(dir().string())});
        runProgram(TILLORA_DB_PROGRAM, {QStringLiteral("demo"), QString::fromStdString(demoTill().string())});
    }
    void TearDown() override {
        for (const QString& name : QSqlDatabase::connectionNames()) QSqlDatabase::database(name, false).close();
        TestEnvironment::TearDown();
    }

    void runProgram(const char* program, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString::fromLatin1(program), arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << program;
    }
    std::filesystem::path demoTill() const { return dir() / "POS_DATI.GDB"; }

    // Rows as "a|b|c" as the till reads them: no value is empty, and so is the zero date the
    // items step stores for an empty one.
    static QStringList rows(const QSqlDatabase& db, const QString& sql) {
        QSqlQuery query = testsupport::execSql(db, sql);
        QStringList out;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                const bool isDate = value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime;
                if (value.isNull() || (isDate && value.toDate() == ZeroDate())) values << QString();
                else if (isDate) values << value.toDate().toString(Qt::ISODate);
                else if (value.metaType().id() == QMetaType::Double) values << QString::number(value.toDouble(), 'g', 15);
                else values << value.toString();
            }
            out << values.join(u'|');
        }
        return out;
    }
};

// A pass that sends the demo's exchange tables to an empty till gives it the demo till's goods,
// departments, customers, currencies and cashiers (the columns the tables carry), read by the
// back office's own steps whatever code page the headers declare.
TEST_F(TillsProgramTest, APassOfTheDemosExchangeTablesGivesATillWhatTheDemoTillHolds) {
    tills::TillFleet target(dir() / "target");
    const QString path = target.addTill(QStringLiteral("EMPTY"));
    target.closeConnections();
    ProcessLog log({}, dir() / "Ledvik.log");
    const TransferContext context{{dir(), {}, {}, {}, {}, {}, {}}, log, {}};
    SutaPreces(context, path, QStringLiteral("EMPTY"));
    for (const MasterData table : {MasterData::Klienti, MasterData::Valutas, MasterData::Lietotaji, MasterData::Nodalas})
        SutaMasterData(context, table, path, QStringLiteral("EMPTY"));
    EXPECT_EQ(log.FailureCount(), 0) << testsupport::readFile(dir() / "Ledvik.log");

    const QSqlDatabase demo = platform::openDatabaseAt(platform::parseDatabaseLocation(demoTill().string()), QStringLiteral("demo"),
                                                       platform::tillDatabaseLogin());
    const QSqlDatabase sent = target.db(QStringLiteral("EMPTY"));
    const char* const tables[] = {
        "SELECT ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA, ATLAIDE, IZP_SAK_D, IZP_SAK_T, IZP_BEIG_D, IZP_BEIG_T, CENA2, DAUDZUMS2, "
        "TARA, NEDOT_ATL, NEDOT_ATL2, WARNING, SKKASTE, SKKASTELIELA, SKPALETE, EAN_KASTE, EAN_KASTELIELA, EAN_PALETE FROM N_PRECE",
        "SELECT NODALA_NR, GNOS, NODOKLIS FROM N_NODALAS",
        "SELECT KODS, GNOS, ADRESE, PVN_KODS, ATLAIDE, ATLIK_SUM, ATLIK_DAT, PINKODS FROM N_KLIENTI",
        "SELECT VAL_KODS, GNOS, KURSS FROM N_VALUTAS",
        "SELECT GNOS, PASWORD, FULLNAME FROM O_USERS",
    };
    for (const char* select : tables) {
        const QString sql = QString::fromLatin1(select) + " ORDER BY ISN";
        const QStringList held = rows(demo, sql);
        EXPECT_GT(held.size(), 1) << select;
        EXPECT_EQ(rows(sent, sql), held) << select;
    }
    EXPECT_TRUE(rows(sent, QStringLiteral("SELECT GNOS FROM N_PRECE")).contains(QStringLiteral("Melnā tēja")));
}

// A dBase reader that honours the header shows a table's texts in the code page it declares:
// Windows-1257 only where every text is in it, as the back office reads it. Columns in the
// Latvian DOS code page (which the back office converts) may then hold no letter beyond ASCII,
// and the demo's department and cashier names have such letters.
TEST_F(TillsProgramTest, EachExchangeTableDeclaresOnlyACodePageItsTextsAreIn) {
    const std::map<std::string, std::set<std::string>> dosColumns = {
        {"ITEMS.DBF", {"MERVIENIBA"}}, {"KLIENTI.DBF", {}},   {"VALUTAS.DBF", {"NOSAUKUMS"}},
        {"USERS.DBF", {"INOS", "GNOS"}}, {"NODALAS.DBF", {"NOSAUKUMS"}}, {"KASES.DBF", {}},
    };
    std::set<std::string> undeclared;
    for (const auto& [file, dos] : dosColumns) {
        const std::string bytes = testsupport::readFile(dir() / file);
        ASSERT_GT(bytes.size(), 29u) << file;
        const auto driver = static_cast<unsigned char>(bytes[29]);
        EXPECT_TRUE(driver == 0xCC || driver == 0) << file << ": language driver " << int(driver);
        if (driver == 0) {
            undeclared.insert(file);
            continue;
        }
        const DbfTable table = DbfTable::open(dir() / file);
        for (int c = 0; c < int(table.columns().size()); ++c) {
            if (!dos.contains(table.columns()[std::size_t(c)].name)) continue;
            for (int r = 0; r < table.recordCount(); ++r) {
                const std::string text = table.text(r, c);
                EXPECT_EQ(fromCp1257(text), fromCp1257(LatDosToWin(text))) << file << " " << table.columns()[std::size_t(c)].name;
            }
        }
    }
    EXPECT_TRUE(undeclared.contains("NODALAS.DBF") && undeclared.contains("USERS.DBF"));
    EXPECT_FALSE(undeclared.contains("KLIENTI.DBF") || undeclared.contains("KASES.DBF"));
}

}  // namespace
