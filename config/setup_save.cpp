// "Saglabāt": the fixed working records from the form, a day-close record when its fields were
// edited, the department tax table from N_NODALAS (its rates on a day without sales, else left for
// the day close to take) and the currency table from N_VALUTAS.
#include "setup_form.h"

#include "record_texts.h"
#include "setup_tables.h"
#include "ui_services.h"
#include "waiting_rates.h"

#include <QDate>

namespace {

// A failed fiscal-memory write or read has been shown and logged by the fiscal-memory layer:
// the save stops and the program ends.
void check(bool done)
{
    if (!done)
        platform::ui::endProgram(1);
}

}  // namespace

void TSetup::BtSaveClick()
{
    btSave->setFocus();

    // Everything that can refuse the save is looked at before the first write, so a refusal
    // leaves the fiscal memory and the settings as they were and the form open.
    if (!CheckNumericFields())
        return;
    const auto zNumber = setuprecords::wholeNumber(Z_Numurs->text());
    const auto grandTotal = setuprecords::decimalNumber(GrandTotal->text());
    const auto grandVat = setuprecords::decimalNumber(GrandPVN->text());
    SetupTables tables;
    try {
        tables = ReadSetupTables();
    } catch (const std::exception& e) {
        platform::ui::showMessage(QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok, platform::ui::Icon::Error);
        return;
    }
    if (const auto d = setuprecords::departmentWithOversizedRate(tables.taxRate())) {
        platform::ui::showMessage(
            QStringLiteral("Nodaļas %1 PVN likme %2 neietilpst fiskālajā blokā (jābūt no -9 līdz 99) !!!")
                .arg(*d)
                .arg(tables.taxRate()(*d).value_or(0)));
        return;
    }

    // The counters the till advances while the form is open are written only when the installer
    // changed them, and then only when the till has not moved them since the form read them: a
    // counter written back from the form would give the next receipt or X report a number used
    // already.
    struct Counter {
        QLineEdit* field;
        QString& opened;
        QString name;
        QString label;
        QString text;  // as written
    };
    Counter counters[] = {
        {CekaNr, OpenedCekaNr, QStringLiteral("CEKANRCOUN"), QStringLiteral("Čeka Nr"), setuprecords::receiptCounterText(CekaNr->text())},
        {X_Numurs, OpenedX_Numurs, QStringLiteral("X_REPORTNR"), QStringLiteral("X atskaites Nr"), setuprecords::xReportText(X_Numurs->text())},
    };
    const bool appendDayClose = *zNumber != LastZ_Numurs || *grandTotal != LastGrandTotal || *grandVat != LastGrandPVN;
    const QString posNr = shPosNr->text() + QString(10, QLatin1Char(' '));
    const QString vidId = VidID->text() + QString(12, QLatin1Char(' '));
    const Counter* moved = nullptr;
    QString movedTo;
    QList<int> keptRates;  // departments whose new rate waits for the day's close

    // One transaction: a failure, or a kill, leaves every record as it was. The tables keep the day
    // sums the till adds to while it runs: they are read and written back inside it, so a sale's
    // count waits for the save rather than being overwritten with the sums read before.
    const bool saved = FMProc->FMInTransaction(QStringLiteral("BtSaveClick"), [&] {
        // Checked before the first write: on the kinds without transactions nothing is written.
        for (const Counter& c : counters) {
            if (c.field->text() == c.opened)
                continue;
            QString now = c.opened;
            if (!FMProc->FMRead(c.name, now))
                return false;
            if (now != c.opened) {
                moved = &c;
                movedTo = now;
                return false;
            }
        }
        QString daySums, currencies, closing;
        if (!FMProc->FMRead(QStringLiteral("NOD_D_SUM"), daySums) || !FMProc->FMRead(QStringLiteral("VALUT_D_S"), currencies) ||
            !FMProc->FMRead(QStringLiteral("CSLEGSANA"), closing))
            return false;
        // A day's sales keep the rates their receipts were charged at: the X and Z reports work
        // a department's tax out of its day sum at the rate the table holds. Once the day has a
        // sale (a day sum, or the receipt the till is closing, marked in CSLEGSANA, whose lines
        // were priced at the rates it read) the rates change only after the Z report has zeroed
        // the sums.
        const bool daySold = setuprecords::daySumsHeld(daySums) || !closing.trimmed().isEmpty();
        keptRates = daySold ? setuprecords::departmentsWithNewRates(daySums, tables.taxRate()) : QList<int>{};
        // The new rates wait for the day close, which takes them by itself; a save whose rates
        // need no waiting leaves none waiting from an earlier one.
        const QString waitingRecord = QString::fromLatin1(fmrecords::kWaitingRatesRecord);
        QString waiting;
        if (!FMProc->FMRead(waitingRecord, waiting))
            return false;
        const QString nextRates = keptRates.isEmpty() ? QString() : setuprecords::departmentTable({}, tables.taxRate());
        if (waiting.trimmed() != nextRates.trimmed() &&
            !(FMProc->FMCreateRecord(waitingRecord, fmrecords::kWaitingRatesSize) && FMProc->FMWrite(waitingRecord, nextRates)))
            return false;
        for (int i = 0; i < 4; ++i)
            if (!FMProc->FMWrite(QStringLiteral("CEKAGALVA%1").arg(i + 1), Rinda[std::size_t(i)]->text()))
                return false;
        for (const Counter& c : counters)
            if (c.field->text() != c.opened && !FMProc->FMWrite(c.name, c.text))
                return false;
        if (!FMProc->FMWrite(QStringLiteral("POS_NR"), posNr) || !FMProc->FMWrite(QStringLiteral("VID_ID"), vidId))
            return false;
        for (int i = 0; i < 10; ++i)
            if (!FMProc->FMWrite(QStringLiteral("APMVEID%1").arg(i + 1), edApmVeids[std::size_t(i)]->text()))
                return false;
        for (int i = 0; i < 10; ++i)
            if (!FMProc->FMWrite(QStringLiteral("APMFLAG%1").arg(i + 1),
                                 chkApmFlag[std::size_t(i)]->isChecked() ? QStringLiteral("T") : QStringLiteral("F")))
                return false;
        if (!FMProc->FMWrite(QStringLiteral("NOD_D_SUM"),
                             setuprecords::departmentTable(daySums, daySold ? setuprecords::storedRates(daySums) : tables.taxRate())) ||
            !FMProc->FMWrite(QStringLiteral("VALUT_D_S"), setuprecords::currencyTable(currencies, tables.currencyCodes)))
            return false;
        // A day-close record only when the installer changed the last one's fields. No day is
        // closed here, so its day sum and day tax are 0. It goes last: the write-once memory
        // cannot take it back, and the rollback of anything before it still leaves nothing saved.
        return !appendDayClose || FMProc->FMWriteGrand(*zNumber, QString(), setuprecords::wholeCents(*grandTotal),
                                                       setuprecords::wholeCents(*grandVat), 0, 0);
    });
    if (moved) {
        // Nothing is saved; the field shows the counter as it stands, for the installer to look at.
        moved->field->setText(movedTo);
        moved->opened = movedTo;
        platform::ui::showMessage(
            QStringLiteral("\"%1\" fiskālajā blokā mainījies, kamēr forma bija atvērta (tagad %2). Nekas nav saglabāts; "
                           "pārbaudiet to un saglabājiet vēlreiz !!!")
                .arg(moved->label, movedTo.trimmed()));
        return;
    }
    // A failure has been shown and logged by the fiscal-memory layer, after the rollback.
    check(saved);
    for (Counter& c : counters) {
        if (c.field->text() != c.opened)
            c.field->setText(c.opened = c.text);
    }
    shPosNr->setText(posNr);
    VidID->setText(vidId);
    // The compared values follow the appended record, so a second save does not append it again.
    if (appendDayClose) {
        LastZ_Numurs = *zNumber;
        LastGrandTotal = *grandTotal;
        LastGrandPVN = *grandVat;
    }
    if (!keptRates.isEmpty()) {
        QStringList departments;
        for (int d : keptRates)
            departments << QString::number(d);
        platform::ui::showMessage(QStringLiteral("Dienā jau ir pārdošana: PVN likmes nodaļām %1 fiskālajā blokā paliek "
                                                 "līdzšinējās līdz Z atskaitei, pārējais ir saglabāts. Jaunās likmes "
                                                 "stāsies spēkā ar Z atskaiti, no nākamās dienas !!!")
                                      .arg(departments.join(QStringLiteral(", "))));
    }
    FMProc->FMEndSave();
    // The fiscal memory holds the kinds; the back office reads them from the till database.
    std::vector<SavedPaymentKind> kinds;
    for (int i = 0; i < 10; ++i)
        kinds.push_back({i + 2, edApmVeids[std::size_t(i)]->text(), chkApmFlag[std::size_t(i)]->isChecked()});
    try {
        WritePaymentKinds(kinds);
    } catch (const std::exception& e) {
        platform::ui::showMessage(QStringLiteral("Fiskālajā blokā saglabāts, bet apmaksas veidus datu bāzē ierakstīt "
                                                 "neizdevās (birojs tos uzskatīs par bezskaidras naudas): ") +
                                      QString::fromUtf8(e.what()),
                                  {}, platform::ui::Buttons::Ok, platform::ui::Icon::Error);
    }
    Saved = true;
    close();
}
