// A driving program's payments on the real till program, through the command file, on both
// fiscal-memory kinds: each row is booked by its own kind, whatever the payment-kind list shows. A
// payment in a kind that is not in use is refused and leaves the list as it was; a receipt paid in
// several rows is stored under one rule, a sale's and its return's alike; the X report's
// "Atgriezts sk." is the cash the returns paid out, whatever the order of their rows.
#include "fiscal_kind_till.h"

#include "command_file_messages.h"
#include "fmproc.h"
#include "memorix.h"
#include "payment_text.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Three loaves at 1.49: 4.47.
const QString kLoaves = "PLU=4750001000024;QNTY=3;\r\n";

class PaymentKindByRow : public testsupport::OnFiscalKind<testsupport::RealTillTest> {
protected:
    // The further kind 2 named (a gift card, not cash in the drawer), kind 3 left unnamed.
    void nameKindTwo() {
        const std::pair<const char*, QString> records[] = {
            {"APMVEID1", QStringLiteral("Dāvanu karte")}, {"APMFLAG1", QStringLiteral("F")}, {"APMVEID2", QString()}};
        if (usb) {
            for (const auto& [name, text] : records)
                usb->putRecord(name, name[3] == 'F' ? 1 : 15, text.leftJustified(name[3] == 'F' ? 1 : 15).toStdString());
            return;
        }
        {
            TFMProc fm;
            ASSERT_EQ(fm.Status, 0);
            for (const auto& [name, text] : records) ASSERT_TRUE(fm.FMWrite(QString::fromLatin1(name), text)) << name;
        }
        MEMORIX_CloseComPort();
    }
};

TEST_P(PaymentKindByRow, AKindNotInUseLeavesTheListAndEveryRowKeepsItsKind) {
    setupInteger("FiskPrinteris", 1);  // driven through the command file
    ASSERT_NO_FATAL_FAILURE(nameKindTwo());
    ASSERT_TRUE(startTill());

    // Kind 3 is not in use: refused, nothing printed, and the list still shows cash, so the next
    // receipt's lines are entered under it.
    sendCommands("SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=3;AMOUNT=2.15;\r\n");
    QStringList reply = waitForReply();
    EXPECT_TRUE(reply.contains(kWrongKindMessage)) << reply.join(" | ").toStdString();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_NE(reply.last(), "OK");
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{"OK"});

    struct Receipt {
        const char* name;
        QString file;
        int storedKind;  // APM_VEIDS
    };
    const Receipt receipts[] = {
        {"cash", "SALE:PLU=4750001000017;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=2.15;\r\n", 1},
        // The card paid the most of it, in the sale and in its return alike.
        {"gift card then card", "SALE:" + kLoaves + "PAYM:MEDIA=2;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n", 2},
        {"its return", "RETURN:" + kLoaves + "PAYM:MEDIA=2;AMOUNT=2.00;MEDIA=1;AMOUNT=2.47;\r\n", 2},
        // 2.47 in cash paid out after the gift card's 2.00.
        {"return of gift card then cash", "RETURN:" + kLoaves + "PAYM:MEDIA=2;AMOUNT=2.00;MEDIA=0;AMOUNT=2.47;\r\n", 1},
        {"return of cash then card", "RETURN:" + kLoaves + "PAYM:MEDIA=0;AMOUNT=2.47;MEDIA=1;AMOUNT=2.00;\r\n", 1},
    };
    for (const Receipt& r : receipts) {
        sendCommands(r.file);
        EXPECT_EQ(waitForReply(), (QStringList{"OK", "OK"})) << r.name;
    }
    // Cash paid out by the returns: 2.47 and 2.47; the card's 2.47 and 2.00 are the bank's.
    sendCommands("X_REPORT:\r\n");
    waitForReply();
    EXPECT_EQ(paperLinesStarting({"Atgriezts sk."}), std::vector<std::string>{"Atgriezts sk. =      4.94"}) << printer->paperText();
    EXPECT_EQ(paperLinesStarting({"Bankas k.atgr."}), std::vector<std::string>{"Bankas k.atgr.=      4.47"});
    stopTill();

    QSqlQuery rows = exec("SELECT CEKA_NR, MIN(APM_VEIDS), MAX(APM_VEIDS), MIN(NODALA), MAX(NODALA) FROM REALIZ "
                          "WHERE ANULETS = 'F' GROUP BY CEKA_NR ORDER BY CEKA_NR");
    for (const Receipt& r : receipts) {
        ASSERT_TRUE(rows.next()) << r.name;
        EXPECT_EQ(rows.value(1).toInt(), r.storedKind) << r.name;
        EXPECT_EQ(rows.value(2).toInt(), r.storedKind) << r.name;
        // Every line entered while the list showed cash.
        EXPECT_EQ(rows.value(3).toInt(), 1) << r.name;
        EXPECT_EQ(rows.value(4).toInt(), 1) << r.name;
    }
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(record("STORNO_SUM").trimmed(), "-941");
    EXPECT_EQ(record("BANKA_ATGR").trimmed(), "-447");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaymentKindByRow,
                         ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
