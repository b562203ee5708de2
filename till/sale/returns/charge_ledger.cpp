/*
 * Keeps the ledger of card cancellations as a JSON array "cancellations", read and written through
 * the pending-file helpers. Each change loads the whole ledger, alters it and saves it back, so
 * every call sees the last saved state. The functions after the record work only on cents: they
 * take refunds off charges, cap each charge by what the ledger says went back, and move any card
 * share the terminal cannot give back to cash.
 */
#include "charge_ledger.h"

#include "pending_file.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// An amount no cancellation of one charge reaches (the terminal's own bound on an amount).
constexpr long long kMostCents = 99'999'999;

std::filesystem::path LedgerFile(const std::filesystem::path& folder) { return folder / kChargeCancellationsFile; }

// An entry: "id", "cents", "given", and "declined" (true) only on a declined one. A record written
// before declines were kept has no "declined"; a till of that time reads a declined entry as
// asked, counting it as possibly given back, which never pays out twice.
bool EntryReadable(const QJsonValue& value) {
    const QJsonObject entry = value.toObject();
    const double cents = entry.value("cents").toDouble(-1);
    const QJsonValue declined = entry.value("declined");
    return value.isObject() && entry.value("id").isString() && !entry.value("id").toString().isEmpty() &&
           entry.value("given").isBool() && cents >= 1 && cents <= double(kMostCents) && cents == double(qint64(cents)) &&
           (declined.isUndefined() || (declined.isBool() && !(declined.toBool() && entry.value("given").toBool())));
}

bool LedgerReadable(const QJsonObject& all) {
    if (!all.value("cancellations").isArray()) return false;
    const QJsonArray entries = all.value("cancellations").toArray();
    return std::all_of(entries.begin(), entries.end(), EntryReadable);
}

CancellationState StateOf(const QJsonObject& entry) {
    // "given" wins over "declined", and an entry with neither is Asked.
    if (entry.value("given").toBool()) return CancellationState::Given;
    return entry.value("declined").toBool() ? CancellationState::Declined : CancellationState::Asked;
}

bool SaveLedger(const std::filesystem::path& folder, const std::vector<ChargeCancellation>& ledger) {
    QJsonArray entries;
    for (const ChargeCancellation& c : ledger) {
        // "declined" is written only on declined entries, so Asked and Given entries keep the
        // older form that a till without declines reads.
        QJsonObject entry{{"id", c.transactionId}, {"cents", qint64(c.cents)}, {"given", c.state == CancellationState::Given}};
        if (c.state == CancellationState::Declined) entry.insert("declined", true);
        entries.append(entry);
    }
    return WritePendingJson(LedgerFile(folder), QJsonObject{{"cancellations", entries}});
}

// What the cancellations of that charge gave back or may have: a declined one gave nothing.
long long OnRecordFor(const QString& transactionId, const std::vector<ChargeCancellation>& ledger) {
    long long cents = 0;
    for (const ChargeCancellation& c : ledger)
        if (c.transactionId == transactionId && c.state != CancellationState::Declined) cents += c.cents;
    return cents;
}

bool DeclinedOnRecord(const QString& transactionId, const std::vector<ChargeCancellation>& ledger) {
    return std::any_of(ledger.begin(), ledger.end(), [&](const ChargeCancellation& c) {
        return c.transactionId == transactionId && c.state == CancellationState::Declined;
    });
}

}  // namespace

std::vector<ChargeCancellation> LoadChargeCancellations(const std::filesystem::path& folder) {
    const std::filesystem::path file = LedgerFile(folder);
    // The record is set aside before reading, so an unreadable record yields an empty ledger
    // rather than an error. Cents were checked as whole, so the qint64 conversion loses nothing.
    SetAsideUnreadableRecord(file, LedgerReadable);
    std::vector<ChargeCancellation> ledger;
    const std::optional<QJsonObject> all = ReadPendingJson(file, LedgerReadable);
    if (!all) return ledger;
    for (const QJsonValue& value : all->value("cancellations").toArray()) {
        const QJsonObject entry = value.toObject();
        ledger.push_back({entry.value("id").toString(), qint64(entry.value("cents").toDouble()), StateOf(entry)});
    }
    return ledger;
}

bool KeepCancellationAsked(const std::filesystem::path& folder, const QString& transactionId, long long cents) {
    // These are the same bounds EntryReadable applies, so any entry written here reads back on the
    // next load.
    if (transactionId.isEmpty() || cents < 1 || cents > kMostCents) return false;
    std::vector<ChargeCancellation> ledger = LoadChargeCancellations(folder);
    ledger.push_back({transactionId, cents, CancellationState::Asked});
    return SaveLedger(folder, ledger);
}

bool SettleCancellation(const std::filesystem::path& folder, const QString& transactionId, long long cents,
                        CancellationOutcome outcome) {
    std::vector<ChargeCancellation> ledger = LoadChargeCancellations(folder);
    // Matches ID, cents and the Asked state exactly, and takes the first such entry. Settling
    // twice finds no Asked entry the second time and returns true without writing.
    const auto asked = std::find(ledger.begin(), ledger.end(), ChargeCancellation{transactionId, cents, CancellationState::Asked});
    if (asked == ledger.end()) return true;
    if (outcome == CancellationOutcome::Given) asked->state = CancellationState::Given;
    else if (outcome == CancellationOutcome::Declined) asked->state = CancellationState::Declined;
    else ledger.erase(asked);
    return SaveLedger(folder, ledger);
}

bool ForgetDeclines(const std::filesystem::path& folder) {
    std::vector<ChargeCancellation> ledger = LoadChargeCancellations(folder);
    // erase_if returns the count removed, so a ledger with no declines is not rewritten.
    if (std::erase_if(ledger, [](const ChargeCancellation& c) { return c.state == CancellationState::Declined; }) == 0) return true;
    return SaveLedger(folder, ledger);
}

void TakeOffCharges(std::vector<ApprovedCard>& charges, const std::vector<ApprovedCard>& refunds) {
    for (const ApprovedCard& refund : refunds) {
        // Refund amounts are negative, so -12.50 gives rest = 1250. A refund of zero or a positive
        // amount takes nothing off.
        long long rest = -Cents(refund.Summa);
        if (rest <= 0) continue;
        const auto named = std::find_if(charges.begin(), charges.end(), [&](const ApprovedCard& charge) {
            return !refund.transactionId.isEmpty() && charge.transactionId == refund.transactionId;
        });
        // A refund that names a found charge reduces only that charge, then breaks. Otherwise it
        // walks from the first charge onward. Example: charges 10.00 and 5.00 with an unnamed
        // refund of -12.00 become 0.00 and 3.00. Whatever exceeds the charges is dropped.
        for (auto charge = named == charges.end() ? charges.begin() : named; charge != charges.end() && rest > 0; ++charge) {
            const long long off = std::min(rest, Cents(charge->Summa));
            charge->Summa = double(Cents(charge->Summa) - off) / 100;
            rest -= off;
            if (named != charges.end()) break;
        }
    }
}

std::vector<ApprovedCard> ChargesHeld(const std::vector<ApprovedCard>& sold, const std::vector<ApprovedCard>& booked,
                                      const std::vector<ApprovedCard>& refunded, const std::vector<ChargeCancellation>& ledger) {
    std::vector<ApprovedCard> held = booked;
    TakeOffCharges(held, refunded);
    for (ApprovedCard& charge : held) {
        const auto asSold = std::find_if(sold.begin(), sold.end(), [&](const ApprovedCard& s) {
            return !charge.transactionId.isEmpty() && s.transactionId == charge.transactionId;
        });
        long long cents = Cents(charge.Summa);
        // The cap is the sold amount less the ledger's Asked and Given cents for that ID. For
        // example, sold 20.00 with 5.00 given and 3.00 asked caps the charge at 12.00.
        if (asSold != sold.end()) cents = std::min(cents, Cents(asSold->Summa) - OnRecordFor(charge.transactionId, ledger));
        // A charge with no ID is never matched to `sold` or to the ledger, so it keeps its booked
        // amount less refunds.
        if (!charge.transactionId.isEmpty() && DeclinedOnRecord(charge.transactionId, ledger)) cents = 0;
        charge.Summa = double(std::max(0LL, cents)) / 100;
    }
    return held;
}

long long PossiblyGivenBack(const std::vector<ApprovedCard>& sold, const std::vector<ChargeCancellation>& ledger) {
    long long cents = 0;
    for (const ChargeCancellation& c : ledger)
        if (c.state == CancellationState::Asked && std::any_of(sold.begin(), sold.end(), [&](const ApprovedCard& s) { return s.transactionId == c.transactionId; }))
            cents += c.cents;
    return cents;
}

std::vector<KindCents> CardShareInCash(std::vector<KindCents> left, long long refunded, long long held, long long possiblyGiven) {
    const auto card = std::find_if(left.begin(), left.end(), [](const KindCents& k) { return k.kind == kCardKind; });
    if (card == left.end()) return left;
    // The cash part is the card share less refunded, held and possibly given cents, floored at 0
    // and capped at the card share. For example, card 5000 with 1000 refunded, 2500 held and 500
    // possibly given moves 1000 cents to cash.
    const long long toCash = std::min(card->cents, std::max(0LL, card->cents - refunded - held - possiblyGiven));
    if (toCash <= 0) return left;
    card->cents -= toCash;
    const auto cash = std::find_if(left.begin(), left.end(), [](const KindCents& k) { return k.kind == kCashKind; });
    // With no cash kind in `left`, one is appended at the end carrying the moved cents.
    if (cash == left.end()) left.push_back({kCashKind, toCash});
    else cash->cents += toCash;
    return left;
}
