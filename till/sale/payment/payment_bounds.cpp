/*
 * Turns a payment's amounts into whole cents (via Cents) and checks them against the receipt's
 * bounds, and builds the cashier's messages with every amount shown to two decimals. The checks
 * are plain functions that share no state. KindsLeftBesideRefunds and PartRefunded derive values
 * that the messages then report.
 */
#include "payment_bounds.h"

#include <QStringList>

#include <algorithm>

// A text paying exactly the total is a whole-receipt payment, not a rest: with total 1000, paid
// 1000 gives false and paid 600 gives true.
bool StandingChargePaidBeside(long long total, long long paid) { return paid < total; }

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

// Refunds are booked negative, so subtracting them sums what was paid out. For example, total
// 10.00 with one card at -4.00 gives refunded 400 and rest 600, so {4.00, 6.00}.
std::optional<PartRefund> PartRefunded(double total, const std::vector<ApprovedCard>& cards) {
    long long refunded = 0;
    for (const ApprovedCard& card : cards) refunded -= Cents(card.Summa);
    const long long rest = Cents(total) - refunded;
    // With no refund, or a rest of zero or less, there is no part-refund to report.
    if (refunded <= 0 || rest <= 0) return std::nullopt;
    return PartRefund{double(refunded) / 100, double(rest) / 100};
}

// Below one cent means zero or a negative total.
bool BelowMinimumTotal(double cekaSumma) { return Cents(cekaSumma) < 1; }

// Zero is never against either mode. A sale's -1 or a return's +2 is.
bool AgainstTheMode(double booked, bool isReturn) { return isReturn ? booked > 0 : booked < 0; }

long long PaidOutCents(std::span<const TApmaksasRinda> rows) {
    long long paid = 0;
    for (const TApmaksasRinda& row : rows) paid -= Cents(row.Summa);
    return paid;
}

// For example, 1001 cents paid out against 10.00 left (1000 cents) is above it.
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
        // With no kind list, or a kind the list lacks, the row is named by its number.
        const std::optional<PaymentKind> kind = kinds ? kinds->find(k.kind) : std::nullopt;
        parts << (kind ? kind->text : QString::number(k.kind)) + " " + QString::number(double(k.cents) / 100, 'f', 2);
    }
    // An empty `left` still names an amount, 0.00, so the message never ends on a bare colon.
    if (parts.isEmpty()) parts << QStringLiteral("0.00");
    return QStringLiteral("Atgriešanā pēc čeka numura katru apmaksas veidu var izmaksāt tikai līdz tam, kas ar to čekā "
                          "samaksāts (iepriekšējās atgriešanas atskaitot): ") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(" !!!");
}

// Only card-kind entries are reduced. Each takes off what it can, and any remainder passes on to a
// later card entry. For example, a card entry at 500 against 700 refunded drops to 0, leaving 200.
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
