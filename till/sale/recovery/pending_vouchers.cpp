/*
 * Reads and writes the "vouchers" array of the pending file and answers questions about a loaded
 * list. Loading and keeping both read the file through PendingFileReadable. Keeping changes only
 * the array, so the receipt and anything else in the file are written back as they were. The
 * predicates only scan a list already loaded.
 */
#include "pending_vouchers.h"

#include "pending_file.h"
#include "pending_record.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kVouchersKey = QStringLiteral("vouchers");

QJsonObject fileJson(const std::filesystem::path& file) {
    // When the read yields nothing, an empty object stands in: loading then gives no vouchers, and
    // keeping starts from an empty file.
    return ReadPendingJson(file, PendingFileReadable).value_or(QJsonObject());
}

}  // namespace

std::vector<PendingVoucher> LoadPendingVouchers(const std::filesystem::path& file) {
    std::vector<PendingVoucher> vouchers;
    for (const QJsonValue& value : fileJson(file)[kVouchersKey].toArray()) {
        const QJsonObject v = value.toObject();
        // Absent keys read as empty, false or 0. This matches the writer, which leaves out
        // "returned" and "transactionId" when they are unset.
        vouchers.push_back({v["reservation"].toString(), v["reference"].toString(), v["receipt"].toString(),
                            v["printed"].toBool(), v["asked"].toBool(), v["cancelling"].toBool(), v["topUp"].toBool(),
                            v["slip"].toObject(), v["amount"].toDouble(), v["returned"].toBool(),
                            v["transactionId"].toString()});
    }
    return vouchers;
}

bool TopUpsConfirmed(const std::vector<PendingVoucher>& vouchers) {
    // A top-up without the terminal's reference is unconfirmed. An empty list counts as confirmed.
    return std::none_of(vouchers.begin(), vouchers.end(), [](const PendingVoucher& v) { return v.topUp && v.reference.isEmpty(); });
}

bool ReturnedVouchersOnRecord(const std::vector<PendingVoucher>& vouchers) {
    return std::any_of(vouchers.begin(), vouchers.end(), [](const PendingVoucher& v) { return v.returned; });
}

bool ReturnedVoucherCancelled(const std::vector<PendingVoucher>& vouchers) {
    return std::any_of(vouchers.begin(), vouchers.end(), [](const PendingVoucher& v) { return v.returned && !v.reference.isEmpty(); });
}

QStringList ReturnedVouchersUnanswered(const std::vector<PendingVoucher>& vouchers) {
    QStringList references;
    for (const PendingVoucher& v : vouchers)
        if (v.returned && v.reference.isEmpty()) references << v.reservation;
    return references;
}

void TakePurchaseReferences(std::vector<TCekaRinda>& lines, const std::vector<PendingVoucher>& vouchers) {
    for (TCekaRinda& line : lines) {
        const auto bought = std::find_if(vouchers.begin(), vouchers.end(), [&](const PendingVoucher& v) {
            return !v.topUp && !v.returned && !v.reference.isEmpty() && v.reservation == line.PrepaidAtbilde;
        });
        // Only a voucher-department line with a reservation takes a reference, from a bought
        // voucher that is neither a top-up nor returned. A line already holding a purchase
        // reference matches no reservation and is left as it is.
        if (IsVoucherDepartment(line.Nodala) && !line.PrepaidAtbilde.isEmpty() && bought != vouchers.end())
            line.PrepaidAtbilde = bought->reference;
    }
}

bool KeepPendingVouchers(const std::filesystem::path& file, const std::vector<PendingVoucher>& vouchers) {
    QJsonObject all = fileJson(file);
    if (vouchers.empty()) {
        all.remove(kVouchersKey);
        // Nothing else is kept, so the file itself goes, and nothing is written.
        if (all.isEmpty()) {
            DropPendingFile(file);
            return true;
        }
    } else {
        QJsonArray json;
        for (const PendingVoucher& v : vouchers) {
            QJsonObject one{{"reservation", v.reservation}, {"reference", v.reference}, {"receipt", v.receipt},
                            {"printed", v.printed}, {"asked", v.asked}, {"cancelling", v.cancelling},
                            {"topUp", v.topUp}, {"slip", v.slip}, {"amount", v.amount}};
            // Only a return's voucher says so: a sale's record stays as it was.
            if (v.returned) one["returned"] = true;
            if (!v.transactionId.isEmpty()) one["transactionId"] = v.transactionId;
            json.append(one);
        }
        all[kVouchersKey] = json;
    }
    // The whole object is rewritten, receipt keys included.
    return WritePendingJson(file, all);
}

void CarryPendingVouchers(const QJsonObject& old, QJsonObject& receipt) {
    // Only an array is carried; otherwise `receipt` is left unchanged.
    if (const QJsonValue kept = old[kVouchersKey]; kept.isArray()) receipt[kVouchersKey] = kept;
}
