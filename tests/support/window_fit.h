// What a window shows cut on the screen it is on: a control smaller than its minimum size hint, a
// text wider than its field or scrolled past its start, a wrapped text lower than its lines or
// with a word wider than its label, a list column narrower than its heading, a list whose lines
// run past its width, a grid hiding columns the screen has room for, a value whose caption is
// hidden, a window that reaches past the screen, a control reaching past its window or the box it
// lies in, a tool bar hiding buttons behind its overflow arrow, a touch key lower than its row.
// Screenshots are for looking; this is what a test asserts.
#pragma once

#include <QStringList>

class QWidget;

namespace testsupport {

// One text for each cut part of the shown window `window`, naming the part; empty when nothing
// is cut.
QStringList CutParts(QWidget& window);

// One text for each column of a grid of the shown window `window` headed by one of `headings`
// that is not whole in the grid without scrolling it sideways; empty when every one is.
QStringList ColumnsOutOfSight(QWidget& window, const QStringList& headings);

// The columns a line is read by: its name, quantity, price and sum ("Nosaukums", "Daudzums",
// "Cena", "Summa").
QStringList LineColumnsOutOfSight(QWidget& window);

// One text for each column of a grid over a query in the shown window `window` headed by its
// field's own name (the heading a grid shows where the form gave no caption); empty when every
// column has a caption of its own.
QStringList HeadingsNamingTheirFields(QWidget& window);

// One text for each cell of a grid of the shown window `window` that an edit of the grid's page
// edits (the edit named for the cell's field, "<list>_<FIELD>") and that the grid shows otherwise
// than the edit does, walking every row; empty when they agree.
QStringList CellsUnlikeTheirEdits(QWidget& window);

}  // namespace testsupport
