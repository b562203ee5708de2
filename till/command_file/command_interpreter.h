// Serves the lines of one command file: each line's keyword is tried against the command table
// in its order and the matching command runs against the till, answering one reply line.
#pragma once

#include "command_file_till.h"
#include "command_journal.h"
#include "command_line.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace command_file {

// The answer a command's line is given. A command done that left money for a person to settle (a
// message of unknown outcome among those it `raised`) is answered so itself: the driving program
// acts on the answer line, and "OK" after such a message would have it go on as if all were
// settled. So is a payment whose card row came back with no answer the till could read: "EFT -
// Cancel" would have the program take the amount again while the card may hold it.
QString AnswerOfItsClass(const QString& answer, const QStringList& raised);

// What a PAYM line's own answer says of its receipt: paid; a return the terminal refunded part of,
// open for the rest; or refused, open with the file's lines.
enum class PaymentOutcome { Paid, RestToRefund, Refused };
PaymentOutcome OutcomeOfPayment(const QString& answer);

class CommandInterpreter {
public:
    explicit CommandInterpreter(CommandFileTill& till) : till_(till) {}

    // Serves the lines in file order into `reply`, which the till's messages also feed: for
    // each line the messages it raised, CASHSUM's own lines, then its answer. An error thrown
    // inside a command becomes that line's answer and serving goes on; only the program's end
    // passes through. A Z report refused because a receipt is open ends the file. With a journal,
    // the lines it holds as done, or as left on the receipt open by the file's refused payment, are
    // answered "OK" unserved, and each command's lasting work is kept in it as it starts and once
    // it is done; a receipt another file's refused payment left open takes none of this file's
    // lines.
    void Serve(const QStringList& lines, QStringList& reply, CommandJournal* journal = nullptr);
    // Whether the command being served has done its work (a receipt stored, a day closed): a
    // program that ends inside it answers it "OK", for the driving program would otherwise send
    // it again. A command that changes money or fiscal data sets how to tell as it starts.
    bool CommandDone() const { return doneCheck_ && doneCheck_(); }
    // The line being served (counted from 0).
    int CurrentLine() const { return current_; }

    using Handler = QString (CommandInterpreter::*)(const CommandLine&);
    struct Command {
        std::u16string_view keyword;
        Handler handler;
    };
    // The command table in the order the keywords are tried (compared whole and case-sensitive).
    static std::span<const Command> Commands();

private:
    // The steps of serving a file. Begins: the reply and the journal taken, the file's receipt as
    // the journal left it; the lines of this file a refused payment left on the open receipt.
    QList<int> BeginServing(QStringList& reply, CommandJournal* journal);
    // The current line's answer when it is not served: done before (the file sent again), or on
    // the open receipt already.
    std::optional<QString> AnsweredUnserved(const QList<int>& onReceipt);
    // Serves the current line, its lasting work on record in the journal as it starts and once it
    // is done, and appends its answer; false, nothing served, when the start could not be recorded.
    bool ServeOnRecord(const CommandLine& line);
    // What the journal keeps of a payment's outcome; the lines after it make the file's next receipt.
    void RecordPayment(PaymentOutcome outcome, bool lasting);
    // Ends: the lines a file answered not all "OK" left on the open receipt kept for its resending.
    void EndServing();

    QString ServeLine(const CommandLine& line);

    // The commands, each on its line (SALE and RETURN read the keyword too), returning the
    // line's answer. CASHSUM also writes its summary lines into the reply being served.
    QString CmdProgramPlu(const CommandLine& line);
    QString CmdDiscount(const CommandLine& line);
    // A SALE or RETURN line put on the receipt: "OK", or why it is not on it.
    QString EnterSaleLine(const CommandLine& line);
    QString CmdSaleLine(const CommandLine& line);  // SALE and RETURN
    QString CmdHeader(const CommandLine& line);
    QString CmdPayment(const CommandLine& line);
    // The payment dialog's text entered on the receipt, and the answer of what came of it.
    QString PayFileReceipt(const QString& payment);
    QString CmdDisplay(const CommandLine& line);
    QString CmdCashSummary(const CommandLine& line);
    QString CmdCashInOut(const CommandLine& line);
    QString CmdOpenDrawer(const CommandLine& line);
    QString CmdLastReceipt(const CommandLine& line);
    QString CmdReset(const CommandLine& line);
    QString CmdXReport(const CommandLine& line);
    QString CmdZReport(const CommandLine& line);

    CommandFileTill& till_;
    QStringList* reply_ = nullptr;
    CommandJournal* journal_ = nullptr;
    bool endOfFile_ = false;
    // Whose receipt is open, as the file being served knows it.
    struct FileReceipt {
        // A line of the file since its last PAYM or RESET is on the open receipt.
        bool linesEntered = false;
        // A line of the file was refused because a receipt holding none of its lines is open, and
        // no line was entered since: the payment that follows is not that receipt's.
        bool otherReceiptOpen = false;
        // A line of the file since its last PAYM or RESET was not done (refused, by the item
        // entry or before it; of a keyword no command knows; ended by an error): the receipt open
        // is not the one the file asks for, and its payment would close it without that line.
        bool lineRefused = false;
        // The lines of the file since its last PAYM or RESET that are on the open receipt.
        QList<int> entered;
        // The open receipt holds the lines of another command file, left there by its refused
        // payment: this file's lines do not go on it (and so its payment is refused) until it is
        // annulled; a file of payments alone pays it.
        bool otherFilesLines = false;
        // The file's last DISC was refused: the discount in force is not the one it asks for the
        // lines after it, which are refused until a DISC is given (sent again, the file enters them
        // at the discount it asks).
        bool discountRefused = false;
    };
    FileReceipt fileReceipt_;
    int current_ = 0;
    std::function<bool()> doneCheck_;  // for the line being served; none: it has done nothing lasting
};

}  // namespace command_file
