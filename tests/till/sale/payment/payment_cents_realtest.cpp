// A driving program's cash payments on the real till program, through the command file: half a
// cent short of the total is refused and the receipt stays open for the right amount; a total
// summed from lines paid with its own amount prints and stores a change of 0.00, never -0.00.
#include "real_till.h"

#include "payment_text.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

using PaymentCents = testsupport::RealTillTest;

TEST_F(PaymentCents, HalfACentShortIsRefusedAndAChangeOfNothingHasNoSign) {
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('9101', 'Sērkociņi', 'gab.', 1, 1.01)");
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('10', 'Maisiņš', 'gab.', 1, 0.10)");
    exec("INSERT INTO N_PRECE (ARTIKULS, GNOS, MERVIENIBA, NODALA, CENA) VALUES ('20', 'Konfekte', 'gab.', 1, 0.20)");
    setupInteger("FiskPrinteris", 1);  // driven through the command file
    ASSERT_TRUE(startTill());

    // 1.005 for 1.01: refused; nothing printed.
    sendCommands("SALE:PLU=9101;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=1.005;\r\n");
    QStringList reply = waitForReply();
    EXPECT_TRUE(reply.contains(kNotEnoughMessage)) << reply.join(" | ").toStdString();
    const auto saidBy = [](const std::vector<std::string>& paper, const char* start) {
        std::vector<std::string> lines;
        std::copy_if(paper.begin(), paper.end(), std::back_inserter(lines),
                     [start](const std::string& l) { return l.rfind(start, 0) == 0; });
        return lines;
    };
    EXPECT_TRUE(saidBy(paper(), "Čeks Nr").empty());

    // The same receipt paid to the cent; then lines of 0.10 and 0.20 (a total of
    // 0.30000000000000004) paid with 0.30.
    sendCommands("PAYM:MEDIA=0;AMOUNT=1.01;\r\n");
    reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_EQ(reply.last(), "OK") << reply.join(" | ").toStdString();
    sendCommands("SALE:PLU=10;QNTY=1;\r\nSALE:PLU=20;QNTY=1;\r\nPAYM:MEDIA=0;AMOUNT=0.30;\r\n");
    reply = waitForReply();
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_EQ(reply.last(), "OK") << reply.join(" | ").toStdString();

    const std::vector<std::string> printed = paper();
    EXPECT_EQ(saidBy(printed, "Čeks Nr").size(), 2u);
    EXPECT_EQ(saidBy(printed, "Saņ."),
              (std::vector<std::string>{"Saņ.EUR     1.01 Izd.EUR     0.00", "Saņ.EUR     0.30 Izd.EUR     0.00"}));

    stopTill();
    EXPECT_EQ(value("SELECT COUNT(*) FROM REALIZ WHERE ANULETS = 'T'").toInt(), 0);
    QSqlQuery stored = exec("SELECT DISTINCT CEKA_NR, SANEMTS, IZDOTS FROM REALIZ ORDER BY CEKA_NR");
    std::vector<std::pair<double, double>> money;
    while (stored.next()) {
        const double izdots = stored.value(2).toDouble();
        EXPECT_FALSE(std::signbit(izdots)) << "receipt " << stored.value(0).toInt();
        money.emplace_back(stored.value(1).toDouble(), izdots);
    }
    EXPECT_EQ(money, (std::vector<std::pair<double, double>>{{1.01, 0}, {0.30, 0}}));
}

}  // namespace
