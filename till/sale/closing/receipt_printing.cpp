/*
 * Drives a paid receipt through its print steps in a fixed order. Each step returns either a value
 * or a PrintStop, and a PrintStop's result ends the call. The file also prints an annulled
 * receipt, followed by its closing lines and the next receipt's header.
 */
#include "receipt_printing.h"
#include "receipt_printing_steps.h"

#include "sale_messages.h"

#include "printclass.h"
#include "ui_services.h"

int PrintAllCeks(const ReceiptPrintJob& job, const ClosingReceipt& receipt, const ClosingSettings& settings,
                 TPrintClass& print, TFMProc& fm, ClosingHost& host, LastReceipt& last) {
    // Cleared first, so a receipt that stops early keeps no closing lines of an earlier one for
    // the copy.
    last.CekaBeiguRindas.clear();
    if (receipt.lines.empty()) {
        print.AtverNaudasLadi();
        platform::ui::showMessage(kPrintAllCeksNoLinesMessage);
        return kPrintAllCeksNoLines;
    }
    // The tax rates are read before the number is taken, so a failed or refused read uses up no
    // number. Both values feed the closing lines later.
    const PrintStep<QString> taxRates = CheckCounters(job, print, fm, host);
    if (const PrintStop* stop = std::get_if<PrintStop>(&taxRates)) return stop->result;
    const PrintStep<int> number = TakeNumber(job, fm, host);
    if (const PrintStop* stop = std::get_if<PrintStop>(&number)) return stop->result;
    if (const auto stop = PrintHeadAndLines(job, receipt, std::get<int>(number), print, host, last)) return stop->result;
    if (const auto stop = PrintClosingLines(job, receipt, settings, std::get<QString>(taxRates), std::get<int>(number),
                                            print, host, last))
        return stop->result;
    return EndPaper(job, receipt, print, host);
}

int PrintAnnulledReceipt(TPrintClass& print, const std::function<void()>& head, std::span<const TCekaRinda> lines,
                         const std::function<int(const TCekaRinda&)>& printLine) {
    head();
    // The first line refused (0 or less) ends printing, and its code is returned as is.
    for (const TCekaRinda& line : lines)
        if (const int rc = printLine(line); rc <= 0) return rc;
    const QString rule(print.RindasGarums, u'-');
    // Each closing line is sent, whatever the one before did.
    bool sent = print.DrukaUzAbam(rule, 1) >= 0;
    sent = print.DrukaUzAbam(sale_messages::kCeksAnulets, 1) >= 0 && sent;
    sent = print.DrukaUzAbam(rule, 2) >= 0 && sent;
    sent = print.DrukaTuksasRindasUzAbam(5) >= 0 && sent;
    if (!sent) return kPrintAnnulledPrinterFailed;
    // The next receipt's header is tried only after all closing lines were sent.
    return print.DrukaCekaGalvu() < 0 ? kPrintAnnulledHeaderFailed : kPrintAnnulledPrinted;
}
