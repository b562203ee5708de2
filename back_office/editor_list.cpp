/*
 * Ties a table view and a set of edit widgets below it to one row store: SqlRows over a till
 * database table, or TillRows over the till list. EditorList is in Browse, Edit or Insert state.
 * Outside Browse the grid is disabled, so the row being edited stays current until Save or Cancel.
 * The edits show the current row, and the text they show then becomes the baseline for telling
 * which fields the user changed. Save writes only those changed fields after the required-field
 * checks; Cancel reverts the store and shows the row again. FieldFormats draws grid cells with the
 * same formatting the edits use. setRows must come first, because every action does nothing
 * without rows.
 */
#include "editor_list.h"

#include "dbf_table.h"
#include "till_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "ui_services.h"

namespace {

// One fixed format for both showing and parsing dates, independent of the locale.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// A NULL of a given type, so the store receives a typed NULL rather than an invalid variant.
QVariant nullOf(QMetaType::Type type) { return QVariant(QMetaType(type)); }

bool emptyValue(const QVariant& value) { return value.isNull() || value.toString().isEmpty(); }

// A null value shows as empty. A number with decimals >= 0 is fixed-point, e.g. 3.5 with two
// decimals shows "3.50". With negative decimals it shows up to 15 significant digits.
QString shown(const EditField& f, const QVariant& value) {
    if (value.isNull()) return {};
    switch (f.kind) {
    case FieldKind::Number:
        return f.decimals >= 0 ? QString::number(value.toDouble(), 'f', f.decimals) : QString::number(value.toDouble(), 'g', 15);
    case FieldKind::Integer: return QString::number(value.toLongLong());
    case FieldKind::Date: {
        // The items step stores an empty exchange date as the zero date: shown as the empty it was.
        const QDate date = value.toDate();
        return date == ZeroDate() ? QString() : date.toString(kDateFormat);
    }
    default: return value.toString();
    }
}

// A column no edit shows: as an edit of its value's kind would show it.
EditField formatOfValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return {{}, nullptr, FieldKind::Number};
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: return {{}, nullptr, FieldKind::Integer};
    case QMetaType::QDate:
    case QMetaType::QDateTime: return {{}, nullptr, FieldKind::Date};
    default: return {};
    }
}

// Turns an edit's contents into the value saved. Flags become "T" or "F". An empty choice, number,
// integer or text becomes a typed NULL. Number and integer text is trimmed first. A date that does
// not parse, such as a mask left unfilled, becomes a NULL date. Plain text keeps its blanks
// untrimmed.
QVariant stored(const EditField& f) {
    switch (f.kind) {
    case FieldKind::Flag: return QString::fromLatin1(static_cast<QCheckBox*>(f.widget)->isChecked() ? "T" : "F");
    case FieldKind::Choice: {
        const QString text = static_cast<QComboBox*>(f.widget)->currentText();
        return text.isEmpty() ? nullOf(QMetaType::QString) : QVariant(text);
    }
    default: break;
    }
    const QString text = static_cast<QLineEdit*>(f.widget)->text().trimmed();
    switch (f.kind) {
    case FieldKind::Number: return text.isEmpty() ? nullOf(QMetaType::Double) : QVariant(text.toDouble());
    case FieldKind::Integer: return text.isEmpty() ? nullOf(QMetaType::Int) : QVariant(text.toInt());
    case FieldKind::Date: {
        const QDate date = QDate::fromString(text, kDateFormat);
        return date.isValid() ? QVariant(date) : nullOf(QMetaType::QDate);
    }
    default: {
        const QString raw = static_cast<QLineEdit*>(f.widget)->text();
        return raw.isEmpty() ? nullOf(QMetaType::QString) : QVariant(raw);
    }
    }
}

// What an edit holds now, to tell whether the user changed it since it showed its row.
QString heldState(const EditField& f) {
    switch (f.kind) {
    case FieldKind::Flag: return QString::fromLatin1(static_cast<QCheckBox*>(f.widget)->isChecked() ? "T" : "F");
    case FieldKind::Choice: return static_cast<QComboBox*>(f.widget)->currentText();
    default: return static_cast<QLineEdit*>(f.widget)->text();
    }
}

void show(const EditField& f, const QVariant& value) {
    switch (f.kind) {
    // Only "T" checks the box; a choice whose text is not in the list falls back to the first
    // entry.
    case FieldKind::Flag: static_cast<QCheckBox*>(f.widget)->setChecked(value.toString() == u"T"); return;
    case FieldKind::Choice: {
        auto* combo = static_cast<QComboBox*>(f.widget);
        combo->setCurrentIndex(std::max(0, combo->findText(value.toString())));
        return;
    }
    default: static_cast<QLineEdit*>(f.widget)->setText(shown(f, value)); return;
    }
}

// Escape in an edit cancels the row's editing, as it does in a data grid.
class EscapeCancels : public QObject {
public:
    EscapeCancels(EditorList* list) : QObject(list), list_(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Acts only while editing; in Browse, Escape goes on to the widget as usual.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            list_->state() != EditorList::State::Browse) {
            list_->Cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EditorList* list_;
};

}  // namespace

// ---------------------------------------------------------------- the grid's cells

// The grid's cells as the edits show their columns (a price with its two decimals, a date as
// dd.MM.yyyy): the grid and the edit below it never disagree, and nothing follows the locale.
class FieldFormats : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Which field each column of the rows is, looked up once: the grid asks for every cell.
    void setRows(RowStore* rows, const std::vector<EditField>& fields) {
        // Cleared first, so a null store leaves no formats from an earlier one.
        byColumn_.clear();
        if (!rows) return;
        byColumn_.resize(std::size_t(rows->model()->columnCount()));
        for (const EditField& f : fields)
            if (const int column = rows->column(f.column); column >= 0) byColumn_[std::size_t(column)] = f;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant value = index.data(Qt::EditRole);
        const std::size_t column = std::size_t(index.column());
        // A column with no edit is formatted from its value's type. Flag and Choice cells keep the
        // text the base delegate gave them, and numeric cells are right-aligned.
        const EditField format = column < byColumn_.size() && byColumn_[column].widget ? byColumn_[column] : formatOfValue(value);
        if (format.kind == FieldKind::Flag || format.kind == FieldKind::Choice) return;
        option->text = shown(format, value);
        if (format.kind == FieldKind::Number || format.kind == FieldKind::Integer)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    // Indexed by model column; an entry with no widget means no edit shows that column.
    std::vector<EditField> byColumn_;
};

// ---------------------------------------------------------------- rows of a till table

SqlRows::SqlRows(const QSqlDatabase& db, const QString& table, const QString& orderBy)
    : model_(std::make_unique<QSqlTableModel>(nullptr, db)) {
    // With manual submit, changes stay in the model until save or remove calls submitAll, and
    // revertAll drops them.
    model_->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model_->setTable(table);
    if (!orderBy.isEmpty()) model_->setSort(model_->fieldIndex(orderBy), Qt::AscendingOrder);
    model_->select();
}

SqlRows::~SqlRows() = default;

QAbstractItemModel* SqlRows::model() { return model_.get(); }

int SqlRows::column(const QString& name) const { return model_->fieldIndex(name); }

QString SqlRows::readError() const { return model_->lastError().isValid() ? model_->lastError().text() : QString(); }

// Fetches every row the driver still holds back, so findRow searches the whole table.
void SqlRows::fetchAll() {
    while (model_->canFetchMore()) model_->fetchMore();
}

// The new row exists only in the model, with ISN set to 1, until save submits it.
int SqlRows::appendEmptyRow() {
    const int row = model_->rowCount();
    model_->insertRow(row);
    model_->setData(model_->index(row, model_->fieldIndex(QStringLiteral("ISN"))), 1);
    return row;
}

// On a failed submit the model keeps the unsaved changes and only the error text is returned, so
// the row can be corrected and saved again.
std::optional<QString> SqlRows::save(int row, const std::vector<std::pair<int, QVariant>>& values) {
    for (const auto& [column, value] : values) model_->setData(model_->index(row, column), value);
    if (model_->submitAll()) return std::nullopt;
    return model_->lastError().text();
}

// On a failed delete the model is reverted, so the row reappears as stored.
std::optional<QString> SqlRows::remove(int row) {
    model_->removeRow(row);
    if (model_->submitAll()) return std::nullopt;
    const QString error = model_->lastError().text();
    model_->revertAll();
    return error;
}

void SqlRows::revert() { model_->revertAll(); }

// ---------------------------------------------------------------- rows of the till list

QAbstractItemModel* TillRows::model() { return &list_; }

int TillRows::column(const QString& name) const { return TillList::ColumnOf(name); }

int TillRows::appendEmptyRow() { return list_.appendEmptyRow(); }

// The values are applied as strings to a copy of the row; any exception from the list's save
// becomes the returned error text.
std::optional<QString> TillRows::save(int row, const std::vector<std::pair<int, QVariant>>& values) {
    TillRow till = list_.row(row);
    for (const auto& [column, value] : values) SetTillValue(till, TillList::Column(column), value.toString());
    try {
        list_.save(row, till);
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

std::optional<QString> TillRows::remove(int row) {
    try {
        list_.remove(row);
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

void TillRows::revert() { list_.dropUnsaved(); }

// ---------------------------------------------------------------- the list

EditorList::EditorList(ListRules rules, QTableView* grid, QObject* parent) : QObject(parent), rules_(std::move(rules)), grid_(grid) {
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    formats_ = new FieldFormats(this);
    grid_->setItemDelegate(formats_);
    auto* escape = new EscapeCancels(this);
    static const QRegularExpression number(QStringLiteral("-?[0-9]*([.][0-9]*)?")), whole(QStringLiteral("-?[0-9]*"));
    for (const EditField& f : rules_.fields) {
        f.widget->installEventFilter(escape);
        if (auto* edit = qobject_cast<QLineEdit*>(f.widget)) {
            connect(edit, &QLineEdit::textEdited, this, &EditorList::startEditingOnTyping);
            if (f.kind == FieldKind::Number) edit->setValidator(new QRegularExpressionValidator(number, edit));
            if (f.kind == FieldKind::Integer) edit->setValidator(new QRegularExpressionValidator(whole, edit));
            if (f.kind == FieldKind::Date) {
                // The mask shows unfilled places as underscores; a date left incomplete fails to
                // parse and is stored as NULL.
                edit->setInputMask(QStringLiteral("99.99.9999;_"));
                // Room for a whole date, its frame and the cursor.
                edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
            }
        } else if (auto* check = qobject_cast<QCheckBox*>(f.widget)) {
            connect(check, &QCheckBox::clicked, this, &EditorList::startEditingOnTyping);
        } else if (auto* combo = qobject_cast<QComboBox*>(f.widget)) {
            connect(combo, &QComboBox::activated, this, &EditorList::startEditingOnTyping);
        }
    }
    setState(State::Browse);
}

EditorList::~EditorList() {
    // The window may already have taken the grid down.
    if (grid_) grid_->setModel(nullptr);
}

void EditorList::setRows(std::unique_ptr<RowStore> rows) {
    // The view leaves its former selection model to whoever set the model.
    std::unique_ptr<QItemSelectionModel> former(grid_->selectionModel());
    grid_->setModel(rows ? rows->model() : nullptr);
    rows_ = std::move(rows);
    formats_->setRows(rows_.get(), rules_.fields);
    // The state is forced to Browse before anything selects a row, so the setCurrentRow below
    // cannot call Cancel on the new store.
    state_ = State::Browse;
    if (rows_) {
        // Connections go to the selection model made for this store; the former one is deleted
        // when this method ends.
        applyGridColumns();
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            showRow(current.row());
            emit currentRowChanged(current.row());
        });
        // After a model reset, such as a fresh select, the first row becomes current.
        connect(rows_->model(), &QAbstractItemModel::modelReset, this, [this] { setCurrentRow(0); });
    }
    setState(State::Browse);
    // Shows row 0, or clears the edits when there are no rows.
    setCurrentRow(0);
}

// Listed columns get their captions and move to the front in the listed order. An unlisted column
// is hidden unless gridShowsOthers is set, and ISN is hidden whenever it is not listed.
void EditorList::applyGridColumns() {
    QAbstractItemModel* model = rows_->model();
    QHeaderView* header = grid_->horizontalHeader();
    std::vector<int> shownColumns;
    for (const GridColumn& g : rules_.gridColumns) {
        const int column = rows_->column(g.column);
        if (column < 0) continue;
        model->setHeaderData(column, Qt::Horizontal, g.caption);
        shownColumns.push_back(column);
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        const bool listed = std::find(shownColumns.begin(), shownColumns.end(), c) != shownColumns.end();
        grid_->setColumnHidden(c, !listed && (!rules_.gridShowsOthers || c == rows_->column(QStringLiteral("ISN"))));
    }
    // visualIndex is looked up on every move, because each move shifts the positions of the
    // sections after it.
    for (std::size_t i = 0; i < shownColumns.size(); ++i) header->moveSection(header->visualIndex(shownColumns[i]), int(i));
}

int EditorList::currentRow() const {
    if (!rows_) return -1;
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void EditorList::setCurrentRow(int row) {
    // Another row (a search, a till picked on another page) ends the editing unsaved: the edits
    // belong to the row they were typed on, and a save must pass the list's checks.
    if (state_ != State::Browse && row != currentRow()) Cancel();
    if (!rows_ || row < 0 || row >= rows_->model()->rowCount()) {
        showRow(-1);
        return;
    }
    // The index uses the first visible section's column, so the current cell lies on a shown
    // column.
    const QModelIndex index = rows_->model()->index(row, grid_->horizontalHeader()->logicalIndex(0));
    // Reselecting the same row would not emit currentRowChanged, so the row is shown directly.
    if (grid_->currentIndex().row() == row) {
        showRow(row);
        return;
    }
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
}

void EditorList::showRow(int row) {
    // showing_ marks the filling, so startEditingOnTyping ignores anything arriving meanwhile. The
    // texts shown then become the baseline for changed.
    showing_ = true;
    for (const EditField& f : rules_.fields) {
        const int column = rows_ && row >= 0 ? rows_->column(f.column) : -1;
        show(f, column >= 0 ? rows_->model()->data(rows_->model()->index(row, column), Qt::EditRole) : QVariant());
    }
    showing_ = false;
    rememberShown();
}

void EditorList::rememberShown() {
    shown_.clear();
    for (const EditField& f : rules_.fields) shown_.push_back(heldState(f));
}

bool EditorList::changed(std::size_t field) const {
    // In Insert every field counts as changed, so a new row gets all its values; otherwise the
    // edit's text is compared with its baseline.
    return state_ == State::Insert || field >= shown_.size() || heldState(rules_.fields[field]) != shown_[field];
}

// The value the field will have after saving: the edit's value if the user changed it, otherwise
// the stored one. The required checks thus never judge an untouched field by its rounded display.
QVariant EditorList::savedValue(std::size_t field) const {
    if (changed(field)) return stored(rules_.fields[field]);
    const int column = rows_->column(rules_.fields[field].column);
    return column >= 0 ? rows_->model()->data(rows_->model()->index(currentRow(), column), Qt::EditRole) : QVariant();
}

void EditorList::setState(State state) {
    state_ = state;
    // With editOnTyping, the edits accept input in Browse, and the first keystroke switches to
    // Edit. Line edits become read-only and other widgets are disabled.
    const bool editable = state != State::Browse || rules_.editOnTyping;
    for (const EditField& f : rules_.fields) {
        if (auto* edit = qobject_cast<QLineEdit*>(f.widget))
            edit->setReadOnly(!editable);
        else
            f.widget->setEnabled(editable);
    }
    // The row being edited stays the current one until it is saved or cancelled.
    grid_->setEnabled(state == State::Browse);
}

void EditorList::startEditingOnTyping() {
    // Starts editing only from Browse, on a current row, and never while a row is being shown.
    if (showing_ || state_ != State::Browse || !rules_.editOnTyping || currentRow() < 0) return;
    setState(State::Edit);
}

void EditorList::New() {
    if (!rows_ || state_ != State::Browse) return;
    // The new row is selected and shown (empty) before the state becomes Insert.
    const int row = rows_->appendEmptyRow();
    setCurrentRow(row);
    showRow(row);
    setState(State::Insert);
}

void EditorList::Edit() {
    if (!rows_ || state_ != State::Browse || currentRow() < 0) return;
    setState(State::Edit);
}

std::vector<std::pair<int, QVariant>> EditorList::fieldValues() const {
    // An edit shows its column rounded (a price to two decimals) or cut to the edit's length:
    // written back untouched, it would change the stored value. Only what the user changed goes.
    std::vector<std::pair<int, QVariant>> values;
    for (std::size_t i = 0; i < rules_.fields.size(); ++i)
        if (const int column = rows_->column(rules_.fields[i].column); column >= 0 && changed(i))
            values.emplace_back(column, stored(rules_.fields[i]));
    return values;
}

void EditorList::Save() {
    if (!rows_ || state_ == State::Browse) return;
    const auto values = fieldValues();
    // Each required field is checked on its saved value. A nonZero rule also rejects a value of 0,
    // such as a price "0.00". On failure the message is shown and focus goes to that field's edit.
    for (const RequiredField& r : rules_.required) {
        const auto field = std::find_if(rules_.fields.begin(), rules_.fields.end(), [&](const EditField& f) { return f.column == r.column; });
        const QVariant value = field != rules_.fields.end() ? savedValue(std::size_t(field - rules_.fields.begin())) : QVariant();
        if (emptyValue(value) || (r.nonZero && value.toDouble() == 0)) {
            platform::ui::showMessage(r.message);
            if (field != rules_.fields.end()) field->widget->setFocus();
            return;
        }
    }
    // A refused row stays in editing with what the user typed, so it can be mended and saved again.
    if (const auto error = rows_->save(currentRow(), values)) {
        platform::ui::showMessage(*error);
        return;
    }
    // After a successful save, the saved texts become the new baseline.
    rememberShown();
    setState(State::Browse);
    rules_.afterSave();
}

void EditorList::Delete() {
    if (!rows_) return;
    // In Insert, deleting means dropping the unsaved new row.
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    const int row = currentRow();
    if (row < 0) return;
    // Editing is ended before the store removes the row.
    setState(State::Browse);
    if (const auto error = rows_->remove(row)) {
        platform::ui::showMessage(*error);
        return;
    }
    // The same position stays current, or the last row does, e.g. deleting row 4 of 5 rows selects
    // row 3. On an emptied list this gives -1, which clears the edits.
    setCurrentRow(std::min(row, rows_->model()->rowCount() - 1));
    rules_.afterDelete();
}

void EditorList::Cancel() {
    if (!rows_ || state_ == State::Browse) return;
    const int row = currentRow();
    // Reverting drops every unsaved change, an inserted row included. With the state back in
    // Browse, setCurrentRow cannot call Cancel again.
    rows_->revert();
    setState(State::Browse);
    // After cancelling an insert at row 5, the five remaining rows make row 4 current.
    setCurrentRow(std::min(row, rows_->model()->rowCount() - 1));
    // The row is shown even when it did not change, so the edits return to the stored values.
    showRow(currentRow());
}

// Returns the first row whose value in column, read as text, satisfies matches. It gives -1 when
// there is no store, the store lacks the column, or no row matches. Rows not yet fetched are
// fetched first.
int EditorList::findRow(const QString& column, const std::function<bool(const QString&)>& matches) {
    if (!rows_) return -1;
    const int c = rows_->column(column);
    if (c < 0) return -1;
    rows_->fetchAll();
    QAbstractItemModel* model = rows_->model();
    for (int row = 0, count = model->rowCount(); row < count; ++row)
        if (matches(model->data(model->index(row, c), Qt::EditRole).toString())) return row;
    return -1;
}
