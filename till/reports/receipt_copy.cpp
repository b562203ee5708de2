/*
 * Prints a copy of a stored receipt from the REALIZ journal. It first requires that no receipt is
 * open, that a receipt number is given, and that the NOD_D_SUM counter can be read from fiscal
 * memory. It then loads the receipt's non-annulled rows with their goods names and prints the
 * header, payer block, each line through the host, department tax lines, total, received and given
 * amounts, payment lines and a date, time and cashier line. A failed header print annuls through
 * the host and ends the program. A line the host refuses, or an unknown payment kind, stops the
 * copy partway.
 */
#include "receipt_copy.h"

#include "head_lines.h"
#include "payment_text.h"
#include "printclass.h"
#include "receipt.h"
#include "receipt_print.h"
#include "receipt_taxes.h"
#include "stored_lines.h"
#include "regional.h"
#include "clock.h"
#include "report_fiscal_memory.h"
#include "report_forms.h"
#include "text_format.h"
#include "ui_services.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// One journal row joined with its goods name and unit. The payment and customer fields repeat on
// every row, but only the first or last row's values are used.
struct CopyRow {
    StoredRow line;
    double sanemts = 0, izdots = 0;
    QString nosaukums, mervieniba, apmRinda, klNosaukums, citasZinas, klRegNr, klKods;
    int apmVeids = 0;
};

// Never returns: the host annuls the open receipt and the program ends.
[[noreturn]] void annulAndEnd(ClosingHost& host)
{
    host.AnuletCeku();
    platform::ui::endProgram();
}

// Returns the rows of receipt cekaNr on datums in ISN order. A failed query throws
// std::runtime_error, which the copy function does not catch.
std::vector<CopyRow> receiptRows(const QSqlDatabase& db, int cekaNr, const QDate& datums)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The ANULETS conditions leave out annulled rows and also rows whose ANULETS is NULL.
    query.prepare(QStringLiteral(
        "SELECT REALIZ.NODOKLIS, REALIZ.CENA, REALIZ.DAUDZUMS, REALIZ.ATLAIDE, N_prece.GNOS NOSAUKUMS, "
        "N_prece.MERVIENIBA, REALIZ.ARTIKULS, REALIZ.SANEMTS, REALIZ.IZDOTS, REALIZ.APM_RINDA, REALIZ.KL_NOSAUKUMS, "
        "REALIZ.CITASZINAS, REALIZ.KL_REG_NR, REALIZ.KL_KODS, REALIZ.APM_VEIDS, REALIZ.ISN, REALIZ.ATGR_ISN "
        "FROM REALIZ LEFT OUTER JOIN N_PRECE N_prece ON (REALIZ.ARTIKULS = N_prece.ARTIKULS) "
        "WHERE REALIZ.DATUMS=:DATUMS AND REALIZ.CEKA_NR=:CEKA_NR "
        "AND REALIZ.ANULETS!='T' AND REALIZ.ANULETS IS NOT NULL ORDER BY REALIZ.ISN"));
    query.bindValue(QStringLiteral(":DATUMS"), datums);
    query.bindValue(QStringLiteral(":CEKA_NR"), cekaNr);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
    std::vector<CopyRow> rows;
    while (query.next()) {
        CopyRow r;
        // Column indices follow the SELECT list's order, so a column added to the query shifts
        // every index after it.
        r.line.nodoklis = query.value(0).toInt();
        r.line.cena = query.value(1).toDouble();
        r.line.daudzums = query.value(2).toDouble();
        r.line.atlaide = query.value(3).toDouble();
        r.nosaukums = query.value(4).toString();
        r.mervieniba = query.value(5).toString();
        r.line.artikuls = query.value(6).toString();
        r.sanemts = query.value(7).toDouble();
        r.izdots = query.value(8).toDouble();
        r.apmRinda = query.value(9).toString();
        r.klNosaukums = query.value(10).toString();
        r.citasZinas = query.value(11).toString();
        r.klRegNr = query.value(12).toString();
        r.klKods = query.value(13).toString();
        r.apmVeids = query.value(14).toInt();
        r.line.isn = query.value(15).toInt();
        r.line.atgrIsn = query.value(16).toInt();
        rows.push_back(std::move(r));
    }
    return rows;
}

// The payer of the receipt: the stored name without a customer code, else the customer's row.
CustomerBlock payer(const QSqlDatabase& db, const CopyRow& first)
{
    // CitasZinas always comes from the row. Without a customer code, the stored name and
    // registration number are used. With a code, a failed lookup or a missing customer leaves
    // name, number and address empty.
    CustomerBlock block;
    block.CitasZinas = first.citasZinas;
    if (first.klKods.isEmpty()) {
        block.Nosaukums = first.klNosaukums;
        block.RegNr = first.klRegNr;
        return block;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT N_KLIENTI.KODS, N_KLIENTI.GNOS KLIENTS, N_KLIENTI.ADRESE, N_KLIENTI.PVN_KODS "
                                 "FROM N_KLIENTI WHERE N_KLIENTI.KODS=:KODS"));
    query.bindValue(QStringLiteral(":KODS"), first.klKods);
    if (query.exec() && query.next()) {
        block.Nosaukums = query.value(1).toString();
        block.RegNr = query.value(3).toString();
        block.Adrese = query.value(2).toString();
    }
    return block;
}

QString paymentLine(const TPrintClass& print, const QString& name, double amount)
{
    // The name is cut or padded to 34 characters on printer type 4, otherwise 25, and
    // FixedText(amount, 8, 2) is appended.
    const int width = print.PrinteraTips == 4 ? 34 : 25;
    return name.left(width).leftJustified(width, u' ') + FixedText(amount, 8, 2);
}

}  // namespace

void PrintJournalReceiptCopy(const QSqlDatabase& posDb, TPrintClass& print, ReportFiscalMemory& fm, ClosingHost& host,
                             const JournalCopyRequest& request)
{
    // Returning the host's void call both shows the message and ends the copy before anything is
    // printed.
    if (request.RinduSkaits != 0) return host.ShowPazinojums(kCopyWhileOpenMessage);
    // An empty cekaNr means no receipt was chosen.
    if (!request.cekaNr) return host.ShowPazinojums(kCopyNoDataMessage);
    QString nodDSum;
    // A failed read annuls the receipt but, unlike a header failure, does not end the program.
    if (!fm.read(QStringLiteral("NOD_D_SUM"), nodDSum)) return host.AnuletCeku();
    const std::vector<CopyRow> rows = receiptRows(posDb, *request.cekaNr, request.datums);
    const bool wide = print.PrinteraTips == 4;
    const int width = print.RindasGarums;
    auto line = [&](const QString& text) { print.DrukaUzAbam(text, 1); };

    // Five line feeds go to the receipt before the header; a negative header result annuls and
    // ends the program.
    print.DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 0);
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
    line(QStringLiteral("Pieg.,pakalp.datums ") + ReportDateText(request.datums));
    for (const QString& text : KopijasVirsraksts(*request.cekaNr)) line(text);

    // The payer block comes from the first row, and its divider is printed only when the block has
    // lines.
    if (!rows.empty()) {
        const QStringList payerLines = KlientaDatuRindas(payer(posDb, rows.front()), width);
        for (const QString& text : payerLines) line(text);
        if (!payerLines.isEmpty()) line(QString(width, u'-'));
    }

    double total = 0;
    std::vector<StoredRow> stored;
    stored.reserve(rows.size());
    for (const CopyRow& r : rows) {
        TCekaRinda printed = StoredLine(r.line);
        printed.Nosaukums = r.nosaukums;
        printed.Mervieniba = r.mervieniba;
        // A result of 0 or less stops the copy with a status such as "CekaKopija = -1"; no totals,
        // payment lines or closing feed follow.
        if (const int rc = host.PrintCekaRinda(printed); rc <= 0) {
            host.SetStatusText("CekaKopija = " + QString::number(rc));
            return;
        }
        // The printed total is the sum of each printed line's RindasSumma, not a stored receipt
        // total.
        total += RindasSumma(printed);
        stored.push_back(r.line);
    }
    line(QString(width, u'-'));

    // The tax lines as the receipt's paper printed them: its own lines, a return's turned round,
    // each take-back off the line its row names.
    for (const DepartmentTax& slot : DepartmentTaxes(PaperLinesOf(stored).lines, nodDSum, request.PrepaidNodala)) {
        const int k = slot.slot, r = slot.rate;
        // Tax and net amounts come in cents: 1234 becomes 12.34. A rate of −1 prints as a tax-free
        // line, and a rate of 0 adds the exemption line.
        const double vat = double(slot.taxCents) / 100, net = double(slot.netCents) / 100;
        if (r == -1)
            line(FormatC("Likme%2i-bez nodokļa Summa=%7.2f", {k, net}));
        else if (wide)
            line(FormatC("Likme%2i-%2i%% PVN%8.2f bez nod.%10.2f Ls", {k, r, vat, net}));
        else
            line(FormatC("Likme%2i-%2i%% PVN%7.2f b/n%7.2f", {k, r, vat, net}));
        if (r == 0) line(QStringLiteral("7.pants 1.daļas 4.punkts"));
    }

    line(FormatC(wide ? "Kopā apmaksai EUR                %10.2f" : "Kopā apmaksai EUR      %10.2f", {total}));
    if (!rows.empty()) {
        const CopyRow& last = rows.back();
        // Received and given amounts come from the last row.
        line(FormatC(wide ? "Saņ.EUR %10.2f        Izd.EUR %10.2f" : "Saņ.EUR%9.2f Izd.EUR%9.2f",
                     {last.sanemts, last.izdots}));
        const CopyRow& first = rows.front();
        // Without payment rows, the whole total goes on one line under the stored kind. An
        // apmVeids of 2 looks up kind 1, while 0 or an unknown kind uses the current kind's text.
        if (first.apmRinda.isEmpty()) {
            // The journal keeps the kind's own number plus one.
            const auto kind = request.kinds.find(first.apmVeids - 1);
            line(paymentLine(print, first.apmVeids > 0 && kind ? kind->text : request.currentKindText, total));
        } else {
            // A leading slash is dropped, so "/0=6.00/1=2.00" reads as "0=6.00/1=2.00".
            // TakePaymentRow takes each row off the front of rest, which is what ends the loop.
            QString rest = first.apmRinda.startsWith(u'/') ? first.apmRinda.mid(1) : first.apmRinda;
            while (!rest.isEmpty()) {
                // Each row read as the payment took it.
                const PaymentTextPart part = TakePaymentRow(rest);
                QString name;
                if (!part.kind) {
                    name = request.currentKindText;
                } else {
                    const std::optional<double> kind = ReadEntryNumber(*part.kind, NumberField::PaymentKind).value;
                    // The second-currency kind has its own text, and other kinds come from the
                    // request's list. An unreadable or unlisted kind shows a message and stops
                    // before the date line and the closing feed.
                    if (kind && int(*kind) == kSecondCurrencyKind) name = kSecondCurrencyText;
                    else if (kind) {
                        if (const auto found = request.kinds.find(int(*kind))) name = found->text;
                    }
                    if (name.isEmpty()) return host.ShowPazinojums(kWrongPaymentKindMessage);
                }
                // An unreadable amount counts as 0, and rows of 0 are not printed.
                const double amount = ReadEntryNumber(part.amount, NumberField::Amount).value.value_or(0);
                if (amount != 0) line(paymentLine(print, name, amount));
            }
        }
    }

    // The footer carries the current date and time, while the receipt's own date was printed near
    // the top.
    const platform::LocalTime now = platform::localNow();
    line(QString::asprintf("%s %s Kas:%s", platform::shortDateText(now.year, now.month, now.day).c_str(),
                           platform::timeText(now.hour, now.minute, now.second).c_str(),
                           request.Kasieris.toUtf8().constData()));
    print.DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 2);
    print.AtverNaudasLadi();
    // The header is printed again after the drawer opens; a negative result here too annuls and
    // ends the program.
    if (print.DrukaCekaGalvu() < 0) annulAndEnd(host);
}
