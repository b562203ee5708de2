/*
 * Turns the day counters into the X and Z report lines, the Z row's totals text, the Z day-close
 * values and the zeroed counter texts the Z report writes back. BuildXZReport walks the counters
 * once in print order, pushing each paper line through a local print lambda and each KEY=value
 * pair into a Totals accumulator. The helpers salesCents, nonCashCents and foreignCashCents serve
 * both the report body and DrawerCashCents, so the printed drawer balance, the next opening
 * balance and DrawerHeldCents share one formula. Counter amounts are cents, and Units turns them
 * into currency units for printing.
 */
#include "xz_layout.h"

#include "counter_fields.h"
#include "receipt.h"

namespace {

// The rule line under the title and at the report's end.
const QString kDashes = QString(40, u'-');

// The totals text: KEY=value pairs, each followed by "|".
class Totals {
public:
    void amount(const char* key, double units) { add(key, AmountText(units)); }
    void integer(const char* key, long long value) { add(key, QString::number(value)); }
    QString text() const { return text_; }

private:
    // Pairs are appended in call order, so a key added twice, like the per-slot PVN keys, appears
    // twice.
    void add(const char* key, const QString& value) { text_ += QString::fromLatin1(key) + u'=' + value + u'|'; }
    QString text_;
};

QString zeros(int count) { return QString(count, u'0'); }

// The day's sales: the tax slots' sums.
long long salesCents(const DayCounters& c)
{
    long long T = 0;
    for (const DayCounters::TaxSlot& slot : c.taxSlots)
        T += slot.sum;
    return T;
}

bool cashKind(const DayCounters& c, int n)
{
    // n is 1-based: kind 1 is element 0, so n must lie in 1..kPaymentKinds.
    const DayCounters::PaymentKind& kind = c.paymentKinds[std::size_t(n - 1)];
    return DrawerCashKind(n, kind.name, kind.flag);
}

// What left no cash in the drawer: card payments, card returns and the further kinds that are not
// cash.
long long nonCashCents(const DayCounters& c)
{
    // Card returns are added as they stand, so their counter's sign decides whether they raise or
    // lower B.
    long long B = c.card + c.cardReturns;
    for (int n = 1; n <= kPaymentKinds; ++n)
        if (!cashKind(c, n))
            B += c.paymentKinds[std::size_t(n - 1)].sum;
    return B;
}

// Foreign cash taken, in cents of the receipt currency.
double foreignCashCents(const DayCounters& c, const std::function<double(const QString&)>& valutasKurss)
{
    // Slots with a zero or negative sum are skipped and their rate is never asked for; 5000 cents
    // at rate 0.7 adds 3500.
    double F = 0;
    for (const DayCounters::CurrencySlot& slot : c.currencies)
        if (slot.sum > 0)
            F += valutasKurss(slot.code) * double(slot.sum);
    return F;
}

}  // namespace

// Only the texts, in print order and without routes, for the kept report file.
QStringList XZReport::texts() const
{
    QStringList list;
    for (const ReportLine& line : lines)
        list << line.text;
    return list;
}

XZReport BuildXZReport(int kind, const DayCounters& c, const XZLayoutSettings& settings)
{
    XZReport report;
    Totals totals;
    const auto print = [&report](const QString& text, LineRoute route = LineRoute::BothStations) {
        report.lines.push_back({text, route});
    };

    // The Z title shows the last day-close number, while the record built below carries that
    // number plus one.
    report.number = kind == kXReport ? c.xNumber : c.last.nr;
    print(QString::asprintf(kind == kXReport ? "            X atskaites Nr %4i" : "            Z atskaites Nr %4i",
                            report.number));
    print(kDashes);

    print(QString::asprintf("Sākuma atl.kasē%10.2f", Units(double(c.opening))));
    totals.amount("SAK_ATL", Units(double(c.opening)));

    print(QStringLiteral("Summas par PVN likmēm un PVN summas:"));
    const long long T = salesCents(c);
    // V sums each slot's rounded VAT, so it can differ from VAT worked out on T at once.
    long long V = 0;
    for (int i = 1; i <= kTaxSlots; ++i) {
        const auto [R, S] = c.taxSlots[std::size_t(i - 1)];
        // An empty slot gives neither a paper line nor totals pairs.
        if (S == 0)
            continue;
        // VAT is included in the sum; each slot's VAT counts rounded to cents.
        const double slotVat = R == -1 ? 0.0 : double(S) * R / (R + 100);
        // Example: S = 12100 cents at R = 21 gives 12100 * 21 / 121 = 2100 cents; rate -1 gives 0
        // and prints as b/n.
        V += (long long)RoundSumma(slotVat, 0);
        // Slot 3 always prints as the alcohol line, whatever its rate.
        if (i == 3)
            print(QString::asprintf("%2i Alkohols %2i%1s= %7.2f PVN=%6.2f", i, R, "%", Units(double(S)), Units(slotVat)));
        else if (R == -1)
            print(QString::asprintf("%2i - b/n= %10.2f PVN=%10.2f", i, Units(double(S)), 0.0));
        else
            print(QString::asprintf("%2i - %2i%1s= %10.2f PVN=%10.2f", i, R, "%", Units(double(S)), Units(slotVat)));
        totals.integer("PVN_NR_L", i);
        totals.integer("PVN_L", R);
        totals.amount("BEZ_PVN_L", Units(double(S)));
        totals.amount("PVN_SUM_L", Units(slotVat));
    }
    print(QString::asprintf("Kopā realizēts=%10.2f", Units(double(T))));
    print(QString::asprintf("PVN summa     =%10.2f", Units(double(V))));
    print(QString::asprintf("Bez PVN summa =%10.2f", Units(double(T - V))));
    totals.amount("BEZ_PVN", Units(double(T - V)));
    totals.amount("PVN_SUM", Units(double(V)));

    print(QString::asprintf("Maiņas nauda  =%10.2f reizes%3lli", Units(double(c.cashIn)), c.cashInCount));
    print(QString::asprintf("Inkasācija    =%10.2f reizes%3lli", Units(double(c.cashOut)), c.cashOutCount));
    totals.amount("MAINA", Units(double(c.cashIn)));
    totals.amount("INKAS", Units(double(c.cashOut)));

    // These three feed several lines: cash returned prints Sb - Ss, bank-card returns print -Sb,
    // and the card payment line adds Sb back to c.card.
    const long long Ss = c.returns, Sb = c.cardReturns, St = c.packaging;
    print(QString::asprintf("Atgriezts sk. =%10.2f", Units(double(Sb - Ss))));
    print(QString::asprintf("Inkasācij.tara=%10.2f reizes%3lli", Units(double(St)), c.packagingCount));
    print(QString::asprintf("Bankas k.atgr.=%10.2f", Units(double(-Sb))));
    totals.amount("ATGR_SK", Units(double(Sb - Ss)));
    totals.amount("INKAS_TARA", Units(double(St)));
    totals.amount("ATGR_BANKA", Units(double(-Sb)));

    print(QString::asprintf("Korekcija     =%10.2f reizes%3lli", Units(double(c.corrections)), c.correctionCount));
    totals.amount("KOREKC_SUM", Units(double(c.corrections)));
    totals.integer("KOREKC_SK", c.correctionCount);

    print(QString::asprintf("Atlaides      =%10.2f ", Units(double(c.discounts))));
    totals.amount("ATLAIDES", Units(double(c.discounts)));

    print(QStringLiteral(" Darījumu summas pa norēķinu veidiem "));
    print(QString::asprintf("Bankas karte  =%10.2f Bezs.nauda", Units(double(c.card + Sb))));
    totals.amount("APM_BANKA", Units(double(c.card + Sb)));
    for (int n = 1; n <= kPaymentKinds; ++n) {
        const DayCounters::PaymentKind& k = c.paymentKinds[std::size_t(n - 1)];
        // Kinds with no sum are left out of both the paper and the totals.
        if (k.sum == 0)
            continue;
        const bool cash = cashKind(c, n);
        // The label is cut or padded to 14 characters so the '=' column lines up; the cash test
        // picks the trailing words.
        print(PaymentKindLabel(n, k.name).leftJustified(14, u' ', true) + QString::asprintf("=%10.2f", Units(double(k.sum))) +
              (cash ? QStringLiteral(" Nauda kasē") : QStringLiteral(" Bezs.nauda")));
        totals.amount(("APM_" + std::to_string(n)).c_str(), Units(double(k.sum)));
    }
    // The USB kind's lats cash, printed as the module prints its counter of them.
    if (c.secondCurrency != 0) {
        print(kSecondCurrencyLabel.leftJustified(14, u' ', true) + QString::asprintf("=%10.2f", Units(double(c.secondCurrency))) +
              QStringLiteral(" Nauda kasē"));
        totals.amount("APM_11", Units(double(c.secondCurrency)));
    }
    const long long B = nonCashCents(c);
    // Cash here is sales less non-cash payments and packaging, without the opening balance, cash
    // in/out or foreign cash that A includes; T 50000, B 20000, St 1000 prints 290.00.
    print(QString::asprintf("Skaidra nauda =%10.2f", Units(double(T - B - St))));
    totals.amount("APM_KASE", Units(double(T - B - St)));

    for (const DayCounters::CurrencySlot& slot : c.currencies) {
        if (slot.sum <= 0)
            continue;
        // Each positive slot prints amount, rate and converted amount rounded to 2 decimals, e.g.
        // 50.00 x 0.700 = 35.00.
        const double rate = settings.valutasKurss(slot.code);
        print(slot.code.rightJustified(3, u' ') +
              QString::asprintf("=%10.2f x%6.3f=%9.2f ", Units(double(slot.sum)), rate,
                                double(RoundSumma(Units(double(slot.sum)) * rate, 2))) +
              settings.CekaValutaKods.rightJustified(3, u' '));
    }
    // Printed only when nonzero; it stays unrounded, as the amount DrawerCashCents subtracts.
    if (const double F = foreignCashCents(c, settings.valutasKurss); F != 0)
        print("Kopā val.summa " + settings.CekaValutaKods.rightJustified(3, u' ') + QString::asprintf(" =%10.2f", Units(F)));

    const double A = Units(DrawerCashCents(c, settings.valutasKurss));
    print(QString::asprintf("Atlikums kasē =%10.2f", A));
    // The check value is the one stored with the previous day close.
    print(QStringLiteral("El.kontrols.(iepr.diena):=") + c.last.check.trimmed());
    print(QString(), LineRoute::EmptyLine);
    totals.amount("ATL_KASE", A);

    // The totals text carries these grand totals, today's T and V included, for both kinds.
    const double grandTotal = c.last.grandTotal + double(T);
    const double grandVat = c.last.grandVat + double(V);
    totals.amount("GR_TOTAL", Units(grandTotal));
    totals.amount("GR_PVN", Units(grandVat));
    // The X report prints the grand totals as of the last close, the Z report with today's sales
    // added.
    if (kind == kXReport)
        print(QString::asprintf("GR.TOTAL%10.2f GR.PVN%10.2f", Units(c.last.grandTotal), Units(c.last.grandVat)));
    else
        print(QString::asprintf("GR.TOTAL%10.2f GR.PVN%10.2f", Units(grandTotal), Units(grandVat)));

    print(settings.dateText + "   " + settings.timeText);
    print("Kasieris : " + settings.KasierisFullName);
    print(kDashes);
    // Pushed last so every other line reaches the journal before the final feed.
    print(QStringLiteral("\n\n\n\n\n"), LineRoute::FinalFeed);

    report.totals = totals.text();
    report.sales = T;
    report.vat = V;
    report.cashBalance = A;
    if (kind == kZReport) {
        // daySum and dayVat are the same T and V printed above.
        report.dayClose.nr = c.last.nr + 1;
        report.dayClose.grandTotal = grandTotal;
        report.dayClose.grandVat = grandVat;
        report.dayClose.daySum = double(T);
        report.dayClose.dayVat = double(V);
        // The cash balance in whole cents is the next day's opening balance.
        report.nextOpening = (long long)RoundSumma(A * 100, 0);
    }
    return report;
}

double DrawerCashCents(const DayCounters& c, const std::function<double(const QString&)>& valutasKurss)
{
    // Example: opening 10000, sales 50000, cash in 2000, cash out 5000, non-cash 20000, packaging
    // 1000 and no foreign cash give 36000 cents, printed as 360.00.
    return double(c.opening + salesCents(c)) - foreignCashCents(c, valutasKurss) +
           double(c.cashIn - c.cashOut - nonCashCents(c) - c.packaging);
}

std::optional<long long> DrawerHeldCents(ReportFiscalMemory& fm, const std::function<double(const QString&)>& valutasKurss)
{
    DayCounters counters;
    if (!ReadDayCounters(fm, false, counters))
        return std::nullopt;
    // Rounded to whole cents only here; DrawerCashCents keeps the fraction foreign rates leave.
    return (long long)RoundSumma(DrawerCashCents(counters, valutasKurss), 0);
}

std::vector<CounterText> ZeroedCounters(const DayCounters& c, long long nextOpening, const QString& waitingRates)
{
    // A waitingRates of only spaces counts as blank, so the current rates stay.
    const bool ratesWait = !waitingRates.trimmed().isEmpty();
    QString taxSlots;
    for (int i = 0; i < kTaxSlots; ++i) {
        // Each waiting rate is two characters at the slot's offset: slot 0 at 0, slot 1 at
        // kTaxSlotWidth.
        const int rate = ratesWait ? int(CounterValue(waitingRates.mid(i * kTaxSlotWidth, 2))) : c.taxSlots[std::size_t(i)].rate;
        // A 2-wide rate and an 8-wide zero: rate 21 gives "21       0".
        taxSlots += QString::asprintf("%2i%8i", rate, 0);
    }
    QString currencies;
    for (const DayCounters::CurrencySlot& slot : c.currencies)
        currencies += slot.code.rightJustified(3, u' ') + QString::asprintf("%8i", 0);
    // The list order is the write-back order; ATLNOIEPR holds nextOpening without padding.
    std::vector<CounterText> zeroed = {
        {QStringLiteral("NOD_D_SUM"), taxSlots},
        {QStringLiteral("IELIKTS"), zeros(13)},
        {QStringLiteral("STORNO_SUM"), zeros(9)},
        {QStringLiteral("IZNEMTS"), zeros(13)},
        {QStringLiteral("KOREKCIJA"), zeros(13)},
        {QStringLiteral("ATGRTARA"), zeros(13)},
        {QStringLiteral("DIENAS_ATL"), zeros(13)},
        {QStringLiteral("VALUT_D_S"), currencies},
        {QStringLiteral("ATLNOIEPR"), QString::number(nextOpening)},
        {QStringLiteral("BANKA_SUM"), zeros(9)},
        {QStringLiteral("BANKA_ATGR"), zeros(13)},
    };
    // One zeroed sum per payment kind, APM_SUM1 upward, after the fixed records.
    for (int n = 1; n <= kPaymentKinds; ++n)
        zeroed.push_back({"APM_SUM" + QString::number(n), zeros(13)});
    // Zeroed only when the counters held that record.
    if (c.secondCurrencyRecord)
        zeroed.push_back({kSecondCurrencyRecord, zeros(13)});
    return zeroed;
}
