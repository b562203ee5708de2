// The till process of till_process.cpp started in the test's folder (the test's settings, ports
// and database reach it through the environment), its messages, and its pauses.
#pragma once

#include "clock.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace testsupport {

class TillProcess {
public:
    // A real clock for a till that talks to the payment terminal, which answers in its own time.
    explicit TillProcess(const QStringList& arguments, bool realClock = false) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(platform::clock().now().time_since_epoch()).count();
        process_.start(QStringLiteral(TILL_PROCESS),
                       QStringList{realClock ? QStringLiteral("real") : QString::number(seconds)} + arguments);
        process_.waitForStarted(30000);
    }
    ~TillProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    // Waits for its end: its exit code, -1 when it was killed (by itself or by the test).
    int finish() {
        if (!process_.waitForFinished(120000)) process_.kill(), process_.waitForFinished(30000);
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void kill() {
        process_.kill();
        process_.waitForFinished(30000);
    }
    bool running() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }
    // The messages it showed so far, one a line.
    QString output() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_;
    }
    // Waits until it has said `text` `times` times in all (true), or has ended or gone a minute
    // without saying more.
    bool waitForOutput(const QString& text, qsizetype times = 1) {
        while (output().count(text) < times)
            if (!process_.waitForReadyRead(60000)) return output().count(text) >= times;
        return true;
    }
    // Lets a till that said "PAUSED" in `folder` go on.
    static void resume(const std::filesystem::path& folder) { std::ofstream(folder / "resume") << "go"; }

private:
    QProcess process_;
    QString output_;
};

}  // namespace testsupport
