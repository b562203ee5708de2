// What the till keeps of the command files it serves, in its working folder: the file being served
// (its lines, how far their lasting work got, the reply so far), so that a start answers a file an
// earlier run ended in, every line of it; and the last file whose reply did not end in "OK", so that
// the driving program's sending it again does not do twice what was done.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace command_file {

inline constexpr const char* kCommandJournalFile = "KomanduFails.json";

// Commands whose work outlasts the file: a receipt stored, cash booked, a day closed (PAYM,
// INOUTCASH, Z_REPORT: a file that holds one is what a driving program sends again when not
// answered "OK"); and those or an annulment (RESET), whose progress the journal keeps.
bool MovesMoney(const QString& keyword);
bool DoesLastingWork(const QString& keyword);

struct ServedFile {
    QStringList lines;
    QList<int> done;        // the lines whose lasting work is done
    int at = -1;            // the line whose lasting work is under way (-1: none)
    QStringList reply;      // the reply to the lines before `replied`
    int replied = 0;
    bool answered = true;   // its reply is written (or it is none)
};

class CommandJournal {
public:
    // Reads what the folder's journal holds (nothing when there is none).
    explicit CommandJournal(std::filesystem::path folder);

    // A command file taken: the file being served from now on. The same lines as the last file
    // not answered "OK" at its end are that file sent again: its lines done then stay done.
    void Take(const QStringList& lines);
    // Whether line `line` was done when the file was served before: a command whose lasting work
    // is done, and the lines before it back to the previous such command (a receipt's lines and its
    // payment), which are not served again.
    bool DoneBefore(int line) const;
    // Before the lasting work of line `line`, with the reply to the lines before it.
    void Starting(int line, const QStringList& reply);
    // Line `line`'s lasting work is done; `reply` answers it and the lines before it.
    void Done(int line, const QStringList& reply);
    // The reply file is written.
    void Answered(const QStringList& reply);

    const ServedFile& serving() const { return serving_; }

private:
    void save() const;

    std::filesystem::path file_;
    ServedFile serving_;
    QStringList resendLines_;  // the last file moving money whose reply did not end in "OK"
    QList<int> resendDone_;
    QList<int> doneBefore_;    // the lines done when the file being served was served before
};

}  // namespace command_file
