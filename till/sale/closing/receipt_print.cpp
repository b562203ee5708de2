#include "receipt_print.h"

#include "print_devices.h"
#include "receipt.h"
#include "text_format.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

// One printer type's layouts. Every line fits the type's paper (print::PrinterType::lineWidth):
// a printer cuts a longer line at its end, where the sum, the currency and the department stand.
struct LineLayout {
    int shortWidth;               // the one-line layout's text field, before its currency and department
    int nameWidth;                // pieces of the name in the full layout
    int unitWidth;                // the unit's column in the quantity line, right-aligned
    const char* quantityFormat;   // after the unit; "%d" stands for the price decimals
    const char* discountFormat;
};

constexpr const char* kNarrowQuantity = "%8.3fx%8.%df=%10.2f %3s %2i";
constexpr const char* kShortQuantity = "%7.3fx%7.%df=%8.2f %3s %2i";
constexpr const char* kNarrowDiscount = "C.bez atl.=%7.2f Atl.%3.0f%1s=%8.3f";
constexpr const char* kShortDiscount = "C.bez atl.=%6.2f Atl.%2.0f%1s=%7.3f";

// By printer type 0..7, then the layout of a type outside them (a 36-column paper).
constexpr std::array<LineLayout, 9> kLineLayouts{{
    {34, 39, 5, kNarrowQuantity, kNarrowDiscount},                                         // 0: 40 columns
    {30, 36, 5, kShortQuantity, kShortDiscount},                                           // 1: 36
    {34, 39, 5, kNarrowQuantity, kNarrowDiscount},                                         // 2: 40
    {30, 36, 5, kShortQuantity, kShortDiscount},                                           // 3: 36
    {42, 44, 9, "%10.3fx%10.%df=%10.2f %3s %2i", "Cena bez atlaides=%7.2f Atl.%3.0f%1s=%8.3f"},  // 4: 48
    {30, 36, 5, kShortQuantity, kShortDiscount},                                           // 5: 36
    {30, 39, 6, kShortQuantity, kShortDiscount},                                           // 6: 42
    {30, 36, 5, kShortQuantity, kShortDiscount},                                           // 7: 36
    {30, 36, 5, kShortQuantity, kShortDiscount},                                           // other: 36
}};

const LineLayout& LayoutFor(int printerType) {
    return (printerType >= 0 && printerType < int(kLineLayouts.size()) - 1) ? kLineLayouts[std::size_t(printerType)]
                                                                           : kLineLayouts.back();
}

int PaperWidth(int printerType) { return print::printerType(printerType).lineWidth; }

// A line of numbers wider than its paper (a sum past its field) loses padding blanks, never a
// figure: one blank of the first run of blanks at a time.
QString FitByPadding(QString line, int width) {
    for (qsizetype at = line.indexOf(QStringLiteral("  ")); line.size() > width && at >= 0;
         at = line.indexOf(QStringLiteral("  ")))
        line.remove(at, 1);
    return line;
}

// Up to three pieces of `width` characters; the second and third only when not blank.
QStringList Pieces(const QString& text, int width) {
    QStringList pieces{text.left(width)};
    for (int i = 1; i < 3; ++i) {
        const QString piece = text.mid(i * width, width);
        if (!piece.trimmed().isEmpty()) pieces << piece;
    }
    return pieces;
}

}  // namespace

PrintedLine PrintedLineOf(const TCekaRinda& line) {
    PrintedLine printed{line.Nodala,   line.Nosaukums,  line.Cena, line.Daudzums * line.Iepakojums, line.Atlaide,
                        line.Artikuls, line.Mervieniba, false};
    if (line.TakenBackCents) printed.Summa = RindasSumma(line);
    return printed;
}

QStringList CekaRindasTeksts(const LinePrintSettings& settings, const PrintedLine& line) {
    const LineLayout& layout = LayoutFor(settings.Printeris);
    const int paper = PaperWidth(settings.Printeris);
    const double d = 1 - 0.01 * line.Atlaide;
    const double sum = line.Summa ? *line.Summa : double(RoundSumma(d * line.Daudzums * line.Cena, 2));
    QStringList out;
    if (line.Korekcija && line.Daudzums < 0) out << kKludasLabojums;
    if (settings.ArtikAtsevRinda) out << line.Artikuls;
    const QString name = settings.ArtikAtsevRinda ? line.Nosaukums : line.Artikuls + u' ' + line.Nosaukums;

    if (line.Daudzums == 1.0 && !settings.PilnuJa1Daudz) {
        const QString s = FixedText(sum, 8, 2).trimmed();
        const QString tail = FormatC(QStringLiteral(" %3s %2i"), {settings.CekaValutaKods, line.Nodala});
        // The printer cuts a line longer than its paper at the end, where the department stands:
        // the name gives way instead, and the sum keeps its place before the currency.
        const int w = std::min(layout.shortWidth, paper - int(tail.size()));
        out << (name + QString(40, u' ')).left(std::max(w - 1 - int(s.size()), 0)) + u' ' + s + tail;
    } else {
        out << Pieces(name + QString(100, u' '), layout.nameWidth);
        const QString format = QString::fromLatin1(layout.quantityFormat).replace(QStringLiteral("%d"), QString::number(settings.CenasDecimalzimes));
        QString figures = FormatC(format, {line.Daudzums, line.Cena * d, sum, settings.CekaValutaKods, line.Nodala});
        // A quantity wider than its field still stands apart from the unit.
        if (!figures.startsWith(u' ')) figures.prepend(u' ');
        figures = FitByPadding(figures, paper);
        // The unit gives way to the figures: what the paper leaves of its column, its end cut.
        const int unitWidth = std::clamp(paper - int(figures.size()), 0, layout.unitWidth);
        out << line.Mervieniba.trimmed().left(unitWidth).rightJustified(unitWidth, u' ') + figures;
    }
    if (line.Atlaide != 0)
        out << FitByPadding(FormatC(QString::fromLatin1(layout.discountFormat),
                                    {line.Cena, line.Atlaide, QStringLiteral("%"),
                                     double(RoundSumma(line.Daudzums * line.Cena * line.Atlaide * 0.01, 3))}),
                            paper);
    return out;
}

QStringList KlientaDatuRindas(const CustomerBlock& customer, int lineWidth) {
    if (customer.Nosaukums.isEmpty() && customer.CitasZinas.isEmpty()) return {};
    QStringList out;
    if (!customer.Nosaukums.isEmpty()) out << Pieces(QStringLiteral("Maksātājs ") + customer.Nosaukums, lineWidth);
    if (!customer.RegNr.isEmpty()) out << QStringLiteral("Reģ.Nr. ") + customer.RegNr;
    if (!customer.Adrese.isEmpty()) out << Pieces(QStringLiteral("Adrese ") + customer.Adrese, lineWidth);
    if (!customer.CitasZinas.isEmpty()) out << Pieces(customer.CitasZinas, lineWidth);
    return out;
}

QStringList CekaNumuraRindas(int number, const QDate& today) {
    return {QStringLiteral("Čeks Nr ") + QString::number(number),
            QStringLiteral("Pieg.,pakalp.datums ") + ShortDateText(today)};
}
