// The set-up form's start (working records, the last day-close record, the settings store) and
// its closing (the settings written back, the second journal's folder).
#include "setup_fixture.h"

#include <functional>

namespace setuptest {
namespace {

using Store = platform::SettingsStore;

// A fiscal memory that was just made: for both kinds of device, the form opens on its general page
// with every field at its default and shows no message.
TEST_P(SetupTest, NewFiscalMemoryShowsEveryDefault)
{
    newMemory();
    ASSERT_TRUE(openForm());
    TSetup& f = *form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tillora Konfigurēšana"));
    // The fiscal layer's log note takes the form's title.
    EXPECT_EQ(f.FMProc->LogNote, f.windowTitle());
    EXPECT_EQ(f.pgLappuses->currentWidget(), f.tabGeneral);
    EXPECT_EQ(f.Rinda[0]->text(), QStringLiteral("SIA TOVEL"));
    EXPECT_FALSE(f.Rinda[3]->text().isEmpty());
    EXPECT_EQ(f.CekaNr->text(), QStringLiteral("1"));
    EXPECT_EQ(f.X_Numurs->text(), QStringLiteral("1"));
    EXPECT_EQ(f.shPosNr->text(), QStringLiteral("100000"));
    EXPECT_EQ(f.VidID->text(), QStringLiteral("100000"));
    for (int i = 0; i < 10; ++i) {
        // The defaults "N. Apmaksas veids" are the names that mark a kind as not in use.
        EXPECT_EQ(f.edApmVeids[std::size_t(i)]->text(), QStringLiteral("%1. Apmaksas veids").arg(i + 1));
        EXPECT_FALSE(f.chkApmFlag[std::size_t(i)]->isChecked()) << i;
    }
    EXPECT_EQ(f.Z_Numurs->text(), QStringLiteral("1"));
    EXPECT_EQ(f.GrandTotal->text(), QStringLiteral("0"));
    EXPECT_EQ(f.GrandPVN->text(), QStringLiteral("0"));
    EXPECT_EQ(f.LastZ_Numurs, 1);
    for (QComboBox* port : {f.cmbSvariCOM, f.cmbChipCOM})
        EXPECT_EQ(port->currentText(), QStringLiteral("1"));
    EXPECT_EQ(f.cmbKlDisplejsCOM->currentText(), QStringLiteral("2"));  // the fixture's display port
    EXPECT_EQ(f.cmbSkanerisCOM->currentText(), QStringLiteral("0"));
    EXPECT_EQ(f.cmbFM_COM->currentText(), QString::number(kModulePort));
    // The kind's buttons count from 0 and the kinds from 1, so the module (kind 1) is button 0.
    EXPECT_EQ(f.rdFM_Tips->ItemIndex(), kind() - 1);
    EXPECT_EQ(f.edValutasKods->text(), QStringLiteral("428"));
    EXPECT_EQ(f.shPrepaidNodala->text(), QStringLiteral("1"));
    EXPECT_EQ(f.edEUR_Kurss->text(), QStringLiteral("0.702804"));
    EXPECT_EQ(f.cmbElKontr->currentText(), QString());
    // The counter fields open only on a double click.
    for (QLineEdit* e : {f.Z_Numurs, f.GrandTotal, f.X_Numurs, f.CekaNr, f.GrandPVN, f.shPosNr})
        EXPECT_FALSE(e->isEnabled());
    // A double click on the form enables all six counter fields at once.
    f.FormDblClick();
    for (QLineEdit* e : {f.Z_Numurs, f.GrandTotal, f.X_Numurs, f.CekaNr, f.GrandPVN, f.shPosNr})
        EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
}

TEST_P(SetupTest, WorkingRecordsAndTheLastDayCloseFillTheForm)
{
    putRecord("APMVEID4", QStringLiteral("Kredītkarte"));
    // Only an upper-case "T" checks a kind's flag: "T" in APMFLAG2 checks the second box, while
    // "t" in APMFLAG3 leaves the third one clear.
    putRecord("APMFLAG2", QStringLiteral("T"));
    putRecord("APMFLAG3", QStringLiteral("t"));
    putRecord("X_REPORTNR", QStringLiteral("17"));
    // Two day-close records are appended; the form reads its Z number and grand total from the
    // last one (number 8, 11499 cents).
    appendDayClose(7, QDate(2026, 3, 1), 250, 100);
    appendDayClose(8, QDate(2026, 3, 2), 11499, 100);
    ASSERT_TRUE(openForm());
    TSetup& f = *form;
    EXPECT_EQ(f.Rinda[1]->text().trimmed(), QStringLiteral("Rīga, Brīvības 1"));
    EXPECT_EQ(f.edApmVeids[3]->text().trimmed(), QStringLiteral("Kredītkarte"));
    EXPECT_EQ(f.edApmVeids[4]->text(), QStringLiteral("5. Apmaksas veids"));
    EXPECT_FALSE(f.chkApmFlag[0]->isChecked());
    EXPECT_TRUE(f.chkApmFlag[1]->isChecked());
    EXPECT_FALSE(f.chkApmFlag[2]->isChecked());
    EXPECT_EQ(f.X_Numurs->text().trimmed(), QStringLiteral("17"));
    // 11499 cents are 114.99, not the binary 114.99000000000001 of 11499 × 0.01.
    EXPECT_EQ(f.Z_Numurs->text(), QStringLiteral("8"));
    EXPECT_EQ(f.GrandTotal->text(), QStringLiteral("114.99"));
    EXPECT_EQ(f.GrandPVN->text(), QStringLiteral("11.499"));
    // The form also keeps the last record's Z number and grand total as numbers, and the total
    // equals the literal 114.99 exactly.
    EXPECT_EQ(f.LastZ_Numurs, 8);
    EXPECT_EQ(f.LastGrandTotal, 114.99);
}

// The fiscal memory keeps 15 characters of a kind's name: its field takes none beyond them, typed
// one by one or pasted whole, and the till never shows a name other than the one entered. Its
// default, which marks the kind as not in use, stays whole and can be typed over.
TEST_F(SetupOnModule, AKindsNameTakesNoMoreThanItsRecordKeeps)
{
    ASSERT_TRUE(openForm());
    QLineEdit* name = form->edApmVeids[0];
    EXPECT_EQ(name->text(), QStringLiteral("1. Apmaksas veids"));
    // With the default selected, the first typed character replaces it; after that, characters are
    // taken only up to the fifteenth.
    name->selectAll();
    for (const QChar c : QStringLiteral("Dāvanu karte un kupons"))
        name->insert(QString(c));
    EXPECT_EQ(name->text(), QStringLiteral("Dāvanu karte un"));
    name->clear();
    // A paste longer than 15 characters is refused whole, not cut, so the cleared field stays
    // empty.
    name->insert(QStringLiteral("Dāvanu karte un kupons"));
    EXPECT_EQ(name->text(), QString());
    name->insert(QStringLiteral("Dāvanu karte"));
    EXPECT_EQ(name->text(), QStringLiteral("Dāvanu karte"));
    // A tooltip on the field explains the limit.
    EXPECT_FALSE(name->toolTip().isEmpty());
}

TEST_F(SetupOnModule, GrandTotalOf250CentsShows2Point5)
{
    appendDayClose(3, QDate(2026, 3, 1), 250);
    ASSERT_TRUE(openForm());
    // 250 cents show as "2.5", with the trailing zero dropped.
    EXPECT_EQ(form->GrandTotal->text(), QStringLiteral("2.5"));
    EXPECT_EQ(form->GrandPVN->text(), QStringLiteral("0.25"));
    EXPECT_EQ(form->LastGrandTotal, 2.5);
}

// The settings store's values and their fallbacks, one case per stored state.
struct StoredCase {
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char* name;
    // Writes the stored state that the case checks.
    std::function<void(Store&)> store;
    // Checks the form that opened on that state.
    std::function<void(TSetup&)> expect;
};

const char* const kSetup = testsupport::kSetupKey;

TEST_F(SetupOnModule, SettingsAreReadWithTheirFallbacks)
{
    // Some values are read both as a number and as text, others only as numbers; a value the form
    // cannot read falls back, and each case shows one of these paths.
    const StoredCase cases[] = {
        {"FMPort kept as the text 3",
         [](Store& s) { s.writeText(kSetup, "FMPort", "3"); },
         [](TSetup& f) { EXPECT_EQ(f.cmbFM_COM->currentIndex(), 2); }},
        {"ports as numbers",
         [](Store& s) {
             s.writeInteger(kSetup, "PrinteraPorts", 12);
             s.writeInteger(kSetup, "SkanerisCom", 4);
             s.writeInteger(kSetup, "CHIPReader", 9);
         },
         [](TSetup& f) {
             EXPECT_EQ(f.cmbPrinterisCOM->currentText(), QStringLiteral("12"));
             EXPECT_EQ(f.cmbSkanerisCOM->currentText(), QStringLiteral("4"));
             EXPECT_EQ(f.cmbChipCOM->currentText(), QStringLiteral("9"));
         }},
        {"a port stored as text falls back to the first item",
         [](Store& s) { s.writeText(kSetup, "SvariCom", "4"); },
         [](TSetup& f) { EXPECT_EQ(f.cmbSvariCOM->currentIndex(), 0); }},
        {"missing IngenicoVal empties its field; missing PrepaidNodala and ValutasKodsFTP",
         [](Store& s) {
             s.deleteValue(kSetup, "IngenicoVal");
             // ValutasKodsFTP stored as text is treated as missing, so the field shows its default
             // 428.
             s.writeText(kSetup, "ValutasKodsFTP", "978");
         },
         [](TSetup& f) {
             EXPECT_EQ(f.edIngenicoValuta->text(), QString());
             EXPECT_EQ(f.shPrepaidNodala->text(), QStringLiteral("1"));
             EXPECT_EQ(f.edValutasKods->text(), QStringLiteral("428"));
         }},
        {"numbers and texts read",
         [](Store& s) {
             s.writeInteger(kSetup, "PrepaidNodala", 7);
             s.writeInteger(kSetup, "IngenicoDienBeigas2", 101);
             s.writeText(kSetup, "IngenicoVal", "978");
             s.writeText(kSetup, "ZudezoPasword", "slepens");
             s.writeInteger(kSetup, "Printeris", 4);
             s.writeInteger(kSetup, "PrepaidServVeids", 2);
             // Any non-zero NeraditTouchPogas checks the box; here the value is 5.
             s.writeInteger(kSetup, "NeraditTouchPogas", 5);
         },
         [](TSetup& f) {
             EXPECT_EQ(f.shPrepaidNodala->text(), QStringLiteral("7"));
             EXPECT_EQ(f.edIngenicoDienasBeigas2->text(), QStringLiteral("101"));
             EXPECT_EQ(f.edIngenicoValuta->text(), QStringLiteral("978"));
             EXPECT_EQ(f.edZudezoPasword->text(), QStringLiteral("slepens"));
             EXPECT_EQ(f.rdPrinteris->ItemIndex(), 4);
             EXPECT_EQ(f.rdPrepaidVeids->ItemIndex(), 2);
             EXPECT_TRUE(f.chkNotTouchScreen->isChecked());
         }},
        {"EUR_Kurss is read only with EUR_Summa",
         [](Store& s) { s.writeText(kSetup, "EUR_Kurss", "1.5"); },
         [](TSetup& f) {
             EXPECT_FALSE(f.chkEurSumma->isChecked());
             EXPECT_EQ(f.edEUR_Kurss->text(), QStringLiteral("0.702804"));
         }},
        {"EUR_Summa and EUR_Kurss",
         [](Store& s) {
             s.writeInteger(kSetup, "EUR_Summa", 1);
             s.writeText(kSetup, "EUR_Kurss", "1.5");
         },
         [](TSetup& f) {
             EXPECT_TRUE(f.chkEurSumma->isChecked());
             EXPECT_EQ(f.edEUR_Kurss->text(), QStringLiteral("1.5"));
         }},
        {"ZudezoLogo_3 stored as a number keeps names 3 to 10",
         [](Store& s) {
             s.writeText(kSetup, "ZudezoLogo_1", "a.bmp");
             s.writeText(kSetup, "ZudezoLogo_2", "b.bmp");
             // A logo name stored as a number stops the reading: names 3 and 4 both come out
             // empty, though name 4 is text.
             s.writeInteger(kSetup, "ZudezoLogo_3", 3);
             s.writeText(kSetup, "ZudezoLogo_4", "d.bmp");
         },
         [](TSetup& f) {
             EXPECT_EQ(f.edZudezoLogo[0]->text(), QStringLiteral("a.bmp"));
             EXPECT_EQ(f.edZudezoLogo[1]->text(), QStringLiteral("b.bmp"));
             EXPECT_EQ(f.edZudezoLogo[2]->text(), QString());
             EXPECT_EQ(f.edZudezoLogo[3]->text(), QString());
         }},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Store& current = settings();
        // Each case starts from the fixture's values.
        for (const std::string& name : current.valueNames(kSetup))
            if (name != "FMTips" && name != "FMPort") settings().deleteValue(kSetup, name);
        // FMPort is written again because the first case overwrote it; the form has to find the
        // module on its port to open.
        settings().writeInteger(kSetup, "FMPort", kModulePort);
        settings().writeText(kSetup, "IngenicoVal", "428");
        c.store(settings());
        ASSERT_TRUE(openForm());
        c.expect(*form);
        // The form is destroyed before the next case opens a new one.
        form.reset();
    }
}

TEST_F(SetupOnModule, FMTipsKeptAsANumberOrAsText)
{
    // FMTips stored as the text "1" selects the module just as the number does.
    settings().writeText(kSetup, "FMTips", "1");
    ASSERT_TRUE(openForm());
    EXPECT_EQ(form->rdFM_Tips->ItemIndex(), 0);
}

TEST_F(SetupOnModule, MemoryNotReadyEndsTheProgram)
{
    // FMTips asks for the USB device while none is attached: opening fails and shows only the
    // not-connected message.
    setupInteger("FMTips", kUsb);  // no USB device attached
    EXPECT_FALSE(openForm());
    EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("Nav pieslēgts fiskālais bloks !!!")});
}

class SetupOnUsb : public SetupTest {
protected:
    // The fixture builds its devices for kind kUsb, so the form opens against the USB device.
    int kind() const override { return kUsb; }
};

TEST_F(SetupOnUsb, AFailingReadEndsTheProgramWithTheFiscalLayersMessageOnly)
{
    // The armed fault makes the device's reads fail; the form still does not open, but the
    // not-connected message is not shown.
    usb->faults().arm("silent", 50);
    EXPECT_FALSE(openForm());
    EXPECT_FALSE(messages().shown(QStringLiteral("Nav pieslēgts fiskālais bloks !!!")));
    // The fault is cleared before the test ends.
    usb->faults().clear();
}

TEST_F(SetupOnModule, ZudezoGroupFollowsThePrepaidServer)
{
    ASSERT_TRUE(openForm());
    // The group is enabled only while server button 2 is chosen, and it is enabled again when 2 is
    // chosen after the others.
    for (const auto& [index, enabled] : {std::pair{2, true}, std::pair{1, false}, std::pair{0, false}, std::pair{2, true}}) {
        form->rdPrepaidVeids->Item(index)->click();
        EXPECT_EQ(form->grpZudezo->isEnabled(), enabled) << index;
    }
}

TEST_F(SetupOnModule, ClosingWritesTheValuesBackButNeverFMTips)
{
    settings().writeText(kSetup, "FMTips", "1");
    settings().writeText(kSetup, "FMPort", "3");
    ASSERT_TRUE(openForm());
    TSetup& f = *form;
    // Lists are stored as index plus one: item 4 is written as port 5.
    f.cmbPrinterisCOM->setCurrentIndex(4);
    // The scanner list starts at "0", so item 0 is written as 0.
    f.cmbSkanerisCOM->setCurrentIndex(0);
    f.rdKlDisplejs->SetItemIndex(3);
    // Index -1, no currency chosen, is written as -1.
    f.rdCekaValuta->SetItemIndex(-1);
    f.chkNedrAnulCek->setChecked(true);
    // The department is trimmed and written as the number 12.
    f.shNeatrastaPreceNodala->setText(QStringLiteral(" 12 "));
    f.edZudezoLogo[9]->setText(QStringLiteral("logo10.bmp"));
    const auto drive = dir() / "drive";
    std::filesystem::create_directory(drive);
    f.cmbElKontr->setCurrentText(QString::fromStdString(drive.string()));
    EXPECT_TRUE(f.close());

    const Store& s = settings();
    EXPECT_EQ(s.readInteger(kSetup, "PrinteraPorts"), 5);
    EXPECT_EQ(s.readInteger(kSetup, "SkanerisCom"), 0);
    // FMPort, stored as the text "3", comes back as the number 3.
    EXPECT_EQ(s.readInteger(kSetup, "FMPort"), 3);
    EXPECT_EQ(s.readInteger(kSetup, "KlDispejaTips"), 3);
    EXPECT_EQ(s.readInteger(kSetup, "CekaValuta"), -1);
    EXPECT_EQ(s.readInteger(kSetup, "NedrukatAnuletosCekus"), 1);
    EXPECT_EQ(s.readInteger(kSetup, "NeatrastaPreceNodala"), 12);
    EXPECT_EQ(s.readInteger(kSetup, "ValutasKodsFTP"), 428);
    EXPECT_EQ(s.readText(kSetup, "IngenicoVal"), std::string());
    EXPECT_EQ(s.readText(kSetup, "ZudezoLogo_10"), std::string("logo10.bmp"));
    EXPECT_EQ(s.readText(kSetup, "Kontrollenta2"), drive.string());
    // FMTips stays text, so closing never rewrites it.
    EXPECT_EQ(s.valueType(kSetup, "FMTips"), platform::ValueType::Text);
    // Closing makes an El_Kontr folder on the chosen journal drive.
    EXPECT_TRUE(std::filesystem::is_directory(drive / "El_Kontr"));
    // Written once: a second close writes nothing more.
    settings().writeInteger(kSetup, "PrinteraPorts", 7);
    f.close();
    EXPECT_EQ(s.readInteger(kSetup, "PrinteraPorts"), 7);
}

TEST_F(SetupOnModule, ClosingRefusesABadNumberNamingItAndWritesNothing)
{
    ASSERT_TRUE(openForm());
    TSetup& f = *form;
    f.cmbPrinterisCOM->setCurrentIndex(4);
    const auto drive = dir() / "drive";
    std::filesystem::create_directory(drive);
    f.cmbElKontr->setCurrentText(QString::fromStdString(drive.string()));
    // "77x" in a field that takes a whole number: the form refuses to close and names the field in
    // its message.
    f.edIngeAtgriesana->setText(QStringLiteral("77x"));
    EXPECT_FALSE(f.close());
    EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("Laukā \"Atgriešanas operācija\" jābūt veselam skaitlim !!!")});
    // PrinteraPorts keeps the fixture's 1, although another field was changed and comes before the
    // bad one on the form; nothing is written, not even that value, and no folder is made.
    EXPECT_EQ(settings().readInteger(kSetup, "PrinteraPorts"), 1);
    EXPECT_FALSE(settings().valueExists(kSetup, "IngenicoAtgr"));
    EXPECT_FALSE(std::filesystem::exists(drive / "El_Kontr"));
    // Mended, the form closes and writes every value.
    f.edIngeAtgriesana->setText(QStringLiteral("78"));
    // With the number mended, a single close writes every field, including the printer port
    // changed before the refusal.
    EXPECT_TRUE(f.close());
    EXPECT_EQ(settings().readInteger(kSetup, "IngenicoAtgr"), 78);
    EXPECT_EQ(settings().readInteger(kSetup, "PrinteraPorts"), 5);
    EXPECT_TRUE(std::filesystem::is_directory(drive / "El_Kontr"));
}

// A kind's name record keeps 15 characters: the defaults of the kinds not in use, saved cut, show
// whole when the form opens again; a name of 15 characters shows as typed.
TEST_P(SetupTest, PaymentKindNamesShowWhole)
{
    ASSERT_TRUE(openForm());
    form->Rinda[0]->setText(QStringLiteral("SIA Maizīte"));
    form->edApmVeids[0]->setText(QStringLiteral("Dāvanu karte 15"));
    // run() drives the save, and Saved is set only when it went through.
    ASSERT_TRUE(run([this] { form->BtSaveClick(); }));
    ASSERT_TRUE(form->Saved);
    form.reset();
    // The saved default is cut to fifteen characters in its record.
    EXPECT_EQ(record("APMVEID3").trimmed(), QStringLiteral("3. Apmaksas vei"));
    ASSERT_TRUE(openForm());
    EXPECT_EQ(form->edApmVeids[0]->text(), QStringLiteral("Dāvanu karte 15"));
    // When the form reads back a cut default, it shows it whole, so the kind still reads as not in
    // use; a 15-character name comes back as typed.
    EXPECT_EQ(form->edApmVeids[2]->text(), QStringLiteral("3. Apmaksas veids"));
    EXPECT_EQ(form->edApmVeids[9]->text(), QStringLiteral("10. Apmaksas veids"));
}

// "Saglabāt" reads every numeric field before it writes anything: a value that the fiscal memory
// or the till would not read as its number is named, and neither the fiscal memory nor the
// settings store gets anything; the form stays open on the field's page.
TEST_P(SetupTest, SaveRefusesEveryNumericFieldThatHoldsNoNumber)
{
    const QString whole = QStringLiteral("Laukā \"%1\" jābūt veselam skaitlim !!!");
    const QString decimal = QStringLiteral("Laukā \"%1\" jābūt skaitlim !!!");
    // A comma in a decimal is told to be a "." instead.
    const QString comma = QStringLiteral("Laukā \"%1\" jābūt skaitlim ar punktu \".\" (nevis komatu) starp veselo un daļu !!!");
    // The voucher department and that of an unknown item name one of the fiscal memory's 24
    // department sums.
    const QString department = QStringLiteral("Laukā \"%1\" jābūt veselam skaitlim no 1 līdz 24 !!!");
    struct Case {
        // A pointer to a member of the form, so each case picks the field it fills.
        QLineEdit* TSetup::*field;
        const char* text;
        QString message;
    };
    // Empty texts, a comma, "1e2" and "70x" are all refused; the departments must be 1 to 24, so
    // 0, 25 and 70 are refused as well.
    const Case cases[] = {
        {&TSetup::edEUR_Kurss, "abc", decimal.arg("Kurss")},
        {&TSetup::edEUR_Kurss, "1,422872", comma.arg("Kurss")},
        {&TSetup::edEUR_Kurss, "", decimal.arg("Kurss")},
        {&TSetup::Z_Numurs, "5a", whole.arg("Nedzēšamais skaitītājs  -  Z. Nr :")},
        {&TSetup::GrandTotal, "1,5", comma.arg("Summa")},
        {&TSetup::GrandPVN, "x", decimal.arg("PVN Summa")},
        {&TSetup::X_Numurs, "", whole.arg("X atskaites Nr")},
        {&TSetup::CekaNr, "x", whole.arg("Čeka Nr")},
        {&TSetup::shPrepaidNodala, "70x", department.arg("Prepaid karšu nodaļa")},
        {&TSetup::shPrepaidNodala, "70", department.arg("Prepaid karšu nodaļa")},
        {&TSetup::shPrepaidNodala, "25", department.arg("Prepaid karšu nodaļa")},
        {&TSetup::shPrepaidNodala, "0", department.arg("Prepaid karšu nodaļa")},
        {&TSetup::shNeatrastaPreceNodala, "1.5", department.arg("Neatrastās preces nodaļa")},
        {&TSetup::shNeatrastaPreceNodala, "25", department.arg("Neatrastās preces nodaļa")},
        {&TSetup::shNeatrastaPreceNodala, "0", department.arg("Neatrastās preces nodaļa")},
        {&TSetup::edValutasKods, "EUR", whole.arg("Valūtas kods karšu operācijām")},
        {&TSetup::edIngePardosana, "", whole.arg("Pārdošanas operācija")},
        {&TSetup::edIngeAtgriesana, "77x", whole.arg("Atgriešanas operācija")},
        {&TSetup::edIngenicoDienasBeigas1, "1e2", whole.arg("Dienas beigas")},
        {&TSetup::edIngenicoDienasBeigas2, "abc", whole.arg("Dienas beigas")},
    };
    const QString header = record("CEKAGALVA1");
    const QString counter = record("CEKANRCOUN");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.message.toStdString());
        messages().clear();
        ASSERT_TRUE(openForm());
        TSetup& f = *form;
        // The double click enables the counter fields, so they can be typed into as an installer
        // would.
        f.FormDblClick();
        // The form is shown, so isVisible can tell that a refused save left it open.
        f.show();
        // The header and the printer port are changed, so that a save that wrongly went through
        // would show in CEKAGALVA1 and in PrinteraPorts.
        f.Rinda[0]->setText(QStringLiteral("SIA Maizīte"));
        f.cmbPrinterisCOM->setCurrentIndex(5);
        QLineEdit* field = f.*c.field;
        field->setText(QString::fromUtf8(c.text));
        ASSERT_TRUE(run([&f] { f.BtSaveClick(); }));
        EXPECT_EQ(messages().texts(), QStringList{c.message});
        EXPECT_FALSE(f.Saved);
        EXPECT_TRUE(f.isVisible());
        // The page shown must be the one that holds the refused field.
        EXPECT_TRUE(f.pgLappuses->currentWidget()->isAncestorOf(field));
        EXPECT_EQ(record("CEKAGALVA1"), header);
        EXPECT_EQ(record("CEKANRCOUN"), counter);
        EXPECT_EQ(settings().readInteger(kSetup, "PrinteraPorts"), 1);
        // EUR_Kurss never reaches the store, even in cases whose bad field is not the rate.
        EXPECT_FALSE(settings().valueExists(kSetup, "EUR_Kurss"));
        form.reset();
    }
    // A rate written with "." is the till's number: saved, and read back by the till as such.
    messages().clear();
    ASSERT_TRUE(openForm());
    form->chkEurSumma->setChecked(true);
    form->edEUR_Kurss->setText(QStringLiteral("1.422872"));
    // 24 is the highest department accepted; with every field valid, the save goes through without
    // any message.
    form->shPrepaidNodala->setText(QStringLiteral("24"));
    form->shNeatrastaPreceNodala->setText(QStringLiteral("24"));
    ASSERT_TRUE(run([this] { form->BtSaveClick(); }));
    EXPECT_TRUE(form->Saved);
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join('|').toStdString();
    // The rate is stored as the text typed, with its "."; PrepaidNodala is stored as a number.
    EXPECT_EQ(settings().readText(kSetup, "EUR_Kurss"), std::string("1.422872"));
    EXPECT_EQ(settings().readInteger(kSetup, "PrepaidNodala"), 24);
}

// The rate's label says which way it goes: the receipt currency's price of one unit of the other.
TEST_F(SetupOnModule, RateLabelFollowsTheReceiptCurrency)
{
    settings().writeInteger(kSetup, "CekaValuta", 1);
    ASSERT_TRUE(openForm());
    // With CekaValuta 1, the label prices one LVL in EUR; button 0 reverses it, and button 2
    // labels it as button 1 does.
    EXPECT_EQ(form->lblEUR_Kurss->text(), QStringLiteral("EUR par 1 LVL"));
    form->rdCekaValuta->Item(0)->click();
    EXPECT_EQ(form->lblEUR_Kurss->text(), QStringLiteral("LVL par 1 EUR"));
    form->rdCekaValuta->Item(2)->click();
    EXPECT_EQ(form->lblEUR_Kurss->text(), QStringLiteral("EUR par 1 LVL"));
}

TEST_F(SetupOnModule, NoPrinterPortChosenWritesZeroAndAnEmptyDriveMakesNoFolder)
{
    settings().deleteValue(kSetup, "PrinteraPorts");
    ASSERT_TRUE(openForm());
    // With PrinteraPorts missing, the list falls back to item 0.
    EXPECT_EQ(form->cmbPrinterisCOM->currentIndex(), 0);  // the value's fallback: the first port
    // No item chosen (-1) is written as 0, not as index plus one.
    form->cmbPrinterisCOM->setCurrentIndex(-1);
    form->cmbElKontr->setCurrentText(QString());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(settings().readInteger(kSetup, "PrinteraPorts"), 0);
    // An empty drive is written as an empty text.
    EXPECT_EQ(settings().readText(kSetup, "Kontrollenta2"), std::string());
}

// Without the Setup key the fiscal memory is the module on COM2 and the form keeps its defaults:
// no printer port and no journal drive chosen. Closing makes the key.
TEST_F(SetupOnModule, MissingKeyKeepsTheFormsDefaults)
{
    // The port is closed and the module is restarted on COM2 before the key is deleted, so the
    // form can open against it.
    MEMORIX_CloseComPort();
    module->stop();
    ASSERT_TRUE(module->start(portsDir(), "COM2"));
    settings().deleteKey(kSetup);
    ASSERT_TRUE(openForm());
    // No printer item and no drive are chosen.
    EXPECT_EQ(form->cmbPrinterisCOM->currentIndex(), -1);
    EXPECT_EQ(form->cmbElKontr->currentText(), QString());
    EXPECT_EQ(form->cmbFM_COM->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form->rdFM_Tips->ItemIndex(), 0);
    EXPECT_EQ(form->edIngenicoValuta->text(), QStringLiteral("428"));
    EXPECT_TRUE(form->close());
    const Store& s = settings();
    EXPECT_EQ(s.readInteger(kSetup, "PrinteraPorts"), 0);
    // Closing creates the key and writes the defaults, the display port 1 among them, but it does
    // not write FMTips.
    EXPECT_EQ(s.readInteger(kSetup, "KlDisplejsPorts"), 1);
    EXPECT_EQ(s.readInteger(kSetup, "SkanerisCom"), 0);
    EXPECT_EQ(s.readText(kSetup, "Kontrollenta2"), std::string());
    EXPECT_FALSE(s.valueExists(kSetup, "FMTips"));
}

TEST_F(SetupOnModule, DrivesListTheMountedVolumes)
{
    ASSERT_TRUE(openForm());
    ASSERT_GT(form->cmbElKontr->count(), 0);
    // The drives list holds the mounted volumes, the root "/" among them.
    EXPECT_NE(form->cmbElKontr->findText(QStringLiteral("/")), -1);
}

// Every TEST_P here runs once for the module and once for the USB device, each named by kindName.
INSTANTIATE_TEST_SUITE_P(Kinds, SetupTest, ::testing::Values(kModule, kUsb), kindName);

}  // namespace
}  // namespace setuptest
