// The command file's life cycle in the till's working folder: take "comand.pos" (moved to
// "comand_pos.old"), serve its lines, hand the answers back whole as "ret.pos". Text crosses the
// files in Windows-1257.
#pragma once

#include "command_file_till.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

namespace command_file {

inline constexpr const char* kCommandFileName = "comand.pos";
inline constexpr const char* kTakenFileName = "comand_pos.old";
inline constexpr const char* kReplyFileName = "ret.pos";

// One poll: when `folder` holds a command file, takes it, serves it against the till and writes
// the reply file; false when there was no command file. The previous reply is deleted as the
// next command file is taken. The caller keeps the poll timer off meanwhile. While the file is
// served no message box opens: every message goes through the till's message routine into the
// reply, and a program end writes the reply before it, answering the command that ended it "OK"
// when its work was done (CommandInterpreter::CommandDone), else "Darbs tiek pārtraukts !!!",
// once: not again after the ending step's own words that said it (unless a receipt's closing or a
// day close was cut short: the next start answers that one, and the till's words as it ended stand
// on its standard error meanwhile), and
// every line after it "Komanda netika izpildīta !!!". A file sent again after a reply that left a
// money command undone has the commands done then answered "OK" without doing them again
// (command_journal.h). A journal that cannot be written leaves the file undone, each line so
// answered after the message saying why.
bool ServeCommandFile(const std::filesystem::path& folder, CommandFileTill& till);

// The answers a start writes for the command file an earlier run ended in (kept in the command
// journal): the reply as it stood before the command under way, that command's answer, and
// "Komanda netika izpildīta !!!" for each line never served. So a driving program sends the file
// again unless every line was done, and the commands done are then answered "OK" without being
// done again.
//
// After a start that finished or annulled a receipt the file's PAYM was closing: the message, then
// "OK" for a finished receipt and the message again for an annulled one. A RESET whose annulment,
// or registration of a refunded return, was cut short is answered the message and "OK": no receipt
// is open any more. False when there was nothing to answer.
//
// `hostWaiting`: the receipt's own record says a driving program waits for it. Then it is answered
// even when the journal holds no file left unanswered (not readable, or a write of it lost): the
// reply is the receipt's answer alone. A cash booking and a Z report owed are always so answered.
bool AnswerRecoveredReceipt(const std::filesystem::path& folder, bool finished, const QString& message,
                            bool hostWaiting);

// Before a return whose refund the terminal paid out is registered under its number (by the till's
// annulment or by a start): the payment of the file left undone that left it open counts as done,
// so the file sent again refunds nothing (CommandJournal::OpenReceiptStored). Written at once: a
// kill from here on keeps it.
void MarkOpenReceiptStored(const std::filesystem::path& folder);

// After a start that reopened a return the terminal refunded part of (it was open when the till
// ended): the PAYM, or the RESET, the file ended in is answered the message, then
// "DAĻĒJI ATMAKSĀTS: " and `leftToPay`, as a running till answers it, and the file sent again does
// not enter the return's lines a second time. `hostWaiting` as for a receipt. False when there was
// nothing to answer.
bool AnswerReopenedReturn(const std::filesystem::path& folder, const QString& message, const QString& leftToPay,
                          bool hostWaiting);

// What a start left to a person (money whose outcome the till cannot settle alone, its text
// beginning "NEZINĀMS IZNĀKUMS: ") and could not tell a driving program in the answer it waits for,
// that answer having been given before: the next command file is answered with it and nothing of
// that file is done (each line answered with the text's first line), so that a program acting on
// its earlier answer stops until a person has checked. Kept in "NezinamsIznakums.txt" until that
// reply is written; a second one joins the first. Kept per request, as the messages left to the
// cashier are (untold_messages.h): two requests whose messages read alike are two lines, each told
// once, however often a start tells it before that reply.
inline constexpr const char* kOwedNoticeFile = "NezinamsIznakums.txt";
void OweUnknownOutcome(const std::filesystem::path& folder, const QString& text);
// The lines owed, oldest first (none when nothing is). A file that no longer reads is set aside
// (kUnreadableRecordSuffix) and owes this message in its place.
QStringList OwedNotice(const std::filesystem::path& folder);
QString SpoiledOwedNoticeMessage();

// After a start that settled a cash booking (INOUTCASH) an earlier run left unanswered: the
// message and "OK" for a booking done, the message twice for one not done or not known.
// `hostWaiting` as for a receipt: the booking's record says a driving program waits for it (a record
// that no longer reads says nothing, and only the journal's file under way is answered). False when
// there was nothing to answer.
bool AnswerRecoveredCashBooking(const std::filesystem::path& folder, bool booked, const QString& message,
                                bool hostWaiting);

// Last at a start: a command file an earlier run ended in and that nothing above answered (the
// till ended between commands, or in one that did nothing lasting) is answered as it stood.
bool AnswerEndedCommandFile(const std::filesystem::path& folder);

// A Z report a command file asks for owes its answer until the reply file is written: before it
// starts, the number of the newest day-close record is kept in "NeatbildetaZ.txt" (removed with
// the reply). At the next start, once the day close is finished, AnswerOwedDayClose answers the
// file's Z_REPORT "OK" when a newer day-close record is there now (so the driving program never
// sends it again), else as a failed Z report. A file whose number cannot be read (spoiled on the
// disk) is answered by `closedToday`, a day-close record dated today: a driving program closes
// its day once. False when no answer was owed.
inline constexpr const char* kOwedDayCloseFile = "NeatbildetaZ.txt";
void OweDayCloseAnswer(const std::filesystem::path& folder, int lastDayClose);
bool AnswerOwedDayClose(const std::filesystem::path& folder, int newestDayClose, bool closedToday);

// The command file's bytes as lines of text.
QStringList DecodeCommandFile(const std::string& bytes);
// The reply list as the reply file's bytes: each entry ended by CR LF, a line break inside an
// entry written as CR LF too.
std::string EncodeReplyFile(const QStringList& reply);

// Writes `bytes` beside `file` and renames it over it, so that neither the driving program nor a
// start after a kill ever reads it half written. False when it could not be written.
bool WriteWhole(const std::filesystem::path& file, const std::string& bytes);

}  // namespace command_file
