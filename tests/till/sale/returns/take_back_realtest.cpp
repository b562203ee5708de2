// What comes back through a driving program's command file, on the real till program, on the
// fiscal-memory module and on the USB device: a take-back at a price other than its line's, in a
// sale or a return, is not done and moves nothing; one at the line's own price books it, and the
// counters, REALIZ, the paper and the X report agree. A return holding a packaging line returns
// the goods beside it through their department and the returns, the packaging as packaging, and
// the drawer gives out what was paid.
#include "fiscal_kind_till.h"

#include "command_file_messages.h"
#include "sale_engine.h"

#include <QTest>

#include <algorithm>

namespace {

namespace messages = command_file::messages;

class TakeBackReal : public testsupport::OnFiscalKind<testsupport::RealTillTest> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnFiscalKind::SetUp());
        if (IsSkipped()) return;
        setupInteger("FiskPrinteris", 1);  // driven through the command file
        ASSERT_TRUE(startTill());
    }
    // The X report's lines starting with one of `starts`, printed from the command file's X_REPORT.
    std::vector<std::string> xLines(const std::vector<std::string>& starts) {
        const std::size_t from = paper().size();
        sendCommands("X_REPORT:\r\n");
        waitForReply();
        return paperLinesStarting(starts, from);
    }
    // Department d's day sum in cents, as NOD_D_SUM holds it.
    QString department(int d) { return record("NOD_D_SUM").mid((d - 1) * 10 + 2, 8).trimmed(); }
};

TEST_P(TakeBackReal, ATakeBackIsBookedAtItsLinesOwnPriceOrNotDone) {
    // 3.51 more than the loaf was sold for would come off: the line is not added, the payment not
    // made, the receipt annulled by the host.
    sendCommands("SALE:PLU=4750001000017;QNTY=3;\r\nSALE:PLU=4750001000024;QNTY=1;\r\n"
                 "SALE:PLU=4750001000024;QNTY=-1;CENA=5;\r\nPAYM:MEDIA=0;AMOUNT=2.94;\r\n");
    QStringList reply = waitForReply();
    EXPECT_TRUE(reply.contains(sale_messages::kAtgrieztCitaCena)) << reply.join(" | ").toStdString();
    EXPECT_TRUE(reply.contains(messages::kRindaNavPievienota)) << reply.join(" | ").toStdString();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_NE(reply.last(), messages::kOk);
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{messages::kOk});

    // At the line's own price: booked, 6.45 paid.
    sendCommands("SALE:PLU=4750001000017;QNTY=3;\r\nSALE:PLU=4750001000024;QNTY=1;\r\n"
                 "SALE:PLU=4750001000024;QNTY=-1;CENA=1.49;\r\nPAYM:MEDIA=0;AMOUNT=6.45;\r\n");
    reply = waitForReply();
    EXPECT_EQ(reply, (QStringList{"OK", "OK", "OK", "OK"}));
    const std::vector<std::string> printed = paper();
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [](const std::string& l) { return l.find(" gab. -1.000x   1.49=   -1.49 EUR") != std::string::npos; }),
              1)
        << printer->paperText();
    EXPECT_TRUE(std::none_of(printed.begin(), printed.end(),
                             [](const std::string& l) { return l.find("5.00=") != std::string::npos; }))
        << printer->paperText();
    // A return would pay out 1.48 more than the goods it takes back: not done either.
    sendCommands("RETURN:PLU=4750001000017;QNTY=3;\r\nRETURN:PLU=4750001000024;QNTY=1;\r\n"
                 "RETURN:PLU=4750001000024;QNTY=-1;CENA=0.01;\r\nPAYM:MEDIA=0;AMOUNT=0;\r\n");
    reply = waitForReply();
    EXPECT_TRUE(reply.contains(sale_messages::kAtgrieztCitaCena)) << reply.join(" | ").toStdString();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_NE(reply.last(), messages::kOk);
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{messages::kOk});

    EXPECT_EQ(xLines({"Korekcija     =", "Atlikums kasē ="}),
              (std::vector<std::string>{"Korekcija     =     -1.49 reizes  1", "Atlikums kasē =      6.45"}));
    stopTill();
    EXPECT_EQ(department(1), "645");
    EXPECT_EQ(record("KOREKCIJA").left(12), "   1    -149");
    EXPECT_DOUBLE_EQ(value("SELECT SUM(CENA * DAUDZUMS) FROM REALIZ WHERE ANULETS <> 'T'").toDouble(), 6.45);
    EXPECT_DOUBLE_EQ(value("SELECT MIN(CENA) FROM REALIZ WHERE ARTIKULS = '4750001000024'").toDouble(), 1.49);
}

// A host's take-back of a box's goods: one bottle of a box of 12 comes back as one bottle (0.65),
// 13 are not done; part of four lines at 5 % takes off what those lines brought in, so the
// counters, REALIZ and the drawer agree on the cents paid.
TEST_P(TakeBackReal, AHostTakesBackABoxsUnitsAndWhatRoundedLinesBroughtIn) {
    sendCommands("SALE:PLU=14750002000013;QNTY=1;\r\nSALE:PLU=4750002000016;QNTY=-13;\r\nPAYM:MEDIA=0;AMOUNT=7.80;\r\n");
    QStringList reply = waitForReply();
    EXPECT_TRUE(reply.contains(messages::kRindaNavPievienota)) << reply.join(" | ").toStdString();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_NE(reply.last(), messages::kOk);
    sendCommands("RESET:\r\n");
    EXPECT_EQ(waitForReply(), QStringList{messages::kOk});

    sendCommands("SALE:PLU=14750002000013;QNTY=1;\r\nSALE:PLU=4750002000016;QNTY=-1;\r\nPAYM:MEDIA=0;AMOUNT=7.15;\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{"OK", "OK", "OK"}));
    sendCommands("DISC:PRC=5;\r\nSALE:PLU=4750001000017;QNTY=1;\r\nSALE:PLU=4750001000017;QNTY=1;\r\n"
                 "SALE:PLU=4750001000017;QNTY=1;\r\nSALE:PLU=4750001000017;QNTY=1;\r\nSALE:PLU=4750001000017;QNTY=-2;\r\n"
                 "DISC:PRC=0;\r\nPAYM:MEDIA=0;AMOUNT=4.08;\r\n");
    EXPECT_EQ(waitForReply(), (QStringList{"OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK"}));

    EXPECT_EQ(xLines({"Atlikums kasē ="}), (std::vector<std::string>{"Atlikums kasē =     11.23"}));
    stopTill();
    EXPECT_EQ(department(1), "1123");
    EXPECT_EQ(record("KOREKCIJA").left(12), "   2    -473");
    EXPECT_DOUBLE_EQ(value("SELECT SUM(DAUDZUMS) FROM REALIZ WHERE ARTIKULS = '4750002000016' AND ANULETS <> 'T'").toDouble(), 11);
    EXPECT_DOUBLE_EQ(
        value("SELECT SUM(CAST(CENA * DAUDZUMS * (1 - ATLAIDE / 100) AS NUMERIC(18, 2))) FROM REALIZ WHERE ANULETS <> 'T'")
            .toDouble(),
        11.23);
}

TEST_P(TakeBackReal, AReturnWithPackagingReturnsTheGoodsBesideIt) {
    sendCommands("SALE:PLU=4750001000017;QNTY=3;\r\nPAYM:MEDIA=0;AMOUNT=6.45;\r\n");
    ASSERT_EQ(waitForReply(), (QStringList{"OK", "OK"}));
    // A loaf and its bag's deposit back: 2.25 paid out.
    sendCommands("RETURN:PLU=4750001000017;QNTY=1;\r\nRETURN:PLU=DEP010;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=0;\r\n");
    ASSERT_EQ(waitForReply(), (QStringList{"OK", "OK", "OK"}));
    EXPECT_EQ(xLines({"Kopā realizēts=", "Inkasācij.tara=", "Atlikums kasē ="}),
              (std::vector<std::string>{"Kopā realizēts=      4.30", "Inkasācij.tara=      0.10 reizes  1",
                                        "Atlikums kasē =      4.20"}));
    stopTill();
    EXPECT_EQ(department(1), "430");
    EXPECT_EQ(department(4), "0");
    EXPECT_EQ(record("STORNO_SUM").left(9).trimmed(), "-215");
    EXPECT_EQ(record("ATGRTARA").left(12), "   1      10");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TakeBackReal, ::testing::Values(testsupport::FiscalKind::Module, testsupport::FiscalKind::Usb),
                         testsupport::fiscalKindName);

}  // namespace
