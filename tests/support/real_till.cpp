#include "real_till.h"

#include "codepage_1257.h"
#include "command_file_exchange.h"
#include "command_journal.h"

#include "answered_receipt.h"
#include "cash_booking.h"
#include "memorix.h"
#include "pending_receipt.h"
#include "session.h"
#include "till_database.h"
#include "untold_messages.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Where the till's plugin writes what its windows show, in its folder.
const char* const kShownTextsFile = "window-labels.txt";

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

bool toolsPresent() {
    return !QStandardPaths::findExecutable("Xvfb").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

}  // namespace

std::chrono::milliseconds tillTime(std::chrono::milliseconds plain) { return plain * kSlowdown; }

VirtualScreen::~VirtualScreen() { stop(); }

void VirtualScreen::stop() {
    display_.clear();
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000)) {
            xvfb_.kill();
            xvfb_.waitForFinished(5000);
        }
    }
    // Let go of the number only once its server is gone: it removes its socket as it ends.
    if (displayLock_ >= 0) ::close(displayLock_);
    displayLock_ = -1;
}

bool VirtualScreen::start() {
    // Each test takes a display number of its own. Xvfb's lock file names its server by process
    // id, which a test in another PID namespace cannot see: another test's Xvfb took a running
    // server's lock for a stale one and removed it. A test holds a lock of its own on the number
    // (flock reaches across namespaces) while its server runs.
    int tries = 0;
    for (int number = kFirstDisplay; number < kFirstDisplay + kDisplays && tries < kTries; ++number) {
        if (!lockDisplay(number)) continue;
        ++tries;
        if (startXvfb(number)) return true;
        std::fprintf(stderr, "Xvfb on display :%d did not come up\n", number);
        stop();
    }
    return false;
}

bool VirtualScreen::lockDisplay(int number) {
    const fs::path file = fs::temp_directory_path() / ("tillora-test-display-" + std::to_string(number) + ".lock");
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    displayLock_ = fd;
    return true;
}

bool VirtualScreen::startXvfb(int number) {
    // Xvfb writes its display, and a line end, to the descriptor named once it takes clients: its
    // output here. A number another server holds ends it at once. -noreset: by default the server
    // starts itself again as its last client leaves, and a till connecting just then could not:
    // a loaded till still starting as xdotool looked for its log-in form, or one started after
    // the client that tried the server, or after the previous till.
    xvfb_.start("Xvfb", {":" + QString::number(number), "-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp"});
    if (!xvfb_.waitForStarted(10000)) return false;
    QByteArray out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!out.contains('\n') && std::chrono::steady_clock::now() < end && xvfb_.state() == QProcess::Running) {
        xvfb_.waitForReadyRead(100);
        out += xvfb_.readAllStandardOutput();
    }
    if (!out.contains('\n')) return false;
    display_ = ":" + QString::fromLatin1(out.trimmed());
    return true;
}

QString VirtualScreen::report() {
    const QString state = xvfb_.state() == QProcess::Running ? QStringLiteral("running")
                          : xvfb_.exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("ended by a signal")
                              : QStringLiteral("ended with %1").arg(xvfb_.exitCode());
    return QStringLiteral("Xvfb on \"%1\", %2\n%3").arg(display_, state, QString::fromLocal8Bit(xvfb_.readAllStandardError()));
}

void RealTillTest::SetUp() {
    DatabaseTest::SetUp();
    if (!toolsPresent()) GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/bootstrap installs them)";
    platform::runScript(platform::parseDatabaseLocation(databaseFile().string()), schema::demoDataScript());
    // The program connects the stock product's database at its start, as it does in a shop.
    copyFreshStockaraDatabase(dir() / "STOCKARA.GDB");
    platform::defineAlias("STOCKARA", (dir() / "STOCKARA.GDB").string(), settings());
    writeTillSetup(settings(), 6);
    logInAs("ADMIN", "1");
    memorix::setReadTimeoutMs(300);
    ASSERT_TRUE(startDevices(dir(), portsDir(), {.printerType = 6, .display = true, .openingRecord = true}));
    MEMORIX_CloseComPort();  // the till opens it as a started program does
}

void RealTillTest::TearDown() {
    stopTill();
    if (HasFailure()) {
        std::fprintf(stderr, "the till's output:\n%s\n", tillOutput().toStdString().c_str());
        std::fprintf(stderr, "its screen: %s\n", screen_.report().toStdString().c_str());
    }
    stopDevices();
    memorix::setReadTimeoutMs(5000);
    DatabaseTest::TearDown();
}

bool RealTillTest::startTill(int startMessages) {
    // The till's messages come in a box with a blank title.
    return startTill(std::vector<StartWindow>(std::size_t(startMessages), StartWindow{"^ $", "Return"}));
}

bool RealTillTest::startTill(const std::vector<StartWindow>& answered) {
    // A till started again after stopTill() comes up on the same screen.
    if (screen_.display().isEmpty() && !screen_.start()) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    closeDb();
    lastReply_.clear();  // none read from this run yet
    if (!startProgram(till_) || !logIn()) return false;
    // A window shown again is a window of its own: each is told from the one answered before it.
    QString window;
    for (std::size_t shown = 0; shown < answered.size(); ++shown) {
        window = waitForWindow(answered[shown].name, std::chrono::seconds(30), window);
        if (window.isEmpty()) {
            ADD_FAILURE() << "the start showed " << shown << " of its " << answered.size() << " windows, not "
                          << answered[shown].name.toStdString();
            return false;
        }
        if (answered[shown].shown) {
            (void)QTest::qWaitFor([&] { return shownText("/qt_msgbox_label").has_value(); }, int(tillTime(std::chrono::seconds(5)).count()));
            *answered[shown].shown = shownText("/qt_msgbox_label").value_or(QString());
        }
        giveKeyboard(window);
        pressKeys({answered[shown].key});
    }
    const QString sale = waitForWindow("^Tillora Te str", std::chrono::seconds(30));
    if (sale.isEmpty()) {
        ADD_FAILURE() << "the sale window did not show";
        return false;
    }
    giveKeyboard(sale);
    return true;
}

bool RealTillTest::startProgram(QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", screen_.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    const fs::path runtime = dir() / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    // What its windows show, written for the test to read.
    const QString plugins = env.value("QT_PLUGIN_PATH");
    env.insert("QT_PLUGIN_PATH", plugins.isEmpty() ? TILLORA_TEST_PLUGINS : TILLORA_TEST_PLUGINS ":" + plugins);
    env.insert("QT_QPA_GENERIC_PLUGINS", QStringLiteral("tillorawindowreader:") + kShownTextsFile);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(dir().string()));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(TILLORA_PROGRAM, {});
    if (!program.waitForStarted(10000)) {
        ADD_FAILURE() << "the till did not start";
        return false;
    }
    return true;
}

bool RealTillTest::logIn() {
    // The log-in form comes up with the last user; the cashier types the password.
    const QString login = waitForWindow("^Paroles ievads$");
    if (login.isEmpty()) {
        ADD_FAILURE() << "no log-in form";
        return false;
    }
    giveKeyboard(login);
    typeText(password_);
    pressKeys({"Return"});
    return true;
}

void RealTillTest::logInAs(const QString& user, const QString& password) {
    settings().writeText("Software\\TOVEL\\Tillora\\Password", "LastUser", user.toStdString());
    password_ = password;
}

void RealTillTest::stopTill() {
    if (till_.state() == QProcess::NotRunning) return;
    if (HasFailure()) {
        // What the screen showed, kept in the failed test's folder.
        const QString shot = QString::fromStdString((dir() / "screen.png").string());
        QProcess::execute("import", {"-display", screen_.display(), "-window", "root", shot});
        std::fprintf(stderr, "the screen: %s\n", qPrintable(shot));
    }
    till_.kill();
    till_.waitForFinished(10000);
}

bool RealTillTest::signalTill(int signal, std::chrono::milliseconds timeout) {
    if (till_.state() == QProcess::NotRunning || ::kill(pid_t(till_.processId()), signal) != 0) return false;
    return till_.waitForFinished(int(tillTime(timeout).count()));
}

void RealTillTest::stopTillOncePendingDropped() {
    waitUntilReplySettled();
    const fs::path pending = dir() / kPendingReceiptFile;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(pending); }, int(tillTime(std::chrono::seconds(15)).count())))
        << "the receipt is still pending";
    stopTill();
}

void RealTillTest::waitUntilReplySettled() {
    if (lastReply_.isEmpty()) return;  // none read since the file was sent or the till started
    // Each in the order the till takes them once the reply is written; each holds at once when the
    // reply left it nothing to do.
    const fs::path folder = dir();
    const QString told = lastReply_.join(u'\n');
    const std::vector<std::pair<const char*, std::function<bool()>>> settled{
        {"the command journal does not hold the file answered",
         [&] { return command_file::CommandJournal(folder).serving().answered; }},
        {"the owed day close is still on record", [&] { return !fs::exists(folder / command_file::kOwedDayCloseFile); }},
        {"the receipt is still pending unanswered",
         [&] {
             const fs::path pending = folder / kPendingReceiptFile;
             const std::optional<PendingReceipt> receipt = LoadPendingReceipt(pending);
             return !OwedAnswer(pending) && (!receipt || receipt->number < 1 || PendingReceiptAnswered(pending));
         }},
        {"the answered cash booking is still on record",
         [&] {
             const std::optional<CashBooking> booking = LoadCashBooking(folder / kPendingCashFile);
             return !booking || !booking->printed;
         }},
        {"a message the reply told is still on record as untold",
         [&] {
             const QStringList untold = UntoldMessages(folder);
             return std::none_of(untold.begin(), untold.end(), [&](const QString& m) { return told.contains(m); });
         }},
        // A notice a start owes the next file stays until a reply holds it.
        {"the notice the reply gave is still owed",
         [&] {
             const QStringList lines = command_file::OwedNotice(folder);
             return std::none_of(lines.begin(), lines.end(), [&](const QString& line) { return told.contains(line); });
         }},
    };
    for (const auto& [left, done] : settled)
        EXPECT_TRUE(QTest::qWaitFor(done, int(tillTime(std::chrono::seconds(15)).count()))) << left;
}

void RealTillTest::stopTillOnceReplySettled() {
    waitUntilReplySettled();
    stopTill();
}

QString RealTillTest::tillOutput() {
    tillOutput_ += QString::fromUtf8(till_.readAll());
    return tillOutput_;
}

std::string RealTillTest::xdotool(const QStringList& arguments, int* exitCode) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", screen_.display());
    tool.setProcessEnvironment(env);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(5000);
        ADD_FAILURE() << "xdotool " << arguments.join(' ').toStdString() << " hung";
    }
    if (exitCode) *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput().toStdString();
}

QString RealTillTest::waitForWindow(const QString& name, std::chrono::milliseconds timeout, const QString& notThis) {
    const auto end = std::chrono::steady_clock::now() + tillTime(timeout);
    do {
        const QString found = QString::fromStdString(xdotool({"search", "--onlyvisible", "--name", name}));
        for (const QString& id : found.split('\n', Qt::SkipEmptyParts))
            if (id.trimmed() != notThis) return id.trimmed();
        if (till_.state() == QProcess::NotRunning) break;
        // With events, so that the till's end is seen and a window is not awaited from a dead one.
        QTest::qWait(50);
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

bool RealTillTest::windowShown(const QString& name) {
    return !QString::fromStdString(xdotool({"search", "--onlyvisible", "--name", name})).trimmed().isEmpty();
}

bool RealTillTest::waitUntilGone(const QString& name, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + tillTime(timeout);
    while (windowShown(name)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void RealTillTest::giveKeyboard(const QString& window) {
    int code = 0;
    xdotool({"windowfocus", "--sync", window}, &code);
    EXPECT_EQ(code, 0) << "the keyboard could not be given to window " << window.toStdString();
    // Qt activates the window on the focus event it gets from the server.
    QTest::qWait(200);
}

void RealTillTest::pressKeys(const QStringList& keys) {
    xdotool(QStringList{"key", "--delay", "50"} + keys);
    QTest::qWait(100);
}

void RealTillTest::keyDown(const QString& key) {
    xdotool({"keydown", key});
    QTest::qWait(100);
}

void RealTillTest::keyUp(const QString& key) {
    xdotool({"keyup", key});
    QTest::qWait(100);
}

void RealTillTest::typeText(const QString& text) {
    // After "--" a text that begins with "-" (the walk-away "--", a take-back "-2*...") is the
    // text, not the tool's options.
    xdotool({"type", "--delay", "50", "--", text});
    QTest::qWait(100);
}

QRect RealTillTest::geometry(const QString& window) {
    QRect r;
    const QStringList lines = QString::fromStdString(xdotool({"getwindowgeometry", "--shell", window})).split('\n');
    for (const QString& line : lines) {
        const QString key = line.section('=', 0, 0), value = line.section('=', 1);
        if (key == "X") r.moveLeft(value.toInt());
        else if (key == "Y") r.moveTop(value.toInt());
        else if (key == "WIDTH") r.setWidth(value.toInt());
        else if (key == "HEIGHT") r.setHeight(value.toInt());
    }
    return r;
}

void RealTillTest::clickAt(int x, int y) {
    // A move with --sync waits until the pointer has moved, which it never does when it is there
    // already (a second click at the same point).
    const std::string at = xdotool({"getmouselocation", "--shell"});
    if (at.find("X=" + std::to_string(x) + "\n") == std::string::npos || at.find("Y=" + std::to_string(y) + "\n") == std::string::npos)
        xdotool({"mousemove", "--sync", QString::number(x), QString::number(y)});
    xdotool({"click", "1"});
    QTest::qWait(100);
}

std::optional<QString> RealTillTest::shownText(const QString& label) {
    QFile file(QString::fromStdString((dir() / kShownTextsFile).string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.section(u'\t', 0, 0) == label) return line.section(u'\t', 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return std::nullopt;
}

bool RealTillTest::waitForShownText(const QString& label, const QString& text, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor([&] { return shownText(label).value_or(QString()).trimmed() == text.trimmed(); },
                           int(tillTime(timeout).count()));
}

void RealTillTest::sendCommands(const QString& commands) {
    lastReply_.clear();
    fs::remove(dir() / command_file::kReplyFileName);
    const fs::path part = dir() / "comand.part";
    std::ofstream(part, std::ios::binary) << toCp1257(commands);
    fs::rename(part, dir() / command_file::kCommandFileName);
}

QStringList RealTillTest::waitForReply(std::chrono::milliseconds timeout) {
    const fs::path reply = dir() / command_file::kReplyFileName;
    if (!QTest::qWaitFor([&] { return fs::exists(reply) || till_.state() == QProcess::NotRunning; },
                         int(tillTime(timeout).count())))
        return {};
    // Saved whole, in one write, once the served file is done.
    lastReply_ = command_file::DecodeCommandFile(readFile(reply));
    return lastReply_;
}

std::vector<std::string> RealTillTest::paper() {
    printer->waitIdle(300);
    return printer->receipt();
}

std::vector<std::string> RealTillTest::paperLinesStarting(const std::vector<std::string>& starts, std::size_t from) {
    const std::vector<std::string> all = paper();
    std::vector<std::string> lines;
    for (std::size_t i = from; i < all.size(); ++i)
        for (const std::string& start : starts)
            if (all[i].starts_with(start)) lines.push_back(all[i]);
    return lines;
}

QString RealTillTest::fiscalRecord(const char* name) { return moduleRecord(name); }

void RealTillTest::closeDb() { QSqlDatabase::database(kTestConnection, false).close(); }

}  // namespace testsupport
