/*
 * A dialog for choosing a date period, customers and goods for a report. Each time it is shown,
 * both grids are reloaded from the POS database and their selections are cleared. When it closes,
 * each grid's rows and chosen rows become a ReportFilter in Klienti and Preces. An event filter
 * routes typing in the search field to FindKlients and Enter into selecting a row. It also turns
 * wheel turns over either grid into moves of the current row.
 */
#include "get_datums_form.h"

#include "clock.h"
#include "date_picker.h"
#include "datumodelis.h"
#include "whole_columns.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QWheelEvent>

// The QPointer turns null when the dialog is deleted.
QPointer<TGetDatumsForm> GetDatumsForm;

namespace {

QTableView* choiceGrid(QWidget* owner, const char* name, QSqlQueryModel& model)
{
    auto* grid = new QTableView(owner);
    grid->setObjectName(name);
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With MultiSelection, each click toggles its row without needing Ctrl.
    grid->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

// Runs `statement` again into `model`, its columns headed by `captions` (a query's model heads
// them by the fields' names).
void reload(QSqlQueryModel& model, const char* statement, std::initializer_list<const char*> captions)
{
    QSqlQuery query(DatuModelis->POS_DB());
    query.exec(QString::fromLatin1(statement));
    model.setQuery(std::move(query));
    int column = 0;
    for (const char* caption : captions) model.setHeaderData(column++, Qt::Horizontal, QString::fromUtf8(caption));
    while (model.canFetchMore()) model.fetchMore();
}

// The grid's rows as (key, name) in list order, and the chosen rows in the order they were chosen.
ReportFilter selectionOf(QTableView& grid, const QSqlQueryModel& model, int keyColumn, int nameColumn)
{
    std::vector<SelectionEntry> list;
    for (int r = 0; r < model.rowCount(); ++r)
        list.push_back({model.index(r, keyColumn).data().toString(), model.index(r, nameColumn).data().toString()});
    std::vector<int> chosen;
    for (const QModelIndex& index : grid.selectionModel()->selectedRows()) chosen.push_back(index.row());
    ReportFilter filter = BuildSelectionFilter(list, chosen, model.query().isActive());
    // This runs after the chosen rows have been read, so moving the current row cannot change this
    // filter.
    if (model.rowCount() > 0) grid.setCurrentIndex(model.index(0, 0));
    return filter;
}

// A case-sensitive scan from the top; -1 when no row's text starts with the given text.
int findStarting(const QSqlQueryModel& model, int column, const QString& text)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, column).data().toString().startsWith(text)) return r;
    return -1;
}

}  // namespace

TGetDatumsForm::TGetDatumsForm(QWidget* owner) : QDialog(owner) {
    setObjectName("GetDatumsForm");
    setWindowTitle("Datuma, klienta un preces izvēle");
    const platform::LocalTime now = platform::localNow();
    // Both date pickers start at today's local date.
    const QDate today(now.year, now.month, now.day);
    auto* column = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel("Laika periods", this));
    DatumsNo = NewDatePicker(this, today);
    DatumsNo->setObjectName("DatumsNo");
    period->addWidget(DatumsNo);
    period->addWidget(new QLabel("līdz", this));
    DatumsLidz = NewDatePicker(this, today);
    DatumsLidz->setObjectName("DatumsLidz");
    period->addWidget(DatumsLidz);
    column->addLayout(period);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("Klienta meklēšana :", this));
    shKlienti = new QLineEdit(this);
    shKlienti->setObjectName("shKlienti");
    // Lets eventFilter see keys before the line edit handles them.
    shKlienti->installEventFilter(this);
    search->addWidget(shKlienti);
    column->addLayout(search);
    auto* lists = new QHBoxLayout;
    grdKlienti = choiceGrid(this, "grdKlienti", dbKlienti);
    grdPreces = choiceGrid(this, "grdPreces", dbPreces);
    // Wheel events reach a grid's viewport, not the grid, so the filter goes on the viewports.
    for (QTableView* grid : {grdKlienti, grdPreces}) grid->viewport()->installEventFilter(this);
    lists->addWidget(grdKlienti);
    lists->addWidget(grdPreces);
    column->addLayout(lists);
    btOK = new QPushButton("OK", this);
    btOK->setObjectName("btOK");
    column->addWidget(btOK);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TGetDatumsForm::showEvent(QShowEvent* event) {
    // Only customers that occur in the journal.
    reload(dbKlienti,
           "SELECT N_KLIENTI.GNOS, N_KLIENTI.KODS FROM REALIZ JOIN N_KLIENTI ON REALIZ.KL_KODS = N_KLIENTI.KODS "
           "GROUP BY N_KLIENTI.GNOS, N_KLIENTI.KODS ORDER BY N_KLIENTI.GNOS",
           {"Nosaukums", "Kods"});
    reload(dbPreces, "SELECT N_PRECE.ISN, N_PRECE.GNOS, N_PRECE.ARTIKULS FROM N_PRECE ORDER BY N_PRECE.ARTIKULS, N_PRECE.GNOS",
           {"Nr.", "Nosaukums", "Artikuls"});
    // Choices from an earlier showing do not carry over.
    grdKlienti->clearSelection();
    grdPreces->clearSelection();
    for (QTableView* grid : {grdKlienti, grdPreces}) ShowColumnsWhole(*grid);
    QDialog::showEvent(event);
}

void TGetDatumsForm::done(int result) {
    // Customers: key is column 1 (KODS), name is column 0 (GNOS). Goods: key is column 2
    // (ARTIKULS), name is column 1 (GNOS). done runs on both accept and reject, so both filters
    // are built either way.
    Klienti = selectionOf(*grdKlienti, dbKlienti, 1, 0);
    Preces = selectionOf(*grdPreces, dbPreces, 2, 1);
    QDialog::done(result);
}

void TGetDatumsForm::FindKlients(const QString& text) {
    // A code prefix is tried first, then a name prefix, then a database search on a name
    // containing the text.
    int row = findStarting(dbKlienti, 1, text);
    if (row < 0) row = findStarting(dbKlienti, 0, text);
    if (row < 0) {
        QSqlQuery query(DatuModelis->POS_DB());
        query.prepare(QStringLiteral("SELECT GNOS FROM N_KLIENTI WHERE GNOS CONTAINING :LAUKS"));
        query.bindValue(QStringLiteral(":LAUKS"), text);
        // Only the first name the database returns is used; the grid row whose name starts with it
        // becomes current.
        if (query.exec() && query.next() && !query.value(0).toString().isEmpty())
            row = findStarting(dbKlienti, 0, query.value(0).toString());
    }
    // NoUpdate moves the current row without changing which rows are chosen.
    if (row >= 0) grdKlienti->selectionModel()->setCurrentIndex(dbKlienti.index(row, 0), QItemSelectionModel::NoUpdate);
}

bool TGetDatumsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == shKlienti && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            grdKlienti->setFocus();
            // Enter adds the current row to the chosen ones, moves focus to the grid and consumes
            // the key.
            grdKlienti->selectionModel()->select(grdKlienti->currentIndex(),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return true;
        }
        // The key is not yet in the line edit, so its text is appended to search what the field
        // will read; returning false lets the edit still take the key.
        if (!key->text().isEmpty()) FindKlients(shKlienti->text() + key->text());
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        // A notch moves the current row 9 rows; the grid's own scrolling does not run.
        QTableView* grid = watched == grdKlienti->viewport() ? grdKlienti : grdPreces;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A notch is 120 units. Smaller deltas give 0 and move nothing, but the event is still
        // consumed. Turning down with a delta of -240 gives -2 notches and moves the row 18 down,
        // clamped to the list.
        const int notches = delta / 120;
        if (notches != 0 && grid->model()->rowCount() > 0) {
            const int row = std::clamp(grid->currentIndex().row() - 9 * notches, 0, grid->model()->rowCount() - 1);
            grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
