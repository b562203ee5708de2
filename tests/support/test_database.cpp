/*
 * Gives each database test a fresh copy of a till or stock database that is made once per schema
 * and cached in the temporary folder. It also offers query helpers that record prepare and exec
 * errors as test failures without stopping the test, and a child process that runs SQL one line at
 * a time from outside the test process. DatabaseTest copies the file in SetUp and points the POS
 * alias at it, through the Firebird server named by TILLORA_TEST_FIREBIRD when the test asks for
 * one. Its TearDown closes every connection before the base fixture removes the folder.
 */
#include "test_database.h"

#include "database.h"
#include "till_database.h"

#include <QSqlError>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

// The cache file is named after a hash of the script, so a changed schema makes a new one. It is
// made in a folder of its own with a unique name and renamed into place, so parallel test
// processes never copy a half-made file nor make theirs on one another's.
std::filesystem::path cachedDatabase(const std::string& kind, std::string_view script,
                                     void (*create)(const std::filesystem::path&)) {
    const auto folder = std::filesystem::temp_directory_path() / "tillora-db-cache";
    std::ostringstream name;
    // A script that hashes differently gets a different name, so a cache file for an older schema
    // is simply never looked at again.
    name << kind << "-" << std::hex << std::hash<std::string_view>{}(script) << ".fdb";
    const auto file = folder / name.str();
    // A file under this name is taken as whole, because only a finished file is ever renamed to
    // it.
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(folder);
    const auto work = makeUniqueFolder(folder, name.str() + ".");
    try {
        create(work / name.str());
        // The rename replaces the name in one step; when two processes race, the later rename
        // takes the name and both files are complete.
        std::filesystem::rename(work / name.str(), file);
    } catch (...) {
        std::error_code ignored;
        // Errors of the cleanup are ignored so that the error of create() is the one that
        // propagates.
        std::filesystem::remove_all(work, ignored);
        throw;
    }
    // The work folder is empty after the rename, so remove() is enough; it throws if anything else
    // was left in it.
    std::filesystem::remove(work);
    return file;
}

void copyFresh(const std::filesystem::path& cache, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // overwrite_existing lets a test copy again over the database it has already used.
    std::filesystem::copy_file(cache, file, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void copyFreshTillDatabase(const std::filesystem::path& file) {
    copyFresh(cachedDatabase("till", schema::tillSchemaScript(), schema::createTillDatabase), file);
}

void copyFreshStockaraDatabase(const std::filesystem::path& file) {
    copyFresh(cachedDatabase("stockara", schema::stockaraSchemaScript(), schema::createStockaraDatabase), file);
}

QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        ADD_FAILURE() << "prepare failed: " << query.lastError().text().toStdString() << "\n" << sql.toStdString();
        return query;
    }
    // Names are taken with or without the leading colon: "id" and ":id" both bind :id.
    for (const auto& [name, value] : params) query.bindValue(name.startsWith(':') ? name : ':' + name, value);
    // On a failed prepare or exec the query is still returned, so callers read no rows; the
    // failure is recorded and the test goes on.
    if (!query.exec()) ADD_FAILURE() << "exec failed: " << query.lastError().text().toStdString() << "\n" << sql.toStdString();
    return query;
}

QVariant selectValue(const QSqlDatabase& db, const QString& sql, const SqlParams& params) {
    QSqlQuery query = execSql(db, sql, params);
    // An empty QVariant stands both for no row and for a failed query.
    return query.next() ? query.value(0) : QVariant();
}

std::string testFirebirdServer() {
    const char* server = std::getenv("TILLORA_TEST_FIREBIRD");
    // Empty when unset, which DatabaseTest::SetUp takes as no server.
    return server ? server : "";
}

SqlPeer::SqlPeer(const std::string& connectionString, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(TILLORA_SQL_PEER), {QString::fromStdString(connectionString)});
    // The 30 s limits on start, on each answer and on shutdown keep a hung peer from hanging the
    // test.
    if (!process_.waitForStarted(30000)) ADD_FAILURE() << "sql_peer did not start: " << process_.errorString().toStdString();
    // The peer's first line is its greeting; changeDemoItemsFromAnotherProcess expects "READY"
    // there.
    greeting_ = readLine();
}

SqlPeer::~SqlPeer() {
    // Closing its input tells the peer to end; it is killed when it has not ended after 30 s.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) process_.kill();
}

std::string SqlPeer::run(const std::string& statement) {
    // One statement per line and one answer line back, so a statement must not contain a newline.
    process_.write(QByteArray::fromStdString(statement + "\n"));
    return readLine();
}

std::string SqlPeer::readLine() {
    // Loops because the data may arrive in pieces before a whole line is there.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(30000)) {
            ADD_FAILURE() << "sql_peer gave no answer";
            return {};
        }
    return process_.readLine().trimmed().toStdString();
}

void DatabaseTest::SetUp() {
    TestEnvironment::SetUp();
    copyFreshTillDatabase(databaseFile());
    // The alias first names the plain file, which is enough for an embedded attachment; a server
    // test then overwrites it with "server:path".
    platform::defineAlias(platform::kPosDbAlias, databaseFile().string(), settings());
    if (!throughFirebirdServer()) return;
    const std::string server = testFirebirdServer();
    if (server.empty())
        GTEST_SKIP() << "No Firebird server for the tests (TILLORA_TEST_FIREBIRD is not set): scripts/test starts one";
    platform::defineAlias(platform::kPosDbAlias, server + ":" + databaseFile().string(), settings());
}

QSqlDatabase DatabaseTest::db() {
    // Reuses the test connection while it is open, and opens it again under the same name once
    // something has closed it.
    if (QSqlDatabase::contains(kTestConnection)) {
        QSqlDatabase existing = QSqlDatabase::database(kTestConnection, false);
        if (existing.isOpen()) return existing;
    }
    return platform::openDatabase(platform::kPosDbAlias, kTestConnection);
}

QString DatabaseTest::connectionProtocol() {
    // Trimmed, since a CHAR column comes back padded with blanks.
    return value("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION").toString().trimmed();
}

void DatabaseTest::TearDown() {
    // Connections the code under test left open would keep the file attached past the test.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase connection = QSqlDatabase::database(name, false);
        connection.close();
    }
    // Removed only after the handles in the loop have gone out of scope, because Qt warns about
    // removing a connection that is still in use.
    if (QSqlDatabase::contains(kTestConnection)) QSqlDatabase::removeDatabase(kTestConnection);
    TestEnvironment::TearDown();
}

}  // namespace testsupport
