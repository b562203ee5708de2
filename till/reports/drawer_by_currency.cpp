/*
 * Keeps a JSON file of the lats part of each cash put-in or take-out. It combines that file with
 * the day counters to split the drawer's cash into the receipt currency's part and the lats part.
 * Loading checks every entry, and a file that does not pass is set aside. Recording loads the
 * file, replaces or drops entries and writes the whole file back. DrawerCashByCurrency sums only
 * the entries the counters still hold today.
 */
#include "drawer_by_currency.h"

#include "pending_file.h"
#include "receipt.h"
#include "xz_layout.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// An entry above this makes the whole file unreadable.
constexpr long long kCentsLimit = 99999999;  // what a cash counter's total field takes

bool knownCounter(const QString& counter)
{
    return counter == QLatin1String("IELIKTS") || counter == QLatin1String("IZNEMTS");
}

SecondCurrencyOperation entryOf(const QJsonObject& object)
{
    return {object["counter"].toString(), object["dayClose"].toInt(), (long long)object["operation"].toDouble(),
            (long long)object["cents"].toDouble()};
}

bool entriesReadable(const QJsonObject& all)
{
    // A single bad entry rejects the whole file, not just that entry.
    if (!all["operations"].isArray())
        return false;
    for (const QJsonValue& value : all["operations"].toArray()) {
        const SecondCurrencyOperation entry = entryOf(value.toObject());
        if (!knownCounter(entry.counter) || entry.operation < 1 || entry.cents < 1 || entry.cents > kCentsLimit)
            return false;
    }
    return true;
}

// The entries the counters hold today.
long long heldCents(const DayCounters& c, const std::vector<SecondCurrencyOperation>& operations, const QString& counter,
                    long long count)
{
    // An entry counts only for today's day-close number and an operation number no higher than the
    // counter's count. With cashInCount 3, operations 1 to 3 count, and an entry numbered 4, whose
    // counter write never happened, does not.
    long long cents = 0;
    for (const SecondCurrencyOperation& entry : operations)
        if (entry.counter == counter && entry.dayClose == c.last.nr && entry.operation <= count)
            cents += entry.cents;
    return cents;
}

}  // namespace

std::optional<std::vector<SecondCurrencyOperation>> LoadSecondCurrencyOperations(const std::filesystem::path& file)
{
    // When the file does not read, nullopt is returned, so callers write nothing over it.
    if (SetAsideUnreadableRecord(file, entriesReadable))
        return std::nullopt;
    std::vector<SecondCurrencyOperation> entries;
    // When ReadPendingJson gives nothing, the result is an empty list.
    if (const std::optional<QJsonObject> all = ReadPendingJson(file, entriesReadable))
        for (const QJsonValue& value : (*all)["operations"].toArray())
            entries.push_back(entryOf(value.toObject()));
    return entries;
}

bool RecordSecondCurrencyOperation(const std::filesystem::path& file, const SecondCurrencyOperation& entry)
{
    std::optional<std::vector<SecondCurrencyOperation>> entries = LoadSecondCurrencyOperations(file);
    // Nothing is written when the file did not load.
    if (!entries)
        return false;
    // Drops every entry of another day, plus any earlier entry with this counter and operation
    // number.
    std::erase_if(*entries, [&](const SecondCurrencyOperation& old) {
        return old.dayClose != entry.dayClose || (old.counter == entry.counter && old.operation == entry.operation);
    });
    // An entry of 0 cents only removes the earlier one.
    if (entry.cents != 0)
        entries->push_back(entry);
    QJsonArray array;
    for (const SecondCurrencyOperation& kept : *entries)
        array.append(QJsonObject{{"counter", kept.counter},
                                 {"dayClose", kept.dayClose},
                                 {"operation", double(kept.operation)},
                                 {"cents", double(kept.cents)}});
    return WritePendingJson(file, QJsonObject{{"operations", array}});
}

DrawerCash DrawerCashByCurrency(const DayCounters& c, const std::function<double(const QString&)>& valutasKurss,
                                const std::vector<SecondCurrencyOperation>& operations)
{
    // The whole drawer's cash, rounded to whole cents.
    const long long all = (long long)RoundSumma(DrawerCashCents(c, valutasKurss), 0);
    // Lats that read as less than none (a return paid out in lats) are none: the receipt
    // currency's cash is never reckoned above what the whole drawer holds.
    const long long lats = std::max(0LL, SecondCurrencyTakenCents(c) +
                                             heldCents(c, operations, QStringLiteral("IELIKTS"), c.cashInCount) -
                                             heldCents(c, operations, QStringLiteral("IZNEMTS"), c.cashOutCount));
    // The receipt currency's part is the rest: for example, a drawer of 10000 with 2500 in lats
    // gives 7500 and 2500.
    return {all - lats, lats};
}
