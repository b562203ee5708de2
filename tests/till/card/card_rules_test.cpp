// The card operation's rules that need no window: the cents a card operation sends, the
// cashier's texts, the card log line, the prompts' answers and the bank report's lines.
#include "bank_report.h"
#include "card_operation.h"
#include "card_slip.h"
#include "payvo.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

#include "test_environment.h"

namespace {

// One row for KartesSummaCentos and ParsniedzCekaSummu: a text of "/key=value" entries, the
// department, the receipt's amount, an optional row amount, the cents expected and whether those
// cents exceed the amount.
struct CentsCase {
    const char* itemText;
    int nodala;
    double amount;
    std::optional<double> row;
    double cents;
    bool overInSale;
};

// A receipt of 12.30 throughout.
TEST(CardAmount, CentsOfTheOperation) {
    // Only the "/1=" entry is charged, in either order ("/0=5.00/1=7.30" gives 730). Department 75
    // charges its own 5.00 as 500. A non-number gives 0. A given row amount wins over the first
    // "/1=" entry: row 10.30 gives 1030, not 200.
    const CentsCase cases[] = {
        {"/1=12.30", 0, 12.30, {}, 1230, false},
        {"/0=5.00/1=7.30", 0, 12.30, {}, 730, false},
        {"/1=7.30/0=5.00", 0, 12.30, {}, 730, false},
        {"/1=15.00", 0, 12.30, {}, 1500, true},
        {"/1=12.301", 0, 12.30, {}, 1230, false},  // a residue of 0.001 or less passes
        {"/1=12.302", 0, 12.30, {}, 1230, false},  // whole cents
        {"", 0, 12.30, {}, 1230, false},           // no card row typed: the amount given
        {"/1=12.30", 75, 5.00, {}, 500, false},    // a prepaid line: its own amount whatever the field holds
        {"/1=abc", 0, 12.30, {}, 0, false},
        // A card row charged with its own amount, not the first row's.
        {"/1=5.00/0=2.30/1=5.00", 0, 12.30, 5.00, 500, false},
        {"/1=2.00/1=10.30", 0, 12.30, 10.30, 1030, false},
    };
    for (const CentsCase& c : cases) {
        const double cents = KartesSummaCentos(c.itemText, c.nodala, c.amount, c.row);
        EXPECT_EQ(cents, c.cents) << c.itemText;
        // The over flag is checked on the cents just returned, so a wrong cents value can fail
        // both expectations.
        EXPECT_EQ(ParsniedzCekaSummu(cents, c.amount), c.overInSale) << c.itemText;
    }
    // A tenth of a cent over does not count: 1230.1 against 12.30 is not over.
    EXPECT_FALSE(ParsniedzCekaSummu(1230.1, 12.30));  // 12.301 against 12.30
    // Cents against a total in cents: one summed from lines is the amount it shows.
    EXPECT_FALSE(ParsniedzCekaSummu(1230, 12.30));
    EXPECT_TRUE(ParsniedzCekaSummu(1231, 12.30));
    // 0.70 + 0.10 is not exactly 0.80 as a double, yet 80 cents is not over it and 81 is.
    EXPECT_FALSE(ParsniedzCekaSummu(80, 0.70 + 0.10));
    EXPECT_TRUE(ParsniedzCekaSummu(81, 0.70 + 0.10));
    // The amount acts as if rounded to the nearest cent: 0.796 counts as 80, so 80 is not over,
    // while 0.794 counts as 79, so 80 is.
    EXPECT_FALSE(ParsniedzCekaSummu(80, 0.796));
    EXPECT_TRUE(ParsniedzCekaSummu(80, 0.794));
}

// The figure fills eight characters after the currency code ("EUR" + "   -4.47"). A value that
// shows as 0.00 carries no minus sign.
TEST(CardAmount, TheDisplayLineShowsTheAmountWithoutASignOfNothing) {
    EXPECT_EQ(KartesDisplejaSumma("EUR", 2.15), "EUR    2.15");
    EXPECT_EQ(KartesDisplejaSumma("EUR", -4.47), "EUR   -4.47");
    EXPECT_EQ(KartesDisplejaSumma("EUR", -0.001), "EUR    0.00");
}

// The field holds whole cents: "12.9" reads as 12, with the fraction dropped. An empty field gives
// nothing, and a comma makes the text unreadable.
TEST(CardAmount, TheAmountFieldIsWholeCents) {
    EXPECT_EQ(ReadSumma("1230"), 1230);
    EXPECT_EQ(ReadSumma("12.9"), 12);
    EXPECT_EQ(ReadSumma(""), std::nullopt);
    EXPECT_EQ(ReadSumma("12,30"), std::nullopt);
}

// Values with no text give an empty string, as state 0 and 8 and result -1 and 6 do.
// OutcomeMessage appends a line feed, the code, "-" and the terminal's message to the text.
TEST(CardTexts, StatesResultsAndReaderCodes) {
    EXPECT_EQ(TerminalStateText(0), "");
    EXPECT_EQ(TerminalStateText(1), "Termināls ir aizņemts (1) !!!");
    EXPECT_EQ(TerminalStateText(5), "Nav atbildes no termināla (5) !!!");
    EXPECT_EQ(TerminalStateText(7), "Nezināma kļūda (7) !!!");
    EXPECT_EQ(TerminalStateText(8), "");
    EXPECT_EQ(TransactionResultText(-1), "");
    EXPECT_EQ(TransactionResultText(1), "Tranzakcija kancelēta (1) !!!");
    EXPECT_EQ(TransactionResultText(5), "Autorizācijas kļūda (5) !!!");
    EXPECT_EQ(TransactionResultText(6), "");
    EXPECT_EQ(OutcomeMessage("Nav korekta summa (2) !!!", 51, "DECLINED"), "Nav korekta summa (2) !!!\n51-DECLINED");

    // -1001 and -1002 share one text. Codes with no text of their own (-1008, -1016) come back as
    // a generic text ending in the code.
    const std::pair<int, const char*> reader[] = {
        {-1001, "seriālā porta statusa kļūda"},
        {-1002, "seriālā porta statusa kļūda"},
        {-1003, "seriāla porta atvēršanas kļūda-kļūdains seriālā porta numurs"},
        {-1004, "PIN ievades ierīce neatbild(komunikācijas problēma)"},
        {-1008, " Kļūda -1008"},
        {-1011, "saņemta kļūdaina pakete no EFT servera"},
        {-1016, " Kļūda -1016"},
    };
    for (const auto& [code, text] : reader) EXPECT_EQ(ChipErrorText(code), QString::fromUtf8(text)) << code;
}

// What the control reports after a request, StatusCode zeroed before it: the terminal's answers
// (approved, "888", another code) and requests the terminal never took (no acknowledgement, and a
// NAK to every send, a write that put nothing on the line or no port to send on) are known; an
// exchange that failed after the request was acknowledged (a link code), ended with no answer
// (StatusCode still 0), or a request sent with no acknowledgement may have been done.
TEST(CardTexts, ALostAnswerIsToldFromAnAnswerAndFromARequestNeverTaken) {
    // lost is whether AnswerLost must report that the request may have been carried out.
    struct Case {
        int transactionReturn, statusCode;
        bool acknowledged;
        bool lost;
    };
    // An acknowledged return of 1 with status 0 is lost. 888, 51 and 12 are answers. 2104, 2105
    // and 2110 are lost only when acknowledged, but 2102 and 2103 are lost either way.
    const Case cases[] = {
        {0, 0, true, false},     {1, 888, true, false},   {5, 51, true, false},    {5, 12, true, false},
        {1, 2104, false, false}, {1, 2105, false, false}, {1, 2110, false, false},
        {1, 0, true, true},      {1, 2102, true, true},   {1, 2107, true, true},   {1, 2111, true, true},
        {1, 2104, true, true},   {1, 2105, true, true},   {1, 2110, true, true},   {1, 2102, false, true},
        {1, 2103, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerLost(c.transactionReturn, c.statusCode, c.acknowledged), c.lost)
            << c.transactionReturn << "/" << c.statusCode << "/" << c.acknowledged;
}

// Gives the log test the environment whose dir() the card log file is read back from.
class CardLog : public testsupport::TestEnvironment {};

// A lost answer settled from the terminal's record of the payment the request names: a charge of
// 2.98 made that payment; a cancellation of 6.86 gives back part of a charge that held 9.86; a
// refund of 2.15 names no charge.
TEST(CardRecords, ALostAnswerIsSettledByWhatTheTerminalHolds) {
    // cents is signed: a charge is positive, a cancellation or refund negative. holdsBefore is -1
    // when the charge's earlier balance is unknown. No record means the terminal could not tell.
    struct Case {
        const char* what;
        long long cents;
        long long holdsBefore;
        std::optional<CardRecord> record;
        RecordedOutcome outcome;
    } cases[] = {
        {"charge held whole", 298, -1, CardRecord{true, 298}, RecordedOutcome::Done},
        {"charge never made", 298, -1, CardRecord{false, 0}, RecordedOutcome::NotDone},
        {"charge holding less", 298, -1, CardRecord{true, 100}, RecordedOutcome::CannotTell},
        {"cancellation given back", -686, 986, CardRecord{true, 300}, RecordedOutcome::Done},
        {"cancellation not given back", -686, 986, CardRecord{true, 986}, RecordedOutcome::NotDone},
        {"cancellation of a charge never made", -686, 986, CardRecord{false, 0}, RecordedOutcome::NotDone},
        {"the charge holds something else", -686, 986, CardRecord{true, 0}, RecordedOutcome::CannotTell},
        {"what the charge held not known", -686, -1, CardRecord{true, 300}, RecordedOutcome::CannotTell},
        {"a charge's record that is a refund's", -686, 986, CardRecord{true, 300, true}, RecordedOutcome::CannotTell},
        {"a refund naming no charge, given back by its own ID", -215, -1, CardRecord{true, 215, true}, RecordedOutcome::Done},
        {"a refund naming no charge, never carried out", -215, -1, CardRecord{false, 0}, RecordedOutcome::NotDone},
        {"a refund naming no charge, of another amount", -215, -1, CardRecord{true, 200, true}, RecordedOutcome::CannotTell},
        {"a refund naming no charge, found as a payment", -215, -1, CardRecord{true, 215}, RecordedOutcome::CannotTell},
        {"the terminal cannot tell", -686, 986, std::nullopt, RecordedOutcome::CannotTell},
        {"the terminal cannot tell of a charge", 298, -1, std::nullopt, RecordedOutcome::CannotTell},
    };
    // Cancelling 686 from a charge that held 986 is Done when the record holds 300, which is 986 -
    // 686. It is NotDone when the record still holds 986 or was never found, and CannotTell on any
    // other balance or a refund-marked record.
    for (const Case& c : cases) EXPECT_EQ(SettledByRecord(c.cents, c.holdsBefore, c.record), c.outcome) << c.what;
}

// A record is read from status 0 with a whole, non-negative amount in cents. kUnknownChargeCode
// gives "not found" with no amount needed. Processing code "200000" marks a refund. Any other
// status, an empty or decimal amount, or a negative amount gives no record.
TEST(CardRecords, TheRecordIsReadFromTheAnswersCodeAndAmount) {
    struct Case {
        int statusCode;
        const char* amount;
        const char* processingCode;
        std::optional<CardRecord> record;
    } cases[] = {
        {0, "986", "000000", CardRecord{true, 986}},
        {0, "0", "", CardRecord{true, 0}},
        {0, "215", "200000", CardRecord{true, 215, true}},
        {kUnknownChargeCode, "", "", CardRecord{false, 0}},
        {-1, "", "", std::nullopt},   // no answer read
        {0, "", "000000", std::nullopt},    // an answer with no amount
        {0, "9.86", "000000", std::nullopt},
        {0, "-5", "000000", std::nullopt},
        {51, "986", "000000", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CardRecord> record = ReadCardRecord(c.statusCode, c.amount, c.processingCode);
        // Asserted first so that the field checks below only dereference a record both sides have.
        ASSERT_EQ(record.has_value(), c.record.has_value()) << c.statusCode << " " << c.amount;
        if (record) {
            EXPECT_EQ(record->found, c.record->found) << c.amount;
            EXPECT_EQ(record->holds, c.record->holds) << c.amount;
            EXPECT_EQ(record->refund, c.record->refund) << c.amount;
        }
    }
}

// The line is prefixed "dd.MM.yyyy-hh:mm:ss " from the LocalTime's first six fields, and the last
// two do not appear. AppendKartesLog writes each call's text as given plus CRLF, in call order.
TEST_F(CardLog, OneLineAtATimeWithDateAndTime) {
    const QString text = TransactionLogText(0, 0, "000123", 1230);
    EXPECT_EQ(text, "Transaction Type=0\t PrePaidCode=0\t Ticket Number=000123\t Summa=1230");
    const QString line = KartesLogLine(platform::LocalTime{2026, 12, 8, 14, 5, 33, 0, 2}, text);
    EXPECT_EQ(line, "08.12.2026-14:05:33 " + text);
    AppendKartesLog(line);
    AppendKartesLog("otra");
    EXPECT_EQ(testsupport::readFile(dir() / kKartesLogFile), (line + "\r\notra\r\n").toStdString());
}

// typed is what the cashier enters. answer is what goes back to the terminal, or nullopt when the
// entry is refused.
struct PromptCase {
    std::int32_t dispid;
    const char* waiting;
    bool edit;
    std::int32_t refusal;
    const char* typed;
    std::optional<QString> answer;
};

// Dates go back as DDMMYYYY and times as HHMM, with a leading space padded to 0. A day that does
// not exist, an incomplete date and hour 25 are refused. The yes/no prompt shows no edit, answers
// "1", and on refusal answers "2". The other prompts have no refused answer.
TEST(CardPrompts, EachPromptItsFormAndAnswer) {
    const PromptCase cases[] = {
        {payvo::kEnterReceiptNr, "Gaidu numuru...", true, -3, "0042", QStringLiteral("0042")},
        {payvo::kEnterLast4Digits, "Gaidu numuru...", true, -1, "1234", QStringLiteral("1234")},
        {payvo::kEnterSTAN, "Gaidu numuru...", true, -1, "0007", QStringLiteral("0007")},
        {payvo::kEnterMerchantPwd, "Gaidu numuru...", true, -1, "9999", QStringLiteral("9999")},
        {payvo::kAskYesNo, "", false, -1, "", QStringLiteral("1")},
        {payvo::kEnterDate, "Gaidu datumu...", true, -3, "08.12.2026", QStringLiteral("08122026")},
        {payvo::kEnterDate, "Gaidu datumu...", true, -3, " 8.12.2026", QStringLiteral("08122026")},
        {payvo::kEnterDate, "Gaidu datumu...", true, -3, "31.02.2026", std::nullopt},  // no such day: refused
        {payvo::kEnterDate, "Gaidu datumu...", true, -3, "08.12.", std::nullopt},
        {payvo::kEnterTime, "Gaidu laiku...", true, -1, "14:05", QStringLiteral("1405")},
        {payvo::kEnterTime, "Gaidu laiku...", true, -1, " 9:30", QStringLiteral("0930")},
        {payvo::kEnterTime, "Gaidu laiku...", true, -1, "25:00", std::nullopt},
    };
    for (const PromptCase& c : cases) {
        const std::optional<PromptForm> form = PromptFormOf(c.dispid);
        ASSERT_TRUE(form) << c.dispid;
        EXPECT_EQ(form->waiting, c.waiting) << c.dispid;
        EXPECT_EQ(form->editShown, c.edit) << c.dispid;
        EXPECT_EQ(form->refusal, c.refusal) << c.dispid;
        EXPECT_EQ(PromptAnswer(*form, c.typed), c.answer) << c.dispid << " " << c.typed;
    }
    EXPECT_EQ(RefusedAnswer(*PromptFormOf(payvo::kAskYesNo)), QStringLiteral("2"));
    EXPECT_EQ(RefusedAnswer(*PromptFormOf(payvo::kEnterReceiptNr)), std::nullopt);
    EXPECT_EQ(PromptFormOf(payvo::kAskYesNo)->okCaption, "Yes");
    EXPECT_EQ(PromptFormOf(payvo::kAskYesNo)->cancelCaption, "No");
    // Prompts outside the table have no form.
    for (std::int32_t other : {payvo::kEnterAuthCode, payvo::kEnterDailyPwd, payvo::kEnterSaleAmount, payvo::kNotification,
                               payvo::kCheckCardSecurity, payvo::kProcessLoyaltyData})
        EXPECT_FALSE(PromptFormOf(other)) << other;

    const platform::LocalTime now{2026, 12, 8, 14, 5, 33, 0, 2};
    // The receipt number starts as "0000". Date and time start from now in the same form the
    // cashier types.
    EXPECT_EQ(PromptInitialText(*PromptFormOf(payvo::kEnterReceiptNr), now), "0000");
    EXPECT_EQ(PromptInitialText(*PromptFormOf(payvo::kEnterDate), now), "08.12.2026");
    EXPECT_EQ(PromptInitialText(*PromptFormOf(payvo::kEnterTime), now), "14:05");
}

// The text is trimmed, the label up to its colon stays left, and the value is right-aligned to 31
// characters. Text with no colon is unchanged. A label and value too wide to fit (16 + 1 + 15)
// keep a single space between them.
TEST(CardSlipLayout, TwoColumnLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"Kases Nr: 12", "Kases Nr:                    12"},
        {"Summa : 12.30 EUR", "Summa :               12.30 EUR"},
        {"TID:T0000001", "TID:                   T0000001"},
        {"  Label :  x  ", "Label :                       x"},
        {"Label:", "Label:                         "},
        {"no colon here", "no colon here"},
        {"", ""},
        {"AAAAAAAAAAAAAAA: BBBBBBBBBBBBBBB", "AAAAAAAAAAAAAAA: BBBBBBBBBBBBBBB"},
        {"AAAAAAAAAAAAAAA:   BBBBBBBBBBBBBB", "AAAAAAAAAAAAAAA: BBBBBBBBBBBBBB"},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(TwoColumnLine(text), line) << text;
        // The width is checked only for rows with a colon that TwoColumnLine changed.
        if (QString(text).contains(':') && QString(line) != text) { EXPECT_EQ(TwoColumnLine(text).size(), 31) << text; }
    }
}

// The text is split at each '\n'. A final line feed adds no empty last line, but an empty text
// gives one empty line, and two line feeds in a row give an empty line between.
TEST(BankReport, LinesUpToEachLineFeed) {
    EXPECT_EQ(BankReportLines("A\nB"), (QStringList{"A", "B"}));
    EXPECT_EQ(BankReportLines("A\nB\n"), (QStringList{"A", "B"}));
    EXPECT_EQ(BankReportLines("A\n\nB\n"), (QStringList{"A", "", "B"}));
    EXPECT_EQ(BankReportLines(""), (QStringList{""}));
}

}  // namespace
