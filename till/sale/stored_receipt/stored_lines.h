// A stored receipt's lines read back from its REALIZ rows, for every reader that prints or books
// what the receipt's paper printed (the journal's copy, the tax reports, the back office).
#pragma once

#include "receipt.h"

#include <QString>

#include <span>
#include <vector>

// What a row of a receipt's line holds for those readers.
struct StoredRow {
    int nodoklis = 0;  // the line's department
    QString artikuls;
    double cena = 0, daudzums = 0, atlaide = 0;
    int isn = 0, atgrIsn = 0;  // the row, and the row a take-back takes back (0: none named)
};

// The line a row stands for as it is stored: its department, article, price, quantity (below 0
// on a return) and discount, one unit a code.
TCekaRinda StoredLine(const StoredRow& row);

// The receipt's lines as its paper held them: a return's quantities, stored below 0, turned
// round (`turned`), and its take-backs marked with what they took back (MarkStoredTakeBacks, by
// the rows they name).
struct PaperLines {
    std::vector<TCekaRinda> lines;
    bool turned = false;
};
PaperLines PaperLinesOf(std::span<const StoredRow> rows);
