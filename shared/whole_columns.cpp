#include "whole_columns.h"

#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

// Lays out at once every box from the grid's up to its window's, so the window's least size
// counts the grid's new width now: a box that lays out its own parts (a tab widget) would tell
// its parent only when it next gets the event loop.
void ActivateLayouts(QWidget& grid) {
    for (QWidget* box = grid.parentWidget(); box; box = box->parentWidget()) {
        if (QLayout* layout = box->layout()) layout->activate();
        if (box->isWindow()) break;
        box->updateGeometry();
    }
}

}  // namespace

void ShowColumnsWhole(QTableView& grid) {
    QHeaderView* header = grid.horizontalHeader();
    header->resizeSections(QHeaderView::ResizeToContents);
    // The columns, the grid's frame, and room for the scroll bar that more rows bring.
    const int wanted = header->length() + 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
    QWidget* window = grid.window();
    grid.setMinimumWidth(wanted);
    ActivateLayouts(grid);
    // The window takes its layout's least width, up to the screen's: a part of the grid past that
    // is given back to scrolling.
    const QRect room = window->screen()->availableGeometry();
    const int widest = room.width() - (window->frameGeometry().width() - window->width());
    const int excess = window->minimumSizeHint().width() - widest;
    if (excess > 0) {
        grid.setMinimumWidth(std::max(wanted - excess, 0));
        ActivateLayouts(grid);
    }
    window->resize(std::min(std::max(window->width(), window->minimumSizeHint().width()), widest), window->height());
    // A shown window that grew past the screen's right edge moves back onto it (one not shown yet
    // is placed when it shows).
    if (window->isVisible()) {
        QRect shown = window->frameGeometry();
        shown.moveRight(std::min(shown.right(), room.right()));
        shown.moveLeft(std::max(shown.left(), room.left()));
        window->move(shown.topLeft());
    }
}
