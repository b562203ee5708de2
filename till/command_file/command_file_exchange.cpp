#include "command_file_exchange.h"

#include "codepage_1257.h"
#include "command_file_messages.h"
#include "command_interpreter.h"
#include "command_journal.h"
#include "command_line.h"
#include "pending_file.h"
#include "unknown_outcome.h"
#include "untold_messages.h"
#include "ui_services.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace command_file {

namespace {

namespace fs = std::filesystem;

constexpr int kReadAttempts = 3;

std::optional<std::string> readWhole(const fs::path& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

// False when the reply could not be written: the driving program sees no reply, and what the till
// keeps to answer it at the next start stays.
bool writeReply(const fs::path& folder, const std::string& bytes) {
    return WriteWhole(folder / kReplyFileName, bytes);
}

// The answer a start writes for the command file an earlier run ended in, unanswered: the reply
// as it stood, then line `at`'s `answers` when its work was under way and is settled now, and
// "Komanda netika izpildīta !!!" for each line never served (the command under way too when
// nothing settled it), so that a reply ends in "OK" only when the whole file was done. A next
// command file already there shows the driving program has its answer.
bool answerEndedFile(const fs::path& folder, CommandJournal& journal, const QStringList& answers) {
    std::error_code error;
    if (fs::exists(folder / kReplyFileName, error)) {
        // The reply was written whole and the till ended before the journal said so: the file is
        // answered, and one whose reply was not all "OK" is kept for its resend.
        journal.Answered();
        return false;
    }
    if (fs::exists(folder / kCommandFileName, error)) return false;
    const ServedFile& file = journal.serving();
    QStringList reply = file.reply;
    int next = file.replied;
    if (!answers.isEmpty()) {
        reply += answers;
        if (answers.last() == messages::kOk) journal.Done(file.at, reply);
        else journal.AnsweredNotOk();
        ++next;
    }
    const QStringList notServed = AnswerEachLine(file.lines, next, messages::kNeizpildita);
    reply += notServed;
    if (!notServed.isEmpty()) journal.AnsweredNotOk();
    // Its receipt's lines stay entered: the file sent again does not enter them a second time.
    if (!answers.isEmpty() && answers.last().startsWith(messages::kDalejiAtmaksats)) journal.LeftOpen(file.at);
    if (!writeReply(folder, EncodeReplyFile(reply))) return false;
    journal.Answered();
    return true;
}

// The file an earlier run ended in while line `at`, a `keyword` command, did its work: that line
// answered `answers`. The record the start settled may say a driving program waits for it while
// the journal holds the last file taken nowhere (it did not read and was set aside, or a write of
// it was lost, leaving an earlier file): the reply is then that command's answers alone. The
// file's other lines are not known, but the work the driving program waits for is, and it must
// not be sent again. The journal holding the last file taken as answered shows the program has
// its answer.
bool answerTakenFile(const fs::path& folder, const QString& keyword, const QStringList& answers, bool hostWaiting) {
    CommandJournal journal(folder);
    const ServedFile& file = journal.serving();
    if (file.answered) {
        std::error_code error;
        if (!hostWaiting || fs::exists(folder / kReplyFileName, error) || fs::exists(folder / kCommandFileName, error))
            return false;
        const std::optional<std::string> taken = readWhole(folder / kTakenFileName);
        if (!taken || DecodeCommandFile(*taken) == file.lines) return false;
        return writeReply(folder, EncodeReplyFile(answers));
    }
    if (file.at < 0 || file.at >= file.lines.size() || SplitCommandLine(file.lines[file.at]).keyword != keyword)
        return false;
    return answerEndedFile(folder, journal, answers);
}

// One line of unknown outcome owed to the next command file, with the TransactionID of the
// request it tells of (empty when nothing names one), as a message left to the cashier is kept.
using OwedLine = UntoldMessage;

const QString kOwedKey = QStringLiteral("owed");

bool holdsOwedLines(const QJsonObject& all) {
    if (!all.value(kOwedKey).isArray()) return false;
    const QJsonArray owed = all.value(kOwedKey).toArray();
    return std::all_of(owed.begin(), owed.end(), [](const QJsonValue& v) {
        const QJsonObject o = v.toObject();
        return v.isObject() && o.value(QStringLiteral("request")).isString() && o.value(QStringLiteral("text")).isString();
    });
}

bool writeOwed(const fs::path& folder, const std::vector<OwedLine>& owed) {
    QJsonArray lines;
    for (const OwedLine& line : owed) lines.append(QJsonObject{{QStringLiteral("request"), line.request}, {QStringLiteral("text"), line.text}});
    return WritePendingJson(folder / kOwedNoticeFile, QJsonObject{{kOwedKey, lines}});
}

// What is owed, oldest first. A file of text lines, as one was written before the lines were kept
// per request, reads line by line, naming none: only lines of unknown outcome, which were all it
// held. One that reads as neither (spoiled on the disk or by hand) may have owed lines: it is set
// aside, and what is owed in its place, on record until a reply holds it, has a person check.
std::vector<OwedLine> readOwed(const fs::path& folder) {
    std::vector<OwedLine> owed;
    const fs::path file = folder / kOwedNoticeFile;
    if (const std::optional<QJsonObject> all = ReadPendingJson(file, holdsOwedLines)) {
        for (const QJsonValue& v : all->value(kOwedKey).toArray())
            owed.push_back({v[QStringLiteral("request")].toString(), v[QStringLiteral("text")].toString()});
        return owed;
    }
    std::error_code error;
    if (!fs::exists(file, error)) return owed;
    const std::optional<std::string> bytes = readWhole(file);
    const QStringList lines = bytes ? QString::fromStdString(*bytes).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    if (!lines.isEmpty() &&
        std::all_of(lines.begin(), lines.end(), [](const QString& line) { return line.startsWith(kUnknownOutcome); })) {
        for (const QString& line : lines) owed.push_back({{}, line});
        return owed;
    }
    SetAsideRecord(file);
    owed.push_back({{}, SpoiledOwedNoticeMessage()});
    writeOwed(folder, owed);
    return owed;
}

// A command whose work a start settled: its message, then "OK" when the work was done, else the
// message again.
bool answerSettled(const fs::path& folder, const QString& keyword, bool done, const QString& message, bool hostWaiting) {
    return answerTakenFile(folder, keyword, {message, done ? messages::kOk : message}, hostWaiting);
}

// Whether the reply's last words say the till ends (a line of them ending so).
bool endSaid(const QStringList& reply) {
    if (reply.isEmpty()) return false;
    const QStringList lines = SplitFileLines(reply.last());
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.endsWith(messages::kDarbsPartraukts); });
}

// Takes the command file from the driving program and reads its lines (none when it does not
// read). Moving the file is what takes it. When it cannot be moved it is deleted now, before the
// reply exists: once the reply is there the driving program may already have written its next
// command file under the same name.
QStringList takeCommandFile(const fs::path& folder) {
    const fs::path command = folder / kCommandFileName;
    std::optional<std::string> bytes;
    for (int attempt = 0; attempt < kReadAttempts && !bytes; ++attempt) bytes = readWhole(command);
    std::error_code error;
    fs::remove(folder / kTakenFileName, error);
    fs::rename(command, folder / kTakenFileName, error);
    if (error) fs::remove(command, error);
    return bytes ? DecodeCommandFile(*bytes) : QStringList();
}

// A command file taken and on the journal's record, while it is served: its lines, the reply as
// it grows, and the one way that reply is written.
struct ServedCommandFile {
    const fs::path& folder;
    CommandFileTill& till;
    const QStringList& lines;
    QStringList& reply;
    CommandJournal& journal;

    // Writes the reply; once it is there nothing more is owed.
    bool Answer() {
        if (!writeReply(folder, EncodeReplyFile(reply))) return false;
        journal.Answered();
        std::error_code error;
        fs::remove(folder / kOwedDayCloseFile, error);
        till.ReplyWritten();
        return true;
    }

    // A start left money to a person since the last reply, which the driving program may be
    // acting on: this file hears it, and nothing of it is done. Owed until its reply is written.
    // False when nothing is owed.
    bool TellOwedNotice() {
        const QStringList owed = OwedNotice(folder);
        if (owed.isEmpty()) return false;
        reply.append(owed);
        reply.append(AnswerEachLine(lines, 0, owed.first()));
        std::error_code error;
        if (Answer()) fs::remove(folder / kOwedNoticeFile, error);
        return true;
    }

    // Serves the lines with every message in the reply, and answers the file at their end or at
    // the program's.
    void Serve() {
        CommandInterpreter interpreter(till);
        const platform::ui::UnattendedScope unattended([this](const QString& text) { reply.append(text); },
                                                       [&] { AnswerProgramEnd(interpreter.CurrentLine(), interpreter.CommandDone()); });
        interpreter.Serve(lines, reply, &journal);
        Answer();
    }

    // The program ends while line `ended` is served.
    void AnswerProgramEnd(int ended, bool commandDone) {
        if (commandDone) {
            reply.append(messages::kOk);
            journal.Done(ended, reply);
        } else if (till.ReceiptClosingPending()) {
            // The receipt's record answers the file at the next start, as the outcome was; the
            // words the till ended with stand on its output meanwhile, not unsaid.
            for (const QString& text : reply) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            std::fflush(stderr);
            return;
        } else {
            // The step that ended the till may have said so as its last words: said once.
            if (!endSaid(reply)) reply.append(messages::kDarbsPartraukts);
            journal.AnsweredNotOk();
        }
        // The lines after it are never served: not "OK", so the driving program sends the file
        // again, and what was done is not done twice.
        const QStringList notServed = AnswerEachLine(lines, ended + 1, messages::kNeizpildita);
        reply.append(notServed);
        if (!notServed.isEmpty()) journal.AnsweredNotOk();
        Answer();
    }
};

}  // namespace

QStringList DecodeCommandFile(const std::string& bytes) { return SplitFileLines(fromCp1257(bytes)); }

bool WriteWhole(const fs::path& file, const std::string& bytes) {
    fs::path part = file;
    part += ".part";
    std::error_code error;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(part, error);
            return false;
        }
    }
    fs::rename(part, file, error);
    return !error;
}

std::string EncodeReplyFile(const QStringList& reply) {
    std::string bytes;
    for (const QString& entry : reply) {
        for (const QString& line : SplitFileLines(entry)) bytes += toCp1257(line) + "\r\n";
        if (entry.isEmpty()) bytes += "\r\n";
    }
    return bytes;
}

void MarkOpenReceiptStored(const fs::path& folder) { CommandJournal(folder).OpenReceiptStored(); }

bool AnswerRecoveredReceipt(const fs::path& folder, const bool finished, const QString& message, bool hostWaiting) {
    // An annulment a RESET was making, or the registration of a refunded return it made instead,
    // is that command's work done. Known only from the receipt's record, an annulment is answered
    // as a payment's: the RESET sent again finds no receipt open.
    return answerSettled(folder, QStringLiteral("PAYM"), finished, message, hostWaiting) ||
           answerSettled(folder, QStringLiteral("RESET"), true, message, false);
}

bool AnswerReopenedReturn(const fs::path& folder, const QString& message, const QString& leftToPay, bool hostWaiting) {
    const QStringList answers{message, messages::kDalejiAtmaksats + leftToPay};
    return answerTakenFile(folder, QStringLiteral("PAYM"), answers, hostWaiting) ||
           answerTakenFile(folder, QStringLiteral("RESET"), answers, false);
}

QString SpoiledOwedNoticeMessage() {
    return kUnknownOutcome +
           QStringLiteral("Paziņojumu par nezināmiem iznākumiem fails %1 nav nolasāms, tas saglabāts kā %1%2: pārbaudiet "
                          "terminālī pēdējo kartes maksājumu un atcelšanu iznākumu !!!")
               .arg(QString::fromLatin1(kOwedNoticeFile), QString::fromLatin1(kUnreadableRecordSuffix));
}

QStringList OwedNotice(const fs::path& folder) {
    QStringList lines;
    for (const OwedLine& line : readOwed(folder)) lines << line.text;
    return lines;
}

void OweUnknownOutcome(const fs::path& folder, const QString& text) {
    std::vector<OwedLine> owed = readOwed(folder);
    // Each line is owed for the request whose message on record says it, each message taken once:
    // two requests of one text are two lines, and a text told again (by a later start, or with the
    // messages on record once more) adds nothing. A line no request names is owed as often as one
    // text says it.
    std::vector<UntoldMessage> untold = UntoldRequests(folder);
    std::map<QString, long> unnamed;
    bool added = false;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(kUnknownOutcome)) continue;
        const auto said = std::find_if(untold.begin(), untold.end(), [&](const UntoldMessage& m) {
            return !m.request.isEmpty() && m.text.split(u'\n').contains(line);
        });
        const OwedLine entry{said == untold.end() ? QString() : said->request, line};
        if (said != untold.end()) untold.erase(said);
        const long already = std::count(owed.begin(), owed.end(), entry);
        if (entry.request.isEmpty() ? already >= ++unnamed[line] : already > 0) continue;
        owed.push_back(entry);
        added = true;
    }
    if (added) writeOwed(folder, owed);
}

bool AnswerRecoveredCashBooking(const fs::path& folder, const bool booked, const QString& message, bool hostWaiting) {
    return answerSettled(folder, QStringLiteral("INOUTCASH"), booked, message, hostWaiting);
}

void OweDayCloseAnswer(const fs::path& folder, int lastDayClose) {
    WriteWhole(folder / kOwedDayCloseFile, std::to_string(lastDayClose));
}

bool AnswerOwedDayClose(const fs::path& folder, int newestDayClose, bool closedToday) {
    std::error_code error;
    if (!fs::exists(folder / kOwedDayCloseFile, error)) return false;
    int before = 0;
    const bool known = bool(std::ifstream(folder / kOwedDayCloseFile) >> before);
    const bool closed = known ? newestDayClose > before : closedToday;
    const bool answered =
        answerTakenFile(folder, QStringLiteral("Z_REPORT"), {closed ? messages::kOk : messages::kZAtskaitesKluda}, true);
    std::error_code ignored;
    fs::remove(folder / kOwedDayCloseFile, ignored);
    return answered;
}

bool AnswerEndedCommandFile(const fs::path& folder) {
    CommandJournal journal(folder);
    return !journal.serving().answered && answerEndedFile(folder, journal, {});
}

bool ServeCommandFile(const fs::path& folder, CommandFileTill& till) {
    std::error_code error;
    if (!fs::exists(folder / kCommandFileName, error)) return false;
    fs::remove(folder / kReplyFileName, error);
    QStringList& reply = till.StartReply();
    const QStringList lines = takeCommandFile(folder);

    // Nobody is at the till: every message of the commands lands in the reply, as the till's
    // message routine puts its own, instead of a box. A failure that ends the program still hands
    // back the reply: a command whose work was done (its receipt stored, its day closed) answered
    // "OK", one that did nothing answered as ended; only a receipt or a day close cut short is
    // answered by the next start, which knows how it was finished. Once the reply is there
    // nothing more is owed.
    CommandJournal journal(folder);
    if (!journal.Take(lines)) {
        // Without its record a command cut short would be left unanswered, or done twice when the
        // file comes again: nothing of the file is done.
        reply.append(JournalNotWrittenMessage());
        reply.append(AnswerEachLine(lines, 0, messages::kNeizpildita));
        writeReply(folder, EncodeReplyFile(reply));
        return true;
    }
    ServedCommandFile served{folder, till, lines, reply, journal};
    if (!served.TellOwedNotice()) served.Serve();
    return true;
}

}  // namespace command_file
