// The command file's life cycle in a working folder: taking, serving, the reply file and the
// Windows-1257 text at the file boundary.
#include "codepage_1257.h"
#include "command_file_exchange.h"
#include "command_file_messages.h"
#include "command_journal.h"
#include "fake_till.h"
#include "recovery_messages.h"
#include "test_environment.h"
#include "untold_messages.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <fstream>

using namespace command_file;
using command_file_test::FakeTill;
namespace fs = std::filesystem;

namespace {

class Exchange : public testsupport::TestEnvironment {
protected:
    void write(const char* name, const std::string& bytes) {
        std::ofstream out(dir() / name, std::ios::binary);
        out << bytes;
    }
    bool exists(const char* name) const { return fs::exists(dir() / name); }
    std::string read(const char* name) const { return testsupport::readFile(dir() / name); }
    // One exchange: the command file written, served, and its reply.
    std::string serve(const std::string& commands) {
        write(kCommandFileName, commands);
        EXPECT_TRUE(ServeCommandFile(dir(), till));
        return read(kReplyFileName);
    }

    FakeTill till;
};

}  // namespace

TEST_F(Exchange, NoCommandFileTouchesNothing) {
    write(kReplyFileName, "OK\r\n");
    EXPECT_FALSE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName), "OK\r\n");
    EXPECT_FALSE(till.reply);
}

TEST_F(Exchange, EmptyCommandFileGivesAnEmptyReply) {
    write(kReplyFileName, "old reply\r\n");
    write(kCommandFileName, "");
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_TRUE(exists(kReplyFileName));
    EXPECT_EQ(read(kReplyFileName), "");
    EXPECT_FALSE(exists(kCommandFileName));
    EXPECT_TRUE(exists(kTakenFileName));
}

TEST_F(Exchange, TakenFileReplacesThePreviousOneAndTheReplyIsWhole) {
    write(kTakenFileName, "older\r\n");
    write(kCommandFileName, "OPENCASH:\r\nDISPLAY:LINE1=a;LINE2=b;\r\n");
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kTakenFileName), "OPENCASH:\r\nDISPLAY:LINE1=a;LINE2=b;\r\n");
    EXPECT_EQ(read(kReplyFileName), "OK\r\nOK\r\n");
    EXPECT_FALSE(exists("ret.pos.part"));
    EXPECT_EQ(till.calls, (QStringList{"drawer", "display [a][b]"}));
}

TEST_F(Exchange, ReplyListIsEmptiedForEveryFileButKeptBetween) {
    write(kCommandFileName, "OPENCASH:\n");
    ServeCommandFile(dir(), till);
    till.ShowPazinojums("between files");
    EXPECT_EQ(*till.reply, (QStringList{"OK", "between files"}));
    write(kCommandFileName, "RESET:");
    ServeCommandFile(dir(), till);
    EXPECT_EQ(read(kReplyFileName), "OK\r\n");
}

TEST_F(Exchange, NextCommandFileWrittenDuringServingIsNotDeleted) {
    // The driving program is quick: its next request lands while this one is served.
    till.onEntry = [&](const QString&) { write(kCommandFileName, "OPENCASH:\r\n"); };
    write(kCommandFileName, "RESET:\r\n");
    ServeCommandFile(dir(), till);
    EXPECT_EQ(read(kCommandFileName), "OPENCASH:\r\n");
    EXPECT_EQ(read(kTakenFileName), "RESET:\r\n");
    ServeCommandFile(dir(), till);
    EXPECT_EQ(read(kReplyFileName), "OK\r\n");
    EXPECT_FALSE(exists(kCommandFileName));
}

TEST_F(Exchange, LatvianTextCrossesTheFilesInWindows1257) {
    const QString line1 = QStringLiteral("Ābols ŠŽČ");
    const QString line2 = QStringLiteral("Kopā: 1.20 €");
    write(kCommandFileName, toCp1257("DISPLAY:LINE1=" + line1 + ";LINE2=" + line2 + ";") + "\r\n" +
                                toCp1257("INOUTCASH:SUM=5;") + "\r\n");
    till.lines = 1;
    ServeCommandFile(dir(), till);
    EXPECT_EQ(till.calls.first(), "display [" + line1 + "][" + line2 + "]");
    const std::string expected = "OK\r\n" + toCp1257(QStringLiteral("Sākumā jānobeidz čeks !!!")) + "\r\n" +
                                 toCp1257(QStringLiteral("Sākumā jānobeidz čeks !!!")) + "\r\n";
    EXPECT_EQ(read(kReplyFileName), expected);
    // One byte per letter: 'ā' is 0xE2 in the Baltic code page.
    EXPECT_NE(read(kReplyFileName).find("S\xE2kum\xE2"), std::string::npos);
}

TEST_F(Exchange, AnswerHoldingALineBreakSpansTwoLines) {
    till.zResult = -2;
    write(kCommandFileName, "Z_REPORT:\r\n");
    ServeCommandFile(dir(), till);
    EXPECT_EQ(read(kReplyFileName), toCp1257(QStringLiteral("Nevarēju izdrukāt Z atskaiti !!!")) +
                                        "\r\n (Fiscal Printer Z atskaite \r\n");
}

TEST_F(Exchange, UnreadableCommandFileIsServedEmpty) {
    fs::create_directory(dir() / kCommandFileName);
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName), "");
    EXPECT_TRUE(till.calls.isEmpty());
}

TEST_F(Exchange, MessagesOfAServedFileGoIntoTheReplyNotIntoBoxes) {
    write(kCommandFileName, "SALE:PLU=1;QNTY=1;\r\nOPENCASH:\r\n");
    till.onEntry = [](const QString&) {
        if (platform::ui::showMessage(QStringLiteral("Vai pievienot preci ?"), {}, platform::ui::Buttons::YesNo) != platform::ui::Yes)
            ADD_FAILURE() << "not the default answer";
        platform::ui::showMessage(QStringLiteral("Problēmas ar fiskālo bloku !!!\n\nNav atbildes"));
    };
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName), toCp1257(QStringLiteral("Vai pievienot preci ?\r\nProblēmas ar fiskālo bloku !!!\r\n\r\n"
                                                            "Nav atbildes\r\nOK\r\nOK\r\n")));
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(" | ").toStdString();
    // Between files the boxes are back.
    platform::ui::showMessage(QStringLiteral("Ārpus komandu faila"));
    EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("Ārpus komandu faila")});
}

// The program ends inside a command: a command whose work was done (its receipt stored, its day
// closed) is answered "OK" at once, whatever ended the program after it; one that did nothing is
// answered as ended, the end said once; a receipt cut short in its closing is left to the next
// start. Lines after it are not served and answered "Komanda netika izpildīta !!!", so the reply
// never ends in "OK" while a command of the file was not done.
TEST_F(Exchange, AProgramEndWhileServingStillAnswers) {
    static constexpr const char* kFatal = "Problēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!";
    const struct {
        const char* commands;
        bool done;            // the receipt was stored, the day closed, before the end
        bool closingPending;  // a receipt's close is left for the next start
        const char* reply;    // nothing when the next start answers
        const char* said = kFatal;  // the ending step's last words
    } cases[] = {
        {"PAYM:MEDIA=0;AMOUNT=5.00;\r\nOPENCASH:\r\n", false, false,
         "Problēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!\r\nKomanda netika izpildīta !!!\r\n"},
        {"PAYM:MEDIA=0;AMOUNT=5.00;\r\nOPENCASH:\r\n", false, true, nullptr},
        {"PAYM:MEDIA=0;AMOUNT=5.00;\r\nOPENCASH:\r\n", true, false,
         "Problēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!\r\nOK\r\nKomanda netika izpildīta !!!\r\n"},
        // Stored and waiting for the database: the end answers it, the start only stores it.
        {"PAYM:MEDIA=0;AMOUNT=5.00;\r\nOPENCASH:\r\n", true, true,
         "Problēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!\r\nOK\r\nKomanda netika izpildīta !!!\r\n"},
        {"DISPLAY:LINE1=A;\r\nZ_REPORT:\r\nOPENCASH:\r\n", true, false,
         "OK\r\nProblēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!\r\nOK\r\nKomanda netika izpildīta !!!\r\n"},
        {"DISPLAY:LINE1=A;\r\nZ_REPORT:\r\nOPENCASH:\r\n", false, false,
         "OK\r\nProblēma ar Fiskālo atmiņu vai datiem. Darbs tiek pārtraukts !!!\r\nKomanda netika izpildīta !!!\r\n"},
        // A step that ended the till without saying so: the end says it.
        {"DISPLAY:LINE1=A;\r\nZ_REPORT:\r\nOPENCASH:\r\n", false, false,
         "OK\r\nNav atbildes\r\nDarbs tiek pārtraukts !!!\r\nKomanda netika izpildīta !!!\r\n", "Nav atbildes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commands) + (c.done ? " done" : "") + (c.closingPending ? " pending" : ""));
        fs::remove(dir() / kReplyFileName);
        fs::remove(dir() / kCommandJournalFile);  // each case a till of its own
        write(kCommandFileName, c.commands);
        till.closingPending = c.closingPending;
        till.dayClosed = false;
        const auto end = [&] {
            if (c.done) {
                ++till.lastStored;
                till.dayClosed = true;
            }
            platform::ui::showMessage(QString::fromUtf8(c.said));
            platform::ui::endProgram(1);
        };
        till.onEntry = [&](const QString&) { end(); };
        till.onZReport = end;
        EXPECT_THROW(ServeCommandFile(dir(), till), platform::ui::ProgramEnded);
        EXPECT_EQ(exists(kReplyFileName), c.reply != nullptr);
        if (c.reply) { EXPECT_EQ(read(kReplyFileName), toCp1257(QString::fromUtf8(c.reply))); }
        EXPECT_FALSE(till.calls.contains("drawer"));
    }
}

// A file of two cash bookings whose second fails: its reply does not end in "OK", so the driving
// program sends RESET and then the file again. The first booking, done, is answered "OK" without
// being booked again; the second is booked now. Answered "OK" at its end, the same file later is a
// new request and is booked whole.
TEST_F(Exchange, AFileSentAgainDoesNotDoTwiceWhatItsCommandsDid) {
    const char* const kTwoBookings = "INOUTCASH:SUM=10.00;\r\nINOUTCASH:SUM=-5.00;\r\n";
    const auto serve = [&](const char* commands) {
        write(kCommandFileName, commands);
        EXPECT_TRUE(ServeCommandFile(dir(), till));
        return read(kReplyFileName);
    };
    int bookings = 0;
    bool secondFails = true;
    till.onCashInOut = [&] {
        if (till.calls.last().startsWith("cash [][") && secondFails) return -2;
        ++bookings;
        return 1;
    };
    EXPECT_EQ(serve(kTwoBookings), toCp1257(QStringLiteral("OK\r\nDarbs tiek pārtraukts !!!\r\nFM kļūda !!!\r\n")));
    EXPECT_EQ(bookings, 1);
    secondFails = false;
    EXPECT_EQ(serve("RESET:\r\n"), "OK\r\n");
    EXPECT_EQ(serve(kTwoBookings), "OK\r\nOK\r\n");
    EXPECT_EQ(bookings, 2);
    EXPECT_EQ(till.calls.filter("cash [10.00]").size(), 1);
    EXPECT_EQ(serve(kTwoBookings), "OK\r\nOK\r\n");
    EXPECT_EQ(bookings, 4);
}

// Every line is served, whatever an earlier one answered: sent again, a booking done between two
// that were not is the one not done again, and a sale's lines go with its payment.
TEST_F(Exchange, AFileSentAgainServesAgainEveryCommandNotDone) {
    const char* const kFile = "INOUTCASH:SUM=10.00;\r\nSALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5;\r\n"
                              "INOUTCASH:SUM=-1.00;\r\nSALE:PLU=2;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5;\r\n";
    till.cashInOutResult = 0;  // refused
    till.paymentStores = true;
    int payments = 0;
    till.onEntry = [&](const QString& text) {
        if (text.startsWith(u'/')) till.paymentStores = ++payments == 1;
    };
    write(kCommandFileName, kFile);
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName), toCp1257(QStringLiteral("Nepareiza summa !!!\r\nOK\r\nOK\r\nNepareiza summa !!!\r\nOK\r\n"
                                                            "Nav ievadīta summa !!!\r\n")));
    till.cashInOutResult = 1;
    till.paymentStores = true;
    till.onEntry = nullptr;
    till.lines = 0;  // the sale its refused payment left open annulled meanwhile
    till.calls.clear();
    write(kCommandFileName, kFile);
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName), "OK\r\nOK\r\nOK\r\nOK\r\nOK\r\nOK\r\n");
    EXPECT_EQ(till.calls.filter("cash").size(), 2);
    EXPECT_EQ(till.calls.filter("enter 1").size(), 0);
    EXPECT_EQ(till.calls.filter("enter 2").size(), 1);
}

// The till ended inside the second of three commands, its cash booking left for the next start:
// that start answers the first as it was answered, the second as it settled it, and the third,
// never served, "Komanda netika izpildīta !!!", so the reply does not end in "OK" and the file comes again; sent again,
// only what was not done is done.
TEST_F(Exchange, AStartAnswersEveryLineOfTheFileItsTillEndedIn) {
    const char* const kFile = "INOUTCASH:SUM=10.00;\r\nINOUTCASH:SUM=-5.00;\r\nINOUTCASH:SUM=-1.00;\r\n";
    write(kCommandFileName, kFile);
    till.onCashInOut = [&] {
        if (!till.calls.last().startsWith("cash [][5.00]")) return 1;
        till.closingPending = true;
        platform::ui::endProgram(1);
        return -2;
    };
    EXPECT_THROW(ServeCommandFile(dir(), till), platform::ui::ProgramEnded);
    EXPECT_FALSE(exists(kReplyFileName));
    till.closingPending = false;
    till.calls.clear();

    // Nothing answers a file whose command under way was of another kind.
    EXPECT_FALSE(AnswerRecoveredReceipt(dir(), true, QStringLiteral("Čeks Nr 3 pabeigts pēc pārtraukuma !!!"), true));
    const QString booked = QStringLiteral("Inkasācija 5.00 pabeigta pēc pārtraukuma !!!");
    EXPECT_TRUE(AnswerRecoveredCashBooking(dir(), true, booked, true));
    EXPECT_EQ(read(kReplyFileName), toCp1257("OK\r\n" + booked + "\r\nOK\r\nKomanda netika izpildīta !!!\r\n"));
    EXPECT_FALSE(AnswerEndedCommandFile(dir()));  // answered once

    fs::remove(dir() / kReplyFileName);
    write(kCommandFileName, kFile);
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName), "OK\r\nOK\r\nOK\r\n");
    EXPECT_EQ(till.calls.filter("cash"), QStringList{"cash [][1.00]"});
}

// Killed inside a command that left nothing to settle (no reply written, nothing on record but
// the journal): the start answers what was answered and the rest as never served.
TEST_F(Exchange, AStartAnswersAFileWhoseCommandLeftNothingToSettle) {
    write(kCommandFileName, "INOUTCASH:SUM=10.00;\r\nDISPLAY:LINE1=A;\r\nINOUTCASH:SUM=-1.00;\r\nOPENCASH:\r\n");
    till.onCashInOut = [&]() -> int {
        if (till.calls.last().startsWith("cash [][1.00]")) throw platform::ui::ProgramEnded(-1);  // as a kill
        return 1;
    };
    EXPECT_THROW(ServeCommandFile(dir(), till), platform::ui::ProgramEnded);
    EXPECT_FALSE(exists(kReplyFileName));
    EXPECT_TRUE(AnswerEndedCommandFile(dir()));
    EXPECT_EQ(read(kReplyFileName), toCp1257(QStringLiteral("OK\r\nOK\r\nKomanda netika izpildīta !!!\r\nKomanda netika izpildīta !!!\r\n")));
}

// A file whose every line was answered "OK" is a done request: the same lines sent again, with
// nothing between, are the next customer's sale or the next cash put in, and are done again. A
// blank line asks for nothing and is not answered, so a file ending in one is such a file. One
// line answered otherwise (a keyword no command knows, a line refused) after the money was done
// makes the reply one the driving program sends the file again for: sent right after it, the
// money is not done a second time, and the line is answered as before.
TEST_F(Exchange, TheSameLinesAfterAReplyAllOkAreANewRequestAndAfterAnyOtherReplyTheFileSentAgain) {
    const struct {
        const char* lastLine;
        const char* answer;  // none: the line is not answered
        int moneyDone;       // times the money is done by the file served twice
    } lastLines[] = {{"", nullptr, 2}, {" \t", nullptr, 2}, {"BEEP:", "Nezināma komanda !!!", 1},
                     {"SALE:QNTY=1;", "Nav artikula !!!", 1}};
    for (const auto& last : lastLines) {
        for (const char* const money : {"SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n", "INOUTCASH:SUM=20.00;\r\n"}) {
            const std::string file = std::string(money) + last.lastLine + "\r\n";
            SCOPED_TRACE(file);
            fs::remove(dir() / kCommandJournalFile);
            till.calls.clear();
            const int moneyLines = std::string(money).find("PAYM") != std::string::npos ? 2 : 1;
            const std::string answered = [&] {
                std::string reply;
                for (int line = 0; line < moneyLines; ++line) reply += "OK\r\n";
                return last.answer ? reply + toCp1257(QString::fromUtf8(last.answer)) + "\r\n" : reply;
            }();
            for (int request = 0; request < 2; ++request) {
                write(kCommandFileName, file);
                EXPECT_TRUE(ServeCommandFile(dir(), till));
                EXPECT_EQ(read(kReplyFileName), answered);
            }
            EXPECT_EQ(till.calls.filter("enter /0=10.00").size() + till.calls.filter("cash [20.00]").size(), last.moneyDone);
            EXPECT_EQ(till.calls.filter("enter 1").size(), std::string(money).find("PAYM") != std::string::npos ? last.moneyDone : 0);
        }
    }
}

// The till ended between writing a reply not all "OK" and its journal's saying the file was
// answered. The start finds the reply there and writes nothing, and the file the driving program
// sends right after that reply is the same file sent again: its money is not done twice.
TEST_F(Exchange, AFileWhoseReplyWasWrittenJustBeforeTheEndIsSentAgainNotDoneTwice) {
    const std::string file = "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\nBEEP:\r\n";
    const std::string answered = "OK\r\nOK\r\n" + toCp1257(QStringLiteral("Nezināma komanda !!!")) + "\r\n";
    // A directory in the reply's place keeps the reply from being written: the journal is left as
    // it stood the moment before, and the reply is put there as the till would have written it.
    fs::create_directories(dir() / kReplyFileName / "held");
    write(kCommandFileName, file);
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    fs::remove_all(dir() / kReplyFileName);
    fs::remove(dir() / (std::string(kReplyFileName) + ".part"));
    write(kReplyFileName, answered);

    EXPECT_FALSE(AnswerEndedCommandFile(dir()));
    EXPECT_EQ(read(kReplyFileName), answered);
    EXPECT_EQ(serve(file), answered);
    EXPECT_EQ(till.calls.filter("enter /0=10.00").size(), 1);
    EXPECT_EQ(till.calls.filter("enter 1").size(), 1);
}

// Blank lines among a receipt's lines ask for nothing: not answered, and the payment pays. A file
// of blank lines alone is answered, line by line, as lines no command knows.
TEST_F(Exchange, BlankLinesAreNoCommandsButAFileOfThemAloneIsAnswered) {
    EXPECT_EQ(serve("\r\nSALE:PLU=1;QNTY=1;\r\n\r\n  \r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n\r\n"), "OK\r\nOK\r\n");
    EXPECT_EQ(till.calls.filter("enter /0=10.00").size(), 1);
    EXPECT_EQ(till.lastStored, 1);
    EXPECT_EQ(serve("\r\n \r\n"), toCp1257(QStringLiteral("Nezināma komanda !!!\r\nNezināma komanda !!!\r\n")));
}

// A DISC refused (the cashier at work without the right to give one) stops its file's payment,
// and the lines after it are not entered at a discount other than it asks: the receipt left open
// holds the lines before it alone. Sent again once the right is held, the file enters the lines
// after the DISC at its discount, each line once, and pays.
TEST_F(Exchange, ALineAfterARefusedDiscountWaitsForTheFileSentAgainWithTheDiscountGiven) {
    const std::string kFile = "SALE:PLU=1;QNTY=1;\r\nDISC:PRC=10;\r\nSALE:PLU=2;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n";
    till.rights.discount = false;
    const std::string refused = serve(kFile);
    EXPECT_EQ(refused, toCp1257(QStringList{"OK", RightRefusal(till.rights, CashierRight::Discount), messages::kRindaNavPievienota,
                                            messages::kAtlaideNavDota, messages::kRindaNavPievienota, messages::kCeksBezRindas}
                                    .join("\r\n") +
                                "\r\n"));
    EXPECT_EQ(till.entered, QStringList{"1"});
    EXPECT_EQ(till.calls.filter("enter /").size(), 0);
    till.rights.discount = true;
    EXPECT_EQ(serve(kFile), "OK\r\nOK\r\nOK\r\nOK\r\n");
    EXPECT_EQ(till.entered, (QStringList{"1", "2"}));
    const qsizetype discount = till.calls.indexOf("discount 10");
    ASSERT_GE(discount, 0) << till.calls.join(" ; ").toStdString();
    EXPECT_GT(till.calls.indexOf("enter 2"), discount) << till.calls.join(" ; ").toStdString();
    EXPECT_EQ(till.calls.filter("enter /0=10.00").size(), 1);
    EXPECT_EQ(till.lastStored, 1);
}

// A file that left a money command undone counts as sent again only as the next command file
// after its reply, RESET files alone between: once the driving program sends anything else, it
// has gone on, and the same lines later are done whole.
TEST_F(Exchange, AFileLeftUndoneIsSentAgainOnlyBeforeAnyOtherFile) {
    const char* const kTwoBookings = "INOUTCASH:SUM=10.00;\r\nINOUTCASH:SUM=-5.00;\r\n";
    const struct {
        const char* between;  // files the driving program sends between the reply and the lines again
        int bookedAgain;      // bookings of 10.00 made by the lines sent again
    } cases[] = {{nullptr, 0},
                 {"RESET:\r\n", 0},
                 {"RESET:\r\n\r\n", 0},  // a blank line is no command
                 {"DISPLAY:LINE1=A;\r\n", 1},
                 {"RESET:\r\nDISPLAY:LINE1=A;\r\n", 1},
                 {"\r\n", 1}};  // answered, not "OK": a file of its own
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between ? c.between : "nothing");
        fs::remove(dir() / kCommandJournalFile);
        till.calls.clear();
        till.onCashInOut = [&] { return till.calls.last().startsWith("cash [][5.00]") && till.calls.filter("cash [][5.00]").size() == 1 ? 0 : 1; };
        write(kCommandFileName, kTwoBookings);
        EXPECT_TRUE(ServeCommandFile(dir(), till));
        EXPECT_EQ(read(kReplyFileName), toCp1257(QStringLiteral("OK\r\nNepareiza summa !!!\r\n")));
        if (c.between) {
            write(kCommandFileName, c.between);
            EXPECT_TRUE(ServeCommandFile(dir(), till));
        }
        write(kCommandFileName, kTwoBookings);
        EXPECT_TRUE(ServeCommandFile(dir(), till));
        EXPECT_EQ(read(kReplyFileName), "OK\r\nOK\r\n");
        EXPECT_EQ(till.calls.filter("cash [10.00]").size(), 1 + c.bookedAgain);
        EXPECT_EQ(till.calls.filter("cash [][5.00]").size(), 2);
    }
}

// A return whose payment was not answered "OK", left open with its refund paid out: the RESET the
// careful program sends next, or one that follows the payment in the same file, registers it (a
// receipt stored), and the file sent again after a RESET answers its lines "OK" without paying
// anything out again. A RESET that annulled it leaves the payment to be made again.
TEST_F(Exchange, APaymentWhoseReceiptTheResetStoredIsDoneWhenItsFileComesAgain) {
    const std::string kReturn = "RETURN:PLU=1;QNTY=1;\r\nPAYM:MEDIA=1;AMOUNT=2.15;\r\n";
    const std::string kNotPaid = toCp1257(QStringLiteral("OK\r\nNav ievadīta summa !!!\r\n"));
    for (const bool resetInTheFile : {false, true}) {
        for (const bool registered : {true, false}) {
            SCOPED_TRACE(std::string(resetInTheFile ? "RESET in the file, " : "RESET on its own, ") +
                         (registered ? "registered" : "annulled"));
            fs::remove(dir() / kCommandJournalFile);
            till.calls.clear();
            till.paymentStores = false;
            till.onEntry = [&](const QString& text) {
                if (text.startsWith(u'/')) till.lines = 1;
                if (text != QStringLiteral("--")) return;
                if (registered && till.lines) ++till.lastStored;  // only an open return is registered
                till.lines = 0;
            };
            const std::string file = resetInTheFile ? kReturn + "RESET:\r\n" : kReturn;
            EXPECT_EQ(serve(file), resetInTheFile ? kNotPaid + "OK\r\n" : kNotPaid);
            EXPECT_EQ(serve("RESET:\r\n"), "OK\r\n");
            till.paymentStores = true;
            EXPECT_EQ(serve(file), resetInTheFile ? "OK\r\nOK\r\nOK\r\n" : "OK\r\nOK\r\n");
            EXPECT_EQ(till.calls.filter("enter /1=2.15").size(), registered ? 1 : 2) << till.calls.join(" ; ").toStdString();
        }
    }
}

// A return the terminal refunded part of, left open by its payment: the file sent again (right
// after, or after a RESET, which leaves the return open too) does not enter the return's lines a
// second time, however its payment fares; its payment is served again, and the till pays no
// refund twice (the payment entry pays only the rest). Any other file between, and the same lines
// are a new return.
TEST_F(Exchange, AFileWhosePaymentLeftAReturnRefundedInPartIsSentAgainWithoutItsLines) {
    const std::string kReturn = "RETURN:PLU=1;QNTY=3;\r\nPAYM:MEDIA=1;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n";
    const QString left = QStringLiteral("Kartē jau atmaksāts 2.00, atgriešanas čekam jāatmaksā vēl 2.47 !!!");
    const std::string kLeftOpen = toCp1257("OK\r\n" + messages::kDalejiAtmaksats + left + "\r\n");
    const struct {
        const char* between;
        int returnsEntered;
    } cases[] = {{nullptr, 1}, {"RESET:\r\n", 1}, {"DISPLAY:LINE1=A;\r\n", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between ? c.between : "nothing");
        fs::remove(dir() / kCommandJournalFile);
        till.calls.clear();
        till.paymentStores = false;
        till.mode = 1;
        till.onEntry = [&](const QString& text) {
            if (!text.startsWith(u'/') && text != QStringLiteral("--")) ++till.lines;
            till.leftToPay = till.lines ? left : QString();
        };
        EXPECT_EQ(serve(kReturn), kLeftOpen);
        if (c.between) serve(c.between);
        EXPECT_EQ(serve(kReturn), kLeftOpen);
        EXPECT_EQ(till.calls.filter("enter 3*1").size(), std::size_t(c.returnsEntered)) << till.calls.join(" ; ").toStdString();
        EXPECT_EQ(till.calls.filter("enter /1=2.00/1=2.47").size(), 2u);
        // Once more, right after: still without its lines.
        EXPECT_EQ(serve(kReturn), kLeftOpen);
        EXPECT_EQ(till.calls.filter("enter 3*1").size(), std::size_t(c.returnsEntered));
        till.lines = 0;
    }
}

// A file whose payment was refused because one of its lines no command knows leaves its receipt open
// with the line it entered. Sent again at once, or after a RESET the annulment of which was held
// back, it does not enter that line a second time: its payment is refused again, and the receipt
// holds the line once. After the receipt was annulled (a RESET, the cashier), the file sent again
// enters its line again.
TEST_F(Exchange, AFileWhosePaymentAMissingLineStoppedIsSentAgainWithoutItsLinesEntered) {
    const std::string kFile = "SALE:PLU=1;QNTY=1;\r\nSale:PLU=2;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5;\r\n";
    const std::string kRefused =
        toCp1257(QStringLiteral("OK\r\n") + messages::kNezinamaKomanda + "\r\n" + messages::kCeksBezRindas + "\r\n");
    const struct {
        const char* name;
        const char* between;
        bool annuls;  // the receipt left open is annulled between the two
        int entered;
    } cases[] = {
        {"at once", nullptr, false, 1},
        {"after a RESET held back", "RESET:\r\n", false, 1},
        {"after a RESET", "RESET:\r\n", true, 2},
        {"after the cashier's annulment", nullptr, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir() / kCommandJournalFile);
        till.calls.clear();
        till.lines = 0;
        till.mode = 0;
        till.onEntry = [&](const QString& text) {
            if (text == QStringLiteral("--") && c.annuls) till.lines = 0;
        };
        EXPECT_EQ(serve(kFile), kRefused);
        ASSERT_EQ(till.lines, 1);
        if (c.between) serve(c.between);
        if (!c.between && c.annuls) till.lines = 0;
        EXPECT_EQ(serve(kFile), kRefused);
        EXPECT_EQ(till.calls.filter("enter 1").size(), std::size_t(c.entered)) << till.calls.join(" ; ").toStdString();
        EXPECT_EQ(till.lines, 1);
        EXPECT_TRUE(till.calls.filter("enter /").isEmpty());
        // Once more, right after: the line still entered once more at most.
        EXPECT_EQ(serve(kFile), kRefused);
        EXPECT_EQ(till.calls.filter("enter 1").size(), std::size_t(c.entered));
    }
}

// A file whose payment was refused leaves its receipt open with its lines. The file put right (other
// lines, as many of them) sent without a RESET is a new request: its lines do not go on top of the
// first file's, which it would pay as its own (the first loaf twice); each is refused naming why,
// and its payment with them. After the RESET it is served in full, each loaf once. A file of
// payments alone still pays the receipt left open.
TEST_F(Exchange, AFileNotSentAgainDoesNotBookTheLinesARefusedPaymentLeftAsItsOwn) {
    const std::string kMistyped = "SALE:PLU=1;QNTY=1;\r\nSale:PLU=2;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5;\r\n";
    const std::string kPutRight = "SALE:PLU=1;QNTY=1;\r\nSALE:PLU=2;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5;\r\n";
    const QString notOnIt = messages::kCitaFailaCeks + "\r\n" + messages::kRindaNavPievienota + "\r\n";
    till.onEntry = [&](const QString& text) {
        if (text == QStringLiteral("--")) till.lines = 0;
    };
    ASSERT_EQ(serve(kMistyped), toCp1257("OK\r\n" + messages::kNezinamaKomanda + "\r\n" + messages::kCeksBezRindas + "\r\n"));
    EXPECT_EQ(serve(kPutRight), toCp1257(notOnIt + notOnIt + messages::kCeksBezRindas + "\r\n"));
    EXPECT_EQ(till.lines, 1);
    EXPECT_EQ(till.calls.filter("enter 1").size(), 1);
    EXPECT_TRUE(till.calls.filter("enter /").isEmpty());
    // Sent again as it is, the same.
    EXPECT_EQ(serve(kPutRight), toCp1257(notOnIt + notOnIt + messages::kCeksBezRindas + "\r\n"));
    EXPECT_EQ(till.lines, 1);
    EXPECT_EQ(serve("RESET:\r\n"), "OK\r\n");
    EXPECT_EQ(serve(kPutRight), "OK\r\nOK\r\nOK\r\n");
    EXPECT_EQ(till.calls.filter("enter 1").size(), 2);  // once on the receipt annulled, once on the one paid
    EXPECT_EQ(till.calls.filter("enter 2").size(), 1);
    EXPECT_EQ(till.calls.filter("enter /").size(), 1);

    // A file of payments alone names no goods of its own: it pays what the refused payment left.
    till.calls.clear();
    ASSERT_EQ(serve(kMistyped), toCp1257("OK\r\n" + messages::kNezinamaKomanda + "\r\n" + messages::kCeksBezRindas + "\r\n"));
    EXPECT_EQ(serve("PAYM:MEDIA=0;AMOUNT=5;\r\n"), "OK\r\n");
    EXPECT_EQ(till.lines, 0);
    // The receipt paid, the lines refused no more.
    EXPECT_EQ(serve(kPutRight), "OK\r\nOK\r\nOK\r\n");
}

// A payment refused for any reason (a short amount, a card declined) leaves its receipt open with
// the file's lines: the file sent again enters none of them a second time, and pays the receipt
// once. The lines the cashier put on the receipt since, after the file's, keep it the same receipt;
// one annulled since is not, and the file sent again is served in full.
TEST_F(Exchange, AFileWhosePaymentWasRefusedIsSentAgainWithoutItsLinesEnteredTwice) {
    const std::string kFile = "SALE:PLU=1;QNTY=1;\r\nSALE:PLU=2;QNTY=2;\r\nPAYM:MEDIA=1;AMOUNT=5;\r\n";
    const struct {
        const char* name;
        bool cardRefused;
        std::function<void(FakeTill&)> between;
        int entered;  // times line 1 went on a receipt
    } cases[] = {
        {"short", false, nullptr, 1},
        {"card declined", true, nullptr, 1},
        {"a line the cashier added", false, [](FakeTill& t) { t.EnterItemText("3"); }, 1},
        {"annulled by the cashier", false, [](FakeTill& t) { t.lines = 0; }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir() / kCommandJournalFile);
        till = FakeTill{};
        till.paymentStores = false;
        till.cardRefused = c.cardRefused;
        const std::string refused = serve(kFile);
        ASSERT_NE(refused.substr(refused.size() - 4), "OK\r\n");
        ASSERT_EQ(till.lines, 2);
        if (c.between) c.between(till);
        till.paymentStores = true;
        EXPECT_EQ(serve(kFile), "OK\r\nOK\r\nOK\r\n");
        EXPECT_EQ(till.calls.filter("enter 1").size(), c.entered) << till.calls.join(" ; ").toStdString();
        EXPECT_EQ(till.calls.filter("enter 2*2").size(), c.entered);
        EXPECT_EQ(till.calls.filter("enter /").size(), 2);
    }
}

// With a return the terminal refunded part of open, the host sends its next sale instead of the
// rest, paid in cash equal to the rest. The sale's line and payment are refused and nothing is paid:
// the return stays open for the rest, also when the file is sent again at once or after a RESET.
// The host's payment of the rest registers the return, and the sale file sent after it is a new
// request, sold once.
TEST_F(Exchange, ASaleFileWithAReturnLeftOpenPaysNothingAndIsSoldOnceAfterTheRest) {
    const std::string kSale = "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.47;\r\n";
    const QString left = QStringLiteral("Kartē jau atmaksāts 2.00, atgriešanas čekam jāatmaksā vēl 2.47 !!!");
    const std::string kRefused = toCp1257(messages::kJauktsCeks + "\r\n" + messages::kJauktsCeks + "\r\n");
    const struct {
        const char* between;  // what the host sends before the rest
        std::string answer;
    } cases[] = {{nullptr, ""},
                 {"RESET:\r\n", toCp1257(messages::kDalejiAtmaksats + left + "\r\n")},
                 {kSale.c_str(), kRefused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between ? c.between : "nothing");
        fs::remove(dir() / kCommandJournalFile);
        till.calls.clear();
        till.lastStored = 0;
        till.mode = 1;
        till.lines = 1;
        till.leftToPay = left;
        // Every payment entered stores its receipt.
        till.onEntry = [&](const QString& text) {
            if (text.startsWith(u'/')) {
                till.lines = 0;
                till.leftToPay.clear();
            } else if (text != QStringLiteral("--")) {
                ++till.lines;
            }
        };
        EXPECT_EQ(serve(kSale), kRefused);
        if (c.between) {
            EXPECT_EQ(serve(c.between), c.answer);
        }
        EXPECT_EQ(till.lastStored, 0);
        EXPECT_TRUE(till.calls.filter("enter /").isEmpty()) << till.calls.join(" ; ").toStdString();
        EXPECT_EQ(serve("PAYM:MEDIA=0;AMOUNT=0;\r\n"), "OK\r\n");
        EXPECT_EQ(serve(kSale), "OK\r\nOK\r\n");
        EXPECT_EQ(till.lastStored, 2);
        EXPECT_EQ(till.calls.filter("enter 1").size(), 1u) << till.calls.join(" ; ").toStdString();
        EXPECT_EQ(till.calls.filter("enter /0=2.47").size(), 1u);
    }
}

// A payment that stored its receipt but left money for a person to settle is answered with that
// message, not "OK": the file sent again right after is answered "OK" with nothing done twice.
TEST_F(Exchange, APaymentDoneButAnsweredAsUnsettledIsNotDoneAgainWhenItsFileComesAgain) {
    const QString unsettled = QStringLiteral("NEZINĀMS IZNĀKUMS: Priekšapmaksas kartes pieprasījums pārtraukts !!!");
    till.onEntry = [&](const QString& text) {
        if (text.startsWith(u'/')) till.ShowPazinojums(unsettled);
    };
    const std::string kSale = "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.15;\r\n";
    EXPECT_EQ(serve(kSale), toCp1257("OK\r\n" + unsettled + "\r\n" + unsettled + "\r\n"));
    EXPECT_EQ(serve(kSale), "OK\r\nOK\r\n");
    EXPECT_EQ(till.lastStored, 1);
}

// Without its journal a command cut short would go unanswered, or be done twice when the file came
// again: a journal that cannot be written leaves the file undone, and says why.
TEST_F(Exchange, AJournalThatCannotBeWrittenLeavesTheFileUndone) {
    fs::create_directories(dir() / (std::string(kCommandJournalFile) + ".part"));  // in the way of every write
    write(kCommandFileName, "DISPLAY:LINE1=A;\r\nINOUTCASH:SUM=10.00;\r\n");
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_EQ(read(kReplyFileName),
              toCp1257(JournalNotWrittenMessage() + "\r\nKomanda netika izpildīta !!!\r\nKomanda netika izpildīta !!!\r\n"));
    EXPECT_TRUE(till.calls.filter("cash").isEmpty());
    EXPECT_TRUE(till.calls.filter("display").isEmpty());
}

// A sale killed once counted; the journal then spoiled, emptied, removed, or left as it stood after the
// previous file (a write of it lost): the start that finishes the receipt answers the driving
// program from what the receipt's own record says, a waiting program, whatever the journal holds.
// With no program waiting nothing is written.
TEST_F(Exchange, ASettledReceiptIsAnsweredWhateverTheJournalHolds) {
    const QString finished = QStringLiteral("Čeks Nr 3 pabeigts pēc pārtraukuma !!!");
    write(kCommandFileName, "DISPLAY:LINE1=A;\r\n");
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    const std::string older = read(kCommandJournalFile);
    const struct {
        const char* name;
        std::string journal;
    } journals[] = {{"spoiled", "{\"serving\":{\"lines\":[\"SALE:PL"}, {"emptied", ""}, {"older", older}, {"none", {}}};
    for (const auto& j : journals) {
        SCOPED_TRACE(j.name);
        fs::remove(dir() / kReplyFileName);
        write(kCommandFileName, "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n");
        till.onEntry = [](const QString& text) {
            if (text.startsWith(u'/')) throw platform::ui::ProgramEnded(-1);  // as a kill once counted
        };
        EXPECT_THROW(ServeCommandFile(dir(), till), platform::ui::ProgramEnded);
        till.onEntry = nullptr;
        if (std::string(j.name) == "none") fs::remove(dir() / kCommandJournalFile);
        else write(kCommandJournalFile, j.journal);
        EXPECT_FALSE(AnswerRecoveredReceipt(dir(), true, finished, false));
        EXPECT_FALSE(exists(kReplyFileName));
        EXPECT_TRUE(AnswerRecoveredReceipt(dir(), true, finished, true));
        EXPECT_EQ(read(kReplyFileName), toCp1257(finished + "\r\nOK\r\n"));
        EXPECT_FALSE(AnswerRecoveredReceipt(dir(), true, finished, true));  // answered once
    }
    // The journal holding the last file taken as answered: the program has its answer, though its
    // reply file is gone and the receipt's record was not yet told so.
    fs::remove(dir() / kReplyFileName);
    write(kCommandFileName, "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n");
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    fs::remove(dir() / kReplyFileName);
    EXPECT_FALSE(AnswerRecoveredReceipt(dir(), true, finished, true));
    EXPECT_FALSE(exists(kReplyFileName));
}

// What a start left to a person after the driving program already had its answer reaches the
// program with its next command file: each line answered with it and nothing done, so that a
// program acting on its earlier answer (a RESET, then the file again) stops. Told once: the file
// after that is served. Two starts' texts are told together.
TEST_F(Exchange, WhatAStartLeftToAPersonAnswersTheNextFileWhichIsNotServed) {
    const QString notCancelled = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes maksājumu 2.00 atcelt neizdevās !!!");
    const QString unanswered = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes atmaksa 2.15 pārtraukta !!!");
    // Known outcomes said beside them are not owed.
    OweUnknownOutcome(dir(), notCancelled + u'\n' + QStringLiteral("Čeks Nr 3 anulēts pēc pārtraukuma !!!"));
    OweUnknownOutcome(dir(), unanswered);
    OweUnknownOutcome(dir(), notCancelled);
    EXPECT_EQ(serve("RESET:\r\nSALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.15;\r\n"),
              toCp1257(notCancelled + "\r\n" + unanswered + "\r\n" + notCancelled + "\r\n" + notCancelled + "\r\n" +
                       notCancelled + "\r\n"));
    EXPECT_TRUE(till.calls.isEmpty()) << till.calls.join(" ; ").toStdString();
    EXPECT_FALSE(exists(kOwedNoticeFile));
    EXPECT_EQ(serve("OPENCASH:\r\n"), "OK\r\n");
    // Nothing of unknown outcome, nothing owed.
    OweUnknownOutcome(dir(), QStringLiteral("Čeks Nr 3 anulēts pēc pārtraukuma !!!"));
    EXPECT_FALSE(exists(kOwedNoticeFile));
}

// Two card requests of one amount whose cancellations were left unanswered: the cashier's messages
// are kept per request, and so is the notice owed to the driving program. Told by a start, and by
// the start after it (killed before the reply), it holds both lines, each once; the file it
// answers is not served, so the program sends it again, and that file is served.
TEST_F(Exchange, TheNoticeOwedIsKeptPerRequestEachToldOnce) {
    const QString unanswered = QStringLiteral("NEZINĀMS IZNĀKUMS: Kartes maksājuma 2.00 atcelšana pārtraukta !!!");
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("request-1"), unanswered));
    ASSERT_TRUE(KeepUntold(dir(), QStringLiteral("request-2"), unanswered));
    for (int start = 0; start < 2; ++start) {
        // As a start tells it: with the receipt's outcome, then what is on record once more.
        OweUnknownOutcome(dir(), JoinMessages(UntoldMessages(dir()) << QStringLiteral("Čeks Nr 3 anulēts pēc pārtraukuma !!!")));
        OweUnknownOutcome(dir(), JoinMessages(UntoldMessages(dir())));
    }
    EXPECT_EQ(OwedNotice(dir()), (QStringList{unanswered, unanswered}));
    const std::string file = "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.00;\r\n";
    const std::string told = toCp1257(unanswered + "\r\n");
    EXPECT_EQ(serve(file), told + told + told + told);
    EXPECT_TRUE(till.calls.isEmpty()) << till.calls.join(" ; ").toStdString();
    // The cashier's box closed meanwhile: nothing is owed again.
    MarkTold(dir(), unanswered);
    OweUnknownOutcome(dir(), JoinMessages(UntoldMessages(dir())));
    EXPECT_EQ(serve(file), "OK\r\nOK\r\n");
}

// A journal spoiled after it was written that still parses, each with one line number out of what
// its writers make, or the line under way not the one its reply runs to: it reads as one that does
// not parse. The start's answer of an ended file then answers nothing from it (never a line the
// file did not have, nor a line done as cut short), and a payment's receipt stored at the start
// looks for no line past the file's end.
TEST_F(Exchange, AJournalNamingALineItsFileDoesNotHaveReadsAsNone) {
    write(kCommandFileName, "SALE:PLU=1;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=10.00;\r\n");
    EXPECT_TRUE(ServeCommandFile(dir(), till));
    EXPECT_TRUE(JournalReadable(QJsonDocument::fromJson(QByteArray::fromStdString(read(kCommandJournalFile))).object()));
    const char* const served = R"("serving":{"lines":["SALE:PLU=1;QNTY=1;","PAYM:"],"answered":false)";
    const char* const resend = R"("resendLines":["SALE:PLU=1;QNTY=1;","PAYM:"])";
    const struct {
        const char* name;
        std::string journal;
    } journals[] = {
        {"reply from before the first line", R"({"serving":{"lines":["PAYM:"],"answered":false,"replied":-3}})"},
        {"reply past the end", R"({"serving":{"lines":["PAYM:"],"answered":false,"replied":2}})"},
        {"under way at the least int", R"({"serving":{"lines":["PAYM:"],"answered":false,"at":-2147483648}})"},
        {"under way before the first line", R"({"serving":{"lines":["PAYM:"],"answered":false,"at":-2}})"},
        {"under way past the end", R"({"serving":{"lines":["PAYM:"],"answered":false,"at":1}})"},
        {"under way at a line the reply has not reached", std::string("{") + served + R"(,"at":1,"replied":0}})"},
        {"under way at a line the reply has passed", std::string("{") + served + R"(,"at":0,"replied":1}})"},
        {"done past the end", std::string("{") + served + R"(,"done":[2]}})"},
        {"done before the first line", std::string("{") + served + R"(,"done":[-1]}})"},
        {"done half a line", std::string("{") + served + R"(,"done":[0.5]}})"},
        {"left open past the end", std::string("{") + served + R"(,"leftOpen":[5]}})"},
        {"done before past the end", std::string("{") + served + R"(},"doneBefore":[2]})"},
        {"kept file's done past its end", std::string("{") + resend + R"(,"resendDone":[2]})"},
        {"kept file's left open before its first line", std::string("{") + resend + R"(,"resendLeftOpen":[-1]})"},
        {"kept file's done with no kept file", R"({"resendDone":[0]})"},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.name);
        fs::remove(dir() / kReplyFileName);
        write(kCommandJournalFile, j.journal);
        EXPECT_FALSE(JournalReadable(QJsonDocument::fromJson(QByteArray::fromStdString(j.journal)).object()));
        const CommandJournal journal(dir());
        EXPECT_TRUE(journal.serving().lines.isEmpty());
        EXPECT_TRUE(journal.serving().answered);
        EXPECT_FALSE(AnswerEndedCommandFile(dir()));
        EXPECT_FALSE(exists(kReplyFileName));
        MarkOpenReceiptStored(dir());
        EXPECT_EQ(read(kCommandJournalFile), j.journal);  // left for the start to set aside
    }
}
