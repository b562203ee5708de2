// The real till program on a virtual screen: the `tillora` binary in a process of its own, started
// in the test's folder with its settings, COM links and database, on an Xvfb display of its own,
// and worked as a cashier works it: the window given the keyboard and real key events sent to it
// (xdotool without --window, which would make synthetic events Qt treats differently), real mouse
// clicks, and a driving program's command files. What its windows show is read from the file a
// plugin loaded into it writes (window_reader_plugin.cpp).
#pragma once

#include "till_window.h"

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The time a wait on the till gives it: the time it takes as built here, three times as long under
// AddressSanitizer (which slows the till and the simulators about that much). Every wait of the
// fixture on the till goes through it, the timeouts a test passes too.
std::chrono::milliseconds tillTime(std::chrono::milliseconds plain);

// An X server of its own: Xvfb, 1024x768, on the first display number from :100 that no other
// test holds, for as long as the object lives; it stays up as its clients come and go.
class VirtualScreen {
public:
    ~VirtualScreen();
    // False when no Xvfb came up, within 10 s each.
    bool start();
    const QString& display() const { return display_; }
    // Its display, whether its server still runs, and what the server wrote of its errors.
    QString report();

private:
    // Far above the numbers a desktop or the demo's screen takes from :0.
    static constexpr int kFirstDisplay = 100;
    static constexpr int kDisplays = 400;
    static constexpr int kTries = 8;  // servers started before giving up

    bool lockDisplay(int number);
    bool startXvfb(int number);
    void stop();

    QProcess xvfb_;
    QString display_;
    int displayLock_ = -1;  // the held lock on the display's number
};

// A test on the real till: the demo database, the Setup values of a till on the fiscal-memory
// module (COM1), the receipt printer (COM2) and the customer display (COM3), simulated in this
// process; the test adds its own settings and devices before startTill(). Skipped when Xvfb or
// xdotool is missing.
class RealTillTest : public DatabaseTest, protected TillDevices {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window the till's start shows before the sale window, answered as the cashier does: its
    // name (a regular expression) and the key pressed in it.
    struct StartWindow {
        QString name;
        QString key;
        QString* shown = nullptr;  // when given: a message box's text, read before the key
    };
    // Starts the till on its own screen and logs ADMIN in with real keys; true once the sale
    // window shows. `answered`: the windows its start shows before that, in order, each answered
    // (false when one does not come). `startMessages`: that many message boxes, each closed with
    // Return.
    bool startTill(const std::vector<StartWindow>& answered);
    bool startTill(int startMessages = 0);
    // Starts the till program as `program`, on the screen and in the folder of the test's till
    // (for a second copy beside it); true once it runs.
    bool startProgram(QProcess& program);
    // Logs the cashier in on the log-in form that comes up; false when none came.
    bool logIn();
    // The cashier the starts log in (before startTill()): the demo's ADMIN unless a test chooses
    // another, by the user name the log-in form comes up with and the password typed.
    void logInAs(const QString& user, const QString& password);
    // Ends the till (SIGKILL), so its database and devices can be read, or it can be started again
    // on the same folder.
    void stopTill();
    // Ends the till once no receipt is left pending: the till drops the pending receipt file just
    // after it has written the reply that finished the receipt, which the test may already have
    // read (and after the rest of that reply's records, see waitUntilReplySettled). A file still
    // there after 15 s is a failure.
    void stopTillOncePendingDropped();
    // Waits for what the till writes just after the reply the test read last (waitForReply()),
    // which the test may read before the till gets to it: the command journal holds the file
    // answered, a receipt whose answer was owed leaves its pending file (a pending one still there
    // is marked answered), a printed cash booking leaves its file, what the reply told leaves the
    // untold messages, and the notices and day close owed to it are gone. A kill before that makes
    // the next start answer or tell again, as it should; a test that kills or starts the till again
    // after a reply waits for this, unless the kill is meant to fall right after the reply. Nothing
    // to wait for when no reply was read since the file was sent or the till started. A failure
    // after 15 s.
    void waitUntilReplySettled();
    // stopTill() once the reply is settled (waitUntilReplySettled).
    void stopTillOnceReplySettled();
    // Sends the running till a signal, as a service manager's stop (SIGTERM), a terminal's Ctrl+C
    // (SIGINT) or its hang-up (SIGHUP) does; true once the till has ended, within `timeout`.
    bool signalTill(int signal, std::chrono::milliseconds timeout);
    // What the till wrote on its output so far.
    QString tillOutput();
    // The running till's process id, for a simulator that kills it at the moment it stands for.
    qint64 tillProcessId() const { return till_.processId(); }
    bool tillRunning() const { return till_.state() != QProcess::NotRunning; }
    // The ended till's exit code.
    int tillExitCode() const { return till_.exitCode(); }
    // Whether the ended till was ended by a signal (a crash, an abort) rather than its own exit.
    bool tillCrashed() const { return till_.exitStatus() == QProcess::CrashExit; }

    // The first visible window whose name matches the regular expression, once one shows; empty
    // after `timeout`. A dialog shown again is a new window (Qt lets go of a hidden one's): `not`
    // names the one of its last showing.
    QString waitForWindow(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(15),
                          const QString& notThis = {});
    // Whether a visible window's name matches now.
    bool windowShown(const QString& name);
    // Waits until no visible window's name matches; false after `timeout`.
    bool waitUntilGone(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Gives the window the keyboard (the screen has no window manager to do it).
    void giveKeyboard(const QString& window);
    // Keys ("Return", "Tab", "space") and text (one that begins with "-" too), sent to whatever has
    // the keyboard.
    void pressKeys(const QStringList& keys);
    void typeText(const QString& text);
    // A key pressed and held until let go.
    void keyDown(const QString& key);
    void keyUp(const QString& key);
    // The window's place on the screen.
    QRect geometry(const QString& window);
    // A left click at the screen point.
    void clickAt(int x, int y);
    // What the till's windows show now: the text of a visible label or line edit named "<window>/<name>"
    // ("POSMain/shSanemts", the status line's "POSMain/StatusPanel0"), a message box's buttons
    // ("/qt_msgbox_buttonbox": "Jā|Nē", left to right); none when none shows.
    std::optional<QString> shownText(const QString& label);
    // Waits until that label shows `text`, blanks around it aside; false after `timeout`.
    bool waitForShownText(const QString& label, const QString& text,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Hands the till a command file as a driving program does (Windows-1257, CR LF lines).
    void sendCommands(const QString& commands);
    // The reply to it once the till has written it; empty after `timeout`.
    QStringList waitForReply(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // The printer's paper once it has been quiet a moment.
    std::vector<std::string> paper();
    // The paper's lines from line `from` on that start with one of `starts`, in paper order.
    std::vector<std::string> paperLinesStarting(const std::vector<std::string>& starts, std::size_t from = 0);
    // A named record of the fiscal-memory module (the till stopped).
    QString fiscalRecord(const char* name);

    // The embedded database is opened by one process at a time.
    void closeDb();

private:
    std::string xdotool(const QStringList& arguments, int* exitCode = nullptr);

    VirtualScreen screen_;
    QProcess till_;
    QString tillOutput_;
    QStringList lastReply_;  // read by waitForReply() since the last sendCommands() or start
    QString password_;  // of the cashier the starts log in
};

}  // namespace testsupport
