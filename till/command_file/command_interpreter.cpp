#include "command_interpreter.h"

#include "command_file_messages.h"
#include "unknown_outcome.h"
#include "ui_services.h"

#include <array>
#include <exception>

namespace command_file {

QString AnswerOfItsClass(const QString& answer, const QStringList& raised) {
    if (answer != messages::kOk && answer != messages::kEftCancel) return answer;
    for (const QString& message : raised)
        for (const QString& line : message.split(u'\n'))
            if (line.startsWith(kUnknownOutcome)) return line;
    return answer;
}

PaymentOutcome OutcomeOfPayment(const QString& answer) {
    if (answer == messages::kOk) return PaymentOutcome::Paid;
    if (answer.startsWith(messages::kDalejiAtmaksats)) return PaymentOutcome::RestToRefund;
    return PaymentOutcome::Refused;
}

std::span<const CommandInterpreter::Command> CommandInterpreter::Commands() {
    static constexpr std::array<Command, 14> kCommands{{
        {u"PRG", &CommandInterpreter::CmdProgramPlu},
        {u"DISC", &CommandInterpreter::CmdDiscount},
        {u"SALE", &CommandInterpreter::CmdSaleLine},
        {u"RETURN", &CommandInterpreter::CmdSaleLine},
        {u"HEAD", &CommandInterpreter::CmdHeader},
        {u"PAYM", &CommandInterpreter::CmdPayment},
        {u"DISPLAY", &CommandInterpreter::CmdDisplay},
        {u"CASHSUM", &CommandInterpreter::CmdCashSummary},
        {u"INOUTCASH", &CommandInterpreter::CmdCashInOut},
        {u"OPENCASH", &CommandInterpreter::CmdOpenDrawer},
        {u"LASTCHEQUE", &CommandInterpreter::CmdLastReceipt},
        {u"RESET", &CommandInterpreter::CmdReset},
        {u"X_REPORT", &CommandInterpreter::CmdXReport},
        {u"Z_REPORT", &CommandInterpreter::CmdZReport},
    }};
    return kCommands;
}

void CommandInterpreter::Serve(const QStringList& lines, QStringList& reply, CommandJournal* journal) {
    const QList<int> onReceipt = BeginServing(reply, journal);
    for (current_ = 0; current_ < lines.size(); ++current_) {
        if (!AnswersLine(lines, current_)) continue;
        if (const std::optional<QString> answer = AnsweredUnserved(onReceipt)) {
            reply.append(*answer);
            continue;
        }
        if (!ServeOnRecord(SplitCommandLine(lines[current_]))) {
            // Not on record, the command's work would be lost to a start after a kill: it and
            // every line after it are left undone.
            reply.append(JournalNotWrittenMessage());
            for (; current_ < lines.size(); ++current_) reply.append(messages::kNeizpildita);
            break;
        }
        if (endOfFile_) break;
    }
    EndServing();
}

QList<int> CommandInterpreter::BeginServing(QStringList& reply, CommandJournal* journal) {
    reply_ = &reply;
    journal_ = journal;
    endOfFile_ = false;
    fileReceipt_ = {};
    // The file sent again after its payment was refused: the lines it did enter are on the receipt
    // still open, and are not entered a second time. Any other file is a new request, and the
    // lines a refused payment left open are not its own.
    const CommandJournal::LeftOnReceipt left =
        journal ? journal->LeftUnpaidOnReceipt(till_.OpenReceiptRows()) : CommandJournal::LeftOnReceipt{};
    fileReceipt_.otherFilesLines = left.otherFiles;
    return left.ownLines;
}

std::optional<QString> CommandInterpreter::AnsweredUnserved(const QList<int>& onReceipt) {
    // Done when the file was served before: sent again, it is not done twice.
    if (journal_ && journal_->DoneBefore(current_)) return messages::kOk;
    if (!onReceipt.contains(current_)) return std::nullopt;
    fileReceipt_.linesEntered = true;
    fileReceipt_.entered << current_;
    return messages::kOk;
}

bool CommandInterpreter::ServeOnRecord(const CommandLine& line) {
    doneCheck_ = nullptr;
    const bool lasting = journal_ && DoesLastingWork(line.keyword);
    if (lasting && !journal_->Starting(current_, *reply_)) return false;
    const qsizetype raisedFrom = reply_->size();
    const QString answer = ServeLine(line);
    const QString given = AnswerOfItsClass(answer, reply_->mid(raisedFrom));
    reply_->append(given);
    // A reply with a line not "OK" is what the driving program sends the file again for.
    if (journal_ && given != messages::kOk) journal_->AnsweredNotOk();
    if (lasting && answer == messages::kOk) journal_->Done(current_, *reply_, given == messages::kOk);
    if (line.keyword == u"PAYM") RecordPayment(OutcomeOfPayment(answer), lasting);
    return true;
}

void CommandInterpreter::RecordPayment(PaymentOutcome outcome, bool lasting) {
    if (lasting && outcome == PaymentOutcome::RestToRefund) journal_->LeftOpen(current_);
    // Refused, whatever the reason, it leaves the receipt open with the file's lines: the file sent
    // again does not enter them a second time, and no other file builds on them. (A return the
    // terminal refunded part of is kept apart: its rest is paid by any file.)
    if (lasting && outcome == PaymentOutcome::Refused && till_.RinduSkaits() > 0)
        journal_->LeftUnpaid(fileReceipt_.entered, till_.OpenReceiptRows());
    fileReceipt_.entered.clear();  // the lines after it make the file's next receipt
}

void CommandInterpreter::EndServing() {
    // Its reply not all "OK", the file is sent again: the lines it left on the open receipt after
    // its last payment are kept, so that they are not entered a second time.
    if (journal_ && journal_->serving().answeredNotOk && !fileReceipt_.entered.isEmpty() && till_.RinduSkaits() > 0)
        journal_->LeftEntered(fileReceipt_.entered, till_.OpenReceiptRows());
    reply_ = nullptr;
    journal_ = nullptr;
    doneCheck_ = nullptr;
}

QString CommandInterpreter::ServeLine(const CommandLine& line) {
    for (const Command& command : Commands()) {
        if (QStringView(line.keyword) != command.keyword) continue;
        try {
            return (this->*command.handler)(line);
        } catch (const platform::ui::ProgramEnded&) {
            throw;  // a fatal failure ends the program here as anywhere else
        } catch (const std::exception& error) {
            fileReceipt_.lineRefused = true;
            return QString::fromUtf8(error.what());
        } catch (...) {
            fileReceipt_.lineRefused = true;
            return messages::kKluda;
        }
    }
    // What the driving program meant by it is not known (a "Sale:" line among others): the file's
    // payment would close the receipt without it.
    fileReceipt_.lineRefused = true;
    return messages::kNezinamaKomanda;
}

QString CommandInterpreter::CmdOpenDrawer(const CommandLine&) {
    till_.OpenDrawer();
    return messages::kOk;
}

QString CommandInterpreter::CmdLastReceipt(const CommandLine&) {
    till_.PrintLastReceiptCopy();
    return messages::kOk;
}

QString CommandInterpreter::CmdDisplay(const CommandLine& line) {
    till_.ShowOnDisplay(KeyValue(line.arguments, u"LINE1").value_or(QString()),
                        KeyValue(line.arguments, u"LINE2").value_or(QString()));
    return messages::kOk;
}

QString CommandInterpreter::CmdXReport(const CommandLine&) {
    // An open receipt's refusal is the answer alone; the menu command would tell it once more.
    if (till_.RinduSkaits() > 0) return messages::kAtskaitiNedrikst;
    // A receipt cut short that could not be finished, or was opened again, is told by the till's
    // messages before the answer.
    return till_.XReport() ? messages::kOk : messages::kAtskaitiNedrikst;
}

QString CommandInterpreter::CmdZReport(const CommandLine&) {
    if (const QString refused = till_.RightRefused(CashierRight::ZReport); !refused.isEmpty()) return refused;
    if (till_.RinduSkaits() > 0) {
        // The refusal is the file's last reply line: nothing after it is served.
        endOfFile_ = true;
        return messages::kAtskaitiNedrikst;
    }
    till_.ClearDisplay();
    doneCheck_ = [this] { return till_.ZReportClosedDay(); };
    const QString answer = till_.ZReport() == -2 ? messages::kZAtskaitesKluda : messages::kOk;
    till_.ShowDisplayIdle();
    return answer;
}

}  // namespace command_file
