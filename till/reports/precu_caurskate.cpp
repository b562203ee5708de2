/*
 * Builds a goods browser owned by the sale window. One tab holds a table of article, name, price
 * and department, loaded from the POS database in a chosen order. A second tab of voucher products
 * is shown only when the owner's PrepaidServVeids is 2. Each show reloads both tabs. Typing in the
 * search field moves the selection to the row FindGoods returns, and Enter there checks the
 * selected row against the text. Enter or a double-click on the table appends that row's article
 * to the owner's article field and accepts. An event filter on the search field, the table and its
 * viewport routes these keys and replaces wheel scrolling.
 */
#include "precu_caurskate.h"

#include "datumodelis.h"
#include "klaviatura.h"
#include "posmain.h"
#include "ui_services.h"
#include "whole_columns.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

// The single reused dialog; it is null again once the dialog is destroyed.
QPointer<TPrecuCaurskate> PrecuCaurskate;

namespace {
// Database column names in the same order as the header labels; a header click picks one of them
// as the sort order.
const char* const kFields[] = {"ARTIKULS", "GNOS", "CENA", "NODALA"};
}

// main_ is a reference, so the owner must be non-null and must outlive the dialog.
TPrecuCaurskate::TPrecuCaurskate(TPOSMain* owner) : QDialog(owner), main_(*owner)
{
    setObjectName("PrecuCaurskate");
    setWindowTitle("Preču saraksta caurskate");
    auto* column = new QVBoxLayout(this);
    pgLappuses = new QTabWidget(this);
    pgLappuses->setObjectName("pgLappuses");
    tabPreces = new QWidget;
    auto* goods = new QVBoxLayout(tabPreces);
    grdPrecuSaraksts = new QTableView(tabPreces);
    grdPrecuSaraksts->setObjectName("grdPrecuSaraksts");
    grdPrecuSaraksts->setModel(&model_);
    grdPrecuSaraksts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrecuSaraksts->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table is read-only; a row is chosen only through selection and Enter or a double-click.
    grdPrecuSaraksts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrecuSaraksts->verticalHeader()->hide();
    grdPrecuSaraksts->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    goods->addWidget(grdPrecuSaraksts);
    pgLappuses->addTab(tabPreces, "Preču saraksts");
    tabZudezo = new QWidget;
    auto* vouchers = new QVBoxLayout(tabZudezo);
    lstZudezoPreces = new QListWidget(tabZudezo);
    lstZudezoPreces->setObjectName("lstZudezoPreces");
    vouchers->addWidget(lstZudezoPreces);
    pgLappuses->addTab(tabZudezo, "Zudezo");
    column->addWidget(pgLappuses, 1);
    auto* bottom = new QHBoxLayout;
    shMeklet = new QLineEdit(this);
    shMeklet->setObjectName("shMeklet");
    btMeklet = new QPushButton("Meklēt", this);
    btMeklet->setObjectName("btMeklet");
    BitBtn1 = new QPushButton("Aizvērt", this);
    BitBtn1->setObjectName("BitBtn1");
    bottom->addWidget(shMeklet, 1);
    bottom->addWidget(btMeklet);
    bottom->addWidget(BitBtn1);
    column->addLayout(bottom);

    model_.setHorizontalHeaderLabels({"Artikuls", "Preces nosaukums", "Cena", "Nodaļa"});
    connect(grdPrecuSaraksts->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A section outside 0..3 passes an empty name; if the resulting KartotPec is empty,
        // RefreshPreces falls back to ARTIKULS.
        KartotPec = GoodsOrder(section >= 0 && section < 4 ? QString::fromLatin1(kFields[section]) : QString());
        RefreshPreces();
    });
    connect(grdPrecuSaraksts, &QTableView::doubleClicked, this, [this] { ChooseCurrent(); });
    connect(btMeklet, &QPushButton::clicked, this, [this] {
        // Shares the global keyboard, parented to the sale window.
        if (!Klaviatura) Klaviatura = new TKlaviatura(&main_);
        Klaviatura->shRinda->clear();
        Klaviatura->exec();
        shMeklet->setText(Klaviatura->shRinda->text());
        // Checks the current row against the entered text as Enter would; the text itself does not
        // move the selection here.
        SearchEnter();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees keys before the search field and the table do, and wheel events before the
    // viewport scrolls.
    shMeklet->installEventFilter(this);
    grdPrecuSaraksts->installEventFilter(this);
    grdPrecuSaraksts->viewport()->installEventFilter(this);
    // Room for an item's article, name and price side by side.
    resize(std::max(sizeHint().width(), 640), std::max(sizeHint().height(), 480));
}

void TPrecuCaurskate::RefreshPreces()
{
    if (KartotPec.isEmpty()) KartotPec = QStringLiteral("ARTIKULS");
    try {
        // rows_ holds the same rows in the same order as the model. Search and choose index rows_
        // by the view's row, so the two must never diverge.
        rows_ = LoadGoods(DatuModelis->POS_DB(), KartotPec);
    } catch (const std::exception& error) {
        // After a load failure the table is left empty rather than showing the previous rows.
        rows_.clear();
        platform::ui::showMessage(QString::fromStdString(error.what()));
    }
    model_.removeRows(0, model_.rowCount());
    for (const GoodsRow& row : rows_)
        model_.appendRow({new QStandardItem(row.artikuls), new QStandardItem(row.gnos),
                          new QStandardItem(QString::number(row.cena, 'f', 2)), new QStandardItem(QString::number(row.nodala))});
    ShowColumnsWhole(*grdPrecuSaraksts);
    // Selects the first row after every reload, when there is one.
    moveTo(0);
}

void TPrecuCaurskate::showEvent(QShowEvent* event)
{
    // Every show starts on the goods tab, even if the voucher tab was open last time.
    pgLappuses->setCurrentWidget(tabPreces);
    const bool vouchers = main_.PrepaidServVeids == 2;
    pgLappuses->setTabVisible(pgLappuses->indexOf(tabZudezo), vouchers);
    lstZudezoPreces->clear();
    // The voucher list is fetched again on every show with the owner's client ID, password and
    // user ID.
    if (vouchers) lstZudezoPreces->addItems(GetVoucherProducts(main_.ZudezoClientID, main_.ZudezoPasword, main_.ZudezoUserID));
    RefreshPreces();
    shMeklet->setFocus();
    QDialog::showEvent(event);
}

void TPrecuCaurskate::moveTo(int row)
{
    // A row outside 0..rowCount-1 leaves the selection as it is.
    if (row >= 0 && row < model_.rowCount()) grdPrecuSaraksts->selectRow(row);
}

void TPrecuCaurskate::SearchTyped(const QString& text)
{
    try {
        moveTo(FindGoods(rows_, DatuModelis->POS_DB(), text));
    } catch (const std::exception& error) {
        platform::ui::showMessage(QString::fromStdString(error.what()));
    }
}

void TPrecuCaurskate::SearchEnter()
{
    grdPrecuSaraksts->setFocus();
    const int row = grdPrecuSaraksts->currentIndex().row();
    // Shows the not-found message when no row is selected or the selected row does not match the
    // field's text.
    if (row < 0 || std::size_t(row) >= rows_.size() || !GoodsMatch(rows_[std::size_t(row)], shMeklet->text()))
        platform::ui::showMessage(kGoodsNotFoundMessage);
}

void TPrecuCaurskate::ChooseCurrent()
{
    const int row = grdPrecuSaraksts->currentIndex().row();
    if (row >= 0 && std::size_t(row) < rows_.size())
        main_.edArtikuls->setText(main_.edArtikuls->text() + rows_[std::size_t(row)].artikuls);
    accept();
}

bool TPrecuCaurskate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == shMeklet) {
            if (enter) {
                SearchEnter();
                return true;
            }
            // The filter runs before the field inserts the character, so the search uses the field
            // text plus the key: with "12" typed and "3" pressed, "123" is searched. Non-printing
            // keys do not search, and the key is not consumed.
            if (!key->text().isEmpty() && key->text()[0].isPrint()) SearchTyped(shMeklet->text() + key->text());
        } else if (watched == grdPrecuSaraksts && enter) {
            ChooseCurrent();
            return true;
        }
    }
    if (watched == grdPrecuSaraksts->viewport() && event->type() == QEvent::Wheel) {
        // Nine rows a turn; the grid's own scrolling never runs.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int row = grdPrecuSaraksts->currentIndex().row();
        // Moves nine rows per event and clamps to the table. In 25 rows, row 5 scrolled up goes to
        // max(5 − 9, 0) = 0, and row 20 scrolled down goes to 24.
        if (delta != 0 && model_.rowCount() > 0)
            moveTo(std::clamp(row + (delta > 0 ? -9 : 9), 0, model_.rowCount() - 1));
        // Consumed even when delta is zero or the table is empty, so the view never scrolls on its
        // own.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
