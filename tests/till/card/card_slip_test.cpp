// The bank-card slips composed from the control's values, printed on the printer simulator and
// kept in their files; and the bank-card report on paper.
#include "bank_report.h"
#include "card_slip.h"
#include "printclass.h"
#include "printer_sim.h"
#include "receipt.h"
#include "codepage_1257.h"
#include "clock.h"

#include <QRegularExpression>

#include "fiscal_module_test.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Approved() returns the values of an approved purchase as the control gives them, with labels
// still attached ("TID: ", "PAN:", "Exp:") and stray blanks around AppLabel, AID and AuthCode. The
// golden slips show these values stripped and re-aligned. For example, " VISA CREDIT " is printed
// as "VISA CREDIT", and "TID: T0000001" becomes the two-column line "TID:
// T0000001". summa holds cents: "1230" is printed as "12.30 EUR".
KartesCeksDati Approved() {
    KartesCeksDati d;
    d.TerminalID = "TID: T0000001";
    d.MerchantID = "Merchant ID: 123456";
    // The digits after "Date:" run day, month, year, hour, minute and second, so the slips print
    // "Datums  08.12.2026 14:05:33".
    d.TransactionDate = "Date:08122026140533";
    d.CardName = "VISA";
    d.TransIndicator = "T:1";
    d.MerchTicketCardNumber = "PAN:4111********1111";
    d.AppLabel = " VISA CREDIT ";
    d.CardNumber = "4111111111111111";
    d.ValidDate = "Exp:12/28";
    d.AID = " A0000000031010 ";
    // Entry type "2" is what gives the identity-document lines on the merchant's copy. In
    // DocumentTransactionAndOutcome, type "5" gives none.
    d.CardEntryType = "2";
    d.TVR = "TVR:0000000000";
    d.TSI = "TSI:E800";
    d.AuthCode = " 123456 ";
    d.API = "API: 01";
    d.TicketNumber = "Ticket:000123";
    d.StatusDisplayMsg = "APPROVED";
    // CVM "P" gives the "PIN ievadīts" line. A bare "S" (see the outcome cases) gives no such
    // line.
    d.CHVM = "CVM: P";
    d.operacija = KartesOperacija::Apmaksa;
    d.summa = "1230";
    d.KasesNr = "12";
    return d;
}

// Every slip ends with this feed of five newlines. It is a single list element, so the kept file
// ends in "\n\n\n\n\n\r\n".
const QString kFeed = QStringLiteral("\n\n\n\n\n");

// This is the customer's copy (copy 2) of Approved(). The card number is masked to its last four
// digits, with the application label on the same line. The authorisation code appears as a bare
// line, and only this copy carries the closing "Saglabājiet…" line. Element 5 is the blank that
// separates the head from the body in TheWholeSlip.
const QStringList kCopy2{
    QStringLiteral("Pirkuma apmaksa"),
    QStringLiteral("TID:                   T0000001"),
    QStringLiteral("Tirgotāja ID:            123456"),
    QStringLiteral("Kases Nr:                    12"),
    QStringLiteral("Datums  08.12.2026 14:05:33"),
    QStringLiteral(""),
    QStringLiteral("Kartes veids:              VISA"),
    QStringLiteral("Kartes Nr : ****1111 VISA CREDIT"),
    QStringLiteral("A0000000031010"),
    QStringLiteral("Summa :               12.30 EUR"),
    QStringLiteral("TVR:                 0000000000"),
    QStringLiteral("TSI:                       E800"),
    QStringLiteral("123456"),
    QStringLiteral("API:                         01"),
    QStringLiteral(""),
    QStringLiteral("Ticket:                  000123"),
    QStringLiteral("T:                            1"),
    QStringLiteral("PIN ievadīts"),
    QStringLiteral("Saglabājiet čeku informācijai !"),
    kFeed,
};

// The merchant's copy of a "T:3" transaction: the merchant's card number, the validity and the
// identity-document lines (card entry type 2).
const QStringList kCopy1{
    QStringLiteral("Pirkuma apmaksa"),
    QStringLiteral("TID:                   T0000001"),
    QStringLiteral("Tirgotāja ID:            123456"),
    QStringLiteral("Kases Nr:                    12"),
    QStringLiteral("Datums  08.12.2026 14:05:33"),
    QStringLiteral(""),
    QStringLiteral("Kartes veids:              VISA"),
    QStringLiteral("Kartes Nr:     4111********1111"),
    QStringLiteral("VISA CREDIT"),
    QStringLiteral("Exp:                      12/28"),
    QStringLiteral("A0000000031010"),
    QStringLiteral("Summa :               12.30 EUR"),
    QStringLiteral("Dokuments :( )Pase    ( )ID karte"),
    QStringLiteral("Nr: ______________________________"),
    QStringLiteral("TVR:                 0000000000"),
    QStringLiteral("TSI:                       E800"),
    QStringLiteral("API:                         01"),
    QStringLiteral(""),
    QStringLiteral("Ticket:                  000123"),
    QStringLiteral("T:                            3"),
    QStringLiteral("PIN ievadīts"),
    kFeed,
};

// A declined cancel: negative amount, a card number of two characters, a merchant without "ID:".
const QStringList kDeclinedCancel{
    QStringLiteral("************************************"),
    QStringLiteral("***      PIRKUMS ATTEIKTS        ***"),
    QStringLiteral("************************************"),
    QStringLiteral("TID:                   T0000001"),
    QStringLiteral("M123"),
    QStringLiteral("Kases Nr:                    12"),
    QStringLiteral("Datums  08.12.2026 14:05:33"),
    QStringLiteral(""),
    QStringLiteral("Kartes veids:              VISA"),
    QStringLiteral("Kartes Nr :  ****12 VISA CREDIT"),
    QStringLiteral("A0000000031010"),
    QStringLiteral("Summa :              -12.30 EUR"),
    QStringLiteral("TVR:                 0000000000"),
    QStringLiteral("TSI:                       E800"),
    QStringLiteral("123456"),
    QStringLiteral("API:                         01"),
    QStringLiteral(""),
    QStringLiteral("Ticket:                  000123"),
    QStringLiteral("T:                            1"),
    QStringLiteral("Nav korekta summa Kods:51"),
    QStringLiteral("DECLINED"),
    kFeed,
};

// This is the slip for a terminal that never answered (TerminalState 5): the framed title, the
// date, one blank line and the feed, with no terminal, card or amount lines.
const QStringList kNoAnswer{
    QStringLiteral("************************************"),
    QStringLiteral("***      PIRKUMS ATTEIKTS        ***"),
    QStringLiteral("************************************"),
    QStringLiteral("Datums  08.12.2026 14:05:33"),
    QStringLiteral(""),
    kFeed,
};

// The fixture is a fiscal-module environment whose 240-character day sums start at zero, with the
// printer simulator started on device 0 once the base setup has run.
class CardSlip : public testsupport::FiscalModuleTest {
protected:
    QString initialDaySums() const override { return QString(240, '0'); }
    void SetUp() override {
        FiscalModuleTest::SetUp();
        startPrinterDevice(0);
    }
    // The 30 ms sleep and the idle wait (up to 100) let lines still on their way reach the
    // simulator before its paper is read.
    std::vector<std::string> paper() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        printer->waitIdle(100);
        return printer->receipt();
    }
    // A line only counts if it matches a whole printed line exactly. The printer keeps no trailing
    // blanks, so the expected text must have none either.
    bool onPaper(const QString& line) {
        const std::vector<std::string> p = paper();
        return std::find(p.begin(), p.end(), line.toStdString()) != p.end();
    }
};

// Each case prints one copy and compares the file kept for that copy with its golden list. The
// later paper checks then find one line from each slip, plus the next receipt header.
TEST_F(CardSlip, GoldenCopies) {
    KartesCeksDati copy1 = Approved();
    copy1.TransIndicator = "T:3";
    KartesCeksDati cancel = Approved();
    cancel.operacija = KartesOperacija::Atcelsana;
    // TransactionReturn 2 with StatusCode 51 turns the slip into a refusal: the "PIRKUMS ATTEIKTS"
    // frame, then "Nav korekta summa Kods:51" and the status message. The card number "12" is
    // shorter than four digits, so it is printed whole after the stars as "****12".
    cancel.TransactionReturn = 2;
    cancel.StatusCode = 51;
    cancel.StatusDisplayMsg = "DECLINED";
    cancel.CardNumber = "12";
    cancel.MerchantID = "M123";
    cancel.CHVM = "CVM: S";
    KartesCeksDati noAnswer = Approved();
    // TerminalState 5 alone reduces the slip to kNoAnswer, even though every other value of
    // Approved() is still set.
    noAnswer.TerminalState = 5;
    noAnswer.TransactionReturn = 1;

    const struct {
        int copy;
        KartesCeksDati dati;
        const QStringList& golden;
    } cases[] = {{2, Approved(), kCopy2}, {1, copy1, kCopy1}, {3, cancel, kDeclinedCancel}, {3, noAnswer, kNoAnswer}};
    for (const auto& c : cases) {
        // A result of 1 means the slip was printed and its file written. The assertion stops the
        // loop before a missing file would be read.
        ASSERT_EQ(PrintKartesCeks(c.copy, c.dati, *print), 1);
        // The kept copy: each printed line and CR LF in Windows-1257, the closing feed the last.
        EXPECT_EQ(testsupport::readFile(dir() / KartesCeksFile(c.copy).toStdString()), toCp1257(c.golden.join("\r\n") + "\r\n"))
            << c.copy;
    }
    // Each slip's lines on paper (the printer keeps no trailing blanks), followed by the next header.
    for (const QString& line : {QStringLiteral("Saglabājiet čeku informācijai !"), QStringLiteral("Nr: ______________________________"),
                                QStringLiteral("Nav korekta summa Kods:51"), QStringLiteral("SIA Veikals")})
        EXPECT_TRUE(onPaper(line)) << line.toStdString();
    // Copy 1 was printed by the second case, so its file must exist.
    EXPECT_TRUE(std::filesystem::exists(dir() / "LastCC_Ceks1.rep"));
}

// A slip kept with its approval in the pending file, as texts only, prints as the one read from the
// control: every value comes back, the numbers and the operation among them.
TEST_F(CardSlip, ASlipKeptWithItsApprovalPrintsAsTheControlsOwn) {
    KartesCeksDati refund = Approved();
    refund.TransIndicator = "T:3";
    refund.operacija = KartesOperacija::Atcelsana;
    refund.summa = "200";
    // The declined refund keeps every value of the refund and adds the terminal state, return type
    // and status. This way the JSON round trip also carries the non-text fields.
    KartesCeksDati declined = refund;
    declined.TerminalState = 5;
    declined.TransactionType = 9;
    declined.TransactionReturn = 2;
    declined.StatusCode = 51;
    for (const KartesCeksDati& dati : {Approved(), refund, declined}) {
        const QJsonObject json = KartesCeksJson(dati);
        // KartesCeksJson stores even numeric fields, such as StatusCode 51, as strings. The amount
        // is kept under kApprovedSlipAmount exactly as summa, e.g. "200".
        EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](const QJsonValue& v) { return v.isString(); }));
        EXPECT_EQ(json[kApprovedSlipAmount].toString(), dati.summa);
        KartesCeksDati kept = ReadKartesCeksJson(json);
        kept.KasesNr = dati.KasesNr;  // the till's, at the printing
        // Comparing whole line lists for copies 1 to 3 means any value lost in the round trip
        // shows up on at least one copy.
        for (const int copy : {1, 2, 3}) EXPECT_EQ(MakeKartesCeks(copy, kept, *print), MakeKartesCeks(copy, dati, *print)) << copy;
    }
}

// TransactionType 9 marks a return, which drops the document lines even from copy 1 with entry
// type 2. The four-digit date "0812" fills only day and month, so the year and time come out
// empty: "08.12. ::".
TEST_F(CardSlip, AReturnNeverAsksForTheDocumentAndAShortDateShowsWhatItHas) {
    KartesCeksDati d = Approved();
    d.TransactionType = 9;
    d.TransactionDate = "0812";
    const QStringList lines = MakeKartesCeks(1, d, *print);
    EXPECT_FALSE(lines.contains(QStringLiteral("Dokuments :( )Pase    ( )ID karte")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Datums  08.12. ::")));
}

// A slip says what is known of its request, and is dated. One the terminal may have taken, its
// answer never read (sent with no acknowledgement, 2102), is no refusal; one the terminal never
// answered carries the till's own time, as the terminal gave none.
TEST_F(CardSlip, AnUnknownOutcomeIsNotCalledDeclinedAndARequestNeverAnsweredIsDated) {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 15 December 2026 at 09:07:05, local
    // time. tm_isdst -1 lets mktime decide whether daylight saving applies.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 15;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 5;
    when.tm_isdst = -1;
    platform::ManualClock clock(std::chrono::system_clock::from_time_t(std::mktime(&when)));
    platform::setClock(&clock);
    // Restore puts the real clock back even when an ASSERT leaves the test early, so later tests
    // do not keep the manual clock.
    struct Restore {
        ~Restore() { platform::setClock(nullptr); }
    } restore;

    KartesCeksDati noAnswer;  // nothing came back: the control holds no transaction values
    noAnswer.operacija = KartesOperacija::Apmaksa;
    noAnswer.summa = "215";
    noAnswer.KasesNr = "12";
    noAnswer.TransactionReturn = 1;
    // Code 2102 with iznakumsNezinams set gives the "IZNĀKUMS NEZINĀMS" frame and "Atbilde nav
    // saņemta". Code 2104 without the flag stays a refusal, "Tranzakcija Cancel".
    noAnswer.StatusCode = 2102;
    KartesCeksDati unknown = noAnswer;
    unknown.iznakumsNezinams = true;
    KartesCeksDati neverTaken = noAnswer;  // NAK to every send: a known refusal
    neverTaken.StatusCode = 2104;
    const QString stars(36, '*');
    const struct {
        const char* name;
        KartesCeksDati dati;
        QString heading, reason;
    } cases[] = {
        {"unknown", unknown, QStringLiteral("***      IZNĀKUMS NEZINĀMS       ***"), QStringLiteral("Atbilde nav saņemta Kods:2102")},
        {"never taken", neverTaken, QStringLiteral("***      PIRKUMS ATTEIKTS        ***"), QStringLiteral("Tranzakcija Cancel Kods:2104")},
    };
    for (const auto& c : cases) {
        const QStringList lines = MakeKartesCeks(kDeclinedSlipCopy, c.dati, *print);
        // This guards the mid(0, 3) and filter checks below against a slip too short to hold the
        // title frame.
        ASSERT_GT(lines.size(), 6) << c.name;
        EXPECT_EQ(lines.mid(0, 3), (QStringList{stars, c.heading, stars})) << c.name;
        // The clock goes on as the printer waits: the day and the hour are the slip's.
        EXPECT_EQ(lines.filter(QRegularExpression("^Datums  15\\.12\\.2026 09:\\d\\d:\\d\\d$")).size(), 1)
            << c.name << ": " << lines.join(" | ").toStdString();
        EXPECT_TRUE(lines.contains(c.reason)) << c.name << ": " << lines.join(" | ").toStdString();
        // "ATTEIKTS" must be missing from the slip exactly when the outcome is unknown, and
        // present on the known refusal.
        EXPECT_EQ(lines.filter(QStringLiteral("ATTEIKTS")).isEmpty(), c.dati.iznakumsNezinams) << c.name;
    }
}

// PrintBankReport switches to compressed print and must restore the line width. The report is
// printed twice, with and without a final newline, and its lines must reach the paper both times.
TEST_F(CardSlip, BankReportInCompressedPrintWidthRestored) {
    const int width = print->RindasGarums;
    for (const QString& report : {QStringLiteral("KOPSAVILKUMS\nVISA 2 24.60\nBEIGAS"), QStringLiteral("KOPSAVILKUMS\nVISA 2 24.60\nBEIGAS\n")}) {
        PrintBankReport(*print, report);
        EXPECT_EQ(print->RindasGarums, width);
        EXPECT_TRUE(onPaper("VISA 2 24.60"));
        EXPECT_TRUE(onPaper("BEIGAS"));
    }
}

// The slip's parts one by one: which lines each copy and each outcome gives.
TEST(CardSlipParts, TitleAndTerminal) {
    // The title frame is 36 stars wide, above and below the heading line.
    const QString stars(36, '*');
    KartesCeksDati unknown = Approved();
    unknown.iznakumsNezinams = true;
    KartesCeksDati refund = Approved();
    // The Atgriesana operation changes the title to "Pirkuma atgriešana". Declined and unknown
    // outcomes replace the title with the framed heading whatever the copy.
    refund.operacija = KartesOperacija::Atgriesana;
    const struct {
        const char* name;
        int copy;
        KartesCeksDati dati;
        QStringList title;
    } cases[] = {
        {"a payment", 1, Approved(), {"Pirkuma apmaksa"}},
        {"a return", 2, refund, {"Pirkuma atgriešana"}},
        {"declined", kDeclinedSlipCopy, Approved(), {stars, "***      PIRKUMS ATTEIKTS        ***", stars}},
        {"unknown", kDeclinedSlipCopy, unknown, {stars, "***      IZNĀKUMS NEZINĀMS       ***", stars}},
    };
    for (const auto& c : cases) EXPECT_EQ(SlipTitle(c.copy, c.dati), c.title) << c.name;
    KartesCeksDati plain = Approved();
    plain.MerchantID = "M123";
    // A merchant value without "ID:" is printed as it stands, with no "Tirgotāja ID:" label.
    EXPECT_EQ(SlipTerminalLines(plain), (QStringList{"TID:                   T0000001", "M123", "Kases Nr:                    12"}));
}

// Only the merchant's copy (1) of a "T:3" transaction shows the full card number, the label on its
// own line and the validity. Every other copy gets the masked three-line form.
TEST(CardSlipParts, CardAndAmount) {
    KartesCeksDati t3 = Approved();
    t3.TransIndicator = "T:3";
    KartesCeksDati cancel = Approved();
    cancel.operacija = KartesOperacija::Atcelsana;
    KartesCeksDati nothing = cancel;
    // An amount that does not read as a number is printed as 0.00 with no minus sign, even on a
    // cancellation.
    nothing.summa = "abc";
    const QStringList customers{"Kartes veids:              VISA", "Kartes Nr : ****1111 VISA CREDIT", "A0000000031010"};
    const struct {
        const char* name;
        int copy;
        KartesCeksDati dati;
        QStringList card;
        QString amount;
    } cases[] = {
        {"the customer's copy", 2, Approved(), customers, "Summa :               12.30 EUR"},
        {"the merchant's copy", 1, Approved(), customers, "Summa :               12.30 EUR"},
        {"the merchant's copy of T:3", 1, t3,
         {"Kartes veids:              VISA", "Kartes Nr:     4111********1111", "VISA CREDIT", "Exp:                      12/28",
          "A0000000031010"},
         "Summa :               12.30 EUR"},
        {"the customer's copy of T:3", 2, t3, customers, "Summa :               12.30 EUR"},
        {"a cancellation below zero", 2, cancel, customers, "Summa :              -12.30 EUR"},
        {"no amount, no sign", 2, nothing, customers, "Summa :                0.00 EUR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlipCardLines(c.copy, c.dati), c.card) << c.name;
        EXPECT_EQ(SlipAmountLine(c.dati), c.amount) << c.name;
    }
}

TEST(CardSlipParts, DocumentTransactionAndOutcome) {
    // The document lines appear only on copy 1 of a purchase paid with entry type 2. The
    // customer's copy, another entry type, a return (type 9) and a cancellation each get an empty
    // list.
    const QStringList document{"Dokuments :( )Pase    ( )ID karte", "Nr: ______________________________"};
    KartesCeksDati chip = Approved();
    chip.CardEntryType = "5";
    KartesCeksDati returned = Approved();
    returned.TransactionType = 9;
    KartesCeksDati cancel = Approved();
    cancel.operacija = KartesOperacija::Atcelsana;
    const struct {
        const char* name;
        int copy;
        KartesCeksDati dati;
        QStringList lines;
    } documents[] = {
        {"the merchant's copy", 1, Approved(), document}, {"the customer's", 2, Approved(), {}},
        {"another entry type", 1, chip, {}},             {"a return", 1, returned, {}},
        {"a cancellation", 1, cancel, {}},
    };
    for (const auto& c : documents) EXPECT_EQ(SlipDocumentLines(c.copy, c.dati), c.lines) << c.name;

    const QStringList values{"TVR:                 0000000000", "TSI:                       E800", "123456",
                             "API:                         01", "", "Ticket:                  000123",
                             "T:                            1"};
    EXPECT_EQ(SlipTransactionLines(Approved()), values);
    KartesCeksDati t3 = Approved();
    t3.TransIndicator = "T:3";
    // A "T:3" transaction drops the bare authorisation-code line, so six lines remain of the
    // seven.
    EXPECT_EQ(SlipTransactionLines(t3).size(), values.size() - 1);  // no authorisation code

    KartesCeksDati declined = Approved();
    declined.TransactionReturn = 2;
    declined.StatusCode = 51;
    declined.StatusDisplayMsg = "DECLINED";
    // A bare "S" gives no "PIN ievadīts" line. The refusal shows the reason with its code, then
    // the terminal's status message.
    declined.CHVM = "S";
    KartesCeksDati unknown = declined;
    unknown.iznakumsNezinams = true;
    const struct {
        const char* name;
        int copy;
        KartesCeksDati dati;
        QStringList lines;
    } outcomes[] = {
        {"the merchant's copy", 1, Approved(), {"PIN ievadīts"}},
        {"the customer's copy", 2, Approved(), {"PIN ievadīts", "Saglabājiet čeku informācijai !"}},
        {"declined", kDeclinedSlipCopy, declined, {"Nav korekta summa Kods:51", "DECLINED"}},
        {"no answer read", kDeclinedSlipCopy, unknown, {"Atbilde nav saņemta Kods:51", "DECLINED"}},
    };
    for (const auto& c : outcomes) EXPECT_EQ(SlipOutcomeLines(c.copy, c.dati), c.lines) << c.name;
}

// Without the terminal's answer the slip is its title and date alone.
TEST(CardSlipParts, TheWholeSlip) {
    // KartesCeksRindas splits a slip into a head and a body, without the blank between them and
    // without the feed. For the 20-element kCopy2, the head is elements 0–4 (the title through the
    // date) and the body is elements 6–18 (the card type through "Saglabājiet…").
    const SlipLines answered = KartesCeksRindas(2, Approved());
    EXPECT_EQ(answered.head, kCopy2.mid(0, 5));
    EXPECT_EQ(answered.body, kCopy2.mid(6, kCopy2.size() - 7));
    KartesCeksDati silent = Approved();
    silent.TerminalState = 5;
    // For a silent terminal, the head is the three framed title lines plus the date, and the body
    // holds nothing.
    const SlipLines unanswered = KartesCeksRindas(kDeclinedSlipCopy, silent);
    EXPECT_EQ(unanswered.head, kNoAnswer.mid(0, 4));
    EXPECT_TRUE(unanswered.body.isEmpty());
}

}  // namespace
