/*
 * Builds the back office's data-transfer page and drives one send/receive pass over the tills. The
 * constructor lays out the widgets, then FormCreate fills them from the saved settings and loads
 * the till list, and FormDestroy saves them back on destruction. btSutitClick gathers the controls
 * into a transfer context, takes a folder lock and runs the pass. It reports problems through
 * tell, which shows a box when someone is at the window and otherwise writes the log and marks the
 * run failed. RunUnattended applies the command-line switches first and turns the flags the pass
 * leaves into an exit status.
 */
#include "ledvikform.h"

#include "clock.h"
#include "date_picker.h"
#include "ledvik_switches.h"
#include "pass_lock.h"
#include "price_conversion.h"
#include "send_receive_pass.h"
#include "settings_store.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The box has no parent until added; the layout then gives it the group box that owns the layout
// as parent.
QCheckBox* box(QLayout* layout, const QString& caption, const char* name) {
    auto* check = new QCheckBox(caption);
    check->setObjectName(QLatin1String(name));
    layout->addWidget(check);
    return check;
}

// Returned without a parent; it gets one when the caller places it in a layout.
QLineEdit* edit(const char* name) {
    auto* line = new QLineEdit;
    line->setObjectName(QLatin1String(name));
    return line;
}

}  // namespace

TLedvik::TLedvik(TLedvikDati& dati, bool autoMode, QWidget* parent)
    : QWidget(parent), AutoMode(autoMode), dati_(dati), log_([this](const QString& line) {
          ListProcess->addItem(line);
          // The newest line in sight: a pass's last lines say how it ended.
          ListProcess->scrollToBottom();
          // The pass runs without returning to the event loop, so the line is drawn at once rather
          // than when the pass ends.
          ListProcess->repaint();
      }) {
    // Only an unattended run creates the scope; text it hands over goes through tell into the log,
    // and its second callback does nothing.
    if (AutoMode)
        unattended_ = std::make_unique<platform::ui::UnattendedScope>([this](const QString& text) { tell(text); }, [] {});
    buildForm();
    // FormCreate writes into widgets that buildForm creates, so it must come second.
    FormCreate();
}

TLedvik::~TLedvik() {
    // Child widgets are deleted only after this body, so FormDestroy can still read the controls.
    closeTillLists();
    FormDestroy();
}

void TLedvik::buildForm() {
    setObjectName(QStringLiteral("Ledvik"));
    setWindowTitle(QStringLiteral("Tillora vadības sistēma"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    PageControl = new QTabWidget;
    DatuSutisana = new QWidget;
    DatuSutisana->setObjectName(QStringLiteral("DatuSutisana"));
    PageControl->addTab(DatuSutisana, QStringLiteral("Datu sūtīšana"));

    auto* dbfGroup = new QGroupBox(QStringLiteral("DBF informācijas katalogs (ITEMS.DBF)"));
    auto* dbfRow = new QHBoxLayout(dbfGroup);
    shDBFDir = edit("shDBFDir");
    dbfRow->addWidget(shDBFDir);
    Button3 = new QPushButton(QStringLiteral("DBF Katalogs"));
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button3, &QPushButton::clicked, this, &TLedvik::Button3Click);
    dbfRow->addWidget(Button3);

    auto* sendGroup = new QGroupBox(QStringLiteral("Dati uz Tillora"));
    auto* send = new QVBoxLayout(sendGroup);
    chkPreces = box(send, QStringLiteral("Preču saraksts"), "chkPreces");
    chkKlienti = box(send, QStringLiteral("Klienti"), "chkKlienti");
    chkUsers = box(send, QStringLiteral("Kasieri"), "chkUsers");
    chkValutas = box(send, QStringLiteral("Valūtu saraksts"), "chkValutas");
    chkNodalas = box(send, QStringLiteral("Nodaļu saraksts"), "chkNodalas");
    chkSutaPrecesDAT = box(send, QStringLiteral("Dati no PRECES.DAT"), "chkSutaPrecesDAT");

    auto* receiveGroup = new QGroupBox(QStringLiteral("Dati no Tillora"));
    auto* receive = new QVBoxLayout(receiveGroup);
    chkR_ARTIK = box(receive, QStringLiteral("Realizācija par pozīcijām R_ARTIK.DBF"), "chkR_ARTIK");
    chkR_KONTR = box(receive, QStringLiteral("Kontrollenta R_KONTR.DBF"), "chkR_KONTR");
    chkBrivaCena = box(receive, QStringLiteral("Preces ar brīvo cenu"), "chkBrivaCena");
    chkRealizSun = box(receive, QStringLiteral("Realizācija TXT failā SUN.TXT"), "chkRealizSun");
    chkAtdKase = box(receive, QStringLiteral("Realizācija ATD tabulā KASE"), "chkAtdKase");

    auto* period = new QHBoxLayout;
    shDatumsNo = NewDatePicker();
    shDatumsNo->setObjectName(QStringLiteral("shDatumsNo"));
    shDatumsLidz = NewDatePicker();
    shDatumsLidz->setObjectName(QStringLiteral("shDatumsLidz"));
    shZ_Nr = edit("shZ_Nr");
    shZ_Nr->setToolTip(QStringLiteral("Z atskaites Nr"));
    period->addWidget(new QLabel(QStringLiteral("Atskaites periods :")));
    period->addWidget(shDatumsNo);
    period->addWidget(new QLabel(QStringLiteral("līdz")));
    period->addWidget(shDatumsLidz);
    period->addWidget(new QLabel(QStringLiteral("Z Nr.=")));
    period->addWidget(shZ_Nr);

    shNaudaLimits = edit("shNaudaLimits");
    // The form's built-in cash limit; FormCreate hands it to the settings load, and although
    // hidden, the field is still saved and sent with each pass.
    shNaudaLimits->setText(QStringLiteral("600.00"));
    shNaudaLimits->hide();

    auto* displayGroup = new QGroupBox(QStringLiteral("Rotējošais teksts uz klienta displeja (ne vairāk kā 40 zīmes)"));
    auto* display = new QFormLayout(displayGroup);
    shDemoRinda_1 = edit("shDemoRinda_1");
    shDemoRinda_2 = edit("shDemoRinda_2");
    display->addRow(QStringLiteral("1. rinda"), shDemoRinda_1);
    display->addRow(QStringLiteral("2. rinda"), shDemoRinda_2);

    ListProcess = new QListWidget;
    ListProcess->setObjectName(QStringLiteral("ListProcess"));
    Termometrs = new QProgressBar;
    Termometrs->setObjectName(QStringLiteral("Termometrs"));
    // Hidden until a pass's start callback gives it a range.
    Termometrs->hide();

    btSutit = new QPushButton(QStringLiteral("&Sūtīt/Saņemt"));
    btSutit->setObjectName(QStringLiteral("btSutit"));
    btClose = new QPushButton(QStringLiteral("Aizvērt"));
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btSutit, &QPushButton::clicked, this, &TLedvik::btSutitClick);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(sendGroup);
    boxes->addWidget(receiveGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSutit);
    buttons->addWidget(btClose);
    auto* sending = new QVBoxLayout;
    sending->addWidget(dbfGroup);
    sending->addLayout(boxes);
    sending->addLayout(period);
    sending->addWidget(displayGroup);
    sending->addWidget(ListProcess);
    sending->addWidget(Termometrs);
    sending->addLayout(buttons);
    auto* page = new QHBoxLayout(DatuSutisana);
    // The transfer controls and the till list share the page 3 to 2.
    page->addLayout(sending, 3);
    page->addWidget(buildTillList(), 2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl);
    buildEditorPages();
}

void TLedvik::FormCreate() {
    // design carries the form's own cash limit into LoadLedvikSettings along with the store.
    LedvikSettings design;
    design.NaudaLimits = shNaudaLimits->text();
    const LedvikSettings s = LoadLedvikSettings(platform::SettingsStore::current(), design);
    shDBFDir->setText(s.DBFDir);
    // Each box is paired with its saved flag; all eleven boxes of the two groups are listed.
    const std::pair<QCheckBox*, bool> checks[] = {
        {chkPreces, s.checks.Preces},       {chkKlienti, s.checks.Klienti},     {chkUsers, s.checks.Users},
        {chkValutas, s.checks.Valutas},     {chkNodalas, s.checks.Nodalas},     {chkSutaPrecesDAT, s.checks.SutaPrecesDAT},
        {chkR_ARTIK, s.checks.R_ARTIK},     {chkR_KONTR, s.checks.R_KONTR},     {chkBrivaCena, s.checks.BrivaCena},
        {chkRealizSun, s.checks.RealizSun}, {chkAtdKase, s.checks.AtdKase}};
    for (const auto& [check, value] : checks) check->setChecked(value);
    shNaudaLimits->setText(s.NaudaLimits);
    shDemoRinda_1->setText(s.DemoRinda_1);
    shDemoRinda_2->setText(s.DemoRinda_2);
    IsAutoDirekcija = s.IsAutoDirekcija;
    const platform::LocalTime now = platform::localNow();
    // The period is not saved, so every start begins with a one-day period of today.
    shDatumsNo->setDate(QDate(now.year, now.month, now.day));
    shDatumsLidz->setDate(QDate(now.year, now.month, now.day));
    // A failed load only tells; the till list is still filled, and btSutitClick refuses to run
    // while KasesOpen is false.
    if (const auto error = dati_.OpenKases()) tell(kKasesMissingMessage + *error);
    Kases->setRows(std::make_unique<TillRows>(dati_.KasesList()));
    PageControl->setCurrentWidget(DatuSutisana);
    // The box is shown only for IsAutoDirekcija, but its state is loaded and saved either way.
    chkAtdKase->setVisible(IsAutoDirekcija);
}

// Dates, Z number and IsAutoDirekcija are left out, so they are never written back by FormDestroy.
LedvikSettings TLedvik::settingsFromControls() const {
    LedvikSettings s;
    s.DBFDir = shDBFDir->text();
    LedvikChecks& c = s.checks;
    c.Preces = chkPreces->isChecked();
    c.Klienti = chkKlienti->isChecked();
    c.Users = chkUsers->isChecked();
    c.Valutas = chkValutas->isChecked();
    c.Nodalas = chkNodalas->isChecked();
    c.SutaPrecesDAT = chkSutaPrecesDAT->isChecked();
    c.R_ARTIK = chkR_ARTIK->isChecked();
    c.R_KONTR = chkR_KONTR->isChecked();
    c.BrivaCena = chkBrivaCena->isChecked();
    c.RealizSun = chkRealizSun->isChecked();
    c.AtdKase = chkAtdKase->isChecked();
    s.NaudaLimits = shNaudaLimits->text();
    s.DemoRinda_1 = shDemoRinda_1->text();
    s.DemoRinda_2 = shDemoRinda_2->text();
    return s;
}

// Runs from the destructor, after closeTillLists.
void TLedvik::FormDestroy() { SaveLedvikSettings(platform::SettingsStore::current(), settingsFromControls()); }

void TLedvik::LogProcess(const QString& text) { log_.LogProcess(text); }

void TLedvik::tell(const QString& text) {
    if (!AutoMode) {
        platform::ui::showMessage(text);
        return;
    }
    // Nobody is at the screen: the log is where the text is read.
    failed_ = true;
    LogProcess(text);
}

void TLedvik::ApplySwitches(const QString& commandLine) {
    // ParseLedvikSwitches may throw SwitchError, which RunUnattended catches.
    const LedvikSwitches s = ParseLedvikSwitches(commandLine);
    // Only seven boxes follow the switches; the others keep their saved state, and dates and Z
    // number change only when given.
    chkPreces->setChecked(s.Preces);
    chkKlienti->setChecked(s.Klienti);
    chkValutas->setChecked(s.Valutas);
    chkUsers->setChecked(s.Users);
    chkNodalas->setChecked(s.Nodalas);
    chkR_ARTIK->setChecked(s.R_ARTIK);
    chkR_KONTR->setChecked(s.R_KONTR);
    if (s.DatumsNo) shDatumsNo->setDate(*s.DatumsNo);
    if (s.DatumsLidz) shDatumsLidz->setDate(*s.DatumsLidz);
    if (s.Z_Nr) shZ_Nr->setText(*s.Z_Nr);
}

void TLedvik::btSutitClick() {
    // The exchange folder is the parent of the path in shDBFDir: "D:/dbf/ITEMS.DBF" gives
    // "D:/dbf", but a bare "D:/dbf" gives "D:/".
    TransferContext context{{std::filesystem::path(shDBFDir->text().toStdString()).parent_path(), shNaudaLimits->text(),
                             shDemoRinda_1->text(), shDemoRinda_2->text(), shDatumsNo->date(), shDatumsLidz->date(),
                             shZ_Nr->text()},
                            log_,
                            {[this](int maximum) {
                                 // The bar starts at 1 of maximum, and each step callback adds
                                 // one.
                                 Termometrs->setRange(0, maximum);
                                 Termometrs->setValue(1);
                                 Termometrs->show();
                             },
                             [this] { Termometrs->setValue(Termometrs->value() + 1); }, [this] { Termometrs->hide(); }}};
    // The pass points POSDati at every till in turn: the pages' lists close and open again when
    // their page is shown.
    closeTillLists();
    // Checked after the lists are closed, so a refused pass still leaves them closed until their
    // page is shown again.
    if (!dati_.KasesOpen()) {
        tell(kKasesMissingMessage + dati_.KasesError());
        return;
    }
    QStringList failedTills;
    try {
        // Held to the end of the pass, let go before the closing message waits for the user.
        const std::optional<PassLock> lock = PassLock::Take(std::filesystem::current_path());
        if (!lock) {
            // Lets RunUnattended return kPassRunningExitCode instead of the plain failure status.
            passRefused_ = true;
            tell(kPassRunningMessage);
            return;
        }
        // The step choice comes from the boxes as they stand now; the result lists the tills for
        // which some step failed.
        failedTills = RunSendReceivePass(context, settingsFromControls().checks, dati_.Kases());
    } catch (const std::exception& e) {
        // Covers errors from taking the lock and from the pass; unattended, tell also makes the
        // run fail.
        tell(QString::fromStdString(e.what()));
        return;
    }
    // A scheduled run is judged by its exit status and the log's last line; the user at the
    // window reads the same line, never "finished" over a till that was not served.
    if (failedTills.isEmpty()) {
        if (!AutoMode) platform::ui::showMessage(kProcessDoneMessage);
        return;
    }
    // For failed tills "Kase1" and "Kase3" the line reads "Process beidzās ar kļūdām kasēs: Kase1,
    // Kase3".
    const QString failedLine = kFailedTillsLine + failedTills.join(QStringLiteral(", "));
    // Set in both modes here, unlike in tell, since a failed till is a failure even with a user
    // present.
    failed_ = true;
    LogProcess(failedLine);
    if (!AutoMode) platform::ui::showMessage(failedLine + QStringLiteral(" !!!"));
}

// Works on the till of the till list's current row, the one the items page shows; the page's
// lists are closed during the conversion and the items read again after it.
void TLedvik::btLVL_to_EURClick() {
    // The row of Kases is used as an index into KasesList, so both must keep the same order.
    const int row = Kases->currentRow();
    // With no current row there is nothing to convert.
    if (row < 0) return;
    closeTillLists();
    PriceConversion outcome;
    try {
        QSqlDatabase db = ConnectTill(dati_.KasesList().row(row).PATH);
        outcome = ConvertPricesToEuros(db);
    } catch (const std::exception& e) {
        platform::ui::showMessage(QString::fromStdString(e.what()));
        return;
    }
    // Reached only after success; after an error the lists stay closed until their page is shown
    // again.
    PieslegtPreces();
    platform::ui::showMessage(outcome == PriceConversion::AlreadyConverted ? kPricesAlreadyConvertedMessage : kPricesConvertedMessage);
}

// Runs the same pass as the button, with the switches applied to the controls first.
int TLedvik::RunUnattended(const QString& commandLine) {
    try {
        ApplySwitches(commandLine);
    } catch (const SwitchError& e) {
        tell(QString::fromStdString(e.what()));
        // A bad switch stops the run before any pass or lock is tried.
        return 1;
    }
    btSutitClick();
    // Checked before failed_, because tell has also set failed_ for a refused pass.
    if (passRefused_) return kPassRunningExitCode;
    return failed_ ? 1 : 0;
}
