// TLedvik's till list and master-data pages: each page edits one till's tables live over the one
// connection POSDati, which the page points at its till when it is shown or a till is picked.
#include "ledvikform.h"

#include "database.h"
#include "ledvikdati.h"
#include "ui_services.h"
#include "whole_columns.h"

#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Prefix of the message shown when a till's database cannot be opened; connectTill appends the
// exception's text after its trailing space.
const QString kCannotOpenDatabase = QStringLiteral("Nevarēju atvērt datu bāzi ");

// Makes a named line edit and adds it to the form under its caption. A maxLength of 0 or less
// leaves the edit's own default limit in place, which suits the numeric fields.
QLineEdit* lineField(QFormLayout* form, const QString& caption, const QString& name, int maxLength = 0) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    form->addRow(caption, edit);
    return edit;
}

// The caption goes on the check box itself, and addRow(widget) lets the box span both columns of
// the form instead of sitting beside a label.
QCheckBox* flagField(QFormLayout* form, const QString& caption, const QString& name) {
    auto* check = new QCheckBox(caption);
    check->setObjectName(name);
    form->addRow(check);
    return check;
}

// Every list grid is made here, so they all size their columns the same way; the object name lets
// the grid be found by name.
QTableView* grid(const char* name) {
    auto* view = new QTableView;
    view->setObjectName(QLatin1String(name));
    // Each column as wide as its heading and the values it shows.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return view;
}

// The combo uses the till list itself as its model, so a combo index and a Kases row are the same
// number. showCurrentTill and pickTill rely on this when they pass rows between them.
QComboBox* tillCombo(const char* name, TillList& kases) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setModel(&kases);
    combo->setModelColumn(TillList::GNOS);
    return combo;
}

// The four buttons of a list, named bt<Action><list> as the form has always named them.
QHBoxLayout* listButtons(EditorList* list, const QString& listName, bool withNew = true) {
    // Each button's name part, caption and EditorList slot, so one loop can build and connect all
    // four buttons.
    struct Action {
        const char* name;
        const char* caption;
        void (EditorList::*run)();
    };
    // Static: the table is built once and shared by every call; its order is the order of the
    // buttons left to right.
    static const Action actions[] = {{"New", "Jauns", &EditorList::New},
                                     {"Edit", "Labot", &EditorList::Edit},
                                     {"Save", "Saglabāt", &EditorList::Save},
                                     {"Del", "Dzēst", &EditorList::Delete}};
    auto* row = new QHBoxLayout;
    for (const Action& a : actions) {
        // When withNew is false only the Save button is made, so the row holds a single button
        // followed by the stretch.
        if (!withNew && std::string_view(a.name) != "Save") continue;
        auto* button = new QPushButton(QString::fromUtf8(a.caption));
        // For example, listName "Kase" with action "New" gives "btNewKase", and "Del" gives
        // "btDelKase".
        button->setObjectName(QStringLiteral("bt") + QLatin1String(a.name) + listName);
        // The list is the receiver, so the connection ends when the list is destroyed.
        QObject::connect(button, &QPushButton::clicked, list, a.run);
        row->addWidget(button);
    }
    // The stretch after the buttons keeps them packed on the left.
    row->addStretch();
    return row;
}

// Text fields keep decimals at -1; it only matters for Number kinds.
EditField text(QLineEdit* edit, const QString& column) { return {column, edit, FieldKind::Text}; }
// With decimals left at -1 the edit shows as many decimals as the value has; 2 or 3 fixes the
// count shown.
EditField number(QLineEdit* edit, const QString& column, int decimals = -1) { return {column, edit, FieldKind::Number, decimals}; }
EditField flag(QCheckBox* check, const QString& column) { return {column, check, FieldKind::Flag}; }

}  // namespace

// Builds the till list group: its grid, its edits, the two file buttons and the Kases EditorList.
// It does not give Kases any rows here.
QWidget* TLedvik::buildTillList() {
    auto* group = new QGroupBox(QStringLiteral("Kases"));
    DBGrid1 = grid("DBGrid1");
    auto* form = new QFormLayout;
    GNOS = lineField(form, QStringLiteral("Kases vārds"), QStringLiteral("GNOS"), 10);
    PATH = lineField(form, QStringLiteral("Katalogs"), QStringLiteral("PATH"), 200);
    NEAKTIVA = flagField(form, QStringLiteral("Kase neaktīva"), QStringLiteral("NEAKTIVA"));
    LOGO_EKR = lineField(form, QStringLiteral("Logo"), QStringLiteral("LOGO_EKR"), 200);
    // Both file buttons do nothing while Kases is browsing; see btPosFailsClick and
    // btLogoFailsClick.
    btPosFails = new QPushButton(QStringLiteral("1. POS fails"));
    btPosFails->setObjectName(QStringLiteral("btPosFails"));
    btLogoFails = new QPushButton(QStringLiteral("Logo fails"));
    btLogoFails->setObjectName(QStringLiteral("btLogoFails"));
    connect(btPosFails, &QPushButton::clicked, this, &TLedvik::btPosFailsClick);
    connect(btLogoFails, &QPushButton::clicked, this, &TLedvik::btLogoFailsClick);
    auto* files = new QHBoxLayout;
    files->addWidget(btPosFails);
    files->addWidget(btLogoFails);
    files->addStretch();

    // GNOS and PATH must be filled before a save. Only the three listed columns show in the grid,
    // because gridShowsOthers stays false, so LOGO_EKR appears only in its edit. Typing into an
    // edit starts editing by default.
    Kases = new EditorList({.fields = {text(GNOS, "GNOS"), text(PATH, "PATH"), flag(NEAKTIVA, "NEAKTIVA"), text(LOGO_EKR, "LOGO_EKR")},
                            .required = {{"GNOS", QStringLiteral("Nav ievadīts kases vārds !!!")},
                                         {"PATH", QStringLiteral("Nav ievadīts kases failu atrašanās vieta !!!")}},
                            .gridColumns = {{"GNOS", QStringLiteral("Kases v.")}, {"PATH", QStringLiteral("Katalogs")}, {"NEAKTIVA", QStringLiteral("Neat.")}}},
                           DBGrid1, this);
    // A till's database path is read whole: the window widens with the list as far as the screen
    // has room (a window not shown yet is sized as it shows).
    TillList& kases = dati_.KasesList();
    const auto showWhole = [this] {
        if (isVisible()) ShowColumnsWhole(*DBGrid1);
    };
    // A reset, an added row or a changed value can each bring a longer path, so each one resizes
    // the columns again.
    connect(&kases, &QAbstractItemModel::modelReset, this, showWhole);
    connect(&kases, &QAbstractItemModel::rowsInserted, this, showWhole);
    connect(&kases, &QAbstractItemModel::dataChanged, this, showWhole);
    // From top to bottom: grid, edits, file buttons, list buttons.
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(DBGrid1);
    layout->addLayout(form);
    layout->addLayout(files);
    layout->addLayout(listButtons(Kases, QStringLiteral("Kase")));
    return group;
}

// Builds the cashier/currency, item, customer and add-on pages. None of their lists gets rows
// here; a page's lists are connected by its Show handler when it becomes the current tab.
void TLedvik::buildEditorPages() {
    TillList& kases = dati_.KasesList();

    // Cashiers and currencies.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    DBLKasesKasieri = tillCombo("DBLKasesKasieri", kases);
    DBGrid2 = grid("DBGrid2");
    auto* cashier = new QFormLayout;
    QLineEdit* kasieris = lineField(cashier, QStringLiteral("Kasieris"), QStringLiteral("Kasieri_GNOS"), 20);
    QLineEdit* fullName = lineField(cashier, QStringLiteral("Pilns vārds"), QStringLiteral("Kasieri_FULLNAME"), 40);
    QLineEdit* password = lineField(cashier, QStringLiteral("Parole"), QStringLiteral("Kasieri_PASWORD"), 30);
    // A number with two decimals shown. There is no length limit because lineField gets no
    // maxLength.
    QLineEdit* maxDiscount = lineField(cashier, QStringLiteral("MAX atlaide"), QStringLiteral("Kasieri_MAXATLAIDE"));
    QCheckBox* returns = flagField(cashier, QStringLiteral("Var atgriezt"), QStringLiteral("Kasieri_VARATGREIZT"));
    QCheckBox* zReport = flagField(cashier, QStringLiteral("Var ņemt Z atskaiti"), QStringLiteral("Kasieri_VAR_Z_ATSKAITI"));
    QCheckBox* discount = flagField(cashier, QStringLiteral("Var mainīt atlaidi"), QStringLiteral("Kasieri_VARMAINITATLAIDI"));
    QCheckBox* deleting = flagField(cashier, QStringLiteral("Var dzēst no čeka"), QStringLiteral("Kasieri_VARDZEST"));
    QCheckBox* electronic = flagField(cashier, QStringLiteral("Klientu izvēle tikai elektroniski"), QStringLiteral("Kasieri_KL_ELEKTRON"));
    // editOnTyping is false, so typing into these edits does not start editing; the user presses
    // "Labot" first. After a save or delete, PieslegtKasieri reopens both cashiers and currencies
    // from the till's database.
    Kasieri = new EditorList({.fields = {text(kasieris, "GNOS"), text(fullName, "FULLNAME"), text(password, "PASWORD"),
                                         number(maxDiscount, "MAXATLAIDE", 2), flag(returns, "VARATGREIZT"), flag(zReport, "VAR_Z_ATSKAITI"),
                                         flag(discount, "VARMAINITATLAIDI"), flag(deleting, "VARDZEST"), flag(electronic, "KL_ELEKTRON")},
                              .required = {{"GNOS", QStringLiteral("Nav ievadīts kasiera vārds !!!")}},
                              .gridColumns = {{"GNOS", QStringLiteral("Kasieris")},
                                              {"FULLNAME", QStringLiteral("Pilnais vārds")},
                                              {"MAXATLAIDE", QStringLiteral("MAX atlaide")}},
                              .editOnTyping = false,
                              .afterSave = [this] { PieslegtKasieri(); },
                              .afterDelete = [this] { PieslegtKasieri(); }},
                             DBGrid2, this);
    DBGrid3 = grid("DBGrid3");
    auto* currency = new QFormLayout;
    QLineEdit* code = lineField(currency, QStringLiteral("Valūta"), QStringLiteral("Valutas_VAL_KODS"), 3);
    QLineEdit* rate = lineField(currency, QStringLiteral("Kurss"), QStringLiteral("Valutas_KURSS"));
    // KURSS is marked nonZero, so an empty rate or a rate of 0 is refused with its message. The
    // code only needs to be non-empty.
    Valutas = new EditorList({.fields = {text(code, "VAL_KODS"), number(rate, "KURSS")},
                              .required = {{"VAL_KODS", QStringLiteral("Nav ievadīts valūtas nosaukums !!!")},
                                           {"KURSS", QStringLiteral("Nav ievadīts valūtas kurss !!!"), true}},
                              .gridColumns = {{"VAL_KODS", QStringLiteral("Valūta")}, {"KURSS", QStringLiteral("Kurss")}},
                              .afterSave = [this] { PieslegtKasieri(); },
                              .afterDelete = [this] { PieslegtKasieri(); }},
                             DBGrid3, this);
    {
        // Column 0 holds the cashiers and column 1 the currencies. Row 0 holds only the till
        // combo, above the cashier grid.
        auto* layout = new QGridLayout(TabSheet2);
        layout->addWidget(DBLKasesKasieri, 0, 0);
        layout->addWidget(DBGrid2, 1, 0);
        layout->addLayout(cashier, 2, 0);
        layout->addLayout(listButtons(Kasieri, QStringLiteral("Kasieris")), 3, 0);
        layout->addWidget(DBGrid3, 1, 1);
        layout->addLayout(currency, 2, 1);
        layout->addLayout(listButtons(Valutas, QStringLiteral("Valuta")), 3, 1);
    }

    // Items.
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    DBLKasesPreces = tillCombo("DBLKasesPreces", kases);
    shMekletPreces = new QLineEdit;
    shMekletPreces->setObjectName(QStringLiteral("shMekletPreces"));
    // The filter sends this edit's key presses to TLedvik::eventFilter, where the search runs.
    shMekletPreces->installEventFilter(this);
    DBGrid4 = grid("DBGrid4");
    auto* item = new QFormLayout;
    QLineEdit* article = lineField(item, QStringLiteral("Artikuls"), QStringLiteral("Preces_ARTIKULS"), 30);
    QLineEdit* name = lineField(item, QStringLiteral("Nosaukums"), QStringLiteral("Preces_GNOS"), 60);
    QLineEdit* unit = lineField(item, QStringLiteral("Mērv."), QStringLiteral("Preces_MERVIENIBA"), 13);
    QLineEdit* department = lineField(item, QStringLiteral("Nodaļas kods"), QStringLiteral("Preces_NODALA"));
    QLineEdit* price = lineField(item, QStringLiteral("Cena"), QStringLiteral("Preces_CENA"));
    QLineEdit* itemDiscount = lineField(item, QStringLiteral("Atlaide"), QStringLiteral("Preces_ATLAIDE"));
    QLineEdit* shortKey = lineField(item, QStringLiteral("Ātrais taustiņš"), QStringLiteral("Preces_SHORTKEY"), 10);
    QLineEdit* quantity2 = lineField(item, QStringLiteral("Nepieciešamais daudzums 2. cenai"), QStringLiteral("Preces_DAUDZUMS2"));
    QLineEdit* price2 = lineField(item, QStringLiteral("2. Cena"), QStringLiteral("Preces_CENA2"));
    QLineEdit* warning = lineField(item, QStringLiteral("Paziņojums POS logā"), QStringLiteral("Preces_WARNING"), 250);
    // The two sale dates share one form row, so they are made by hand rather than through
    // lineField, which adds one row per edit.
    auto* saleFrom = new QLineEdit;
    saleFrom->setObjectName(QStringLiteral("Preces_IZP_SAK_D"));
    auto* saleTo = new QLineEdit;
    saleTo->setObjectName(QStringLiteral("Preces_IZP_BEIG_D"));
    {
        auto* period = new QHBoxLayout;
        period->addWidget(saleFrom);
        period->addWidget(new QLabel(QStringLiteral("-")));
        period->addWidget(saleTo);
        item->addRow(QStringLiteral("Izpārdošanas periods :"), period);
    }
    QLineEdit* boxEan = lineField(item, QStringLiteral("Kastes EAN"), QStringLiteral("Preces_EAN_KASTE"), 50);
    QLineEdit* boxCount = lineField(item, QStringLiteral("Skaits kastē"), QStringLiteral("Preces_SKKASTE"));
    QLineEdit* bigBoxEan = lineField(item, QStringLiteral("Lielās kastes EAN"), QStringLiteral("Preces_EAN_KASTELIELA"), 50);
    QLineEdit* bigBoxCount = lineField(item, QStringLiteral("Skaits kastē (lielajā)"), QStringLiteral("Preces_SKKASTELIELA"));
    QLineEdit* palletEan = lineField(item, QStringLiteral("Paletes EAN"), QStringLiteral("Preces_EAN_PALETE"), 50);
    QLineEdit* palletCount = lineField(item, QStringLiteral("Skaits paletē"), QStringLiteral("Preces_SKPALETE"));
    QCheckBox* packaging = flagField(item, QStringLiteral("Tara"), QStringLiteral("Preces_TARA"));
    QCheckBox* noDiscount = flagField(item, QStringLiteral("Nedot atlaidi 1"), QStringLiteral("Preces_NEDOT_ATL"));
    QCheckBox* noDiscount2 = flagField(item, QStringLiteral("Nedot atlaidi 2 cenai"), QStringLiteral("Preces_NEDOT_ATL2"));
    QCheckBox* showPrice = flagField(item, QStringLiteral("Pogā atspoguļot arī cenu"), QStringLiteral("Preces_KEY_RADITCENU"));
    auto* quickButton = new QComboBox;
    quickButton->setObjectName(QStringLiteral("Preces_KEY_BUTTON"));
    // The empty first entry stands for an item with no quick button.
    quickButton->addItem(QString());
    // Iterating the QByteArray visits its six letters, with no terminator. Six letters times six
    // numbers gives 36 entries, A1 to F6, which makes 37 with the empty one.
    for (const char row : QByteArrayLiteral("ABCDEF"))
        for (int n = 1; n <= 6; ++n) quickButton->addItem(QChar(row) + QString::number(n));
    item->addRow(QStringLiteral("Ātrās pogas"), quickButton);
    // NODALA is edited as a whole number, the sale period as dates and KEY_BUTTON as a drop-down
    // entry. The five grid columns come first and the rest follow. Only a save reconnects the
    // page; a delete runs the default empty afterDelete.
    Preces = new EditorList({.fields = {text(article, "ARTIKULS"),
                                        text(name, "GNOS"),
                                        text(unit, "MERVIENIBA"),
                                        {"NODALA", department, FieldKind::Integer},
                                        number(price, "CENA", 2),
                                        number(itemDiscount, "ATLAIDE", 2),
                                        text(shortKey, "SHORTKEY"),
                                        number(quantity2, "DAUDZUMS2"),
                                        number(price2, "CENA2"),
                                        text(warning, "WARNING"),
                                        {"IZP_SAK_D", saleFrom, FieldKind::Date},
                                        {"IZP_BEIG_D", saleTo, FieldKind::Date},
                                        text(boxEan, "EAN_KASTE"),
                                        number(boxCount, "SKKASTE"),
                                        text(bigBoxEan, "EAN_KASTELIELA"),
                                        number(bigBoxCount, "SKKASTELIELA"),
                                        text(palletEan, "EAN_PALETE"),
                                        number(palletCount, "SKPALETE"),
                                        flag(packaging, "TARA"),
                                        flag(noDiscount, "NEDOT_ATL"),
                                        flag(noDiscount2, "NEDOT_ATL2"),
                                        flag(showPrice, "KEY_RADITCENU"),
                                        {"KEY_BUTTON", quickButton, FieldKind::Choice}},
                             .required = {{"GNOS", QStringLiteral("Nav ievadīts preces nosaukums !!!")},
                                          {"ARTIKULS", QStringLiteral("Nav ievadīts preces artikuls !!!")},
                                          {"NODALA", QStringLiteral("Nav ievadīts nodaļas kods !!!")}},
                             .gridColumns = {{"ARTIKULS", QStringLiteral("Artikuls")},
                                             {"GNOS", QStringLiteral("Nosaukums")},
                                             {"CENA", QStringLiteral("Cena")},
                                             {"NODALA", QStringLiteral("Nodaļa")},
                                             {"MERVIENIBA", QStringLiteral("Mērvienība")}},
                             .gridShowsOthers = true,
                             .afterSave = [this] { PieslegtPreces(); }},
                            DBGrid4, this);
    {
        btLVL_to_EUR = new QPushButton(QStringLiteral("Pārrēkināt LVL->EUR"));
        btLVL_to_EUR->setObjectName(QStringLiteral("btLVL_to_EUR"));
        // The button starts hidden, and this file never shows it.
        btLVL_to_EUR->setVisible(false);
        connect(btLVL_to_EUR, &QPushButton::clicked, this, &TLedvik::btLVL_to_EURClick);
        auto* top = new QHBoxLayout;
        top->addWidget(DBLKasesPreces);
        top->addWidget(btLVL_to_EUR);
        top->addWidget(new QLabel(QStringLiteral("Meklēt")));
        top->addWidget(shMekletPreces);
        auto* layout = new QVBoxLayout(TabSheet3);
        layout->addLayout(top);
        auto* body = new QHBoxLayout;
        // The stretch factors share the width 3 to 2 between the grid and the edits.
        body->addWidget(DBGrid4, 3);
        body->addLayout(item, 2);
        layout->addLayout(body);
        layout->addLayout(listButtons(Preces, QStringLiteral("Prece")));
    }

    // Customers.
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    DBLKasesKlienti = tillCombo("DBLKasesKlienti", kases);
    shMekletKlientu = new QLineEdit;
    shMekletKlientu->setObjectName(QStringLiteral("shMekletKlientu"));
    shMekletKlientu->installEventFilter(this);
    DBGrid5 = grid("DBGrid5");
    auto* customer = new QFormLayout;
    QLineEdit* customerCode = lineField(customer, QStringLiteral("Kods"), QStringLiteral("Klienti_KODS"), 30);
    // As long as the columns: a shorter edit would show a long name or address cut, and a save
    // after typing in it would store the cut text.
    QLineEdit* customerName = lineField(customer, QStringLiteral("Nosaukums"), QStringLiteral("Klienti_GNOS"), 140);
    QLineEdit* address = lineField(customer, QStringLiteral("Adrese"), QStringLiteral("Klienti_ADRESE"), 100);
    QLineEdit* vat = lineField(customer, QStringLiteral("PVN kods"), QStringLiteral("Klienti_PVN_KODS"), 20);
    QLineEdit* customerDiscount = lineField(customer, QStringLiteral("Atlaide"), QStringLiteral("Klienti_ATLAIDE"));
    // The pharmacy discount edits sit in their own group, which takes a whole row of the customer
    // form.
    auto* pharmacy = new QGroupBox(QStringLiteral("Speciālīe atlaižu dati - atlaides aptiekām"));
    auto* pharmacyForm = new QFormLayout(pharmacy);
    QLineEdit* noDiscountSum = lineField(pharmacyForm, QStringLiteral("Summa, no kuras nedod atlaidi"), QStringLiteral("Klienti_BEZATLAIDES"));
    QLineEdit* maxSum = lineField(pharmacyForm, QStringLiteral("MAX summa, kurai dod atlaidi"), QStringLiteral("Klienti_ATLSUMMAX"));
    QLineEdit* insurance = lineField(pharmacyForm, QStringLiteral("Apmaksā SK (%)"), QStringLiteral("Klienti_SLIMOKASE_ATL"));
    customer->addRow(pharmacy);
    // ATLAIDE shows three decimals and the pharmacy sums show two. KODS and GNOS must be filled,
    // and only a save reconnects the page.
    Klienti = new EditorList({.fields = {text(customerCode, "KODS"), text(customerName, "GNOS"), text(address, "ADRESE"), text(vat, "PVN_KODS"),
                                         number(customerDiscount, "ATLAIDE", 3), number(noDiscountSum, "BEZATLAIDES", 2),
                                         number(maxSum, "ATLSUMMAX", 2), number(insurance, "SLIMOKASE_ATL", 2)},
                              .required = {{"GNOS", QStringLiteral("Nav ievadīts klienta nosaukums !!!")},
                                           {"KODS", QStringLiteral("Nav ievadīts klienta kods !!!")}},
                              .gridColumns = {{"KODS", QStringLiteral("Kods")},
                                              {"GNOS", QStringLiteral("Nosaukums")},
                                              {"ADRESE", QStringLiteral("Adrese")},
                                              {"PVN_KODS", QStringLiteral("PVN kods")},
                                              {"ATLAIDE", QStringLiteral("Atlaide")}},
                              .gridShowsOthers = true,
                              .afterSave = [this] { PieslegtKlienti(); }},
                             DBGrid5, this);
    {
        auto* top = new QHBoxLayout;
        top->addWidget(DBLKasesKlienti);
        top->addWidget(new QLabel(QStringLiteral("Meklēt")));
        top->addWidget(shMekletKlientu);
        auto* layout = new QVBoxLayout(TabSheet4);
        layout->addLayout(top);
        auto* body = new QHBoxLayout;
        body->addWidget(DBGrid5, 3);
        body->addLayout(customer, 2);
        layout->addLayout(body);
        layout->addLayout(listButtons(Klienti, QStringLiteral("Klients")));
    }

    // Add-on items of the settings row; the row has no grid of its own.
    tabPievPreces = new QWidget;
    tabPievPreces->setObjectName(QStringLiteral("tabPievPreces"));
    auto* addOns = new QGroupBox(QStringLiteral("Pievienojamās preces atkarībā no čeka summas"));
    auto* addOnForm = new QFormLayout(addOns);
    std::vector<EditField> addOnFields;
    // Three pairs of edits give six fields in all: PIEVARTIK1 and PIEVSUMMA1 through PIEVARTIK3
    // and PIEVSUMMA3, with edits named N_ISI_PIEVARTIK1 and so on.
    for (int n = 1; n <= 3; ++n) {
        const QString suffix = QString::number(n);
        addOnFields.push_back(text(lineField(addOnForm, suffix + QStringLiteral(". preces artikuls"), "N_ISI_PIEVARTIK" + suffix, 30),
                                   "PIEVARTIK" + suffix));
        addOnFields.push_back(number(lineField(addOnForm, QStringLiteral("No summas"), "N_ISI_PIEVSUMMA" + suffix), "PIEVSUMMA" + suffix, 2));
    }
    // EditorList is made with a grid, which holds its current row. This one is hidden, so the page
    // shows only the edits of that row.
    auto* settingsRow = grid("N_ISI_Rows");
    settingsRow->hide();
    // Only fields are given, so nothing is required and the save and delete hooks do nothing.
    N_ISI = new EditorList({.fields = addOnFields}, settingsRow, this);
    {
        auto* layout = new QVBoxLayout(tabPievPreces);
        layout->addWidget(addOns);
        layout->addWidget(settingsRow);
        // withNew is false, so this row holds only the Save button.
        auto* save = listButtons(N_ISI, QStringLiteral("PievPreces"), false);
        layout->addLayout(save);
        layout->addStretch();
        // Item 0 is the Save button because the stretch is added after it. The cast depends on
        // listButtons keeping that order.
        btSavePievPreces = static_cast<QPushButton*>(save->itemAt(0)->widget());
    }

    PageControl->addTab(TabSheet2, QStringLiteral("Kasieri un valūtas"));
    PageControl->addTab(TabSheet3, QStringLiteral("Preču saraksts"));
    PageControl->addTab(TabSheet4, QStringLiteral("Klientu saraksts"));
    PageControl->addTab(tabPievPreces, QStringLiteral("Pievienojamās preces"));
    // Each time a page becomes current its handler runs, which connects that page's lists to the
    // till now current in Kases.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = PageControl->widget(index);
        if (page == TabSheet2) TabSheet2Show();
        if (page == TabSheet3) TabSheet3Show();
        if (page == TabSheet4) TabSheet4Show();
        if (page == tabPievPreces) tabPievPrecesShow();
    });
    // activated is sent only when the user picks an entry. The setCurrentIndex calls in
    // showCurrentTill and pickTill therefore do not start another reconnect.
    connect(DBLKasesKasieri, &QComboBox::activated, this, &TLedvik::DBLKasesKasieriCloseUp);
    connect(DBLKasesPreces, &QComboBox::activated, this, &TLedvik::DBLKasesPrecesCloseUp);
    connect(DBLKasesKlienti, &QComboBox::activated, this, &TLedvik::DBLKasesKlientiCloseUp);
}

// ---------------------------------------------------------------- connecting a page

void TLedvik::closeTillLists() {
    // Every list of every page loses its rows, not just the lists of the page being connected.
    for (EditorList* list : {Kasieri, Valutas, Preces, Klienti, N_ISI}) list->setRows(nullptr);
}

// Closes all lists, then opens the current till's tables. With no current till the path is empty
// and goes to ConnectTill as it is. If the connection fails, a message is shown and every list
// stays closed. If a table fails, the lists after it stay closed while the earlier ones keep their
// rows. For example, if O_USERS reads but N_VALUTAS does not, Kasieri has rows and Valutas has
// none.
void TLedvik::connectTill(std::initializer_list<TillQuery> queries) {
    closeTillLists();
    const int row = Kases->currentRow();
    const QString path = row >= 0 ? dati_.KasesList().row(row).PATH : QString();
    QSqlDatabase db;
    try {
        db = ConnectTill(path);
    } catch (const std::exception& e) {
        platform::ui::showMessage(kCannotOpenDatabase + QString::fromStdString(e.what()));
        return;
    }
    for (const TillQuery& q : queries) {
        // The table is read as the SqlRows is made, so its readError can be checked before the
        // list gets the rows.
        auto rows = std::make_unique<SqlRows>(db, q.table, q.orderBy);
        const QString error = rows->readError();
        if (!error.isEmpty()) {
            platform::ui::showMessage(error);
            return;
        }
        q.list->setRows(std::move(rows));
    }
}

// One connection serves both lists of the cashier page, with no ordering given.
void TLedvik::PieslegtKasieri() { connectTill({{Kasieri, QStringLiteral("O_USERS"), {}}, {Valutas, QStringLiteral("N_VALUTAS"), {}}}); }

// Items come ordered by article; customers below come ordered by name.
void TLedvik::PieslegtPreces() { connectTill({{Preces, QStringLiteral("N_PRECE"), QStringLiteral("ARTIKULS")}}); }

void TLedvik::PieslegtKlienti() { connectTill({{Klienti, QStringLiteral("N_KLIENTI"), QStringLiteral("GNOS")}}); }

// The combo shows the first till with the same path as the current one, which is not necessarily
// that row. For example, if rows 0 and 2 share a path and row 2 is current, the combo shows 0.
// With no current till the combo is cleared.
void TLedvik::showCurrentTill(QComboBox* combo) {
    const int row = Kases->currentRow();
    combo->setCurrentIndex(row >= 0 ? dati_.KasesList().firstWithPath(dati_.KasesList().row(row).PATH) : -1);
}

// The picked index is a Kases row because the combo shares its model. Kases and the combo both
// move to the first till with that path. When nothing is picked, Kases keeps its row, but the
// caller still reconnects to it.
void TLedvik::pickTill(QComboBox* combo) {
    const int picked = combo->currentIndex();
    if (picked < 0) return;
    const int first = dati_.KasesList().firstWithPath(dati_.KasesList().row(picked).PATH);
    Kases->setCurrentRow(first);
    combo->setCurrentIndex(first);
}

// The combo is set first; that does not move Kases, so the connection still follows the current
// till.
void TLedvik::TabSheet2Show() {
    showCurrentTill(DBLKasesKasieri);
    PieslegtKasieri();
}

void TLedvik::TabSheet3Show() {
    showCurrentTill(DBLKasesPreces);
    PieslegtPreces();
}

void TLedvik::TabSheet4Show() {
    showCurrentTill(DBLKasesKlienti);
    PieslegtKlienti();
}

// This page has no till combo and always uses the till current in Kases.
void TLedvik::tabPievPrecesShow() { connectTill({{N_ISI, QStringLiteral("N_ISI"), {}}}); }

// pickTill must run first: connecting before it would open the till Kases held before the pick.
void TLedvik::DBLKasesKasieriCloseUp() {
    pickTill(DBLKasesKasieri);
    PieslegtKasieri();
}

void TLedvik::DBLKasesPrecesCloseUp() {
    pickTill(DBLKasesPreces);
    PieslegtPreces();
}

void TLedvik::DBLKasesKlientiCloseUp() {
    pickTill(DBLKasesKlienti);
    PieslegtKlienti();
}

// Saves the settings row's add-on fields through N_ISI.
void TLedvik::btSavePievPrecesClick() { N_ISI->Save(); }

// ---------------------------------------------------------------- searches

void TLedvik::showEvent(QShowEvent* event) {
    // The columns are sized before the frame is centred, so the centring uses the width the path
    // column gave the window.
    ShowColumnsWhole(*DBGrid1);
    // Opened in the middle of its screen, at the width its till list gave it; one as wide as the
    // screen keeps its frame on it.
    if (!event->spontaneous()) {
        const QRect room = screen()->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(room.center());
        // The max keeps the top-left corner on the screen. For example, with room from 0 to 1920
        // and a frame 2000 wide, centring gives left -40, which becomes 0.
        move(std::max(frame.left(), room.left()), std::max(frame.top(), room.top()));
    }
    QWidget::showEvent(event);
}

bool TLedvik::eventFilter(QObject* watched, QEvent* event) {
    // Other events, and keys meant for other objects, go on to the base class.
    if (event->type() != QEvent::KeyPress || (watched != shMekletPreces && watched != shMekletKlientu))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keys that type nothing (arrows, shifts) are no key presses of the search.
    if (!enter && key->text().isEmpty()) return false;
    // Enter is passed on as '\r', and any other key as the first character it types.
    const QChar typed = enter ? QChar(u'\r') : key->text().front();
    if (watched == shMekletPreces) {
        shMekletPrecesKeyPress(typed);
        // Enter is consumed so the edit does not see it. Typed characters return false, so the
        // edit still inserts them after the search.
        return enter;
    }
    shMekletKlientuKeyPress(typed);
    return enter;
}

// Item search runs only on Enter. It looks for an exact, case-insensitive match on the article,
// then on the name, and findRow reads every row first. When nothing matches, the current row
// stays.
void TLedvik::shMekletPrecesKeyPress(QChar key) {
    if (key != u'\r') return;
    const QString wanted = shMekletPreces->text();
    const auto same = [&](const QString& value) { return value.compare(wanted, Qt::CaseInsensitive) == 0; };
    int row = Preces->findRow(QStringLiteral("ARTIKULS"), same);
    if (row < 0) row = Preces->findRow(QStringLiteral("GNOS"), same);
    if (row >= 0) Preces->setCurrentRow(row);
}

void TLedvik::shMekletKlientuKeyPress(QChar key) {
    // Enter ends the search by moving the focus to the customer grid.
    if (key == u'\r') {
        DBGrid5->setFocus();
        return;
    }
    // The key is not in the field yet: the search runs ahead of the field's own text.
    const QString wanted = shMekletKlientu->text() + key;
    // A case-sensitive prefix match: with "AB" in the field and 'C' typed, codes then names are
    // searched for ones starting with "ABC".
    const auto starts = [&](const QString& value) { return value.startsWith(wanted, Qt::CaseSensitive); };
    int row = Klienti->findRow(QStringLiteral("KODS"), starts);
    if (row < 0) row = Klienti->findRow(QStringLiteral("GNOS"), starts);
    if (row >= 0) Klienti->setCurrentRow(row);
}

// ---------------------------------------------------------------- file dialogs

void TLedvik::Button3Click() {
    // The dialog starts from the folder in shDBFDir. A cancelled dialog gives no file and leaves
    // the text as it was.
    if (const auto file = platform::ui::openFileName(
            {QStringLiteral("Kur atrodas ITEMS.DBF ?"), QStringLiteral("DBF fails (ITEMS.DBF)|*.DBF"), shDBFDir->text()}))
        shDBFDir->setText(*file);
}

void TLedvik::btPosFailsClick() {
    // The path can be picked only while a till is being edited or added; in Browse the click does
    // nothing. The picked file replaces the PATH edit's text.
    if (Kases->state() == EditorList::State::Browse) return;
    if (const auto file =
            platform::ui::openFileName({QStringLiteral("Kur atrodas POS_DATI.GDB ?"), QStringLiteral("POS fails|*.GDB"), PATH->text()}))
        PATH->setText(*file);
}

void TLedvik::btLogoFailsClick() {
    // The same rule applies to the logo: no change while Kases is browsing.
    if (Kases->state() == EditorList::State::Browse) return;
    if (const auto file =
            platform::ui::openFileName({QStringLiteral("Kur atrodas attēla JPG fails ?"), QStringLiteral("JPG fails|*.JPG"), LOGO_EKR->text()}))
        LOGO_EKR->setText(*file);
}
