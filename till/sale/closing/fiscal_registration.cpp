#include "fiscal_registration.h"

#include "closing_steps.h"
#include "day_counter_steps.h"
#include "fmproc.h"
#include "ui_services.h"

#include <algorithm>
#include <map>

namespace {

// Records read once and changed as often as the receipt needs; the last text of each is written.
class CounterBook {
public:
    explicit CounterBook(const std::function<std::optional<QString>(const QString&)>& read) : read_(read) {}

    // Moves record `name` on by `step`, which gives its new text from the one it holds now. A
    // text that does not fit marks the record (the first such record is kept) and the change is
    // refused as a whole; the other records are still read, so a failed read is still known.
    // False when the record could not be read.
    bool count(const QString& name, const std::function<CounterText(const QString&)>& step) {
        const std::optional<QString> old = get(name);
        if (!old) return false;
        const CounterText text = step(*old);
        if (!text && full_.isEmpty()) full_ = name;
        if (text) set(name, *text);
        return true;
    }
    DayCounterChange change() && { return {std::move(records_), std::move(full_)}; }

private:
    std::optional<QString> get(const QString& name) {
        if (auto it = index_.find(name); it != index_.end()) return records_[it->second].text;
        return read_(name);
    }
    void set(const QString& name, const QString& text) {
        if (auto it = index_.find(name); it != index_.end()) {
            records_[it->second].text = text;
            return;
        }
        index_.emplace(name, records_.size());
        records_.push_back({name, text});
    }

    const std::function<std::optional<QString>(const QString&)>& read_;
    std::map<QString, std::size_t> index_;
    std::vector<CounterRecord> records_;
    QString full_;
};

}  // namespace

std::optional<DayCounterChange> DayCounterRecords(
    const ClosingReceipt& receipt, const ClosingSettings& settings, int fmKind,
    const std::function<std::optional<QString>(const QString&)>& read) {
    const bool isReturn = receipt.isReturn;
    const LineAmounts amounts = CountedLineAmounts(receipt.lines, isReturn, settings.PrepaidNodala);
    // Each record the receipt changes, in the order its texts are written.
    std::vector<std::pair<QString, std::function<CounterText(const QString&)>>> steps;
    steps.emplace_back("NOD_D_SUM", [&](const QString& old) { return DaySumsText(old, amounts, isReturn); });
    if (isReturn && amounts.returnsGoods) {
        const long long paidOut = ReturnPaidOutCents(amounts, receipt.payments);
        steps.emplace_back("STORNO_SUM", [=](const QString& old) { return ReturnsText(old, paidOut); });
    }
    for (const PaymentCounterAddition& added : PaymentCounterAdditions(receipt.payments, isReturn, fmKind))
        steps.emplace_back(added.record, [=](const QString& old) { return PaymentSumText(old, added.cents); });
    if (amounts.correctionCount > 0)
        steps.emplace_back("KOREKCIJA", [&](const QString& old) {
            return CountAndSumText(old, amounts.correctionCount, amounts.correctionCents);
        });
    if (!receipt.ApmValuta.isEmpty()) {
        const long long received = Cents(receipt.Sanemts / receipt.valutasKurss);
        steps.emplace_back("VALUT_D_S", [&, received](const QString& old) {
            return CurrencySumsText(old, receipt.ApmValuta, received);
        });
    }
    if (amounts.discountCents != 0)
        steps.emplace_back("DIENAS_ATL", [&](const QString& old) { return DiscountText(old, amounts.discountCents); });
    if (amounts.packagingCents > 0)
        steps.emplace_back("ATGRTARA", [&](const QString& old) { return CountAndSumText(old, 1, amounts.packagingCents); });

    CounterBook book(read);
    for (const auto& [name, step] : steps)
        if (!book.count(name, step)) return std::nullopt;
    return std::move(book).change();
}

QString WithSetupFields(const CounterRecord& record, const QString& stored) {
    if (record.name == QLatin1String("NOD_D_SUM")) {
        QString text = record.text;
        for (int d = 0; d < kDepartmentSlots && d * kDaySumEntry + 2 <= std::min(text.size(), stored.size()); ++d)
            text.replace(d * kDaySumEntry, 2, stored.mid(d * kDaySumEntry, 2));
        return text;
    }
    if (record.name == QLatin1String("VALUT_D_S")) {
        const QString current = stored.leftJustified(kCurrencyEntries * kCurrencyEntry, ' ', true);
        const QString counted = record.text.leftJustified(kCurrencyEntries * kCurrencyEntry, ' ', true);
        QString text;
        for (int e = 0; e < kCurrencyEntries; ++e) {
            const QString mine = counted.mid(e * kCurrencyEntry, kCurrencyEntry);
            const QString theirs = current.mid(e * kCurrencyEntry, kCurrencyEntry);
            text += mine.left(3) == theirs.left(3) ? mine : theirs;
        }
        return text;
    }
    return record.text;
}

bool WriteDayCounters(TFMProc& fm, const std::vector<CounterRecord>& records, const std::function<bool()>& alongside) {
    return fm.FMInTransaction(QStringLiteral("PutInFM"), [&] {
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The texts were reckoned before the receipt was printed; a set-up save since then
            // may have changed a department's tax rate or given a currency its slot. Those are
            // read here, inside the transaction, so the receipt's sums go in beside them.
            QString text = records[i].text;
            if (HoldsSetupFields(records[i].name)) {
                QString stored;
                if (!fm.FMRead(records[i].name, stored)) return false;
                text = WithSetupFields(records[i], stored);
            }
            if (!fm.FMWrite(records[i].name, text)) return false;
            if (i == 0) ReachClosingStep("counting");
        }
        return !alongside || alongside();
    });
}

int PutInFM(const ClosingReceipt& receipt, const ClosingSettings& settings, TFMProc& fm, ClosingHost& host) {
    if (receipt.lines.empty()) {
        platform::ui::showMessage(kPutInFMNoLinesMessage);
        return kPutInFMNoLines;
    }
    const std::function<std::optional<QString>(const QString&)> read =
        [&fm](const QString& name) -> std::optional<QString> {
        QString text;
        if (!fm.FMRead(name, text)) return std::nullopt;
        return text;
    };
    const auto change = DayCounterRecords(receipt, settings, fm.FMTips, read);
    if (change && !change->full.isEmpty()) {
        host.ShowPazinojums(kCounterFullMessage);
        return kPutInFMCounterFull;
    }
    if (change && WriteDayCounters(fm, change->records)) return kPutInFMRegistered;
    host.AnuletCeku();
    return kPutInFMFailure;
}
