/*
 * Presents the listed order lines as a flat Qt table for the orders grid. kColumns holds, for each
 * column, its heading, a sample of its usual widest value and the function that turns a line into
 * its cell. Every model method indexes that one table, so a column is added or moved in one place.
 * Lines arrive whole through setLines; the model takes no edits.
 */
#include "order_list_model.h"

#include "report.h"

#include <iterator>

namespace {

// `value` is a plain function pointer, so the entries in kColumns are capture-less lambdas.
struct GridColumn {
    const char* title;
    const char* widest;  // the widest value the column usually holds, for its width
    QVariant (*value)(const OrderLine&);
};

// Numbers reach the view already as text in the given mask, so the view does no number formatting
// of its own.
QVariant masked(double value, const char* mask) { return platform::report::formatMask(value, QString::fromLatin1(mask)); }

// Left to right as the grid shows them; the name takes what the others leave. The order number's
// heading stands on two lines, over a column as narrow as its numbers.
const GridColumn kColumns[] = {
    {"Bārmenis", "Anna Bērziņa", [](const OrderLine& l) -> QVariant { return l.barmenis; }},
    {"Galds", "00", [](const OrderLine& l) -> QVariant { return l.galds; }},
    {"Datums", "00.00.0000", [](const OrderLine& l) -> QVariant { return l.datums.toString(QStringLiteral("dd.MM.yyyy")); }},
    {"Pasūtījuma\nNr", "00000", [](const OrderLine& l) -> QVariant { return l.pasutNr; }},
    {"Vieta", "00", [](const OrderLine& l) -> QVariant { return l.vieta; }},
    {"Artikuls", "0000000000000", [](const OrderLine& l) -> QVariant { return l.artikuls; }},
    {"Nosaukums", "", [](const OrderLine& l) -> QVariant { return l.nosaukums; }},
    {"Cena", "0000.00", [](const OrderLine& l) { return masked(l.cena, "#0.00"); }},
    {"Daudzums", "000.000", [](const OrderLine& l) { return masked(l.daudzums, "#0.000"); }},
    {"Atlaide", "-00.00", [](const OrderLine& l) { return masked(l.atlaide, "#0.00"); }},
    {"Summa", "00000.00", [](const OrderLine& l) { return masked(l.summa(), "#0.00"); }},
    {"Apm(T/F)", "T", [](const OrderLine& l) -> QVariant { return l.apmaksats; }},
};

}  // namespace

void OrderListModel::setLines(std::vector<OrderLine> lines) {
    // A full reset makes views drop their current index and selection and read every row again.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int OrderListModel::rowOf(int isn) const {
    // A linear search over the listed lines; the first line with the key wins.
    for (std::size_t row = 0; row < lines_.size(); ++row)
        if (lines_[row].isn == isn) return int(row);
    return -1;
}

QString OrderListModel::widestValue(int column) { return QString::fromUtf8(kColumns[column].widest); }

int OrderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int OrderListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(std::size(kColumns)); }

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(lines_.size())) return {};
    // The cell comes from its column's function; columnCount keeps the view's columns within
    // kColumns.
    if (role == Qt::DisplayRole) return kColumns[index.column()].value(lines_[std::size_t(index.row())]);
    // Columns 7 to 10 are Cena, Daudzums, Atlaide and Summa, the masked numbers, set right so
    // their decimals line up; moving a column in kColumns means changing these bounds too.
    if (role == Qt::TextAlignmentRole && index.column() >= 7 && index.column() <= 10)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and sections past kColumns fall to the base class, which
    // numbers the rows.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(std::size(kColumns)))
        return QString::fromUtf8(kColumns[section].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}
