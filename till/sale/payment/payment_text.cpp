#include "payment_text.h"

#include "text_format.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// The most money a payment may bring: 10000 in the receipt currency.
constexpr long long kMostReceivedCents = 1000000;
}  // namespace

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

QString PaymentTextRow(int kind, double amount) {
    return "/" + QString::number(kind) + "=" + QString::number(double(RoundSumma(amount, 2)), 'f', 2);
}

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
        part.amount = rest.mid(eq + 1, std::max<qsizetype>(0, slash - eq - 1));
        rest = rest.mid(slash + 1);
    } else {
        part.amount = rest.mid(eq + 1);
        rest.clear();
    }
    return part;
}

double LatsAsKept(double lats) { return WholeCents(lats); }

double LatsInReceiptCurrency(double lats, double eurKurss) { return double(RoundSumma(LatsAsKept(lats) * eurKurss, 2)); }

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

QString ReturnRestMessage(double refunded, double rest) {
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
    for (const ApprovedCard& card : cards) refunded -= Cents(card.Summa);
    const long long rest = Cents(total) - refunded;
    if (refunded <= 0 || rest <= 0) return std::nullopt;
    return PartRefund{double(refunded) / 100, double(rest) / 100};
}

bool BelowMinimumTotal(double cekaSumma) { return Cents(cekaSumma) < 1; }

bool AgainstTheMode(double booked, bool isReturn) { return isReturn ? booked > 0 : booked < 0; }

long long PaidOutCents(std::span<const TApmaksasRinda> rows) {
    long long paid = 0;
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
        const std::optional<PaymentKind> kind = kinds ? kinds->find(k.kind) : std::nullopt;
        parts << (kind ? kind->text : QString::number(k.kind)) + " " + QString::number(double(k.cents) / 100, 'f', 2);
    }
    if (parts.isEmpty()) parts << QStringLiteral("0.00");
    return QStringLiteral("Atgriešanā pēc čeka numura katru apmaksas veidu var izmaksāt tikai līdz tam, kas ar to čekā "
                          "samaksāts (iepriekšējās atgriešanas atskaitot): ") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(" !!!");
}

std::vector<KindCents> KindsLeftBesideRefunds(std::vector<KindCents> left, long long refundedCents) {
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

PaymentResult refuse(QString message, bool clearField) {
    PaymentResult result;
    result.verdict = PaymentResult::Refused;
    result.message = std::move(message);
    result.clearField = clearField;
    return result;
}

// A row whose whole cents are above what a payment may bring in all, refused before they are summed.
bool aboveMostReceived(double amount) { return !(std::fabs(amount) * 100 < double(kMostReceivedCents) + 0.5); }

QString mostReceivedMessage(const QString& currency) { return "Apmaksas summa nedrīkst būt lielāka par " + currency + " 10000"; }

}  // namespace

namespace {

// What a return's rows give back, checked against what it has left to pay.
struct ReturnPayout {
    QString refusal;              // empty: the rows may go
    long long addedCents = 0;      // a plain return's rest, paid out in cash as a row of its own
    bool restOpen = false;         // card rows give back part of it, and the rest stays open
};

// The rows a return by receipt number pays a kind beyond what that kind has left of the receipt
// (`left`, less the refunds standing on the return, which are its first card row): the refusal
// naming what each kind has left. Empty when every kind is within its bound.
QString KindsBoundRefusal(const PaymentEntry& entry, const PaymentResult& result, long long refundedCents) {
    std::vector<KindCents> byKind;
    for (int r = 0; r < result.rowCount; ++r) {
        const TApmaksasRinda& row = result.rows[std::size_t(r)];
        const int kind = CashKind(row.Veids) ? kCashKind : row.Veids;
        const auto found = std::find_if(byKind.begin(), byKind.end(), [&](const KindCents& k) { return k.kind == kind; });
        if (found == byKind.end()) byKind.push_back({kind, -Cents(row.Summa)});
        else found->cents -= Cents(row.Summa);
    }
    for (const KindCents& k : byKind) {
        const auto limit =
            std::find_if(entry.kindsLeft->begin(), entry.kindsLeft->end(), [&](const KindCents& l) { return l.kind == k.kind; });
        if (k.cents > (limit == entry.kindsLeft->end() ? 0 : limit->cents))
            return ReturnKindsMessage(KindsLeftBesideRefunds(*entry.kindsLeft, refundedCents), entry.kinds);
    }
    return {};
}

// A return's rows against what it has left to pay (`due`, its refunds standing off), in whole
// cents as they will be sent and booked (a row of 0 being the whole rest). Never more than that,
// whatever kind the list shows: neither the card nor the drawer hands out money no line books. A
// return by receipt number pays each kind at most what the receipt has left of it; rows short of
// the rest there are card rows alone, refunded on the terminal, with the rest left open (money of
// another kind cannot stand on an open return). A plain return's rest is paid out in cash, as its
// own row, so that the paper, the counters and the journal show every kind it paid out; one cash
// row typed short is refused (it would book the whole return and hand out only that part).
ReturnPayout CheckReturnRows(const PaymentEntry& entry, PaymentResult& result, long long refundedCents, double due) {
    const std::size_t first = refundedCents > 0 ? 1 : 0;
    const auto typed = [&] { return std::span(result.rows).subspan(first, std::size_t(result.rowCount) - first); };
    long long paid = PaidOutCents(typed());
    const long long dueCents = Cents(due);
    // After refunds, the rest (on a plain return exactly): they are never asked of the terminal again.
    if (refundedCents > 0 && (result.rowCount < 2 || paid > dueCents || (paid < dueCents && !entry.kindsLeft)))
        return {ReturnRestMessage(double(refundedCents) / 100, due)};
    if (PaysOutAboveLeft(paid, due)) return {ReturnAboveLeftMessage(due)};
    if (entry.kindsLeft)
        if (QString refusal = KindsBoundRefusal(entry, result, refundedCents); !refusal.isEmpty()) return {refusal};
    ReturnPayout payout;
    if (paid < dueCents) {
        const auto card = [](const TApmaksasRinda& row) { return row.Veids == kCardKind; };
        if (entry.kindsLeft && !std::all_of(typed().begin(), typed().end(), card))
            return {ReturnShortMessage(due)};
        if (entry.kindsLeft) payout.restOpen = true;
        else if (result.rowCount == 1 && result.rows[0].Veids == kCashKind) return {kReturnCashMessage};
        else if (result.rowCount == MaxApmaksas) return {ReturnShortMessage(due)};
        else {
            const std::optional<PaymentKind> cash = entry.kinds ? entry.kinds->find(kCashKind) : std::nullopt;
            payout.addedCents = dueCents - paid;
            result.rows[std::size_t(result.rowCount++)] = {-double(payout.addedCents) / 100, cash ? cash->text : QString(), kCashKind};
            paid = dueCents;
        }
    }
    return payout;
}

}  // namespace

bool StandingChargePaidBeside(long long total, long long paid) { return paid < total; }

PaymentResult ParsePaymentText(const PaymentEntry& entry) {
    const QString& typed = entry.text;
    if (!entry.isReturn && typed.trimmed().size() == 1) return refuse(kNoAmountMessage, false);

    PaymentResult result;
    QString work = typed;
    if (typed.size() >= 2) {
        const QChar c = typed[1];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) result.ApmValuta = typed.mid(1, 3);
    } else {
        work = QStringLiteral("0.00");
    }
    if (entry.isReturn && !result.ApmValuta.isEmpty()) return refuse(kReturnInCurrencyMessage, false);

    if (entry.lineCount == 0) {
        if (!entry.customerChosen) return refuse(kChooseCustomerMessage, false);
        const EntryNumber amount = ReadEntryNumber(work.mid(1), NumberField::Amount);
        if (!amount.value) return refuse(kGuardMessage + amount.refusal, false);
        if (*amount.value < 0) return refuse(kNegativeAmountMessage, false);
        if (aboveMostReceived(*amount.value)) return refuse(mostReceivedMessage(entry.CekaValutaKods), false);
        result.verdict = PaymentResult::DepositLine;
        result.depositAmount = *amount.value;
        return result;
    }

    // Whatever road the text came by (the dialog, typed, a driving program), as the "/" key refuses.
    if (BelowMinimumTotal(entry.CekaSumma)) return refuse(MinimumTotalMessage(entry.CekaValutaKods, entry.isReturn), false);

    const std::optional<PaymentKind> selected = entry.kinds ? entry.kinds->find(entry.selectedKind) : std::nullopt;
    QString rest = work.startsWith('/') ? work.mid(1) : work;
    // The money as given, for the check that it pays the total, and in the whole cents each row
    // is taken as.
    double sanemts = 0;
    long long sanemtsCents = 0;
    int i = 0;
    // A return's refunds are its first card row; what the text pays is the rest. What the receipt
    // has left to pay bounds the text's money: a sale's from below, a return's from above.
    const long long refundedCents = entry.isReturn ? std::max(0LL, Cents(entry.refunded)) : 0;
    const double due = refundedCents > 0 ? double(Cents(entry.CekaSumma) - refundedCents) / 100 : entry.CekaSumma;
    const std::optional<PaymentKind> cardKind = entry.kinds ? entry.kinds->find(kCardKind) : std::nullopt;
    if (refundedCents > 0) {
        result.rows[0] = {-double(refundedCents) / 100, cardKind ? cardKind->text : QString(), kCardKind};
        ++i;
    }
    // A sale's standing charge may become its first card row: a row is left for it.
    const long long standingCents = entry.isReturn ? 0 : std::max(0LL, Cents(entry.standing));
    const int mostRows = standingCents > 0 ? MaxApmaksas - 1 : MaxApmaksas;
    // A lats row's amount as taken, in lats: what the stored text keeps of it.
    std::array<double, MaxApmaksas> lats{};
    for (; !rest.isEmpty() && i < mostRows; ++i) {
        TApmaksasRinda& row = result.rows[std::size_t(i)];
        QString amountText;
        if (!result.ApmValuta.isEmpty()) {
            // Foreign money is cash in that currency, whatever the list shows: it goes into the
            // drawer, never to the card. A currency payment is always one row.
            const std::optional<PaymentKind> cash = entry.kinds ? entry.kinds->find(kCashKind) : std::nullopt;
            row.Veids = kCashKind;
            row.Teksts = cash ? cash->text : QString();
            amountText = rest.mid(3);
            rest.clear();
        } else {
            const PaymentTextPart part = TakePaymentRow(rest);
            amountText = part.amount;
            if (!part.kind) {
                // The list's kind, which must be one in use: a list showing none pays nothing.
                if (!selected) return refuse(kWrongKindMessage, false);
                row.Veids = selected->number;
                row.Teksts = selected->text;
            } else {
                // Read as a host's PAYM reads its MEDIA: a whole number from 0, or refused saying why.
                const EntryNumber kind = ReadEntryNumber(*part.kind, NumberField::PaymentKind);
                if (!kind.value) return refuse(kGuardMessage + kind.refusal, false);
                row.Veids = int(*kind.value);
                if (row.Veids == kSecondCurrencyKind) {
                    row.Teksts = kSecondCurrencyText;
                } else {
                    const std::optional<PaymentKind> kind = entry.kinds ? entry.kinds->find(row.Veids) : std::nullopt;
                    row.Teksts = kind ? kind->text : QString();
                }
                if (row.Teksts.isEmpty()) return refuse(kWrongKindMessage, false);
            }
        }
        const EntryNumber read = ReadEntryNumber(amountText, NumberField::Amount);
        if (!read.value) return refuse(kGuardMessage + read.refusal, false);
        const std::optional<double>& amount = read.value;
        // The receipt's mode gives a row its sign.
        if (AgainstTheMode(entry.isReturn ? -*amount : *amount, entry.isReturn)) return refuse(kNegativeAmountMessage, false);
        if (!result.ApmValuta.isEmpty()) {
            // A code the currency table does not know is refused, not taken at 1:1.
            const std::optional<double> rate = entry.rate ? entry.rate(result.ApmValuta) : std::nullopt;
            if (!rate || *rate <= 0) return refuse(UnknownCurrencyMessage(result.ApmValuta), false);
            result.valutasKurss = *rate;
        }
        row.Summa = *amount * result.valutasKurss;
        if (row.Veids == kSecondCurrencyKind) {
            // Lats are taken only at a known rate into the receipt's euros.
            if (entry.CekaValuta != 1 || entry.EUR_Kurss <= 0) return refuse(kNoSecondCurrencyRateMessage, false);
            row.Summa = LatsInReceiptCurrency(*amount, entry.EUR_Kurss);
            lats[std::size_t(i)] = LatsAsKept(*amount);
        }
        // Each row within what a payment may bring in all, before any sum: rows far above it would
        // overflow the whole cents they are summed in and wrap to what looks like a payment.
        if (aboveMostReceived(row.Summa)) return refuse(mostReceivedMessage(entry.CekaValutaKods), true);
        sanemts += row.Summa;
        row.Summa = WholeCents(row.Summa);
        sanemtsCents += Cents(row.Summa);
        if (entry.isReturn) {
            row.Summa = -row.Summa;
            if (Cents(row.Summa) == 0) row.Summa = -due;
        }
    }
    result.rowCount = i;
    if (standingCents > 0 && StandingChargePaidBeside(Cents(entry.CekaSumma), sanemtsCents)) {
        std::copy_backward(result.rows.begin(), result.rows.begin() + result.rowCount,
                           result.rows.begin() + result.rowCount + 1);
        result.rows[0] = {double(standingCents) / 100, cardKind ? cardKind->text : QString(), kCardKind};
        std::copy_backward(lats.begin(), lats.begin() + result.rowCount, lats.begin() + result.rowCount + 1);
        lats[0] = 0;
        ++result.rowCount;
        sanemts += double(standingCents) / 100;
        sanemtsCents += standingCents;
    }

    const auto refusal = [](const QString& message) { return refuse(message, true); };
    // Money short of the total as given is refused: 1.005 does not pay 1.01, though it rounds to
    // it. The tolerance is for the residue of a total summed from lines (0.7999999999999999). Rows
    // finer than a cent, each taken as its whole cents, must still cover the total.
    if (!entry.isReturn && (sanemts - due < -0.001 || sanemtsCents < Cents(due)))
        return refusal(kNotEnoughMessage);
    // A return by receipt number whose card rows give back part of what is left: they go to the
    // terminal, and the rest stays open for the next payment.
    bool restOpen = false;
    if (entry.isReturn) {
        const ReturnPayout payout = CheckReturnRows(entry, result, refundedCents, due);
        if (!payout.refusal.isEmpty()) return refusal(payout.refusal);
        // The money given back is the whole return, however the rest was written: the window, the
        // display and the journal show it so.
        sanemtsCents = refundedCents > 0 ? refundedCents + PaidOutCents(std::span(result.rows).subspan(1, std::size_t(result.rowCount) - 1))
                                         : sanemtsCents + payout.addedCents;
        restOpen = payout.restOpen;
    }
    // One row of a kind that gives no change pays the total exactly; cash of either currency may
    // be more.
    if (sanemtsCents != Cents(entry.CekaSumma) && !CashKind(result.rows[0].Veids) && !entry.isReturn &&
        result.rowCount == 1)
        return refusal(kCardEqualMessage);
    if (!entry.isReturn) {
        long long nonCashCents = 0;
        for (int r = 0; r < result.rowCount; ++r) {
            const TApmaksasRinda& row = result.rows[std::size_t(r)];
            if (result.rowCount > 1 && row.Veids == kCardKind && ExceedsInCents(row.Summa, entry.CekaSumma))
                return refusal(kCardBelowMessage);
            if (row.Veids != kCashKind && row.Veids != kSecondCurrencyKind) nonCashCents += Cents(row.Summa);
        }
        // Change comes out of the drawer: money above the total taken by card (or any other kind
        // that is not cash) would be charged to the customer and handed back in cash.
        if (nonCashCents > Cents(entry.CekaSumma)) return refusal(NonCashAboveTotalMessage(entry.CekaSumma));
    }
    if (sanemtsCents > kMostReceivedCents) return refusal(mostReceivedMessage(entry.CekaValutaKods));

    result.verdict = PaymentResult::Accepted;
    result.Sanemts = double(sanemtsCents) / 100;
    for (int r = 0; r < result.rowCount; ++r) {
        const TApmaksasRinda& row = result.rows[std::size_t(r)];
        // A return's row of 0 is written as the rest it pays.
        result.text += PaymentTextRow(row.Veids, row.Veids == kSecondCurrencyKind ? lats[std::size_t(r)] : std::fabs(row.Summa));
    }
    // Cards are charged only for a payment the checks above let through: a check refusing after a
    // charge would leave the card charged and the receipt open, and the next try charge it again.
    // Each card row is charged its own amount, a return's refunded: no card row is booked without
    // the terminal.
    for (int r = refundedCents > 0 ? 1 : 0; r < result.rowCount; ++r)
        if (const TApmaksasRinda& row = result.rows[std::size_t(r)];
            row.Veids == kCardKind && entry.chargeCard && !entry.chargeCard(row, result))
            return refuse(QString(), false);
    // The refunds stand on the open return, which says what is left to pay.
    if (restOpen) return refuse(QString(), true);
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
