#include "command_journal.h"

#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "command_line.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <utility>

namespace command_file {

namespace {

QStringList listOf(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& entry : value.toArray()) list << entry.toString();
    return list;
}

// An entry that is no whole number reads as -1, which names no line.
QList<int> numbersOf(const QJsonValue& value) {
    QList<int> list;
    for (const QJsonValue& entry : value.toArray()) list << entry.toInt(-1);
    return list;
}

QJsonArray arrayOf(const QList<int>& numbers) {
    QJsonArray array;
    for (const int number : numbers) array.append(number);
    return array;
}

bool anyMovesMoney(const QStringList& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return MovesMoney(SplitCommandLine(line).keyword); });
}

// A money command of the file not done: the file is one to be sent again.
bool leftMoneyUndone(const ServedFile& file) {
    for (int line = 0; line < file.lines.size(); ++line)
        if (MovesMoney(SplitCommandLine(file.lines[line]).keyword) && !file.done.contains(line)) return true;
    return false;
}

// The last PAYM line before line `before`, or -1.
int lastPayment(const QStringList& lines, int before) {
    for (int line = std::min(before, int(lines.size())) - 1; line >= 0; --line)
        if (SplitCommandLine(lines[line]).keyword == u"PAYM") return line;
    return -1;
}

// A file of RESET lines alone (blank lines aside): what the driving program sends between a reply
// not "OK" and the file sent again.
bool onlyResets(const QStringList& lines) {
    const auto reset = [](const QString& line) { return SplitCommandLine(line).keyword == u"RESET"; };
    return std::any_of(lines.begin(), lines.end(), reset) &&
           std::all_of(lines.begin(), lines.end(), [&](const QString& line) { return reset(line) || IsBlankLine(line); });
}

// What the journal keeps, as read back.
struct JournalRecord {
    ServedFile serving;
    QStringList resendLines;
    QList<int> resendDone;
    QList<int> resendLeftOpen;
    QList<int> resendUnpaidEntered;
    QList<int> doneBefore;
    QStringList unpaidRows;
    bool unpaidOthersRefused = false;
};

// Every number names a line of a file of `lines` lines.
bool linesOf(const QList<int>& numbers, qsizetype lines) {
    return std::all_of(numbers.begin(), numbers.end(), [lines](int line) { return line >= 0 && line < lines; });
}

// The journal as its writers make it: every line it names is a line of its file, the reply runs
// to a line of it or its end, and a line under way is the one the reply runs to (Starting writes
// both, every other step ends the line). None otherwise: a start would answer lines the file never
// had, look for a payment past its end, or answer a line done as one cut short.
std::optional<JournalRecord> recordOf(const QJsonObject& all) {
    JournalRecord r;
    const QJsonObject serving = all["serving"].toObject();
    r.serving.lines = listOf(serving["lines"]);
    r.serving.done = numbersOf(serving["done"]);
    r.serving.at = serving["at"].toInt(-1);
    r.serving.reply = listOf(serving["reply"]);
    r.serving.replied = serving["replied"].toInt();
    r.serving.answered = serving["answered"].toBool(true);
    r.serving.storedAfterItsAnswer = serving["storedAfterItsAnswer"].toBool();
    r.serving.leftOpen = numbersOf(serving["leftOpen"]);
    r.serving.unpaidEntered = numbersOf(serving["unpaidEntered"]);
    r.serving.answeredNotOk = serving["answeredNotOk"].toBool();
    r.resendLines = listOf(all["resendLines"]);
    r.resendDone = numbersOf(all["resendDone"]);
    r.resendLeftOpen = numbersOf(all["resendLeftOpen"]);
    r.resendUnpaidEntered = numbersOf(all["resendUnpaidEntered"]);
    r.doneBefore = numbersOf(all["doneBefore"]);
    r.unpaidRows = listOf(all["unpaidRows"]);
    // A journal written before lines could be left so knew only the payment's.
    r.unpaidOthersRefused = all["unpaidOthersRefused"].toBool(true);
    const qsizetype lines = r.serving.lines.size(), kept = r.resendLines.size();
    const bool inRange = r.serving.at >= -1 && r.serving.at < lines && r.serving.replied >= 0 &&
                         r.serving.replied <= lines && (r.serving.at == -1 || r.serving.at == r.serving.replied) &&
                         linesOf(r.serving.done, lines) && linesOf(r.serving.leftOpen, lines) && linesOf(r.doneBefore, lines) &&
                         linesOf(r.serving.unpaidEntered, lines) && linesOf(r.resendDone, kept) &&
                         linesOf(r.resendLeftOpen, kept) && linesOf(r.resendUnpaidEntered, kept);
    if (!inRange) return std::nullopt;
    return r;
}

}  // namespace

bool JournalReadable(const QJsonObject& all) { return recordOf(all).has_value(); }

bool MovesMoney(const QString& keyword) {
    return keyword == u"PAYM" || keyword == u"INOUTCASH" || keyword == u"Z_REPORT";
}

bool DoesLastingWork(const QString& keyword) { return MovesMoney(keyword) || keyword == u"RESET"; }

QString SpoiledJournalMessage() {
    return QStringLiteral("Komandu faila žurnāls %1 nav nolasāms, tas saglabāts kā %1%2: pārbaudiet kontrollentē, kas "
                          "izpildīts no pēdējā komandu faila !!!")
        .arg(QString::fromLatin1(kCommandJournalFile), QStringLiteral(".bojats"));
}

QString JournalNotWrittenMessage() {
    return QStringLiteral("Komandu faila žurnālu %1 nevar ierakstīt !!!").arg(QString::fromLatin1(kCommandJournalFile));
}

CommandJournal::CommandJournal(std::filesystem::path folder) : file_(std::move(folder) / kCommandJournalFile) {
    QFile in(QString::fromStdString(file_.string()));
    if (!in.open(QIODevice::ReadOnly)) return;
    const std::optional<JournalRecord> record = recordOf(QJsonDocument::fromJson(in.readAll()).object());
    if (!record) return;
    serving_ = record->serving;
    resendLines_ = record->resendLines;
    resendDone_ = record->resendDone;
    resendLeftOpen_ = record->resendLeftOpen;
    resendUnpaidEntered_ = record->resendUnpaidEntered;
    doneBefore_ = record->doneBefore;
    unpaidRows_ = record->unpaidRows;
    unpaidOthersRefused_ = record->unpaidOthersRefused;
}

bool CommandJournal::save() const {
    const QJsonObject serving{{"lines", QJsonArray::fromStringList(serving_.lines)},
                              {"done", arrayOf(serving_.done)},
                              {"at", serving_.at},
                              {"reply", QJsonArray::fromStringList(serving_.reply)},
                              {"replied", serving_.replied},
                              {"answered", serving_.answered},
                              {"storedAfterItsAnswer", serving_.storedAfterItsAnswer},
                              {"leftOpen", arrayOf(serving_.leftOpen)},
                              {"unpaidEntered", arrayOf(serving_.unpaidEntered)},
                              {"answeredNotOk", serving_.answeredNotOk}};
    const QJsonObject all{{"serving", serving},
                          {"resendLines", QJsonArray::fromStringList(resendLines_)},
                          {"resendDone", arrayOf(resendDone_)},
                          {"resendLeftOpen", arrayOf(resendLeftOpen_)},
                          {"resendUnpaidEntered", arrayOf(resendUnpaidEntered_)},
                          {"doneBefore", arrayOf(doneBefore_)},
                          {"unpaidRows", QJsonArray::fromStringList(unpaidRows_)},
                          {"unpaidOthersRefused", unpaidOthersRefused_}};
    // Written whole, as the reply file is: a kill leaves the old one or the new. Not synced to the
    // disk: it is written between the reply's lines, and stands for nothing the reply file itself
    // would not.
    return WriteWhole(file_, QJsonDocument(all).toJson(QJsonDocument::Compact).toStdString());
}

bool CommandJournal::Take(const QStringList& lines) {
    const bool sentAgain = !resendLines_.isEmpty() && resendLines_ == lines;
    serving_ = ServedFile{lines, {}, -1, {}, 0, false, false, {}, {}, false};
    doneBefore_.clear();
    enteredBefore_.clear();
    if (sentAgain) {
        serving_.done = doneBefore_ = resendDone_;
        // Its receipt's lines stay entered however its payment fares this time.
        serving_.leftOpen = resendLeftOpen_;
        enteredBefore_ = resendUnpaidEntered_;
    } else if (!onlyResets(lines)) {
        // The driving program went on to other work: the file left undone was given up, and the
        // same lines from now on are a new request.
        resendLines_.clear();
        resendDone_.clear();
        resendLeftOpen_.clear();
        resendUnpaidEntered_.clear();
    }
    return save();
}

bool CommandJournal::DoneBefore(int line) const {
    for (int next = line; next < serving_.lines.size(); ++next)
        if (DoesLastingWork(SplitCommandLine(serving_.lines[next]).keyword))
            return doneBefore_.contains(next) || (next > line && serving_.leftOpen.contains(next));
    return false;
}

bool CommandJournal::Starting(int line, const QStringList& reply) {
    serving_.at = line;
    serving_.reply = reply;
    serving_.replied = line;
    return save();
}

void CommandJournal::Done(int line, const QStringList& reply, bool answeredOk) {
    if (!serving_.done.contains(line)) serving_.done << line;
    if (!answeredOk) serving_.storedAfterItsAnswer = true;
    serving_.at = -1;
    serving_.reply = reply;
    serving_.replied = line + 1;
    // Not written, the journal still has the line under way: a start that finds it so answers it
    // from what its own record (the receipt, the booking, the day close) says was done.
    save();
}

void CommandJournal::LeftOpen(int line) {
    if (serving_.leftOpen.contains(line)) return;
    serving_.leftOpen << line;
    save();
}

void CommandJournal::LeftUnpaid(const QList<int>& entered, const QStringList& rows) {
    serving_.unpaidEntered = entered;
    // A payment whose file put nothing on the receipt leaves it whose it was.
    if (!entered.isEmpty()) {
        unpaidRows_ = rows;
        unpaidOthersRefused_ = true;
    }
    save();
}

void CommandJournal::LeftEntered(const QList<int>& entered, const QStringList& rows) {
    for (const int line : entered)
        if (!serving_.unpaidEntered.contains(line)) serving_.unpaidEntered << line;
    // On the receipt a refused payment of the file left, they follow its rows.
    if (unpaidRows_.isEmpty()) unpaidOthersRefused_ = false;
    unpaidRows_ = rows;
    save();
}

CommandJournal::LeftOnReceipt CommandJournal::LeftUnpaidOnReceipt(const QStringList& openRows) {
    if (unpaidRows_.isEmpty()) return {};
    if (openRows.size() < unpaidRows_.size() || openRows.mid(0, unpaidRows_.size()) != unpaidRows_) {
        // Paid or annulled since (by a RESET, the cashier, a start): a receipt open now is another.
        unpaidRows_.clear();
        save();
        return {};
    }
    // Only the file whose lines they are, sent again, finds them its own.
    if (!enteredBefore_.isEmpty()) return {enteredBefore_, false};
    return {{}, unpaidOthersRefused_};
}

void CommandJournal::OpenReceiptStored() {
    const int own = serving_.answered ? -1 : lastPayment(serving_.lines, serving_.at);
    if (own >= 0) {
        // A last payment done stored its receipt: the one left open was not this file's.
        if (serving_.done.contains(own)) return;
        serving_.done << own;
        serving_.storedAfterItsAnswer = true;
    } else {
        const int kept = lastPayment(resendLines_, int(resendLines_.size()));
        if (kept < 0 || resendDone_.contains(kept)) return;
        resendDone_ << kept;
    }
    save();
}

void CommandJournal::AnsweredNotOk() {
    if (serving_.answeredNotOk) return;
    serving_.answeredNotOk = true;
    save();
}

void CommandJournal::Answered() {
    serving_.answered = true;
    serving_.at = -1;
    // A file whose reply holds a line not "OK" (a money command undone or answered as not done, any
    // other line refused or unknown) is sent again: what it did then is kept, so that it is not done
    // twice. One whose every line was answered "OK" is a done request: the same lines later are a
    // new request.
    // So is one whose lines it left on the open receipt (LeftEntered), money command or none.
    if (anyMovesMoney(serving_.lines) || (serving_.answeredNotOk && !serving_.unpaidEntered.isEmpty())) {
        const bool undone = leftMoneyUndone(serving_) || serving_.storedAfterItsAnswer || serving_.answeredNotOk;
        resendLines_ = undone ? serving_.lines : QStringList();
        resendDone_ = undone ? serving_.done : QList<int>();
        resendLeftOpen_ = undone ? serving_.leftOpen : QList<int>();
        resendUnpaidEntered_ = undone ? serving_.unpaidEntered : QList<int>();
    }
    // A journal not written leaves the file unanswered on record: a start finds the reply file
    // there and answers nothing again.
    save();
}

}  // namespace command_file
