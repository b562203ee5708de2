#include "receipt_number.h"

#include "fmproc.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

// The last number the counter holds; none when the fiscal memory did not answer (`failure` says
// why). A counter never written counts as 1.
std::optional<qint64> readCounter(TFMProc& fm, ReceiptNumberFailure& failure) {
    static const QRegularExpression digits(QStringLiteral("^\\d{1,11}$"));
    QString text;
    if (!fm.FMRead(QStringLiteral("CEKANRCOUN"), text)) {
        failure = ReceiptNumberFailure::ReadFailed;
        return std::nullopt;
    }
    const QString counter = text.left(11).trimmed();
    if (counter.isEmpty()) return 1;
    bool ok = false;
    const qint64 last = counter.toLongLong(&ok);
    if (!digits.match(counter).hasMatch() || !ok || last >= std::numeric_limits<int>::max()) {
        failure = ReceiptNumberFailure::NotANumber;
        return std::nullopt;
    }
    return last;
}

}  // namespace

QString CekaNrTeksts(int number) { return QStringLiteral("%1").arg(number, 11, 10, QLatin1Char('0')); }

ReceiptNumber TakeReceiptNumber(TFMProc& fm, const std::function<bool(int)>& alongside) {
    ReceiptNumber result;
    const auto take = [&] {
        const std::optional<qint64> last = readCounter(fm, result.Failure);
        if (!last) return false;
        result.Numurs = int(*last + 1);
        if ((alongside && !alongside(result.Numurs)) || !fm.FMWrite(QStringLiteral("CEKANRCOUN"), CekaNrTeksts(result.Numurs))) {
            result.Failure = ReceiptNumberFailure::WriteFailed;
            return false;
        }
        return true;
    };
    // The counter is read inside the transaction too: no other program writes it between the
    // read and the write.
    // A store another program holds a while is waited for, as on every write of a receipt.
    if (fm.FMWhileStoreBusy([&] {
            result = {};
            return alongside ? fm.FMInTransaction(QStringLiteral("CEKANRCOUN"), take) : take();
        }))
        return result;
    if (fm.FMStoreBusy()) {
        result.Failure = ReceiptNumberFailure::Busy;
    } else if (result.Failure == ReceiptNumberFailure::None) {
        result.Failure = ReceiptNumberFailure::WriteFailed;  // the transaction's begin or commit
    }
    // A write the fiscal memory carried out but answered as failed (the answer spoiled on the line,
    // a commit that stored and said it did not) has taken the number, with everything written
    // alongside it: the counter read back tells. Taken for undone, the number would stand on the
    // counter and the next receipt would take the one after it, leaving this one on no paper.
    ReceiptNumberFailure readBack = ReceiptNumberFailure::None;
    if (result.Failure == ReceiptNumberFailure::WriteFailed && result.Numurs > 0 &&
        readCounter(fm, readBack) == std::optional<qint64>(result.Numurs)) {
        result.Failure = ReceiptNumberFailure::None;
        return result;
    }
    result.Numurs = 0;
    return result;
}
