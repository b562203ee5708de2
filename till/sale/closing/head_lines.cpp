/*
 * Prints a receipt's head lines and records them in LastReceipt, and prints again either the last
 * receipt from that record or the kept card or prepaid slip files. Both copies are refused while a
 * receipt is open. Around each copy the receipt header is printed, and any failure there annuls
 * the open receipt through the host and ends the program.
 */
#include "head_lines.h"

#include "printclass.h"
#include "receipt_print.h"
#include "report_file.h"
#include "ui_services.h"

#include <filesystem>

namespace {

// The fatal rule: the receipt header after a copy cannot be printed.
[[noreturn]] void annulAndEnd(ClosingHost& host) {
    // The annulment runs before the program ends; being noreturn, no caller continues past a
    // failed header.
    host.AnuletCeku();
    platform::ui::endProgram();
}

// A kept slip copy's lines; none when the file is missing.
QStringList fileLines(const std::filesystem::path& file) {
    // A file that cannot be loaded gives an empty list, so its copy prints no lines.
    return LoadReportFile(QString::fromStdString(file.string())).value_or(QStringList());
}

}  // namespace

int PrintCekasGalvu(TPrintClass& print, int number, const QDate& today, bool isReturn, const QStringList& payerLines,
                    LastReceipt& last) {
    // The copy record is refreshed before anything prints, so it describes this receipt even when
    // a line below fails.
    last.PedejaisCekaNr = number;
    last.Atgriesana = isReturn;
    // Cleared first so a previous return's banner does not carry into a sale's copy.
    last.AtgriezGalvasRindas.clear();
    if (isReturn) last.AtgriezGalvasRindas << kAtgriesanasBanneris;
    last.MaksatajaRindas = payerLines;
    // Order: number lines, return banner, payer lines, then a dash rule as wide as the printer's
    // line.
    const QStringList lines = CekaNumuraRindas(number, today) + last.AtgriezGalvasRindas + payerLines +
                              QStringList{QString(print.RindasGarums, u'-')};
    // Stops at the first negative result and returns it; the lines after it stay unprinted.
    for (const QString& line : lines)
        if (const int rc = print.DrukaUzAbam(line, 1); rc < 0) return rc;
    return 1;
}

QStringList KopijasVirsraksts(int number) {
    // The copy's rules are a fixed 40 characters, not the printer's line width.
    const QString rule(40, u'-');
    return {rule, "             KOPIJA ČEKAM Nr " + QString::number(number), rule};
}

void PrintLastReceiptCopy(TPrintClass& print, const LastReceipt& last, int openLines, ClosingHost& host) {
    if (openLines > 0) return host.ShowPazinojums(kCopyWhileOpenMessage);
    if (last.IeprCekaRindas.empty()) return host.ShowPazinojums(kCopyNoDataMessage);
    print.DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 0);
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
    for (const QString& line : KopijasVirsraksts(last.PedejaisCekaNr) + last.AtgriezGalvasRindas + last.MaksatajaRindas)
        print.DrukaUzAbam(line, 1);
    // A result of zero or below stops the copy: the code goes to the status bar, and the closing
    // lines, drawer and second header are skipped.
    for (const TCekaRinda& line : last.IeprCekaRindas) {
        if (const int rc = host.PrintCekaRinda(line); rc <= 0) {
            host.SetStatusText("CekaKopija = " + QString::number(rc));
            return;
        }
    }
    for (const QString& line : last.CekaBeiguRindas) print.DrukaUzAbam(line, 0);
    print.AtverNaudasLadi();
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
}

SlipFiles SlipCopyFiles(SlipKind kind) {
    // Relative paths, so both the existence check and the load resolve them against the current
    // directory.
    if (kind == SlipKind::BankCard)
        return {"LastCC_Ceks1.rep", "LastCC_Ceks2.rep",
                QStringLiteral("Pirms drukāt pēdējā norēķina ar Bankas kartes čeka kopiju jānobeidz čeks !!!"),
                QStringLiteral("Nav informācijas par pēdējo Bankas kartes čeka kopiju !!!")};
    return {"LastPrepaid1.rep", "LastPrepaid2.rep",
            QStringLiteral("Pirms drukāt pēdējā Prepaid čeka kopiju jānobeidz čeks !!!"),
            QStringLiteral("Nav informācijas par pēdējo Prepaid čeka kopiju !!!")};
}

void PrintSlipCopy(TPrintClass& print, SlipKind kind, int openLines, ClosingHost& host) {
    const SlipFiles files = SlipCopyFiles(kind);
    if (openLines > 0) return host.ShowPazinojums(files.whileOpenMessage);
    // Only the first slip file is required; the second is printed only when it exists.
    if (!std::filesystem::exists(files.first)) return host.ShowPazinojums(files.missingMessage);
    print.DrukaTuksasRindasUzAbam(5);
    print.AtverNaudasLadi();
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
    for (const QString& line : fileLines(files.first)) print.DrukaUzAbam(line, 0);
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
    if (std::filesystem::exists(files.second))
        for (const QString& line : fileLines(files.second)) print.DrukaUzAbam(line, 0);
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
}
