#include "payment_text_steps.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The most money a payment may bring: 10000 in the receipt currency.
constexpr long long kMostReceivedCents = 1000000;

// An amount whose whole cents are above what a payment may bring in all.
bool aboveMostReceived(double amount) { return !(std::fabs(amount) * 100 < double(kMostReceivedCents) + 0.5); }

QString mostReceivedMessage(const QString& currency) { return "Apmaksas summa nedrīkst būt lielāka par " + currency + " 10000"; }

// A refused payment check: the item field is emptied.
PaymentRefusal checkRefusal(const QString& message) { return {message, true}; }

// A kind's text in the payment-kind list, empty when the list does not hold it.
QString kindText(const PaymentEntry& entry, int kind) {
    const std::optional<PaymentKind> found = entry.kinds ? entry.kinds->find(kind) : std::nullopt;
    return found ? found->text : QString();
}

// The rows a return by receipt number pays a kind beyond what that kind has left of the receipt
// (`left`, less the refunds standing on the return, which are its first card row): the refusal
// naming what each kind has left. Empty when every kind is within its bound.
QString kindsBoundRefusal(const PaymentEntry& entry, const TakenPayment& taken, long long refundedCents) {
    std::vector<KindCents> byKind;
    for (int r = 0; r < taken.rowCount; ++r) {
        const TApmaksasRinda& row = taken.rows[std::size_t(r)];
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

// A return's rows that give back less than it has left to pay (`paid` of it, as typed): by receipt
// number only card rows may, refunded with the rest left open (money of another kind cannot stand
// on an open return); a plain return's rest is paid out in cash as a row of its own, so that the
// paper, the counters and the journal show every kind it paid out, and one cash row typed short is
// refused (it would book the whole return and hand out only that part).
BoundsCheck payShortReturn(const PaymentEntry& entry, TakenPayment& taken, std::span<const TApmaksasRinda> typed,
                           long long paid, double due) {
    if (entry.kindsLeft) {
        const auto card = [](const TApmaksasRinda& row) { return row.Veids == kCardKind; };
        if (!std::all_of(typed.begin(), typed.end(), card)) return {checkRefusal(ReturnShortMessage(due))};
        return {std::nullopt, true};
    }
    if (taken.rowCount == 1 && taken.rows[0].Veids == kCashKind) return {checkRefusal(kReturnCashMessage)};
    if (taken.rowCount == MaxApmaksas) return {checkRefusal(ReturnShortMessage(due))};
    const long long added = Cents(due) - paid;
    taken.rows[std::size_t(taken.rowCount++)] = {-double(added) / 100, kindText(entry, kCashKind), kCashKind};
    taken.cents += added;
    return {};
}

}  // namespace

PaymentStep<PaymentTextHead> ReadPaymentHead(const PaymentEntry& entry) {
    const QString& typed = entry.text;
    if (!entry.isReturn && typed.trimmed().size() == 1) return PaymentRefusal{kNoAmountMessage, false};
    PaymentTextHead head{QString(), typed};
    if (typed.size() >= 2) {
        const QChar c = typed[1];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) head.currency = typed.mid(1, 3);
    } else {
        head.text = QStringLiteral("0.00");
    }
    if (entry.isReturn && !head.currency.isEmpty()) return PaymentRefusal{kReturnInCurrencyMessage, false};
    return head;
}

PaymentStep<double> ReadDeposit(const PaymentEntry& entry, const QString& text) {
    if (!entry.customerChosen) return PaymentRefusal{kChooseCustomerMessage, false};
    const EntryNumber amount = ReadEntryNumber(text.mid(1), NumberField::Amount);
    if (!amount.value) return PaymentRefusal{kGuardMessage + amount.refusal, false};
    if (*amount.value < 0) return PaymentRefusal{kNegativeAmountMessage, false};
    if (aboveMostReceived(*amount.value)) return PaymentRefusal{mostReceivedMessage(entry.CekaValutaKods), false};
    return *amount.value;
}

PaymentDue DueOf(const PaymentEntry& entry) {
    PaymentDue due;
    due.refundedCents = entry.isReturn ? std::max(0LL, Cents(entry.refunded)) : 0;
    due.standingCents = entry.isReturn ? 0 : std::max(0LL, Cents(entry.standing));
    due.due = due.refundedCents > 0 ? double(Cents(entry.CekaSumma) - due.refundedCents) / 100 : entry.CekaSumma;
    return due;
}

int MostTextRows(const PaymentDue& due) {
    return MaxApmaksas - (due.refundedCents > 0 ? 1 : 0) - (due.standingCents > 0 ? 1 : 0);
}

std::vector<PaymentTextPart> SplitPaymentRows(const PaymentTextHead& head, int most) {
    QString rest = head.text.startsWith('/') ? head.text.mid(1) : head.text;
    std::vector<PaymentTextPart> parts;
    if (rest.isEmpty() || most < 1) return parts;
    if (!head.currency.isEmpty()) return {PaymentTextPart{std::nullopt, rest.mid(3)}};
    while (!rest.isEmpty() && int(parts.size()) < most) parts.push_back(TakePaymentRow(rest));
    return parts;
}

PaymentStep<TApmaksasRinda> ReadRowKind(const PaymentTextPart& part, const PaymentEntry& entry, bool currency) {
    TApmaksasRinda row;
    if (currency) {
        // Foreign money goes into the drawer, never to the card.
        row.Veids = kCashKind;
        row.Teksts = kindText(entry, kCashKind);
        return row;
    }
    if (!part.kind) {
        // A list showing none pays nothing.
        const std::optional<PaymentKind> selected = entry.kinds ? entry.kinds->find(entry.selectedKind) : std::nullopt;
        if (!selected) return PaymentRefusal{kWrongKindMessage, false};
        row.Veids = selected->number;
        row.Teksts = selected->text;
        return row;
    }
    const EntryNumber kind = ReadEntryNumber(*part.kind, NumberField::PaymentKind);
    if (!kind.value) return PaymentRefusal{kGuardMessage + kind.refusal, false};
    row.Veids = int(*kind.value);
    row.Teksts = row.Veids == kSecondCurrencyKind ? kSecondCurrencyText : kindText(entry, row.Veids);
    if (row.Teksts.isEmpty()) return PaymentRefusal{kWrongKindMessage, false};
    return row;
}

PaymentStep<double> ReadRowAmount(const QString& amountText, bool isReturn) {
    const EntryNumber read = ReadEntryNumber(amountText, NumberField::Amount);
    if (!read.value) return PaymentRefusal{kGuardMessage + read.refusal, false};
    if (AgainstTheMode(isReturn ? -*read.value : *read.value, isReturn)) return PaymentRefusal{kNegativeAmountMessage, false};
    return *read.value;
}

PaymentStep<double> CurrencyRate(const PaymentEntry& entry, const QString& currency) {
    if (currency.isEmpty()) return 1.0;
    const std::optional<double> rate = entry.rate ? entry.rate(currency) : std::nullopt;
    if (!rate || *rate <= 0) return PaymentRefusal{UnknownCurrencyMessage(currency), false};
    return *rate;
}

PaymentStep<TakenRow> ReadPaymentRow(const PaymentTextPart& part, const PaymentEntry& entry, const QString& currency,
                                     double due) {
    const PaymentStep<TApmaksasRinda> kind = ReadRowKind(part, entry, !currency.isEmpty());
    if (const PaymentRefusal* refusal = RefusalOf(kind)) return *refusal;
    const PaymentStep<double> amount = ReadRowAmount(part.amount, entry.isReturn);
    if (const PaymentRefusal* refusal = RefusalOf(amount)) return *refusal;
    const PaymentStep<double> rate = CurrencyRate(entry, currency);
    if (const PaymentRefusal* refusal = RefusalOf(rate)) return *refusal;
    return RowMoney(std::get<TApmaksasRinda>(kind), std::get<double>(amount), std::get<double>(rate), entry, due);
}

PaymentStep<TakenRow> RowMoney(TApmaksasRinda row, double amount, double rate, const PaymentEntry& entry, double due) {
    TakenRow taken;
    taken.rate = rate;
    row.Summa = amount * rate;
    if (row.Veids == kSecondCurrencyKind) {
        if (entry.CekaValuta != 1 || entry.EUR_Kurss <= 0) return PaymentRefusal{kNoSecondCurrencyRateMessage, false};
        row.Summa = LatsInReceiptCurrency(amount, entry.EUR_Kurss);
        taken.lats = LatsAsKept(amount);
    }
    if (aboveMostReceived(row.Summa)) return checkRefusal(mostReceivedMessage(entry.CekaValutaKods));
    taken.given = row.Summa;
    row.Summa = WholeCents(row.Summa);
    taken.cents = Cents(row.Summa);
    if (entry.isReturn) {
        row.Summa = -row.Summa;
        if (Cents(row.Summa) == 0) row.Summa = -due;
    }
    taken.row = row;
    return taken;
}

PaymentStep<TakenPayment> ReadPaymentRows(const PaymentEntry& entry, const PaymentTextHead& head, const PaymentDue& due) {
    TakenPayment taken;
    if (due.refundedCents > 0) {
        taken.rows[0] = {-double(due.refundedCents) / 100, kindText(entry, kCardKind), kCardKind};
        taken.rowCount = 1;
    }
    for (const PaymentTextPart& part : SplitPaymentRows(head, MostTextRows(due))) {
        const PaymentStep<TakenRow> read = ReadPaymentRow(part, entry, head.currency, due.due);
        if (const PaymentRefusal* refusal = RefusalOf(read)) return *refusal;
        const TakenRow& row = std::get<TakenRow>(read);
        const auto at = std::size_t(taken.rowCount++);
        taken.rows[at] = row.row;
        taken.lats[at] = row.lats;
        taken.given += row.given;
        taken.cents += row.cents;
        taken.valutasKurss = row.rate;
    }
    return taken;
}

void PutStandingCharge(TakenPayment& taken, const PaymentEntry& entry, const PaymentDue& due) {
    if (due.standingCents <= 0 || !StandingChargePaidBeside(Cents(entry.CekaSumma), taken.cents)) return;
    std::copy_backward(taken.rows.begin(), taken.rows.begin() + taken.rowCount, taken.rows.begin() + taken.rowCount + 1);
    std::copy_backward(taken.lats.begin(), taken.lats.begin() + taken.rowCount, taken.lats.begin() + taken.rowCount + 1);
    taken.rows[0] = {double(due.standingCents) / 100, kindText(entry, kCardKind), kCardKind};
    taken.lats[0] = 0;
    ++taken.rowCount;
    taken.given += double(due.standingCents) / 100;
    taken.cents += due.standingCents;
}

PaymentCheck CheckSaleRows(const PaymentEntry& entry, const TakenPayment& taken, double due) {
    // The tolerance is for the residue of a total summed from lines (0.7999999999999999).
    if (taken.given - due < -0.001 || taken.cents < Cents(due)) return checkRefusal(kNotEnoughMessage);
    if (taken.cents != Cents(entry.CekaSumma) && !CashKind(taken.rows[0].Veids) && taken.rowCount == 1)
        return checkRefusal(kCardEqualMessage);
    long long nonCashCents = 0;
    for (int r = 0; r < taken.rowCount; ++r) {
        const TApmaksasRinda& row = taken.rows[std::size_t(r)];
        if (taken.rowCount > 1 && row.Veids == kCardKind && ExceedsInCents(row.Summa, entry.CekaSumma))
            return checkRefusal(kCardBelowMessage);
        if (row.Veids != kCashKind && row.Veids != kSecondCurrencyKind) nonCashCents += Cents(row.Summa);
    }
    // Money above the total taken by card (or any other kind that is not cash) would be charged to
    // the customer and handed back in cash.
    if (nonCashCents > Cents(entry.CekaSumma)) return checkRefusal(NonCashAboveTotalMessage(entry.CekaSumma));
    return std::nullopt;
}

BoundsCheck CheckReturnRows(const PaymentEntry& entry, TakenPayment& taken, const PaymentDue& due) {
    const std::size_t first = due.refundedCents > 0 ? 1 : 0;
    const auto typed = std::span<const TApmaksasRinda>(taken.rows).subspan(first, std::size_t(taken.rowCount) - first);
    const long long paid = PaidOutCents(typed);
    const long long dueCents = Cents(due.due);
    // After refunds, the rest (on a plain return exactly): they are never asked of the terminal again.
    if (due.refundedCents > 0 && (taken.rowCount < 2 || paid > dueCents || (paid < dueCents && !entry.kindsLeft)))
        return {checkRefusal(ReturnRestMessage(double(due.refundedCents) / 100, due.due))};
    if (PaysOutAboveLeft(paid, due.due)) return {checkRefusal(ReturnAboveLeftMessage(due.due))};
    if (entry.kindsLeft)
        if (QString refusal = kindsBoundRefusal(entry, taken, due.refundedCents); !refusal.isEmpty())
            return {checkRefusal(refusal)};
    BoundsCheck check;
    if (paid < dueCents) check = payShortReturn(entry, taken, typed, paid, due.due);
    // The money given back is the whole return, however the rest was written: the window, the
    // display and the journal show it so.
    if (!check.refusal && due.refundedCents > 0) taken.cents = due.refundedCents + paid;
    return check;
}

PaymentCheck CheckMostReceived(long long cents, const QString& currency) {
    if (cents > kMostReceivedCents) return checkRefusal(mostReceivedMessage(currency));
    return std::nullopt;
}

BoundsCheck CheckPaymentBounds(const PaymentEntry& entry, TakenPayment& taken, const PaymentDue& due) {
    BoundsCheck check;
    if (entry.isReturn) check = CheckReturnRows(entry, taken, due);
    else check.refusal = CheckSaleRows(entry, taken, due.due);
    if (!check.refusal) check.refusal = CheckMostReceived(taken.cents, entry.CekaValutaKods);
    return check;
}

QString KeptPaymentText(const TakenPayment& taken) {
    QString text;
    for (int r = 0; r < taken.rowCount; ++r) {
        const TApmaksasRinda& row = taken.rows[std::size_t(r)];
        text += PaymentTextRow(row.Veids, row.Veids == kSecondCurrencyKind ? taken.lats[std::size_t(r)] : std::fabs(row.Summa));
    }
    return text;
}

bool ChargeCardRows(const PaymentEntry& entry, const PaymentResult& payment, int first) {
    for (int r = first; r < payment.rowCount; ++r)
        if (const TApmaksasRinda& row = payment.rows[std::size_t(r)];
            row.Veids == kCardKind && entry.chargeCard && !entry.chargeCard(row, payment))
            return false;
    return true;
}
