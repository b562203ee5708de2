/*
 * Turns a report model into printed lines and draws them on paged devices. layoutBands walks the
 * rows once, opening and closing group levels by comparing keys and keeping running sums per level
 * and for the whole report, and yields Bands in print order. render sizes the columns with
 * columnWidths, draws a page head, then one band per line, starting a new page head whenever the
 * next line would pass the bottom. writePdf, the preview and direct printing all draw through
 * render; preview and print first hand the report to a replaceable handler when one is set.
 */
#include "report.h"

#include "clock.h"
#include "regional.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <cmath>

namespace platform::report {

QString formatMask(double value, const QString& mask)
{
    const qsizetype point = mask.indexOf(u'.');
    // The count of characters after the point: "#0.00" has its point at 2 of 5, so 2 decimals;
    // "#0" has no point, so 0.
    const int decimals = point < 0 ? 0 : int(mask.size() - point - 1);
    // Half away from zero, as the report library printed; "-0.00" is printed "0.00".
    const double scale = std::pow(10.0, decimals);
    // The 1e-9 nudge pushes halves that binary cannot hold exactly away from zero: 2.675 * 100 is
    // 267.49999999999997, becomes 267.500000001 and rounds to 268, giving "2.68".
    double rounded = std::round(value * scale + (value >= 0 ? 1e-9 : -1e-9)) / scale;
    // A negative zero compares equal to 0, so this turns -0.0 into +0.0 before printing.
    if (rounded == 0) rounded = 0;
    return QString::number(rounded, 'f', decimals);
}

namespace {

QString cellText(const QVariant& value, const Column& column)
{
    if (!value.isValid() || value.isNull()) return {};
    // Strings are left as they are, even in a masked column, because a QString can also convert to
    // double.
    if (!column.mask.isEmpty() && value.canConvert<double>() && value.typeId() != QMetaType::QString)
        return formatMask(value.toDouble(), column.mask);
    return value.toString();
}

// Running sums of one band level.
struct Sums {
    std::vector<double> values;
    explicit Sums(std::size_t columns) : values(columns, 0.0) {}
    void add(const Report& report, const Row& row)
    {
        // Bounded by both sizes, so a row with fewer values adds nothing to the missing columns; a
        // value that is not numeric adds 0.
        for (std::size_t c = 0; c < report.columns.size() && c < row.values.size(); ++c)
            if (report.columns[c].summed) values[c] += row.values[c].toDouble();
    }
    void reset() { std::fill(values.begin(), values.end(), 0.0); }
};

QStringList sumCells(const Report& report, const Sums& sums, const QString& caption)
{
    QStringList cells;
    for (std::size_t c = 0; c < report.columns.size(); ++c) {
        const Column& column = report.columns[c];
        // A computed column takes precedence over `summed`; a column that is neither gets an empty
        // cell.
        if (column.fromSums)
            cells << cellText(column.fromSums(sums.values), column);
        else if (column.summed)
            cells << formatMask(sums.values[c], column.mask.isEmpty() ? QStringLiteral("0.00") : column.mask);
        else
            cells << QString();
    }
    // The caption goes only into an empty first cell, so it is dropped when the first column is
    // summed or computed.
    if (!cells.isEmpty() && cells[0].isEmpty()) cells[0] = caption;
    return cells;
}

}  // namespace

std::vector<Band> layoutBands(const Report& report)
{
    std::vector<Band> bands;
    const std::size_t levels = report.groups.size();
    std::vector<Sums> groupSums(levels, Sums(report.columns.size()));
    Sums total(report.columns.size());
    QStringList openKeys, openTitles;  // keys and titles of the groups now open, outermost first

    auto closeFrom = [&](std::size_t level) {
        // Closes from the innermost open level outward, so an inner footer comes before its outer
        // one; "l-- > level" stops at `level` without wrapping the unsigned index.
        for (std::size_t l = openKeys.size(); l-- > level;) {
            const GroupLevel& group = report.groups[l];
            if (group.footer) {
                QString caption = group.footerCaption;
                if (caption.contains(QStringLiteral("%1"))) caption = caption.arg(openTitles[l]);
                bands.push_back({Band::GroupFooter, int(l), sumCells(report, groupSums[l], caption)});
            }
            // Reset so that the next group opened at this level sums only its own rows.
            groupSums[l].reset();
            openKeys.removeLast();
            openTitles.removeLast();
        }
    };

    for (const Row& row : report.rows) {
        // `changed` is the length of the common prefix of the open keys and the row's keys. Open
        // {A, X} and row {A, Y} give 1: the footer for X closes and level 1 reopens with Y. Open
        // {A, X} and row {B, X} give 0: both levels close and reopen, because an inner group
        // restarts under a new outer one.
        std::size_t changed = 0;
        while (changed < std::size_t(openKeys.size()) && changed < std::size_t(row.groupKeys.size()) &&
               openKeys[changed] == row.groupKeys[changed])
            ++changed;
        closeFrom(changed);
        for (std::size_t l = openKeys.size(); l < levels; ++l) {
            // Rows with fewer keys than levels share the empty key at the missing levels.
            const QString key = l < std::size_t(row.groupKeys.size()) ? row.groupKeys[l] : QString();
            const QString title = l < std::size_t(row.groupTitles.size()) ? row.groupTitles[l] : key;
            openKeys << key;
            openTitles << title;
            if (report.groups[l].header) bands.push_back({Band::GroupHeader, int(l), {title}});
        }
        // Each row feeds every level's sums, so every open group accumulates it.
        for (Sums& sums : groupSums) sums.add(report, row);
        total.add(report, row);
        if (report.detail) {
            QStringList cells;
            for (std::size_t c = 0; c < report.columns.size(); ++c)
                cells << cellText(c < row.values.size() ? row.values[c] : QVariant(), report.columns[c]);
            bands.push_back({Band::Detail, int(levels), cells});
        }
    }
    // Closes the groups still open after the last row; with no rows, nothing is open and no footer
    // is made.
    closeFrom(0);
    if (report.summary) bands.push_back({Band::Summary, 0, sumCells(report, total, report.summaryCaption)});
    for (const QString& line : report.footLines) bands.push_back({Band::Text, 0, {line}});
    return bands;
}

int cellMargin(const QFontMetrics& titleFont) { return titleFont.horizontalAdvance(u' '); }

std::vector<int> columnWidths(const std::vector<Column>& columns, int pageWidth, const QFontMetrics& titleFont)
{
    const std::size_t count = columns.size();
    std::vector<int> least(count), widths(count);
    for (std::size_t c = 0; c < count; ++c) {
        int word = 0;
        for (const QString& part : columns[c].title.split(u' ', Qt::SkipEmptyParts))
            word = std::max(word, titleFont.horizontalAdvance(part));
        // Titles wrap at blanks, so the narrowest width a column can have is its longest word plus
        // a margin on each side.
        least[c] = word + 2 * cellMargin(titleFont);
    }
    // A column too narrow for its title takes the title's room; the others share what is left by
    // their relative widths, until none is too narrow.
    std::vector<bool> atLeast(count, false);
    // Example: page 1000, relative widths 10, 10, 80 and least 150 each. The first pass gives 100,
    // 100, 800 and pins the first two. The next pass shares 1000 - 300 = 700 over 80 parts, giving
    // 700, which holds. Each pass either pins another column or ends the loop.
    for (bool narrowed = true; narrowed;) {
        narrowed = false;
        int left = pageWidth, parts = 0;
        for (std::size_t c = 0; c < count; ++c) {
            if (atLeast[c]) left -= least[c];
            else parts += columns[c].width;
        }
        for (std::size_t c = 0; c < count; ++c) {
            if (atLeast[c]) continue;
            // The product is widened to 64 bits before dividing. When no parts are left, the width
            // is 0.
            widths[c] = parts > 0 ? int(qint64(left) * columns[c].width / parts) : 0;
            if (widths[c] < least[c]) {
                atLeast[c] = true;
                narrowed = true;
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c)
        if (atLeast[c]) widths[c] = least[c];
    return widths;
}

void render(const Report& report, QPagedPaintDevice& device)
{
    QPainter painter(&device);
    const QRect page = painter.viewport();
    // Converts points to device pixels: at 150 dpi an 8 point font gets int(8 * 150 / 72) = 16
    // pixels.
    const double scale = device.logicalDpiY() / 72.0;  // fonts are set in points of the page
    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPixelSize(std::max(1, int(8 * scale)));
    QFont bold = plain;
    bold.setBold(true);
    QFont heading = bold;
    heading.setPixelSize(std::max(1, int(11 * scale)));
    // Every band takes exactly one line of this height.
    const int lineHeight = QFontMetrics(plain, &device).height();

    const QFontMetrics titleFont(bold, &device);
    const int margin = cellMargin(titleFont);
    const std::vector<int> widths = columnWidths(report.columns, page.width(), titleFont);
    std::vector<QRect> cellRects;
    auto columnRects = [&](int y) {
        cellRects.clear();
        int x = page.left();
        for (const int w : widths) {
            cellRects.emplace_back(x, y, w, lineHeight);
            x += w;
        }
    };

    const LocalTime now = localNow();
    const QString printed = QString::fromStdString(shortDateText(now.year, now.month, now.day)) + " " +
                            QString::fromStdString(timeText(now.hour, now.minute, now.second));
    int pageNumber = 0;
    int y = 0;
    auto pageHead = [&] {
        // The painter already stands on the first page, so a new page is asked for only from the
        // second head onward.
        if (pageNumber > 0) device.newPage();
        ++pageNumber;
        y = page.top();
        painter.setFont(plain);
        painter.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft, printed);
        painter.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignRight,
                         QStringLiteral("Lapa %1").arg(pageNumber));
        y += lineHeight;
        painter.setFont(heading);
        // A title wider than the page goes on over as many lines as it needs.
        const QRect title = painter.boundingRect(QRect(page.left(), y, page.width(), page.height()),
                                                 Qt::AlignHCenter | Qt::TextWordWrap, report.title);
        painter.drawText(QRect(page.left(), y, page.width(), title.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                         report.title);
        // An empty title still takes one heading line.
        y += std::max(title.height(), QFontMetrics(heading, &device).height());
        painter.setFont(plain);
        for (const QString& line : report.headLines) {
            painter.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft, line);
            y += lineHeight;
        }
        painter.setFont(bold);
        columnRects(y);
        // A number's title stands over it, at the right of its column.
        for (std::size_t c = 0; c < report.columns.size(); ++c)
            painter.drawText(cellRects[c].adjusted(margin, 0, -margin, lineHeight),
                             (report.columns[c].mask.isEmpty() ? Qt::AlignLeft : Qt::AlignRight) | Qt::TextWordWrap,
                             report.columns[c].title);
        y += lineHeight * 2;
        // The rule sits 2 pixels above the first band.
        painter.drawLine(page.left(), y - 2, page.right(), y - 2);
    };

    pageHead();
    for (const Band& band : layoutBands(report)) {
        // Checked before every band, so a band is never drawn past the bottom; it opens a new page
        // with its head instead.
        if (y + lineHeight > page.bottom()) pageHead();
        painter.setFont(band.kind == Band::Detail || band.kind == Band::Text ? plain : bold);
        // Headers and text lines print their single cell across the full page width.
        if (band.kind == Band::GroupHeader || band.kind == Band::Text) {
            painter.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft, band.cells.value(0));
        } else {
            columnRects(y);
            for (std::size_t c = 0; c < cellRects.size() && c < std::size_t(band.cells.size()); ++c) {
                const bool number = !report.columns[c].mask.isEmpty();
                painter.drawText(cellRects[c].adjusted(margin, 0, -margin, 0), number ? Qt::AlignRight : Qt::AlignLeft,
                                 band.cells[c]);
            }
            // Footers and the summary get a rule along their top edge.
            if (band.kind != Band::Detail) painter.drawLine(page.left(), y, page.right(), y);
        }
        y += lineHeight;
    }
}

bool writePdf(const Report& report, const QString& file)
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // More than 8 columns turn the page to landscape; render reads the resulting viewport.
    writer.setPageOrientation(report.columns.size() > 8 ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setResolution(150);
    writer.setTitle(report.title);
    render(report, writer);
    return true;
}

namespace {

PreviewHandler& previewHandler()
{
    // Function-local statics are built on first use and stay empty until a handler is set.
    static PreviewHandler handler;
    return handler;
}

PreviewHandler& printHandler()
{
    static PreviewHandler handler;
    return handler;
}

void orient(QPrinter& printer, const Report& report)
{
    printer.setPageOrientation(report.columns.size() > 8 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The printer is made before the dialog that draws on it and goes after it.
struct PreviewPrinter {
    QPrinter pages{QPrinter::HighResolution};
};

// Bases are built in the order listed, so `pages` exists when the dialog takes its address, and it
// is destroyed after the dialog.
class ReportPreview : private PreviewPrinter, public QPrintPreviewDialog {
public:
    explicit ReportPreview(const Report& report) : QPrintPreviewDialog(&pages), report_(report)
    {
        orient(pages, report_);
        setWindowTitle(report_.title);
        // The preview asks for pages on every refresh and on print; each time, the report is drawn
        // anew through render.
        connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { report::render(report_, *target); });
        // A cashier reads the report's lines, not the page's outline: the dialog's own "fit width".
        if (auto* fitWidth = findChild<QAction*>(QStringLiteral("fitWidthAction"))) fitWidth->trigger();
        // The tool bar needs more than the dialog's own width to show "Print" and its neighbours.
        if (const QScreen* shown = screen()) resize(shown->availableGeometry().size());
        setWindowState(windowState() | Qt::WindowMaximized);
    }

private:
    // Held by value, so the dialog does not depend on the caller's Report outliving it.
    const Report report_;
};

// The window lives only until the end of this statement; exec runs it as a modal dialog.
bool previewDialog(const Report& report)
{
    // The dialog closes accepted after it has printed, rejected when closed without printing.
    return previewWindow(report)->exec() == QDialog::Accepted;
}

}  // namespace

std::unique_ptr<QDialog> previewWindow(const Report& report) { return std::make_unique<ReportPreview>(report); }

bool preview(const Report& report)
{
    // A set handler replaces the dialog entirely; its answer is returned as it is.
    if (previewHandler()) return previewHandler()(report);
    return previewDialog(report);
}

void setPreviewHandler(PreviewHandler handler) { previewHandler() = std::move(handler); }

bool print(const Report& report)
{
    if (printHandler()) return printHandler()(report);
    QPrinter printer(QPrinter::HighResolution);
    // Without a default printer Qt names none and would have nowhere to send the pages.
    if (printer.printerName().isEmpty() || !printer.isValid()) return false;
    orient(printer, report);
    printer.setDocName(report.title);
    render(report, printer);
    // Anything other than an error or an abort counts as printed.
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

void setPrintHandler(PreviewHandler handler) { printHandler() = std::move(handler); }

}  // namespace platform::report
