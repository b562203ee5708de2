/*
 * Builds the text lines that follow a paid receipt's item lines, in wide or narrow layouts chosen
 * by printer type. ReceiptClosingLines joins them in print order: a dashed rule, the tax summary
 * per department slot, the totals block, the payment rows, then the date-time and cashier lines.
 * Each part is a separate function over the same receipt and settings, so each can be built alone.
 * Nothing here prints; the functions only format text through FormatC and FixedText.
 */
#include "receipt_closing_lines.h"

#include "text_format.h"

#include "receipt_taxes.h"

#include "printclass.h"

namespace {

// Only this printer type gets the wide formats; every other type falls to the narrow ones.
constexpr int kWidePrinter = 4;

}  // namespace

QStringList TaxSummaryLines(const ClosingReceipt& receipt, const ClosingSettings& settings, const QString& taxRates,
                            int printerType) {
    QStringList out;
    for (const DepartmentTax& slot : DepartmentTaxes(receipt.lines, taxRates, settings.PrepaidNodala)) {
        // Cents become currency units for printing, e.g. taxCents 1234 prints as 12.34.
        const double tax = double(slot.taxCents) / 100, net = double(slot.netCents) / 100;
        // A rate of -1 marks a slot without tax, so only its net sum is printed.
        if (slot.rate == -1)
            out << FormatC(QStringLiteral("Likme%2i-bez nodokļa Summa=%7.2f"), {slot.slot, net});
        else if (printerType == kWidePrinter)
            out << FormatC(QStringLiteral("Likme%2i-%2i%% PVN%8.2f bez nod.%10.2f"), {slot.slot, slot.rate, tax, net});
        else
            out << FormatC(QStringLiteral("Likme%2i-%2i%% PVN%7.2f b/n%7.2f"), {slot.slot, slot.rate, tax, net});
    }
    return out;
}

QStringList TotalLines(const ClosingReceipt& receipt, const ClosingSettings& settings, int printerType) {
    const bool wide = printerType == kWidePrinter;
    const double total = receipt.CekaSumma, received = receipt.Sanemts;
    const double change = ChangeGiven(received, total);
    const QString& code = settings.CekaValutaKods;
    // A receipt paid in another currency gets its own three-line block and skips the return and
    // conversion branches below. The received sum is shown divided by the rate as well, e.g.
    // received 20.00 at rate 2.0000 prints 10.00 beside the currency code.
    if (!receipt.ApmValuta.isEmpty()) {
        const double rate = receipt.valutasKurss;
        return {FormatC(QStringLiteral("Kopā apmaksai           %10.2f"), {total}),
                FormatC(QStringLiteral(" Saņemts(%6.4fx%7.2f%3s)%7.2f"),
                        {rate, received / rate, receipt.ApmValuta, received}),
                FormatC(QStringLiteral("   Izdots               %10.2f"), {change})};
    }
    if (receipt.isReturn) {
        // A return takes no payment and gives the receipt total back as change, so the paid amount
        // is a literal 0.00.
        if (wide) return {FormatC(QStringLiteral("Apmaksai%10.2f %3s Izdots%9.2f %3s"), {0.0, code, total, code})};
        return {FormatC(QStringLiteral("Apmaksai%9.2f  Izdots%9.2f"), {0.0, total})};
    }
    QStringList out;
    out << FormatC(wide ? QStringLiteral("Kopā apmaksai %3s               %10.2f")
                        : QStringLiteral("Kopā apmaksai %3s      %10.2f"),
                   {code, total});
    // The total is repeated in the other currency only when a rate is set and CekaValuta is not 2.
    // CekaValuta 0 names it EUR and any other value names it LVL. For example, total 7.03 with
    // EUR_Kurss 0.702804 prints 10.00.
    if (settings.EUR_Kurss != 0 && settings.CekaValuta != 2) {
        const double other = double(RoundSumma(total / settings.EUR_Kurss, 2));
        const QString otherCode = settings.CekaValuta == 0 ? QStringLiteral("EUR") : QStringLiteral("LVL");
        out << FormatC(wide ? QStringLiteral("Kopā apmaksai %s              %10.2f")
                            : QStringLiteral("Kopā apmaksai %s      %10.2f"),
                       {otherCode, other});
    }
    if (wide)
        out << FormatC(QStringLiteral("Saņemts%10.2f %3s     Izdots%10.2f %3s"), {received, code, change, code});
    else
        out << FormatC(QStringLiteral("Saņ.%3s%9.2f Izd.%3s%9.2f"), {code, received, code, change});
    return out;
}

QStringList PaymentRowLines(const ClosingReceipt& receipt, const ClosingSettings& settings, int printerType) {
    QStringList out;
    // The payment text is padded and cut to 34 columns on the wide printer, 25 otherwise, and the
    // amount follows in 8 columns.
    const int width = printerType == kWidePrinter ? 34 : 25;
    std::size_t i = 0;
    // The do-while reads payments[0] before any size test, so the list must hold at least one row.
    // The loop ends at the list's end or at the first later row whose Veids is negative.
    do {
        const TApmaksasRinda& row = receipt.payments[i];
        // Rows with a zero sum print nothing.
        if (row.Summa != 0) {
            // Lats are kept converted into the receipt currency and printed as paid.
            const double amount =
                row.Veids == 12 && settings.EUR_Kurss > 0 ? row.Summa / settings.EUR_Kurss : row.Summa;
            out << row.Teksts.leftJustified(100, u' ').left(width) + FixedText(amount, 8, 2);
        }
        ++i;
    } while (i < receipt.payments.size() && receipt.payments[i].Veids >= 0);
    return out;
}

QStringList ReceiptClosingLines(const ClosingReceipt& receipt, const ClosingSettings& settings, const QString& taxRates,
                                const TPrintClass& print, const QDateTime& now, const QString& kasieris) {
    const int type = print.PrinteraTips;
    // The rule is RindasGarums dashes long, matching the printer's line length.
    return QStringList{QString(print.RindasGarums, u'-')} + TaxSummaryLines(receipt, settings, taxRates, type) +
           TotalLines(receipt, settings, type) + PaymentRowLines(receipt, settings, type) +
           QStringList{ShortDateText(now.date()) + "   " + TimeText(now.time()), "Kasieris : " + kasieris};
}
