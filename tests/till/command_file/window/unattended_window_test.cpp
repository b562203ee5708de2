// The driven till when a device fails: with the fiscal-memory module silent, or the receipt
// printer gone from its line, every command still answers in "ret.pos", no message box opens
// (every message stands in the reply), and a failure that ends the program hands the reply back
// first. Each poll is run directly, so a program end is caught here rather than in the event loop.
#include "driven_till.h"

#include "codepage_1257.h"
#include "pending_receipt.h"

#include <QTest>

// Texts in failure output.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

namespace fs = std::filesystem;
using command_file::kCommandFileName;
using command_file::kReplyFileName;

enum class Fault { SilentModule, FailingPrinter };

struct Case {
    const char* name;
    const char* before;   // served while the devices still work
    const char* command;  // served with the device failing
    bool readsModule;     // the command needs the module: its failure is told in the reply
};

// Every command of the interface, each after what it needs to have something to do.
const Case kCases[] = {
    {"PRG", "", "PRG:PLU=9001;GNOS=Sula;CENA=1.50;", false},
    {"DISC", "", "DISC:PRC=10;", false},
    {"SALE", "", "SALE:PLU=4750001000017;QNTY=1;", false},
    {"RETURN", "", "RETURN:PLU=4750001000017;QNTY=1;", false},
    {"HEAD", "", "HEAD:MAKS=SIA Ābele;", false},
    {"PAYM", "SALE:PLU=4750001000017;QNTY=1;", "PAYM:MEDIA=0;AMOUNT=5.00;", true},
    {"DISPLAY", "", "DISPLAY:LINE1=Labdien;", false},
    {"CASHSUM", "", "CASHSUM:", true},
    {"INOUTCASH", "", "INOUTCASH:SUM=5;", true},
    {"OPENCASH", "", "OPENCASH:", false},
    {"LASTCHEQUE", "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=5.00;", "LASTCHEQUE:", true},
    {"RESET", "SALE:PLU=4750001000017;QNTY=1;", "RESET:", true},
    {"X_REPORT", "", "X_REPORT:", true},
    {"Z_REPORT", "", "Z_REPORT:", true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
void PrintTo(Fault fault, std::ostream* os) { *os << (fault == Fault::SilentModule ? "silent module" : "failing printer"); }

class UnattendedTill : public testsupport::TillWindowTest, public ::testing::WithParamInterface<std::tuple<Fault, Case>> {
protected:
    UnattendedTill() : TillWindowTest(driven_till::kTillOptions) {}

    struct Served {
        QStringList reply;
        bool answered = false;  // "ret.pos" was written
        bool programEnded = false;
    };

    // One poll of the window with this command file in place.
    Served serve(const QString& commands) {
        driven_till::putCommandFile(dir(), toCp1257(commands + "\r\n"));
        Served served;
        try {
            w().TimerFiskPrinterisTimer();
        } catch (const platform::ui::ProgramEnded&) {
            served.programEnded = true;
        }
        w().TimerFiskPrinteris->stop();
        served.answered = fs::exists(dir() / kReplyFileName) && !fs::exists(dir() / kCommandFileName);
        served.reply = command_file::DecodeCommandFile(testsupport::readFile(dir() / kReplyFileName));
        return served;
    }

    void failDevice(Fault fault) {
        if (fault == Fault::SilentModule) {
            fiscal->faults().arm("silent", 1'000'000);
        } else {
            printer->stop();
            printer.reset();  // the line is gone: every write to it fails
        }
    }
};

TEST_P(UnattendedTill, EveryCommandAnswersWithoutABox) {
    const auto& [fault, c] = GetParam();
    setupInteger("FiskPrinteris", 1);
    ASSERT_TRUE(startTill());
    w().TimerFiskPrinteris->stop();
    if (*c.before) {
        const Served prepared = serve(QString::fromUtf8(c.before));
        ASSERT_TRUE(prepared.answered && !prepared.programEnded) << prepared.reply.join(" | ").toStdString();
    }
    messages().clear();

    failDevice(fault);
    const Served served = serve(QString::fromUtf8(c.command));

    // A receipt whose number is taken and whose close not even an annulment could end is left to
    // the next start, which finishes it and answers the command file then.
    if (served.programEnded && std::filesystem::exists(dir() / kPendingReceiptFile)) {
        EXPECT_FALSE(served.answered) << c.name;
        EXPECT_TRUE(messages().texts().isEmpty()) << c.name << ": " << messages().texts().join(" | ").toStdString();
        w().RinduSkaits = 0;
        return;
    }
    EXPECT_TRUE(served.answered) << c.name;
    ASSERT_FALSE(served.reply.isEmpty()) << c.name;
    // A program end answers the command that ended it as such, unless its work was done first: a
    // Z report's day is closed before its next header fails to print, and the day is not to be
    // closed again.
    const bool doneBeforeTheEnd = fault == Fault::FailingPrinter && std::string(c.name) == "Z_REPORT";
    if (served.programEnded) {
        EXPECT_EQ(served.reply.back(), doneBeforeTheEnd ? QStringLiteral("OK") : QStringLiteral("Darbs tiek pārtraukts !!!"))
            << c.name;
    }
    EXPECT_FALSE(served.reply.back().isEmpty()) << c.name << ": " << served.reply.join(" | ").toStdString();
    EXPECT_TRUE(messages().texts().isEmpty()) << c.name << ": a box waits for nobody: " << messages().texts().join(" | ").toStdString();
    if (fault == Fault::SilentModule && c.readsModule) {
        EXPECT_TRUE(served.reply.filter(QStringLiteral("Problēmas ar fiskālo bloku !!!")).size() > 0)
            << c.name << ": " << served.reply.join(" | ").toStdString();
    }
    // Closing the window annuls an open receipt on the devices; with one of them failing that is
    // the till's end path, not this test's.
    fiscal->faults().disarm("silent");
    w().RinduSkaits = 0;
}

std::string caseName(const ::testing::TestParamInfo<UnattendedTill::ParamType>& info) {
    const auto& [fault, c] = info.param;
    return std::string(fault == Fault::SilentModule ? "SilentModule_" : "FailingPrinter_") + c.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, UnattendedTill,
                         ::testing::Combine(::testing::Values(Fault::SilentModule, Fault::FailingPrinter), ::testing::ValuesIn(kCases)),
                         caseName);

}  // namespace
