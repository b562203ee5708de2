/*
 * Turns the item field's payment text into a PaymentResult and supplies the pieces the sale screen
 * and return checks use around it: splitting rows, converting lats, reading the payment dialog,
 * cent arithmetic for card refunds, and the Latvian messages shown to the cashier.
 * ParsePaymentText reads the head, sends an empty receipt to the deposit line, refuses totals
 * below a cent, reads the rows, adds any standing card charge, checks bounds and only then charges
 * card rows, so every refusal before charging leaves cards untouched. Several limits are compared
 * in whole cents through Cents rather than as doubles.
 */
#include "payment_text.h"

#include "payment_text_steps.h"
#include "text_format.h"

#include <QStringList>

#include <algorithm>
#include <utility>

int PosN(const QString& sub, const QString& text, int n) {
    if (sub.isEmpty() || n < 1) return 0;
    qsizetype from = 0;
    for (int found = 0;;) {
        const qsizetype at = text.indexOf(sub, from);
        if (at < 0) return 0;
        if (++found == n) return int(at) + 1;
        // Searching resumes after the match, so PosN("aa", "aaaa", 2) finds the second match at
        // index 2 and returns 3.
        from = at + sub.size();
    }
}

QString PaymentTextRow(int kind, double amount) {
    // Example: kind 1 and 5.5 give "/1=5.50".
    return "/" + QString::number(kind) + "=" + QString::number(double(RoundSumma(amount, 2)), 'f', 2);
}

// Takes one row off the front of `rest`, which starts after the leading "/". Example:
// "0=10.00/1=5.50" gives kind "0", amount "10.00" and leaves "1=5.50"; "12.50" gives no kind,
// amount "12.50" and empties `rest`.
PaymentTextPart TakePaymentRow(QString& rest) {
    PaymentTextPart part;
    const qsizetype eq = rest.indexOf('=');
    if (eq < 0) {
        part.amount = rest.contains('/') ? rest.mid(rest.indexOf('/') + 1) : rest;
        rest.clear();
        return part;
    }
    part.kind = rest.left(eq);
    const qsizetype slash = rest.indexOf('/');
    if (slash >= 0) {
        // When the first "/" stands before "=", the length clamps to 0 and the amount is empty.
        part.amount = rest.mid(eq + 1, std::max<qsizetype>(0, slash - eq - 1));
        rest = rest.mid(slash + 1);
    } else {
        part.amount = rest.mid(eq + 1);
        rest.clear();
    }
    return part;
}

double LatsAsKept(double lats) { return WholeCents(lats); }

// Lats are cut to whole cents first, then multiplied and rounded to two decimals: 10.00 lats at
// 1.5 give 15.00.
double LatsInReceiptCurrency(double lats, double eurKurss) { return double(RoundSumma(LatsAsKept(lats) * eurKurss, 2)); }

std::optional<std::vector<KindCents>> StoredPaymentRows(const QString& text, int listKind, double eurKurss) {
    std::vector<KindCents> rows;
    QString rest = text.startsWith('/') ? text.mid(1) : text;
    // At most MaxApmaksas rows are read; text beyond them is ignored.
    while (!rest.isEmpty() && int(rows.size()) < MaxApmaksas) {
        const PaymentTextPart part = TakePaymentRow(rest);
        const std::optional<double> kind =
            part.kind ? ReadEntryNumber(*part.kind, NumberField::PaymentKind).value : std::optional<double>(listKind);
        const std::optional<double> amount = ReadEntryNumber(part.amount, NumberField::Amount).value;
        // One unreadable kind or amount, or a negative amount, rejects the whole text.
        if (!kind || !amount || *amount < 0) return std::nullopt;
        // A lats row needs a positive rate to convert.
        if (int(*kind) == kSecondCurrencyKind && eurKurss <= 0) return std::nullopt;
        const double money = int(*kind) == kSecondCurrencyKind ? LatsInReceiptCurrency(*amount, eurKurss) : *amount;
        rows.push_back({int(*kind), Cents(WholeCents(money))});
    }
    return rows;
}

std::pair<QString, int> PaymentDialogText(const PaymentFields& fields) {
    QString text;
    int last = 0;
    // The field index is the kind number; because kinds ascend, `last` ends as the highest kind
    // written. Fields "4.30" at 0 and "10" at 1 give "/0=4.30/1=10.00" and 1.
    for (int kind = 0; kind < int(fields.size()); ++kind) {
        const std::optional<double> amount = ParseEntryNumber(fields[std::size_t(kind)]);
        // Empty, unparsable and zero fields write no row.
        if (!amount || *amount == 0) continue;
        text += PaymentTextRow(kind, *amount);
        last = kind;
    }
    return {text, last};
}

double PaymentDialogSum(const PaymentFields& fields, double eurKurss) {
    double sum = 0;
    // Unparsable fields are skipped; only field 12 is converted from lats.
    for (std::size_t kind = 0; kind < fields.size(); ++kind)
        if (const std::optional<double> amount = ParseEntryNumber(fields[kind]))
            sum += kind == kSecondCurrencyKind ? LatsInReceiptCurrency(*amount, eurKurss) : *amount;
    return sum;
}

QString ReturnRestMessage(double refunded, double rest) {
    // Both amounts print with two decimals, as do the other messages below.
    return QStringLiteral("Kartē jau atmaksāts %1, atgriešanas čekam jāatmaksā vēl %2 (skaidrā naudā vai ar karti) !!!")
        .arg(refunded, 0, 'f', 2)
        .arg(rest, 0, 'f', 2);
}

QString ReturnRestStatus(double refunded, double rest) {
    return QStringLiteral("Kartē jau atmaksāts %1, jāatmaksā vēl %2").arg(refunded, 0, 'f', 2).arg(rest, 0, 'f', 2);
}

QString StandingChargeStatus(double charged, double rest) {
    return QStringLiteral("Ar karti jau samaksāts %1, jāmaksā vēl %2").arg(charged, 0, 'f', 2).arg(rest, 0, 'f', 2);
}

QString ChargeNotCancelledMessage(double charged, double rest) {
    return QStringLiteral("Kartes maksājums %1 nav atcelts un paliek čekā: atceliet to vēlreiz ar \"--\" vai "
                          "samaksājiet atlikušos %2 (skaidrā naudā vai ar karti) !!!")
        .arg(charged, 0, 'f', 2)
        .arg(rest, 0, 'f', 2);
}

std::optional<PartRefund> PartRefunded(double total, const std::vector<ApprovedCard>& cards) {
    long long refunded = 0;
    // Card refunds are negative sums, so subtracting makes `refunded` positive: cards of -10.00 on
    // a total of 30.00 give 1000 and a rest of 2000, returned as 10.00 and 20.00.
    for (const ApprovedCard& card : cards) refunded -= Cents(card.Summa);
    const long long rest = Cents(total) - refunded;
    // Nothing when no card money was refunded or the refunds already cover the total.
    if (refunded <= 0 || rest <= 0) return std::nullopt;
    return PartRefund{double(refunded) / 100, double(rest) / 100};
}

// A total that rounds to 0 cents or less is refused.
bool BelowMinimumTotal(double cekaSumma) { return Cents(cekaSumma) < 1; }

// A zero amount passes in either mode.
bool AgainstTheMode(double booked, bool isReturn) { return isReturn ? booked > 0 : booked < 0; }

long long PaidOutCents(std::span<const TApmaksasRinda> rows) {
    long long paid = 0;
    // Return rows are negative, so the result is the positive sum paid out.
    for (const TApmaksasRinda& row : rows) paid -= Cents(row.Summa);
    return paid;
}

bool PaysOutAboveLeft(long long paidOutCents, double left) { return paidOutCents > Cents(left); }

QString MinimumTotalMessage(const QString& currency, bool isReturn) {
    return QStringLiteral("Čeka kopējā summa %1 nedrīkst būt mazāka par 0.01 %2 !!!")
        .arg(isReturn ? QStringLiteral("atgriešanā") : QStringLiteral("pirkumā"), currency);
}

QString ReturnAboveLeftMessage(double left) {
    return QStringLiteral("Atgriešanā nevar izmaksāt vairāk par čekā atgriežamo summu %1 !!!").arg(left, 0, 'f', 2);
}

QString ReturnKindsMessage(const std::vector<KindCents>& left, const PaymentKindList* kinds) {
    QStringList parts;
    for (const KindCents& k : left) {
        // A kind without a list, or not in it, is shown by its bare number.
        const std::optional<PaymentKind> kind = kinds ? kinds->find(k.kind) : std::nullopt;
        parts << (kind ? kind->text : QString::number(k.kind)) + " " + QString::number(double(k.cents) / 100, 'f', 2);
    }
    // With no kinds left the message still names an amount, 0.00.
    if (parts.isEmpty()) parts << QStringLiteral("0.00");
    return QStringLiteral("Atgriešanā pēc čeka numura katru apmaksas veidu var izmaksāt tikai līdz tam, kas ar to čekā "
                          "samaksāts (iepriekšējās atgriešanas atskaitot): ") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(" !!!");
}

std::vector<KindCents> KindsLeftBesideRefunds(std::vector<KindCents> left, long long refundedCents) {
    // Card refunds already made use up the card allowances in list order: card 2000 left with 500
    // refunded leaves 1500; other kinds stay as they are.
    for (KindCents& k : left)
        if (k.kind == kCardKind) {
            const long long off = std::min(k.cents, refundedCents);
            k.cents -= off;
            refundedCents -= off;
        }
    return left;
}

QString ReturnShortMessage(double rest) {
    return QStringLiteral("Atgriešanas čekam jāatmaksā vēl %1: daļu var atmaksāt tikai ar karti, citos veidos jāatmaksā "
                          "viss atlikums !!!")
        .arg(rest, 0, 'f', 2);
}

QString NonCashAboveTotalMessage(double total) {
    return QStringLiteral("Ar karti un citiem bezskaidras naudas veidiem kopā nevar maksāt vairāk par čeka summu %1, "
                          "atlikumu izdod tikai skaidrā naudā !!!")
        .arg(total, 0, 'f', 2);
}

QString UnknownCurrencyMessage(const QString& code) {
    return "Valūtai " + code + " nav norādīts kurss, apmaksu šajā valūtā pieņemt nevar !!!";
}

namespace {

// Only message and clearField are set, so a refusal keeps Sanemts at 0 and has no rows.
PaymentResult refused(PaymentRefusal refusal) {
    PaymentResult result;
    result.verdict = PaymentResult::Refused;
    result.message = std::move(refusal.message);
    result.clearField = refusal.clearField;
    return result;
}

// No lines yet: the customer's deposit goes onto the receipt as its line first.
PaymentResult depositLine(const PaymentStep<double>& deposit) {
    // A refusal from reading the deposit is passed through unchanged.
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
    // The received money comes from the cents the rows were rounded to, not from the typed
    // amounts.
    result.Sanemts = double(taken.cents) / 100;
    result.ApmValuta = currency;
    result.valutasKurss = taken.valutasKurss;
    result.text = KeptPaymentText(taken);
    return result;
}

}  // namespace

// Example: a standing charge of 3000 on a total of 5000 is paid beside the text; one of 5000 or
// more is not.
bool StandingChargePaidBeside(long long total, long long paid) { return paid < total; }

PaymentResult ParsePaymentText(const PaymentEntry& entry) {
    const PaymentStep<PaymentTextHead> read = ReadPaymentHead(entry);
    if (const PaymentRefusal* refusal = RefusalOf(read)) return refused(*refusal);
    const PaymentTextHead& head = std::get<PaymentTextHead>(read);
    // With no lines the deposit path runs instead of every check below.
    if (entry.lineCount == 0) return depositLine(ReadDeposit(entry, head.text));
    // Whatever road the text came by (the dialog, typed, a driving program), as the "/" key refuses.
    if (BelowMinimumTotal(entry.CekaSumma)) return refused({MinimumTotalMessage(entry.CekaValutaKods, entry.isReturn), false});
    const PaymentDue due = DueOf(entry);
    PaymentStep<TakenPayment> rows = ReadPaymentRows(entry, head, due);
    if (const PaymentRefusal* refusal = RefusalOf(rows)) return refused(*refusal);
    TakenPayment& taken = std::get<TakenPayment>(rows);
    // Runs before the bounds check, so the check sees the standing charge among the taken rows.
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

// A single line of quantity 1 at `amount`, no discount or bonus, and blank article and unit as a
// single space.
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
    // The second line's label follows the mode, and the change comes from ChangeGiven on the
    // received money and total.
    return {FormatC(QStringLiteral("Kopā %7.2f"), {cekaSumma}),
            FormatC(isReturn ? QStringLiteral("Atg%6.2f Izd%6.2f") : QStringLiteral("Saņ%6.2f Izd%6.2f"),
                    {sanemts, ChangeGiven(sanemts, cekaSumma)})};
}
