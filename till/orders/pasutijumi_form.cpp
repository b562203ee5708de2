// The orders window's components, menus and life: creation with the stored service settings,
// the first activation's position, closing (hidden) and the settings written at the end.
#include "pasutijumi.h"

#include "menu_shortcuts.h"

#include "date_picker.h"
#include "datumodelis.h"
#include "klaviatura.h"
#include "order_list_model.h"
#include "radio_group.h"

#include "clock.h"
#include "settings_store.h"
#include "ui_services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// Holds the one orders window. Being a QPointer, it reads null once that window has been deleted.
QPointer<TPasutijumi> Pasutijumi;

namespace {

// The entry line's keys: Enter, and "p", which enters the line as Enter does.
class EntryKeys : public QObject {
public:
    // Parented to the form, so the form deletes the filter. The reference it keeps is valid for as
    // long as the filter lives.
    explicit EntryKeys(TPasutijumi& form) : QObject(&form), form_(form) {}

    // Events other than key presses go to the base filter untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Enter key and the keypad Enter reach the entry step as 13. Returning true
        // keeps the key from the field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            form_.shArtikulsKeyPress(13);
            return true;
        }
        // This compares the key's text, so only a lowercase "p" enters the line. That letter is
        // never typed into the field, while Shift+P types "P" as usual.
        if (key->text() == QStringLiteral("p")) {
            form_.shArtikulsKeyPress('p');
            return true;
        }
        // Any other key goes on to the field as typed text or editing.
        return false;
    }

private:
    TPasutijumi& form_;
};

// Takes the date from the platform clock, which is also the source of each new order line's date.
QDate Today() {
    const platform::LocalTime now = platform::localNow();
    return QDate(now.year, now.month, now.day);
}

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// No button becomes the Enter key's default. Enter in the entry line is left to the EntryKeys
// filter.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The order of steps matters. BuildForm and BuildMenus create the buttons and the report action
// that ConnectPrinting connects. The fixed height needs the menu bar, and ReadStoredSettings
// writes into fields BuildForm made.
TPasutijumi::TPasutijumi(QWidget* owner) : QMainWindow(owner) {
    setObjectName("Pasutijumi");
    setWindowTitle("Pasūtījumu sastādīšana");
    // Fixed-size flags with no maximize button, matching the setFixedSize below.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildForm();
    BuildMenus();
    ConnectPrinting();
    // The menu bar sits above the central widget, so adding its height keeps 520 pixels for the
    // grid and the fields below it.
    setFixedSize(1000, 520 + menuBar()->sizeHint().height());

    // FormCreate
    ReadStoredSettings();
    {
        // Blocked so that setting the dates fires neither DatumsNoChange nor DatumsLidzChange. The
        // lists are read only once, by the refresh below.
        const QSignalBlocker from(DatumsNo), to(DatumsLidz);
        DatumsNo->setDate(Today());
        DatumsLidz->setDate(Today());
    }
    // A failing database step shows its message instead of leaving the constructor. The window is
    // still built, with whatever was loaded before the failure.
    Guarded([this] {
        LoadBarmeni();
        LoadGaldi();
        RefreshPasutijumi(0);
        LoadQuickItems();
    });
    // The on-screen keyboard is shared. It is created once, owned by this window, and reused if it
    // already exists.
    if (!Klaviatura) Klaviatura = new TKlaviatura(this);
}

// Writes back the position FormActivate reads on first activation, and the two service fields
// ReadStoredSettings reads. Top is y and Left is x.
TPasutijumi::~TPasutijumi() {
    // FormDestroy
    auto& store = platform::SettingsStore::current();
    store.writeInteger(kPasutijumiKey, "Top", y());
    store.writeInteger(kPasutijumiKey, "Left", x());
    store.writeText(kPasutijumiKey, "Apkalposana", shApkalposana->text().toStdString());
    store.writeText(kPasutijumiKey, "ApkArtikuls", shApkArtikuls->text().toStdString());
}

void TPasutijumi::BuildForm() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(4, 4, 4, 4);

    // Above: the tabs around the grid, across the form's whole width, so that a line's name,
    // quantity, price and sum show beside its waiter, table and order without scrolling.
    tabBarmeni = named(new QTabBar(central), "tabBarmeni");
    tabGaldi = named(new QTabBar(central), "tabGaldi");
    // The tabs do not stretch and scroll when there are too many, so any number of waiters and
    // tables fits the fixed width.
    for (QTabBar* tabs : {tabBarmeni, tabGaldi}) {
        tabs->setExpanding(false);
        tabs->setUsesScrollButtons(true);
        tabs->setDrawBase(true);
    }
    grdO_PASUT = named(new QTableView(central), "grdO_PASUT");
    // Owned by the window. SizeColumns below reads its column count, so the model is set before
    // the columns are sized.
    model_ = new OrderListModel(this);
    grdO_PASUT->setModel(model_);
    grdO_PASUT->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked at once for BitBtn2Click, which moves the marked lines to a new
    // order.
    grdO_PASUT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdO_PASUT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdO_PASUT->verticalHeader()->setVisible(false);
    grdO_PASUT->verticalHeader()->setDefaultSectionSize(18);
    // The columns keep their places however many lines the list holds.
    grdO_PASUT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SizeColumns();
    rows->addWidget(tabBarmeni);
    rows->addWidget(tabGaldi);
    // The grid takes all spare height. The tabs and the band below it keep their natural height.
    rows->addWidget(grdO_PASUT, 1);

    // Below, in three columns: the next line's fields and the total; the corrections and the
    // period; the filter, the service charge, printing and closing.
    auto* band = new QHBoxLayout;
    rows->addLayout(band);
    auto* entry = new QGridLayout;
    // The three columns share the width 4 : 3 : 3.
    band->addLayout(entry, 4);
    BitBtn6 = button(central, "BitBtn6", "Bārmenis");
    cmbBarmens = named(new QComboBox(central), "cmbBarmens");
    // Editable, so a waiter or table with no tab yet can be typed. AddRinda creates the tab once a
    // line is stored under that name.
    cmbBarmens->setEditable(true);
    entry->addWidget(BitBtn6, 0, 0);
    entry->addWidget(cmbBarmens, 0, 1, 1, 3);
    BitBtn8 = button(central, "BitBtn8", "Galds");
    cmbGalds = named(new QComboBox(central), "cmbGalds");
    cmbGalds->setEditable(true);
    Label2 = named(new QLabel("Vieta", central), "Label2");
    shVieta = named(new QLineEdit(central), "shVieta");
    entry->addWidget(BitBtn8, 1, 0);
    entry->addWidget(cmbGalds, 1, 1);
    entry->addWidget(Label2, 1, 2);
    entry->addWidget(shVieta, 1, 3);
    Label7 = named(new QLabel("Atlaide", central), "Label7");
    shAtlaide = named(new QLineEdit(central), "shAtlaide");
    btAtlaideVisam = button(central, "btAtlaideVisam", "Atlaide &Visam");
    btDzest = button(central, "btDzest", "&Dzēst");
    entry->addWidget(Label7, 2, 0);
    entry->addWidget(shAtlaide, 2, 1);
    entry->addWidget(btAtlaideVisam, 2, 2);
    entry->addWidget(btDzest, 2, 3);
    btPrece = button(central, "btPrece", "Prece");
    shArtikuls = named(new QLineEdit(central), "shArtikuls");
    shArtikuls->setToolTip(QStringLiteral("ALT+P Rēķina apkalpošanu \">\" - Klienta kods"));
    // Enter and "p" in the entry line go to shArtikulsKeyPress through this filter.
    shArtikuls->installEventFilter(new EntryKeys(*this));
    entry->addWidget(btPrece, 3, 0);
    entry->addWidget(shArtikuls, 3, 1, 1, 3);
    chkNewPasut = named(new QCheckBox("&Jauns pasūtījums", central), "chkNewPasut");
    Label6 = named(new QLabel("Summa", central), "Label6");
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shSumma = named(new QLineEdit(central), "shSumma");
    // Read-only because the total is filled in by the program, never typed.
    shSumma->setReadOnly(true);
    shSumma->setAlignment(Qt::AlignRight);
    entry->addWidget(chkNewPasut, 4, 0, 1, 2);
    entry->addWidget(Label6, 4, 2);
    entry->addWidget(shSumma, 4, 3);
    entry->setColumnStretch(1, 1);

    auto* corrections = new QVBoxLayout;
    band->addLayout(corrections, 3);
    GroupBox1 = named(new QGroupBox("Pasūtījumu apvienošana un dalīšana", central), "GroupBox1");
    auto* merge = new QGridLayout(GroupBox1);
    Label3 = named(new QLabel("No pasūtījuma", GroupBox1), "Label3");
    shPasutNo = named(new QLineEdit(GroupBox1), "shPasutNo");
    Label4 = named(new QLabel("uz", GroupBox1), "Label4");
    shPasutUz = named(new QLineEdit(GroupBox1), "shPasutUz");
    BitBtn3 = button(GroupBox1, "BitBtn3", "Apvienot");
    BitBtn2 = button(GroupBox1, "BitBtn2", "Iezīmētos - jaunā pasūtījumā");
    merge->addWidget(Label3, 0, 0);
    merge->addWidget(shPasutNo, 0, 1);
    merge->addWidget(Label4, 0, 2);
    merge->addWidget(shPasutUz, 0, 3);
    merge->addWidget(BitBtn3, 0, 4);
    merge->addWidget(BitBtn2, 1, 0, 1, 5);
    corrections->addWidget(GroupBox1);
    GroupBox2 = named(new QGroupBox("Laika periods", central), "GroupBox2");
    auto* period = new QHBoxLayout(GroupBox2);
    DatumsNo = named(NewDatePicker(GroupBox2), "DatumsNo");
    DatumsLidz = named(NewDatePicker(GroupBox2), "DatumsLidz");
    period->addWidget(DatumsNo);
    period->addWidget(DatumsLidz);
    corrections->addWidget(GroupBox2);
    corrections->addStretch(1);

    auto* right = new QGridLayout;
    band->addLayout(right, 3);
    int row = 0;
    AtlaseApmaksa = named(new TRadioGroup("AtlaseApmaksa", {"Neapmaskātie", "Apmaksātie", "Visi"}, 3, central),
                          "AtlaseApmaksa");
    // Unpaid orders are the filter on opening.
    AtlaseApmaksa->SetItemIndex(0);
    right->addWidget(AtlaseApmaksa, row++, 0, 1, 3);
    BitBtn5 = button(central, "BitBtn5", "A&pklpošana %");
    // "10" is the service percentage unless ReadStoredSettings finds a stored text for it.
    shApkalposana = named(new QLineEdit("10", central), "shApkalposana");
    Label8 = named(new QLabel("Artikuls", central), "Label8");
    shApkArtikuls = named(new QLineEdit(central), "shApkArtikuls");
    auto* service = new QHBoxLayout;
    service->addWidget(BitBtn5);
    service->addWidget(shApkalposana, 1);
    service->addWidget(Label8);
    service->addWidget(shApkArtikuls, 2);
    right->addLayout(service, row++, 0, 1, 3);
    btPrnBars = button(central, "btPrnBars", "Bāram");
    btPrnVirtuvei = button(central, "btPrnVirtuvei", "Virtuvei");
    btPrnBarsVirtuve = button(central, "btPrnBarsVirtuve", "Bāram un virtuvei");
    btPrnPasut = button(central, "btPrnPasut", "Pasūtījums");
    btPrnRekins = button(central, "btPrnRekins", "Rēķins");
    btLogoff = button(central, "btLogoff", "&Logoff");
    btClose = button(central, "btClose", "&Aizvērt");
    right->addWidget(btPrnBars, row, 0);
    right->addWidget(btPrnVirtuvei, row, 1);
    right->addWidget(btPrnBarsVirtuve, row++, 2);
    auto* last = new QHBoxLayout;
    for (QPushButton* b : {btPrnPasut, btPrnRekins, btLogoff, btClose}) last->addWidget(b);
    right->addLayout(last, row++, 0, 1, 3);
    // An empty stretching row below the last one keeps the buttons at the top.
    right->setRowStretch(row, 1);

    connect(tabBarmeni, &QTabBar::currentChanged, this, [this] { tabBarmeniChange(); });
    connect(tabGaldi, &QTabBar::currentChanged, this, [this] { tabGaldiChange(); });
    connect(DatumsNo, &QDateEdit::dateChanged, this, [this] { DatumsNoChange(); });
    connect(DatumsLidz, &QDateEdit::dateChanged, this, [this] { DatumsLidzChange(); });
    connect(AtlaseApmaksa, &TRadioGroup::Clicked, this, [this] { AtlaseApmaksaClick(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    connect(btDzest, &QPushButton::clicked, this, [this] { btDzestClick(); });
    connect(btAtlaideVisam, &QPushButton::clicked, this, [this] { btAtlaideVisamClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });
    // Logoff does just what Close does: both call close(), which only hides the window.
    connect(btLogoff, &QPushButton::clicked, this, [this] { btCloseClick(); });
}

void TPasutijumi::SizeColumns() {
    // Measured once, from the headings and the widest values the columns usually hold: the list
    // is read again after every entered line, and measuring every listed value would take longer
    // than reading the lines.
    QHeaderView* header = grdO_PASUT->horizontalHeader();
    // A cell's text margins as the grid's items draw them, and its grid line.
    const int margins = 2 * (grdO_PASUT->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdO_PASUT) + 1) + 2;
    // Each column gets the wider of its heading's size hint and its widest usual value plus
    // margins. For example, with a hint of 60 and a value 50 wide plus 8 of margins, the hint's 60
    // wins.
    for (int c = 0; c < model_->columnCount(); ++c)
        header->resizeSection(c, std::max(header->sectionSizeHint(c),
                                          grdO_PASUT->fontMetrics().horizontalAdvance(OrderListModel::widestValue(c)) + margins));
    // The name column stretches over whatever width the other columns leave.
    header->setSectionResizeMode(OrderListModel::kNameColumn, QHeaderView::Stretch);
}

void TPasutijumi::BuildMenus() {
    Atskaites1 = named(menuBar()->addMenu("Atskaites"), "Atskaites1");
    Brmeuatskaite1 = named(Atskaites1->addAction("Viesmīļu atskaite"), "Brmeuatskaite1");
    trietaustii1 = named(menuBar()->addMenu("Ātrie taustiņi (precēm)"), "trietaustii1");
    for (int i = 0; i < kQuickItemCount; ++i) {
        QAction* item = trietaustii1->addAction(QStringLiteral("Prece %1").arg(i + 1));
        // Named "Prece" plus the position plus "1", so the third item is "Prece31".
        item->setObjectName(QStringLiteral("Prece") + QString::number(i + 1) + u'1');
        // The shortcut works wherever the focus is in this window, as a menu key does.
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
        // The index is captured by value, so each action opens its own slot of Prece.
        connect(item, &QAction::triggered, this, [this, i] { PreceClick(i); });
        Prece[std::size_t(i)] = item;
    }
    Prece[2]->setShortcut(QKeySequence(Qt::Key_F3));
    new MenuShortcutsFirst(*this);
}

void TPasutijumi::ReadStoredSettings() {
    const auto& store = platform::SettingsStore::current();
    // Without the key, both fields keep their layout texts ("10" and empty).
    if (!store.keyExists(kPasutijumiKey)) return;
    // A missing value empties its field; a value of the other kind leaves the layout's text.
    const auto read = [&](const char* name, QLineEdit* field) {
        if (store.valueType(kPasutijumiKey, name) == platform::ValueType::Integer) return;
        // A text value that is absent becomes an empty field.
        field->setText(QString::fromStdString(store.readText(kPasutijumiKey, name).value_or(std::string())));
    };
    read("Apkalposana", shApkalposana);
    read("ApkArtikuls", shApkArtikuls);
}

void TPasutijumi::LoadQuickItems() {
    // All items are hidden first, so items left from an earlier load beyond the new count
    // disappear.
    for (QAction* item : Prece) item->setVisible(false);
    const std::vector<QuickItem> items = ReadQuickItems(Db(), kQuickItemCount);
    // Items fill Prece from the start, in the order ReadQuickItems returns them.
    for (std::size_t n = 0; n < items.size(); ++n) {
        QAction* item = Prece[n];
        item->setText(items[n].gnos);
        const QKeySequence key = QKeySequence::fromString(items[n].shortkey, QKeySequence::PortableText);
        // A key is accepted only if the text parses to exactly one key combination Qt knows. "F5"
        // gives one key and is kept. "Ctrl+X, Y" gives two and is dropped, as is an unreadable
        // text, leaving the item with no shortcut. PreceClick finds the item again by this
        // shortcut's text, so an item without one passes an empty key name.
        const bool namesKey = key.count() == 1 && key[0].key() != Qt::Key_unknown;
        item->setShortcut(namesKey ? key : QKeySequence());
        item->setVisible(true);
    }
}

// Runs both from showEvent and on every activation. The stored position is applied only the first
// time, while the delete button follows VarAtgreizt on each call.
void TPasutijumi::FormActivate() {
    if (!Aktivizets) {
        Aktivizets = true;
        const auto& store = platform::SettingsStore::current();
        if (store.keyExists(kPasutijumiKey)) {
            const auto top = store.readInteger(kPasutijumiKey, "Top");
            const auto leftPos = store.readInteger(kPasutijumiKey, "Left");
            // Moves the window only when both values are stored. Left is x and Top is y.
            if (top && leftPos) move(*leftPos, *top);
        }
    }
    btDzest->setEnabled(VarAtgreizt);
}

void TPasutijumi::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormActivate();
}

void TPasutijumi::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TPasutijumi::closeEvent(QCloseEvent* event) {
    // FormClose: the window is only hidden; its filters and fields stay for the next opening.
    if (Klaviatura) Klaviatura->hide();
    event->accept();
}

void TPasutijumi::btCloseClick() { close(); }

// Every database step of this window goes to the POS database of DatuModelis.
QSqlDatabase TPasutijumi::Db() const { return DatuModelis->POS_DB(); }

// Only exceptions derived from std::exception are caught. The step stops at the throw, and what it
// did before stays done. Its text is read as UTF-8 and shown with the error icon.
void TPasutijumi::Guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        platform::ui::showMessage(QString::fromUtf8(e.what()), {}, platform::ui::Buttons::Ok, platform::ui::Icon::Error);
    }
}
