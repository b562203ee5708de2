// What the till keeps of the command files it serves, in its working folder: the file being served
// (its lines, how far their lasting work got, the reply so far), so that a start answers a file an
// earlier run ended in, every line of it; and the last file that left a PAYM, INOUTCASH or Z_REPORT
// undone, so that the driving program's sending it again does not do twice what was done.
#pragma once

#include <QJsonObject>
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
// Whether the journal's JSON holds only what its writers make (pending_file.h's RecordCheck):
// the journal reads one that does not as none, and a start sets it aside.
bool JournalReadable(const QJsonObject& all);
// What a start says when the journal it finds does not read: it is set aside with ".bojats", and
// the driving program's last command file is to be checked by hand.
QString SpoiledJournalMessage();
// Said in the reply, before "Komanda netika izpildīta !!!", when the journal cannot be written.
QString JournalNotWrittenMessage();

struct ServedFile {
    QStringList lines;
    QList<int> done;        // the lines whose lasting work is done
    int at = -1;            // the line whose lasting work is under way (-1: none)
    QStringList reply;      // the reply to the lines before `replied`
    int replied = 0;
    bool answered = true;   // its reply is written (or it is none)
    // A money command done though not answered "OK": a payment answered as not done whose receipt
    // a later line of the file stored (a RESET that registered the return its refund left open), or
    // one answered with a message of unknown outcome. The driving program may send the file
    // again, and it is kept for that.
    bool storedAfterItsAnswer = false;
    // Payments that left their receipt open with card money the terminal refunded for it: the
    // receipt's lines stay on it, and the file sent again does not enter them a second time.
    QList<int> leftOpen;
    // The lines of the file on the receipt its last payment, refused, left open (they are on the
    // receipt the journal's unpaidRows describe).
    QList<int> unpaidEntered;
    // A line of the file was answered otherwise than "OK": the driving program sends the file
    // again, and what its lines did is kept for that, money done or not.
    bool answeredNotOk = false;
};

class CommandJournal {
public:
    // Reads what the folder's journal holds (nothing when there is none).
    explicit CommandJournal(std::filesystem::path folder);

    // A command file taken: the file being served from now on. The file that left a money command
    // undone is sent again only as the next command file after its reply, with no other between
    // but files of RESET alone: the same lines then are that file, and its lines done stay done.
    // Any other file drops it, and the same lines later are a new request. False when the journal
    // could not be written: nothing of the file may then be done.
    [[nodiscard]] bool Take(const QStringList& lines);
    // Whether line `line` was done when the file was served before: a command whose lasting work
    // is done, and the lines before it back to the previous such command (a receipt's lines and its
    // payment), which are not served again; and the lines of a receipt its payment left open
    // (LeftOpen), whose payment is served again.
    bool DoneBefore(int line) const;
    // Before the lasting work of line `line`, with the reply to the lines before it. False when the
    // journal could not be written: the work must not start.
    [[nodiscard]] bool Starting(int line, const QStringList& reply);
    // Line `line`'s lasting work is done; `reply` answers it and the lines before it, and whether
    // with "OK".
    void Done(int line, const QStringList& reply, bool answeredOk = true);
    // Payment line `line` left its receipt open, a return the terminal refunded part of.
    void LeftOpen(int line);
    // A payment was refused and left its receipt open holding the file's lines `entered` (none:
    // the file put nothing on it), the receipt's rows then `rows` (CommandFileTill::OpenReceiptRows).
    // Written at once: the file's lines stay the file's until the receipt is no longer open.
    void LeftUnpaid(const QList<int>& entered, const QStringList& rows);
    // The file, its reply holding a line not "OK", ended with its lines `entered` after its last
    // payment on the receipt open now, whose rows are `rows`: the file sent again finds them there
    // and does not enter them a second time. Another file may still build on them, as on any
    // receipt a file left open, unless a refused payment of this file left them.
    void LeftEntered(const QList<int>& entered, const QStringList& rows);
    // What the receipt open now, whose rows are `openRows`, holds of a file whose payment was
    // refused: it is still that receipt while it begins with the rows the payment left (a person
    // may have added to it, nothing more). The file sent again finds its own lines on it, not to
    // be entered a second time; any other file finds another file's lines, which it must not pay
    // for as its own. Once the receipt is gone (paid, annulled), nothing: it is forgotten.
    struct LeftOnReceipt {
        QList<int> ownLines;       // the lines of the file being served on it
        bool otherFiles = false;   // it holds the lines of a file other than the one being served
    };
    LeftOnReceipt LeftUnpaidOnReceipt(const QStringList& openRows);
    // The receipt a payment left open was stored after all (a RESET registered the return whose
    // refund the terminal had paid out): that payment is done, and the file sent again answers it,
    // and the lines of its receipt, "OK" without doing them. The payment is the last one before the
    // line under way in the file being served (the RESET in the same file), else the kept file's
    // last one.
    void OpenReceiptStored();
    // A line of the file being served is answered otherwise than "OK". Written at once: a till
    // ended after its reply is written, before Answered(), still knows the file is to be sent again.
    void AnsweredNotOk();
    // The reply file is written.
    void Answered();

    const ServedFile& serving() const { return serving_; }

private:
    bool save() const;

    std::filesystem::path file_;
    ServedFile serving_;
    QStringList resendLines_;  // the last file that left a money command undone, until another comes
    QList<int> resendDone_;
    QList<int> resendLeftOpen_;
    QList<int> resendUnpaidEntered_;
    QList<int> doneBefore_;
    // The rows of the receipt the last refused payment left open with lines of its file on it,
    // kept whatever files come after, until that receipt is no longer open.
    QStringList unpaidRows_;
    // A refused payment left them: no other file builds on them.
    bool unpaidOthersRefused_ = false;
    // What the kept file's refused payment left on the receipt, when the file being served is that
    // file sent again. Needed only while it is served, so it is not written.
    QList<int> enteredBefore_;
};

}  // namespace command_file
