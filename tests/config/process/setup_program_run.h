// The set-up program as an installer's script runs it: "tilloraconfig --save FILE" in the test's
// folder, the form's fields from FILE saved without showing the form.
#pragma once

#include <QProcess>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace testsupport {

// Its exit code (-1 when it did not end within a minute or ended by a signal) and what it said on
// its error output, where its messages go when it runs without a screen.
inline std::pair<int, QString> runSetupProgram(const std::filesystem::path& folder, const std::string& entries)
{
    std::ofstream(folder / "entries.txt") << entries;
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QStringLiteral(TILLORACONFIG_PROGRAM), {QStringLiteral("--save"), QStringLiteral("entries.txt")});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAllStandardError())};
    }
    const QString said = QString::fromUtf8(process.readAllStandardError());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, said};
}

}  // namespace testsupport
