// "Saglabāt": the fixed records, the day-close record when edited, the department and currency
// tables from the till database, and the refusals that keep the fiscal memory as it was.
#include "setup_fixture.h"

#include "database.h"
#include "record_texts.h"


namespace setuptest {
namespace {

class SetupSave : public SetupTest {
protected:
    void department(int nr, double rate) { exec(QStringLiteral("INSERT INTO N_NODALAS (ISN, NODALA_NR, GNOS, NODOKLIS) VALUES (%1, %1, 'N', %2)").arg(nr).arg(rate)); }
    void currency(const QString& code)
    {
        exec(QStringLiteral("INSERT INTO N_VALUTAS (ISN, VAL_KODS, GNOS, KURSS) VALUES (GEN_ID(N_VALUTASGEN, 1), :K, 'V', 1)"), {{":K", code}});
    }
    // Saves from a form opened now; false when the save ended the program.
    bool save(const std::function<void(TSetup&)>& edit = {})
    {
        if (!form && !openForm())
            return false;
        if (edit)
            edit(*form);
        return run([this] { form->BtSaveClick(); });
    }
    static QString joined(std::initializer_list<const char*> texts)
    {
        QString all;
        for (const char* t : texts) all += QString::fromLatin1(t);
        return all;
    }
};

TEST_P(SetupSave, WritesTheFixedRecordsAndClosesTheForm)
{
    const int before = dayCloseCount();
    ASSERT_TRUE(save([](TSetup& f) {
        f.Rinda[0]->setText(QStringLiteral("SIA Maizīte"));
        f.CekaNr->setText(QStringLiteral(" 42 "));
        f.X_Numurs->setText(QStringLiteral("7"));
        f.shPosNr->setText(QStringLiteral("A123"));
        f.VidID->setText(QStringLiteral("LV40001"));
        f.edApmVeids[0]->setText(QStringLiteral("Dāvanu karte"));
        f.chkApmFlag[2]->setChecked(true);
        f.cmbPrinterisCOM->setCurrentIndex(5);
    }));
    EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Maizīte"));
    EXPECT_EQ(record("CEKANRCOUN"), QStringLiteral("00000000042"));
    EXPECT_EQ(record("X_REPORTNR"), QStringLiteral("7          "));
    EXPECT_EQ(record("POS_NR"), QStringLiteral("A123       "));
    EXPECT_EQ(record("VID_ID"), QStringLiteral("LV40001        "));
    EXPECT_EQ(record("APMVEID1").trimmed(), QStringLiteral("Dāvanu karte"));
    // The record holds 15 characters of the form's default name.
    EXPECT_EQ(record("APMVEID2"), QStringLiteral("2. Apmaksas vei"));
    EXPECT_EQ(record("APMFLAG3"), QStringLiteral("T"));
    EXPECT_EQ(record("APMFLAG1"), QStringLiteral("F"));
    // The fields show what was written; nothing was edited in the day-close fields.
    EXPECT_EQ(form->CekaNr->text(), QStringLiteral("00000000042"));
    EXPECT_EQ(dayCloseCount(), before);
    // The form closed, writing the settings.
    EXPECT_EQ(settings().readInteger(testsupport::kSetupKey, "PrinteraPorts"), 6);
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
}

// The day-close record: appended only when its fields were edited, with the typed amounts as
// whole cents and no day amounts.
TEST_P(SetupSave, DayCloseRecordOnlyWhenEdited)
{
    appendDayClose(4, QDate(2026, 3, 1), 10000, 555);
    struct Case {
        const char* name;
        const char *z, *total, *vat;
        int appended;
        int nr;
        double totalCents, vatCents;
    };
    const Case cases[] = {
        {"unedited", nullptr, nullptr, nullptr, 0, 0, 0, 0},
        {"number only", "5", nullptr, nullptr, 1, 5, 10000, 1000},
        {"12.5", nullptr, "12.5", nullptr, 1, 5, 1250, 1000},
        {"1.15 is 115 cents", nullptr, "1.15", " 0.07 ", 1, 5, 115, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = dayCloseCount();
        form.reset();
        ASSERT_TRUE(save([&](TSetup& f) {
            f.FormDblClick();
            if (c.z) f.Z_Numurs->setText(QString::fromLatin1(c.z));
            if (c.total) f.GrandTotal->setText(QString::fromLatin1(c.total));
            if (c.vat) f.GrandPVN->setText(QString::fromLatin1(c.vat));
        }));
        ASSERT_EQ(dayCloseCount(), before + c.appended);
        if (!c.appended)
            continue;
        const DayCloseRecord r = dayClose(-1);
        EXPECT_EQ(r.nr, c.nr);
        EXPECT_EQ(r.grandTotal, c.totalCents);
        EXPECT_EQ(r.grandVat, c.vatCents);
        EXPECT_EQ(r.daySum, 0);
        EXPECT_EQ(r.dayVat, 0);
        EXPECT_EQ(r.date, QDate(2026, 3, 2));
    }
}

// A second click appends nothing more: the compared values follow the appended record.
TEST_P(SetupSave, SecondSaveDoesNotAppendTheSameRecordAgain)
{
    const int before = dayCloseCount();
    ASSERT_TRUE(save([](TSetup& f) { f.Z_Numurs->setText(QStringLiteral("9")); }));
    EXPECT_EQ(form->LastZ_Numurs, 9);
    ASSERT_TRUE(run([this] { form->BtSaveClick(); }));
    EXPECT_EQ(dayCloseCount(), before + 1);
}

TEST_P(SetupSave, DayCloseFieldsThatAreNotNumbersRefuseBeforeAnyWrite)
{
    ASSERT_TRUE(save([](TSetup& f) {
        f.Rinda[0]->setText(QStringLiteral("Jauns"));
        f.GrandPVN->setText(QStringLiteral("1,5"));
    }));
    EXPECT_EQ(messages().texts(),
              QStringList{QStringLiteral("Laukā \"PVN Summa\" jābūt skaitlim ar punktu \".\" (nevis komatu) starp veselo un daļu !!!")});
    EXPECT_NE(record("CEKAGALVA1").trimmed(), QStringLiteral("Jauns"));
    EXPECT_FALSE(settings().valueExists(testsupport::kSetupKey, "Printeris"));
}

// A day without sales yet (the Z report left every day sum at 0): the rates follow N_NODALAS.
TEST_P(SetupSave, DepartmentTableTakesTheRatesOnADayWithoutSales)
{
    putRecord("NOD_D_SUM", joined({"21       0", "12       0", "  xxxxxxxx", " 5       0"}));
    department(1, 12);
    department(2, -1);
    department(3, 21);
    ASSERT_TRUE(save());
    const QString table = record("NOD_D_SUM");
    ASSERT_EQ(table.size(), 251);
    EXPECT_EQ(table.left(40), joined({"12       0", "-1       0", "21       0", " 0       0"}));
    EXPECT_EQ(table.mid(40, 200), joined({" 0       0"}).repeated(20));
    EXPECT_EQ(table.mid(240), QString(11, QLatin1Char(' ')));
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
}

// Once the day has a sale, counted in a day sum or being closed by the till (its marker stands,
// its sums not in yet), its receipts were charged at the rates the table holds: they stay, with
// the day sums, until the Z report. Everything else is saved, and the installer is told which
// departments' new rates wait.
TEST_P(SetupSave, DayWithSalesKeepsItsRatesAndSavesTheRest)
{
    struct Case {
        const char* name;
        QString daySums;
        QString marker;
    };
    const Case cases[] = {
        {"counted", joined({"21     150", "12    2000", "  xxxxxxxx", " 5     -30"}), QString()},
        {"being closed", joined({"21       0", "12       0", "  xxxxxxxx", " 5       0"}), QStringLiteral("00000000002P")},
    };
    department(1, 12);
    department(2, 12);
    department(3, 21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        messages().clear();
        putRecord("NOD_D_SUM", c.daySums);
        putRecord("CSLEGSANA", c.marker);
        ASSERT_TRUE(save([](TSetup& f) {
            f.Rinda[0]->setText(QStringLiteral("SIA Maizīte"));
            f.cmbPrinterisCOM->setCurrentIndex(5);
        }));
        const QString table = record("NOD_D_SUM");
        EXPECT_EQ(table.left(40), c.daySums.left(20) + QStringLiteral(" 0       0") + c.daySums.mid(30, 10));
        EXPECT_EQ(table.mid(40, 200), joined({" 0       0"}).repeated(20));
        EXPECT_EQ(messages().texts(),
                  QStringList{QStringLiteral("Dienā jau ir pārdošana: PVN likmes nodaļām 1, 3, 4 fiskālajā blokā paliek "
                                             "līdzšinējās līdz Z atskaitei, pārējais ir saglabāts. Jaunās likmes "
                                             "stāsies spēkā ar Z atskaiti, no nākamās dienas !!!")});
        // What the day close takes: every department's new rate, no day sums.
        EXPECT_EQ(record("NOD_LIKMES").trimmed(),
                  (joined({"12       0", "12       0", "21       0"}) + QStringLiteral(" 0       0").repeated(21)).trimmed());
        EXPECT_TRUE(form->Saved);
        EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("SIA Maizīte"));
        EXPECT_EQ(settings().readInteger(testsupport::kSetupKey, "PrinteraPorts"), 6);
        putRecord("CEKAGALVA1", QStringLiteral("SIA Demo"));
    }
}

// A day whose sales kept the rates as they were says nothing, and leaves no rate waiting from an
// earlier save.
TEST_P(SetupSave, DayWithSalesAndUnchangedRatesSaysNothing)
{
    putRecord("NOD_D_SUM", joined({"21     150", "12    2000"}));
    ASSERT_TRUE(memory().FMCreateRecord(QStringLiteral("NOD_LIKMES"), 240));
    putRecord("NOD_LIKMES", joined({" 5       0", "12       0"}));
    department(1, 21);
    department(2, 12);
    ASSERT_TRUE(save());
    EXPECT_EQ(record("NOD_D_SUM").left(20), joined({"21     150", "12    2000"}));
    EXPECT_EQ(record("NOD_LIKMES").trimmed(), QString());
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
}

TEST_P(SetupSave, EmptyDepartmentTableGets24Slots)
{
    putRecord("NOD_D_SUM", QString());
    ASSERT_TRUE(save());
    EXPECT_EQ(record("NOD_D_SUM"), QStringLiteral(" 0       0").repeated(24) + QString(11, QLatin1Char(' ')));
}

// A rate outside -9..99 would overflow its two characters and shift every later slot.
TEST_P(SetupSave, RateThatDoesNotFitItsSlotRefusesTheSave)
{
    for (const double rate : {100.0, -10.0}) {
        form.reset();
        messages().clear();
        exec(QStringLiteral("DELETE FROM N_NODALAS"));
        department(1, 21);
        department(5, rate);
        ASSERT_TRUE(save([](TSetup& f) { f.Rinda[0]->setText(QStringLiteral("Jauns")); }));
        EXPECT_EQ(messages().texts(),
                  QStringList{QStringLiteral("Nodaļas 5 PVN likme %1 neietilpst fiskālajā blokā (jābūt no -9 līdz 99) !!!").arg(int(rate))});
        EXPECT_NE(record("CEKAGALVA1").trimmed(), QStringLiteral("Jauns"));
    }
}

TEST_P(SetupSave, CurrencyTableGrowsIntoFreeSlots)
{
    const QString freeSlot = QStringLiteral("   00000000");
    putRecord("VALUT_D_S", QString());  // stored blank, as a new record reads
    currency(QStringLiteral("EUR"));
    currency(QStringLiteral("USD"));
    ASSERT_TRUE(save());
    const QString two = QStringLiteral("EUR00000000USD00000000") + freeSlot.repeated(28);
    EXPECT_EQ(record("VALUT_D_S").left(330), two);
    form.reset();
    ASSERT_TRUE(save());
    EXPECT_EQ(record("VALUT_D_S").left(330), two);
    currency(QStringLiteral("GBP"));
    form.reset();
    ASSERT_TRUE(save());
    EXPECT_EQ(record("VALUT_D_S").left(330), QStringLiteral("EUR00000000USD00000000GBP00000000") + freeSlot.repeated(27));
}

TEST_P(SetupSave, CurrencyKeepsItsSlotAndSum)
{
    const QString freeSlot = QStringLiteral("   00000000");
    const QString stored = freeSlot.repeated(4) + QStringLiteral("GBP00001234") + freeSlot.repeated(25);
    putRecord("VALUT_D_S", stored);
    currency(QStringLiteral("GBP"));
    ASSERT_TRUE(save());
    EXPECT_EQ(record("VALUT_D_S").left(330), stored);
}

TEST_P(SetupSave, NoFreeCurrencySlotLeavesTheNewCodeOut)
{
    QString full;
    for (int s = 0; s < 30; ++s) full += QStringLiteral("C") + QString::number(s).rightJustified(2, QLatin1Char('0')) + QStringLiteral("00000042");
    putRecord("VALUT_D_S", full);
    currency(QStringLiteral("EUR"));
    ASSERT_TRUE(save());
    EXPECT_EQ(record("VALUT_D_S").left(330), full);
}

// The save is one transaction of the module: a failing write leaves every record as it was. The
// USB device has no transactions: the records before the failing one stay written there.
TEST_P(SetupSave, FailingHeaderWriteStopsTheSaveThere)
{
    putRecord("CEKAGALVA2", QStringLiteral("Vecā 2"));
    putRecord("CEKAGALVA3", QStringLiteral("Vecā 3"));
    putRecord("NOD_D_SUM", QStringLiteral("21     150"));
    ASSERT_TRUE(openForm());
    form->Rinda[0]->setText(QStringLiteral("Jaunā 1"));
    form->Rinda[1]->setText(QStringLiteral("Jaunā 2"));
    form->Rinda[2]->setText(QStringLiteral("Jaunā 3"));
    form->Z_Numurs->setText(QStringLiteral("77"));
    const int before = dayCloseCount();
    failWriteOf("CEKAGALVA2");
    EXPECT_FALSE(save());
    if (kind() == kModule) {
        EXPECT_NE(record("CEKAGALVA1").trimmed(), QStringLiteral("Jaunā 1"));
        EXPECT_EQ(record("CEKAGALVA2").trimmed(), QStringLiteral("Vecā 2"));
    } else {
        EXPECT_EQ(record("CEKAGALVA1").trimmed(), QStringLiteral("Jaunā 1"));
    }
    EXPECT_EQ(record("CEKAGALVA3").trimmed(), QStringLiteral("Vecā 3"));
    EXPECT_EQ(record("NOD_D_SUM").left(10), QStringLiteral("21     150"));
    EXPECT_EQ(dayCloseCount(), before);
    EXPECT_FALSE(settings().valueExists(testsupport::kSetupKey, "Printeris"));
}

// The further kinds go into the till database too (table APM_VEIDI, made in a database that lacks
// it), where the back office reads which of them the till counts as drawer cash.
TEST_P(SetupSave, PaymentKindsAndTheirDrawerCashBoxesGoIntoTheTillDatabase)
{
    exec(QStringLiteral("DROP TABLE APM_VEIDI"));
    db().close();
    for (bool flagged : {true, false}) {
        SCOPED_TRACE(flagged);
        ASSERT_TRUE(save([flagged](TSetup& f) {
            f.edApmVeids[0]->setText(QStringLiteral("Dāvanu karte"));
            f.chkApmFlag[0]->setChecked(flagged);
            f.chkApmFlag[9]->setChecked(true);
        }));
        ASSERT_TRUE(form->Saved);
        EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
        form.reset();
        QSqlQuery kinds = exec(QStringLiteral("SELECT ISN, GNOS, KASES_APMAKSA FROM APM_VEIDI ORDER BY ISN"));
        QStringList rows;
        while (kinds.next()) rows << kinds.value(0).toString() + "|" + kinds.value(1).toString() + "|" + kinds.value(2).toString();
        ASSERT_EQ(rows.size(), 10);
        EXPECT_EQ(rows[0], flagged ? QStringLiteral("2|Dāvanu karte|T") : QStringLiteral("2|Dāvanu karte|F"));
        EXPECT_EQ(rows[1], QStringLiteral("3|2. Apmaksas vei|F"));
        EXPECT_EQ(rows[9], QStringLiteral("11|10. Apmaksas ve|T"));
        db().close();
    }
}

// The set-up program's own alias comes first; a database it cannot read refuses the save before
// the first write.
TEST_P(SetupSave, DatabaseThatCannotBeReadRefusesBeforeAnyWrite)
{
    settings().writeText(platform::kAliasesKey, "TILLORA", (dir() / "missing" / "POS_DATI.GDB").string());
    ASSERT_TRUE(save([](TSetup& f) { f.Rinda[0]->setText(QStringLiteral("Jauns")); }));
    ASSERT_EQ(messages().texts().size(), 1);
    EXPECT_NE(record("CEKAGALVA1").trimmed(), QStringLiteral("Jauns"));
    EXPECT_FALSE(form->Saved);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetupSave, ::testing::Values(kModule, kUsb), kindName);

}  // namespace
}  // namespace setuptest
