// Grids whose columns take the width of their headings and values, and the room the grid's window
// gives them.
#pragma once

class QTableView;

// Sizes the columns of `grid` to their headings and values (as far as the rows fetched so far
// go) and makes the grid as wide as all of them, its window growing as far as its screen has
// room: no column is left past the grid's right edge while the screen could show it.
void ShowColumnsWhole(QTableView& grid);
