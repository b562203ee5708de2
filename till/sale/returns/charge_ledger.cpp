#include "charge_ledger.h"

#include "pending_file.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// An amount no cancellation of one charge reaches (the terminal's own bound on an amount).
constexpr long long kMostCents = 99'999'999;

std::filesystem::path LedgerFile(const std::filesystem::path& folder) { return folder / kChargeCancellationsFile; }

bool LedgerReadable(const QJsonObject& all) {
    if (!all.value("cancellations").isArray()) return false;
    for (const QJsonValue& value : all.value("cancellations").toArray()) {
        const QJsonObject entry = value.toObject();
        const double cents = entry.value("cents").toDouble(-1);
        if (!value.isObject() || !entry.value("id").isString() || entry.value("id").toString().isEmpty() ||
            !entry.value("given").isBool() || cents < 1 || cents > double(kMostCents) || cents != double(qint64(cents)))
            return false;
    }
    return true;
}

bool SaveLedger(const std::filesystem::path& folder, const std::vector<ChargeCancellation>& ledger) {
    QJsonArray entries;
    for (const ChargeCancellation& c : ledger)
        entries.append(QJsonObject{{"id", c.transactionId}, {"cents", qint64(c.cents)}, {"given", c.given}});
    return WritePendingJson(LedgerFile(folder), QJsonObject{{"cancellations", entries}});
}

long long OnRecordFor(const QString& transactionId, const std::vector<ChargeCancellation>& ledger) {
    long long cents = 0;
    for (const ChargeCancellation& c : ledger)
        if (c.transactionId == transactionId) cents += c.cents;
    return cents;
}

}  // namespace

std::vector<ChargeCancellation> LoadChargeCancellations(const std::filesystem::path& folder) {
    const std::filesystem::path file = LedgerFile(folder);
    SetAsideUnreadableRecord(file, LedgerReadable);
    std::vector<ChargeCancellation> ledger;
    const std::optional<QJsonObject> all = ReadPendingJson(file, LedgerReadable);
    if (!all) return ledger;
    for (const QJsonValue& value : all->value("cancellations").toArray()) {
        const QJsonObject entry = value.toObject();
        ledger.push_back({entry.value("id").toString(), qint64(entry.value("cents").toDouble()), entry.value("given").toBool()});
    }
    return ledger;
}

bool KeepCancellationAsked(const std::filesystem::path& folder, const QString& transactionId, long long cents) {
    if (transactionId.isEmpty() || cents < 1 || cents > kMostCents) return false;
    std::vector<ChargeCancellation> ledger = LoadChargeCancellations(folder);
    ledger.push_back({transactionId, cents, false});
    return SaveLedger(folder, ledger);
}

bool SettleCancellation(const std::filesystem::path& folder, const QString& transactionId, long long cents, bool given) {
    std::vector<ChargeCancellation> ledger = LoadChargeCancellations(folder);
    const auto asked = std::find(ledger.begin(), ledger.end(), ChargeCancellation{transactionId, cents, false});
    if (asked == ledger.end()) return true;
    if (given) asked->given = true;
    else ledger.erase(asked);
    return SaveLedger(folder, ledger);
}

void TakeOffCharges(std::vector<ApprovedCard>& charges, const std::vector<ApprovedCard>& refunds) {
    for (const ApprovedCard& refund : refunds) {
        long long rest = -Cents(refund.Summa);
        if (rest <= 0) continue;
        const auto named = std::find_if(charges.begin(), charges.end(), [&](const ApprovedCard& charge) {
            return !refund.transactionId.isEmpty() && charge.transactionId == refund.transactionId;
        });
        for (auto charge = named == charges.end() ? charges.begin() : named; charge != charges.end() && rest > 0; ++charge) {
            const long long off = std::min(rest, Cents(charge->Summa));
            charge->Summa = double(Cents(charge->Summa) - off) / 100;
            rest -= off;
            if (named != charges.end()) break;
        }
    }
}

std::vector<ApprovedCard> ChargesHeld(const std::vector<ApprovedCard>& sold, const std::vector<ApprovedCard>& booked,
                                      const std::vector<ApprovedCard>& refunded, const std::vector<ChargeCancellation>& ledger,
                                      const QStringList& declined) {
    std::vector<ApprovedCard> held = booked;
    TakeOffCharges(held, refunded);
    for (ApprovedCard& charge : held) {
        const auto asSold = std::find_if(sold.begin(), sold.end(), [&](const ApprovedCard& s) {
            return !charge.transactionId.isEmpty() && s.transactionId == charge.transactionId;
        });
        long long cents = Cents(charge.Summa);
        if (asSold != sold.end()) cents = std::min(cents, Cents(asSold->Summa) - OnRecordFor(charge.transactionId, ledger));
        if (!charge.transactionId.isEmpty() && declined.contains(charge.transactionId)) cents = 0;
        charge.Summa = double(std::max(0LL, cents)) / 100;
    }
    return held;
}

long long PossiblyGivenBack(const std::vector<ApprovedCard>& sold, const std::vector<ChargeCancellation>& ledger) {
    long long cents = 0;
    for (const ChargeCancellation& c : ledger)
        if (!c.given && std::any_of(sold.begin(), sold.end(), [&](const ApprovedCard& s) { return s.transactionId == c.transactionId; }))
            cents += c.cents;
    return cents;
}

std::vector<KindCents> CardShareInCash(std::vector<KindCents> left, long long refunded, long long held, long long possiblyGiven) {
    const auto card = std::find_if(left.begin(), left.end(), [](const KindCents& k) { return k.kind == kCardKind; });
    if (card == left.end()) return left;
    const long long toCash = std::min(card->cents, std::max(0LL, card->cents - refunded - held - possiblyGiven));
    if (toCash <= 0) return left;
    card->cents -= toCash;
    const auto cash = std::find_if(left.begin(), left.end(), [](const KindCents& k) { return k.kind == kCashKind; });
    if (cash == left.end()) left.push_back({kCashKind, toCash});
    else cash->cents += toCash;
    return left;
}
