#include "payment_text.h"

#include "payment_text_steps.h"
#include "text_format.h"

#include <utility>

int PosN(const QString& sub, const QString& text, int n) {
    if (sub.isEmpty() || n < 1) return 0;
    qsizetype from = 0;
    for (int found = 0;;) {
        const qsizetype at = text.indexOf(sub, from);
        if (at < 0) return 0;
        if (++found == n) return int(at) + 1;
        from = at + sub.size();
    }
}

std::optional<std::vector<KindCents>> StoredPaymentRows(const QString& text, int listKind, double eurKurss) {
    std::vector<KindCents> rows;
    QString rest = text.startsWith('/') ? text.mid(1) : text;
    while (!rest.isEmpty() && int(rows.size()) < MaxApmaksas) {
        const PaymentTextPart part = TakePaymentRow(rest);
        const std::optional<double> kind =
            part.kind ? ReadEntryNumber(*part.kind, NumberField::PaymentKind).value : std::optional<double>(listKind);
        const std::optional<double> amount = ReadEntryNumber(part.amount, NumberField::Amount).value;
        if (!kind || !amount || *amount < 0) return std::nullopt;
        if (int(*kind) == kSecondCurrencyKind && eurKurss <= 0) return std::nullopt;
        const double money = int(*kind) == kSecondCurrencyKind ? LatsInReceiptCurrency(*amount, eurKurss) : *amount;
        rows.push_back({int(*kind), Cents(WholeCents(money))});
    }
    return rows;
}

std::pair<QString, int> PaymentDialogText(const PaymentFields& fields) {
    QString text;
    int last = 0;
    for (int kind = 0; kind < int(fields.size()); ++kind) {
        const std::optional<double> amount = ParseEntryNumber(fields[std::size_t(kind)]);
        if (!amount || *amount == 0) continue;
        text += PaymentTextRow(kind, *amount);
        last = kind;
    }
    return {text, last};
}

double PaymentDialogSum(const PaymentFields& fields, double eurKurss) {
    double sum = 0;
    for (std::size_t kind = 0; kind < fields.size(); ++kind)
        if (const std::optional<double> amount = ParseEntryNumber(fields[kind]))
            sum += kind == kSecondCurrencyKind ? LatsInReceiptCurrency(*amount, eurKurss) : *amount;
    return sum;
}

namespace {

PaymentResult refused(PaymentRefusal refusal) {
    PaymentResult result;
    result.verdict = PaymentResult::Refused;
    result.message = std::move(refusal.message);
    result.clearField = refusal.clearField;
    return result;
}

// No lines yet: the customer's deposit goes onto the receipt as its line first.
PaymentResult depositLine(const PaymentStep<double>& deposit) {
    if (const PaymentRefusal* refusal = RefusalOf(deposit)) return refused(*refusal);
    PaymentResult result;
    result.verdict = PaymentResult::DepositLine;
    result.depositAmount = std::get<double>(deposit);
    return result;
}

PaymentResult accepted(const TakenPayment& taken, const QString& currency) {
    PaymentResult result;
    result.verdict = PaymentResult::Accepted;
    result.rows = taken.rows;
    result.rowCount = taken.rowCount;
    result.Sanemts = double(taken.cents) / 100;
    result.ApmValuta = currency;
    result.valutasKurss = taken.valutasKurss;
    result.text = KeptPaymentText(taken);
    return result;
}

}  // namespace

PaymentResult ParsePaymentText(const PaymentEntry& entry) {
    const PaymentStep<PaymentTextHead> read = ReadPaymentHead(entry);
    if (const PaymentRefusal* refusal = RefusalOf(read)) return refused(*refusal);
    const PaymentTextHead& head = std::get<PaymentTextHead>(read);
    if (entry.lineCount == 0) return depositLine(ReadDeposit(entry, head.text));
    // Whatever road the text came by (the dialog, typed, a driving program), as the "/" key refuses.
    if (BelowMinimumTotal(entry.CekaSumma)) return refused({MinimumTotalMessage(entry.CekaValutaKods, entry.isReturn), false});
    const PaymentDue due = DueOf(entry);
    PaymentStep<TakenPayment> rows = ReadPaymentRows(entry, head, due);
    if (const PaymentRefusal* refusal = RefusalOf(rows)) return refused(*refusal);
    TakenPayment& taken = std::get<TakenPayment>(rows);
    PutStandingCharge(taken, entry, due);
    const BoundsCheck bounds = CheckPaymentBounds(entry, taken, due);
    if (bounds.refusal) return refused(*bounds.refusal);
    const PaymentResult result = accepted(taken, head.currency);
    // Cards are charged only for a payment the checks above let through: a check refusing after a
    // charge would leave the card charged and the receipt open, and the next try charge it again.
    // Each card row is charged its own amount, a return's refunded: no card row is booked without
    // the terminal. A return's refunds standing first are never sent again.
    if (!ChargeCardRows(entry, result, due.refundedCents > 0 ? 1 : 0)) return refused({});
    // The refunds stand on the open return, which says what is left to pay.
    if (bounds.restOpen) return refused({QString(), true});
    return result;
}

TCekaRinda KlientaIemaksasRinda(double amount) {
    TCekaRinda line;
    line.Cena = amount;
    line.Daudzums = 1.0;
    line.Iepakojums = 1.0;
    line.Atlaide = 0;
    line.Artikuls = QStringLiteral(" ");
    line.Nosaukums = QStringLiteral("Klienta naudas iemaksa");
    line.Mervieniba = QStringLiteral(" ");
    line.Bonuss = 0;
    line.ApmVeids = 2;
    line.Nodala = 20;
    line.Tara = false;
    return line;
}

std::pair<QString, QString> PaymentDisplayLines(bool isReturn, double cekaSumma, double sanemts) {
    return {FormatC(QStringLiteral("Kopā %7.2f"), {cekaSumma}),
            FormatC(isReturn ? QStringLiteral("Atg%6.2f Izd%6.2f") : QStringLiteral("Saņ%6.2f Izd%6.2f"),
                    {sanemts, ChangeGiven(sanemts, cekaSumma)})};
}
