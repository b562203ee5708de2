#include "window_fit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace testsupport {

namespace {

QString NameOf(const QWidget& widget) {
    QString name = widget.objectName();
    if (name.isEmpty()) name = QString::fromLatin1(widget.metaObject()->className());
    for (const QWidget* parent = widget.parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget())
        if (!parent->objectName().isEmpty() && !parent->objectName().startsWith(QLatin1String("qt_")))
            return parent->objectName() + u'/' + name;
    return name;
}

QString SizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// Parts that Qt lays out itself, the insides of a scrolling area and the ones that tell their
// layout they may be cut: none of them is the form's to size.
bool LaidOutElsewhere(const QWidget& widget, const QWidget& window) {
    if (widget.objectName().startsWith(QLatin1String("qt_"))) return true;
    if (qobject_cast<const QScrollBar*>(&widget) || qobject_cast<const QMenuBar*>(&widget) ||
        qobject_cast<const QStatusBar*>(&widget))
        return true;
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QComboBox*>(parent)) return true;
        if (qobject_cast<const QTabBar*>(parent)) return true;
    }
    return false;
}

// A push button needs its caption's room and its frame; the style's least button width (80
// pixels) is a look, not a need.
QSize NeedOf(const QWidget& widget) {
    const auto* button = qobject_cast<const QPushButton*>(&widget);
    if (!button || !button->icon().isNull() || button->text().isEmpty()) return widget.minimumSizeHint();
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return {text.width() + 8, text.height() + 4};
}

void CheckSize(const QWidget& widget, QStringList& cut) {
    const QSize need = NeedOf(widget);
    const QSizePolicy policy = widget.sizePolicy();
    const bool narrow = policy.horizontalPolicy() != QSizePolicy::Ignored && widget.width() < need.width();
    const bool low = policy.verticalPolicy() != QSizePolicy::Ignored && widget.height() < need.height();
    if (narrow || low) cut << QStringLiteral("%1 is %2, needs %3").arg(NameOf(widget), SizeText(widget.size()), SizeText(need));
}

void CheckText(const QLineEdit& edit, QStringList& cut) {
    // Blanks a fixed-width record is padded with show nothing.
    QString text = edit.displayText();
    while (text.endsWith(u' ')) text.chop(1);
    if (text.isEmpty()) return;
    // The text's room: the field less its frame and text margins, as QLineEdit draws it.
    const QMargins margins = edit.textMargins();
    const int frame = edit.hasFrame() ? 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
    const int room = edit.width() - frame - margins.left() - margins.right() - 4;
    // A long value (a path, a name) may scroll in its field; a short one (a number, a date)
    // shows whole.
    constexpr int kShownCharacters = 20;
    const int width = std::min(edit.fontMetrics().horizontalAdvance(text), kShownCharacters * edit.fontMetrics().averageCharWidth());
    if (width > room) cut << QStringLiteral("%1 shows \"%2\" in %3 pixels, needs %4").arg(NameOf(edit), text).arg(room).arg(width);
    // A field scrolls to keep its cursor in sight: one nobody types in shows a value longer than
    // itself from its start, a path from its end (the file it names).
    const int beforeCursor = edit.fontMetrics().horizontalAdvance(text.left(edit.cursorPosition()));
    if (!edit.hasFocus() && !QDir::isAbsolutePath(text) && beforeCursor > room)
        cut << QStringLiteral("%1 shows \"%2\" scrolled past its start").arg(NameOf(edit), text);
}

// A list shows its lines whole; a grid may scroll to its columns where the screen has no room
// for them beside the window, but each column shows its heading and its values whole.
void CheckList(const QAbstractItemView& list, const QWidget& window, QStringList& cut) {
    const auto* grid = qobject_cast<const QTableView*>(&list);
    const QHeaderView* header = grid ? grid->horizontalHeader() : nullptr;
    if (!grid || !header->isVisible()) {
        const int hidden = list.horizontalScrollBar()->maximum();
        if (hidden > 0) cut << QStringLiteral("%1 shows its lines %2 pixels too narrow").arg(NameOf(list)).arg(hidden);
        return;
    }
    const int past = header->length() - grid->viewport()->width();
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (past > 0 && window.frameGeometry().width() + past <= screen->availableGeometry().width())
        cut << QStringLiteral("%1 hides %2 pixels of its columns past its edge, with room for them on the screen")
                   .arg(NameOf(list))
                   .arg(past);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || header->sectionSize(column) == 0) continue;
        const int need = std::max(header->sectionSizeHint(column), static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column));
        if (header->sectionSize(column) < need)
            cut << QStringLiteral("%1 column \"%2\" is %3 pixels, its heading and values need %4")
                       .arg(NameOf(list), list.model()->headerData(column, Qt::Horizontal).toString())
                       .arg(header->sectionSize(column))
                       .arg(need);
    }
}

// A label that wraps its text needs the height of its lines at the width it was given, which
// its minimum size hint does not tell; and a word wider than the label runs past its edge.
void CheckWrappedText(const QLabel& label, QStringList& cut) {
    if (label.text().isEmpty()) return;
    const int need = label.heightForWidth(label.width());
    if (label.height() < need)
        cut << QStringLiteral("%1 is %2 pixels high, its wrapped text needs %3").arg(NameOf(label)).arg(label.height()).arg(need);
    const QRect room = label.contentsRect();
    const int widest =
        label.fontMetrics().boundingRect(QRect(0, 0, room.width(), 0), Qt::TextWordWrap, label.text()).width();
    if (widest > room.width())
        cut << QStringLiteral("%1 has a word %2 pixels wide in %3").arg(NameOf(label)).arg(widest).arg(room.width());
}

// A control shows whole only inside its window and inside every box it lies in.
void CheckInside(const QWidget& widget, const QWidget& window, QStringList& cut) {
    const QRect whole(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    QRect shown = whole;
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        shown &= QRect(parent == &window ? QPoint(0, 0) : parent->mapTo(&window, QPoint(0, 0)), parent->size());
        if (parent == &window) break;
    }
    if (!whole.isEmpty() && shown != whole)
        cut << QStringLiteral("%1 at %2,%3 %4 shows only %5 of itself in its window")
                   .arg(NameOf(widget))
                   .arg(whole.x())
                   .arg(whole.y())
                   .arg(SizeText(whole.size()), SizeText(shown.size()));
}

// A tool bar too narrow for its buttons puts the last of them behind its overflow arrow.
void CheckToolBar(const QToolBar& bar, QStringList& cut) {
    for (const QWidget* child : bar.findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
        if (child->isVisible()) cut << QStringLiteral("%1 hides buttons behind its overflow arrow").arg(NameOf(bar));
}

// A form's row is read by the caption in its first column: a value whose caption is hidden shows
// unexplained.
void CheckCaptions(const QWidget& window, QStringList& cut) {
    for (const QGridLayout* grid : window.findChildren<QGridLayout*>()) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QLayoutItem* first = grid->itemAtPosition(row, 0);
            const auto* caption = first ? qobject_cast<const QLabel*>(first->widget()) : nullptr;
            if (!caption || caption->isVisible() || !caption->parentWidget()->isVisible()) continue;
            for (int column = 1; column < grid->columnCount(); ++column) {
                const QLayoutItem* item = grid->itemAtPosition(row, column);
                if (item && item->widget() && item->widget()->isVisible())
                    cut << QStringLiteral("%1 shows without its caption %2").arg(NameOf(*item->widget()), NameOf(*caption));
            }
        }
    }
}

// A touch key (a button that never takes the focus) fills the height of its grid cells, as high
// as the others of its row.
void CheckTouchKeys(const QWidget& window, QStringList& cut) {
    for (const QGridLayout* grid : window.findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            const auto* key = qobject_cast<const QPushButton*>(grid->itemAt(i)->widget());
            if (!key || !key->isVisible() || key->focusPolicy() != Qt::NoFocus) continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            const int rowHeight = grid->cellRect(row + rows - 1, column).bottom() - grid->cellRect(row, column).top() + 1;
            if (key->height() < rowHeight)
                cut << QStringLiteral("touch key %1 is %2 pixels high in a row of %3").arg(NameOf(*key)).arg(key->height()).arg(rowHeight);
        }
    }
}

}  // namespace

QStringList CutParts(QWidget& window) {
    QApplication::processEvents();
    QStringList cut;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen->availableGeometry().contains(window.frameGeometry()))
        cut << QStringLiteral("%1 at %2,%3 %4 reaches past the screen %5")
                   .arg(NameOf(window))
                   .arg(window.frameGeometry().x())
                   .arg(window.frameGeometry().y())
                   .arg(SizeText(window.frameGeometry().size()), SizeText(screen->availableGeometry().size()));
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != &window) continue;
        // A wrapped text is the program's own, in whatever box Qt lays out around it.
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->wordWrap()) CheckWrappedText(*label, cut);
        if (LaidOutElsewhere(*widget, window)) continue;
        CheckSize(*widget, cut);
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) CheckText(*edit, cut);
        if (const auto* list = qobject_cast<const QAbstractItemView*>(widget)) CheckList(*list, window, cut);
        CheckInside(*widget, window, cut);
        if (const auto* bar = qobject_cast<const QToolBar*>(widget)) CheckToolBar(*bar, cut);
    }
    CheckCaptions(window, cut);
    CheckTouchKeys(window, cut);
    return cut;
}

// ---------------------------------------------------------------- what a grid's lines show

namespace {

// The headings of the columns a waiter, cashier or clerk reads a line by.
const QStringList kLineHeadings = {QStringLiteral("Nosaukums"), QStringLiteral("Daudzums"), QStringLiteral("Cena"),
                                   QStringLiteral("Summa")};

QString HeadingOf(const QAbstractItemModel& model, int column) {
    return model.headerData(column, Qt::Horizontal).toString().simplified();
}

// The text a grid's delegate draws in a cell.
QString ShownText(const QTableView& grid, const QModelIndex& cell) {
    // The style option is filled by a protected member; its pointer is reached through a class
    // that makes it public, and is called on the grid's own delegate.
    struct Delegate : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    QStyleOptionViewItem option;
    if (auto* delegate = qobject_cast<QStyledItemDelegate*>(grid.itemDelegateForIndex(cell)))
        (delegate->*&Delegate::initStyleOption)(&option, cell);
    return option.text;
}

std::vector<QTableView*> ShownGrids(QWidget& window) {
    QApplication::processEvents();
    std::vector<QTableView*> grids;
    for (QTableView* grid : window.findChildren<QTableView*>())
        if (grid->isVisible() && grid->window() == &window && grid->model()) grids.push_back(grid);
    return grids;
}

}  // namespace

QStringList ColumnsOutOfSight(QWidget& window, const QStringList& headings) {
    QStringList cut;
    for (const QTableView* grid : ShownGrids(window)) {
        const QHeaderView* header = grid->horizontalHeader();
        const int shown = grid->viewport()->width();
        for (int column = 0; column < header->count(); ++column) {
            const QString heading = HeadingOf(*grid->model(), column);
            if (header->isSectionHidden(column) || !headings.contains(heading)) continue;
            // Where the column stands with the grid scrolled to its left edge.
            const int right = header->sectionPosition(column) + header->sectionSize(column);
            if (right > shown)
                cut << QStringLiteral("%1 column \"%2\" ends at %3 pixels, the grid shows %4 without scrolling")
                           .arg(NameOf(*grid), heading)
                           .arg(right)
                           .arg(shown);
        }
    }
    return cut;
}

QStringList LineColumnsOutOfSight(QWidget& window) { return ColumnsOutOfSight(window, kLineHeadings); }

QStringList HeadingsNamingTheirFields(QWidget& window) {
    QStringList raw;
    for (const QTableView* grid : ShownGrids(window)) {
        const auto* rows = qobject_cast<const QSqlQueryModel*>(grid->model());
        if (!rows) continue;
        for (int column = 0; column < rows->columnCount(); ++column) {
            const QString heading = HeadingOf(*rows, column);
            if (!grid->isColumnHidden(column) && heading == rows->record().fieldName(column))
                raw << QStringLiteral("%1 column %2 is headed by its field's name \"%3\"").arg(NameOf(*grid)).arg(column).arg(heading);
        }
    }
    return raw;
}

QStringList CellsUnlikeTheirEdits(QWidget& window) {
    QStringList unlike;
    for (QTableView* grid : ShownGrids(window)) {
        const auto* rows = qobject_cast<const QSqlQueryModel*>(grid->model());
        if (!rows || !grid->isEnabled()) continue;
        // The edits of the grid's page, by the field each is named for.
        std::vector<std::pair<int, const QLineEdit*>> edits;
        for (const QLineEdit* edit : grid->parentWidget()->findChildren<QLineEdit*>()) {
            const QString field = edit->objectName().section(u'_', 1, -1);
            const int column = field.isEmpty() ? -1 : rows->record().indexOf(field);
            if (column >= 0 && !grid->isColumnHidden(column)) edits.emplace_back(column, edit);
        }
        if (edits.empty()) continue;
        for (int row = 0; row < rows->rowCount(); ++row) {
            grid->setCurrentIndex(rows->index(row, edits.front().first));
            for (const auto& [column, edit] : edits) {
                const QModelIndex cell = rows->index(row, column);
                if (cell.data(Qt::EditRole).isNull()) continue;
                const QString shown = ShownText(*grid, cell);
                // A masked edit left empty holds the mask's separators alone (".." for a date).
                QLineEdit empty;
                empty.setInputMask(edit->inputMask());
                if (shown != (edit->text() == empty.text() ? QString() : edit->text()))
                    unlike << QStringLiteral("%1 row %2 shows \"%3\" where %4 shows \"%5\"")
                                  .arg(NameOf(*grid))
                                  .arg(row)
                                  .arg(shown, edit->objectName(), edit->text());
            }
        }
    }
    return unlike;
}

}  // namespace testsupport
