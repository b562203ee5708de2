/*
 * Maps the two-character codes "A1".."F6" to indexes 0..35 and back, and builds the 36 quick keys'
 * articles and captions from N_PRECE rows. ReadQuickKeyRows fetches the rows from the POS
 * database, and BuildQuickKeys places each row by its code, skipping any code outside the grid.
 */
#include "quick_keys.h"

#include "cashier.h"
#include "read_committed_query.h"

#include <QVariant>

int QuickKeyIndex(const QString& code) {
    if (code.size() != 2) return -1;
    const QChar letter = code[0];
    const QChar digit = code[1];
    if (letter < 'A' || letter > 'F' || digit < '1' || digit > '6') return -1;
    // Letter picks the block of six, digit the place in it: "C3" gives 6 * 2 + 2 = 14.
    return 6 * (letter.unicode() - 'A') + (digit.unicode() - '1');
}

QString QuickKeyCode(int index) {
    // Expects 0..35: 14 gives 'A' + 2 = "C" and '1' + 2 = "3", i.e. "C3".
    return QString(QChar('A' + index / 6)) + QChar('1' + index % 6);
}

QuickKeys::QuickKeys() { captions.fill("-"); }

QuickKeys BuildQuickKeys(const std::vector<QuickKeyRow>& rows) {
    QuickKeys keys;
    for (const auto& row : rows) {
        const int index = QuickKeyIndex(row.KEY_BUTTON);
        if (index < 0) continue;
        keys.articles[std::size_t(index)] = row.ARTIKULS;
        QString caption = row.GNOS;
        // GNOS "Milk" at 1.5 with KEY_RADITCENU "T" becomes "Milk 1.50".
        if (row.KEY_RADITCENU == "T") caption += ' ' + QString::number(row.CENA, 'f', 2);
        keys.captions[std::size_t(index)] = caption;
    }
    return keys;
}

std::vector<QuickKeyRow> ReadQuickKeyRows(const QSqlDatabase& posDb) {
    // The goods as last committed, as the sale reads its item: the back office changes them while
    // the till runs.
    std::vector<QuickKeyRow> rows;
    for (const QSqlRecord& row : platform::ReadCommittedQuery(posDb, QString::fromLatin1(kQuickKeyQuery)).run())
        rows.push_back(QuickKeyRow{row.value(0).toString(), row.value(1).toString(), row.value(2).toDouble(), row.value(3).toString(),
                                   CharColumn(row.value(4))});
    return rows;
}
