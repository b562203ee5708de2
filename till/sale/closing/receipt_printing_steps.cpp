#include "receipt_printing_steps.h"

#include "closing_steps.h"
#include "fmproc.h"
#include "printclass.h"
#include "receipt_closing_lines.h"
#include "receipt_number.h"
#include "ui_services.h"

namespace {

// What the copy of the last receipt keeps after its closing lines, and what ends a receipt the
// card slip does not follow.
const QString kReceiptFeed = QStringLiteral("\n\n\n\n\n");

PrintStop lineFailed(ClosingHost& host, int number, bool printerFailed) {
    host.SetStatusText(PrintStoppedStatus(number, printerFailed));
    return {kPrintAllCeksLineFailed};
}

}  // namespace

PrintStep<QString> CheckCounters(const ReceiptPrintJob& job, TPrintClass& print, TFMProc& fm, ClosingHost& host) {
    QString taxRates;
    CounterCheck counters = CounterCheck::Unreadable;
    fm.FMWhileStoreBusy([&] {
        counters = CounterCheck::Unreadable;
        if (fm.FMRead(QStringLiteral("NOD_D_SUM"), taxRates)) counters = job.prepare ? job.prepare(taxRates) : CounterCheck::Ready;
        return counters != CounterCheck::Unreadable;
    });
    if (counters == CounterCheck::Unreadable && fm.FMStoreBusy()) return PrintStop{kPrintAllCeksFiscalBusy};
    // The counters are read before the drawer opens: a receipt refused for a full counter leaves
    // it shut, as a refused cash operation does.
    if (counters == CounterCheck::Full) {
        host.ShowPazinojums(kCounterFullMessage);
        return PrintStop{kPrintAllCeksCounterFull};
    }
    print.AtverNaudasLadi();
    if (counters == CounterCheck::Unreadable) {
        // Nothing is printed yet and no number taken: the till goes on without this receipt.
        host.AnuletCeku();
        return PrintStop{kPrintAllCeksFiscalFailure};
    }
    return taxRates;
}

PrintStep<int> TakeNumber(const ReceiptPrintJob& job, TFMProc& fm, ClosingHost& host) {
    const ReceiptNumber number = TakeReceiptNumber(fm, job.beforePrinting);
    if (number.Failure == ReceiptNumberFailure::Busy) return PrintStop{kPrintAllCeksFiscalBusy};
    if (!number.ok()) {
        host.AnuletCeku();
        platform::ui::showMessage(number.Failure == ReceiptNumberFailure::NotANumber ? kCekaNrBojats : kDarbsTiekPartraukts);
        platform::ui::endProgram();
    }
    return number.Numurs;
}

std::optional<PrintStop> PrintHeadAndLines(const ReceiptPrintJob& job, const ClosingReceipt& receipt, int number,
                                           TPrintClass& print, ClosingHost& host, LastReceipt& last) {
    if (job.printingBegins && !job.printingBegins()) return lineFailed(host, number, false);
    if (PrintCekasGalvu(print, number, job.now.date(), receipt.isReturn, host.MaksatajaRindas(), last) < 0)
        return lineFailed(host, number, true);
    ReachClosingStep("numbered");
    for (const TCekaRinda& line : receipt.lines) {
        // A line of a department below 1 is refused with its own message; anything else is the printer.
        if (host.PrintCekaRinda(line) <= 0) return lineFailed(host, number, line.Nodala >= 1);
        if (&line == &receipt.lines.front()) ReachClosingStep("first-line");
    }
    return std::nullopt;
}

std::optional<PrintStop> PrintClosingLines(const ReceiptPrintJob& job, const ClosingReceipt& receipt,
                                           const ClosingSettings& settings, const QString& taxRates, int number,
                                           TPrintClass& print, ClosingHost& host, LastReceipt& last) {
    for (const QString& line : ReceiptClosingLines(receipt, settings, taxRates, print, job.now, job.KasierisFullName)) {
        if (print.DrukaUzAbam(line, 1) < 0) return lineFailed(host, number, true);
        last.CekaBeiguRindas << line;
    }
    last.CekaBeiguRindas << kReceiptFeed;
    return std::nullopt;
}

int EndPaper(const ReceiptPrintJob& job, const ClosingReceipt& receipt, TPrintClass& print, ClosingHost& host) {
    if (job.KartesCeks != 0) {
        print.DrukaUzCeka(QStringLiteral("\n\n"), false, 2);
        if (job.printCardSlip) job.printCardSlip(2);
        return kPrintAllCeksPrinted;
    }
    print.DrukaUzCeka(kReceiptFeed, false, 2);
    ReachClosingStep("last-line");
    if (print.DrukaCekaGalvu() >= 0) return kPrintAllCeksPrinted;
    // The receipt itself is on paper and paid: it is counted and stored all the same.
    if (!PaidByCard(receipt)) return kPrintAllCeksHeaderFailed;
    host.ShowPazinojums(kPaidReceiptReprintMessage);
    return kPrintAllCeksPrinted;
}
