#include "stored_lines.h"

#include "take_back.h"

TCekaRinda StoredLine(const StoredRow& row) {
    return {.Cena = row.cena, .Daudzums = row.daudzums, .Atlaide = row.atlaide, .Iepakojums = 1, .Artikuls = row.artikuls,
            .Nosaukums = {}, .Mervieniba = {}, .Nodala = row.nodoklis};
}

PaperLines PaperLinesOf(std::span<const StoredRow> rows) {
    PaperLines paper;
    std::vector<int> isns, atgrIsns;
    for (const StoredRow& row : rows) {
        paper.lines.push_back(StoredLine(row));
        isns.push_back(row.isn);
        atgrIsns.push_back(row.atgrIsn);
    }
    // A return's first line is one of its goods, never a take-back: its sign tells the return.
    paper.turned = !rows.empty() && rows.front().daudzums < 0;
    if (paper.turned)
        for (TCekaRinda& line : paper.lines) line.Daudzums = -line.Daudzums;
    MarkStoredTakeBacks(paper.lines, NamedTakeBackRows(isns, atgrIsns));
    return paper;
}
