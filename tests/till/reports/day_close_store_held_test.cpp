// Another program (a till process of its own holding a transaction) takes the module's store right
// before one step of the Z report and lets go once the report has waited for it in vain. The
// report either waits it out or already holds the store itself; either way its number is printed
// once and recorded, the day is closed once and its Z row stored once.
#include "report_fixture.h"
#include "store_holder.h"

namespace {

struct HeldCase {
    const char* step;
    bool held;  // the other program gets the store (else the report holds it already)
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.step; }

class StoreHeldAtAStep : public DayClosing, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(StoreHeldAtAStep, TheReportIsPrintedOnceAndRecorded)
{
    const HeldCase c = GetParam();
    HeldBeforeStep holding(*fm, c.step);
    EXPECT_EQ(run(kZReport, holding), kReportDone);
    ASSERT_TRUE(holding.reached());
    EXPECT_EQ(holding.held(), c.held);
    EXPECT_EQ(holding.refusedWhileHeld(), c.held);

    const Lines all = paper();
    EXPECT_EQ(std::count(all.begin(), all.end(), "            Z atskaites Nr    5"), 1);
    expectDayClosedOnce();
    EXPECT_EQ(recordCount(), 3);
    const std::map<int, QString> rows = zRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.at(5).endsWith(QStringLiteral("GR_TOTAL=1221.21|GR_PVN=201.68|"))) << rows.at(5).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, StoreHeldAtAStep,
                         ::testing::Values(HeldCase{"transactionOpen", true},  // a close cut short looked for
                                           HeldCase{"begin", true},            // the report takes the store
                                           HeldCase{"read VALUT_D_S", false},  // read and printed in its hold
                                           HeldCase{"appendDayClose", true},   // the record appended
                                           HeldCase{"begin#2", true}),         // the counters zeroed
                         [](const auto& info) {
                             std::string name = info.param.step;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
