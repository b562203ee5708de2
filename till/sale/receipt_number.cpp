#include "receipt_number.h"

#include "fmproc.h"

#include <QRegularExpression>

#include <limits>

QString CekaNrTeksts(int number) { return QStringLiteral("%1").arg(number, 11, 10, QLatin1Char('0')); }

ReceiptNumber TakeReceiptNumber(TFMProc& fm, const std::function<bool(int)>& alongside) {
    static const QRegularExpression digits(QStringLiteral("^\\d{1,11}$"));
    ReceiptNumber result;
    const auto take = [&] {
        QString text;
        if (!fm.FMRead(QStringLiteral("CEKANRCOUN"), text)) {
            result.Failure = ReceiptNumberFailure::ReadFailed;
            return false;
        }
        const QString counter = text.left(11).trimmed();
        qint64 last = 1;
        if (!counter.isEmpty()) {
            bool ok = false;
            last = counter.toLongLong(&ok);
            if (!digits.match(counter).hasMatch() || !ok || last >= std::numeric_limits<int>::max()) {
                result.Failure = ReceiptNumberFailure::NotANumber;
                return false;
            }
        }
        result.Numurs = int(last + 1);
        if ((alongside && !alongside(result.Numurs)) || !fm.FMWrite(QStringLiteral("CEKANRCOUN"), CekaNrTeksts(result.Numurs))) {
            result.Failure = ReceiptNumberFailure::WriteFailed;
            return false;
        }
        return true;
    };
    // The counter is read inside the transaction too: no other program writes it between the
    // read and the write.
    // A store another program holds a while is waited for, as on every write of a receipt.
    if (!fm.FMWhileStoreBusy([&] {
            result = {};
            return alongside ? fm.FMInTransaction(QStringLiteral("CEKANRCOUN"), take) : take();
        })) {
        if (fm.FMStoreBusy())
            result.Failure = ReceiptNumberFailure::Busy;
        else if (result.Failure == ReceiptNumberFailure::None)
            result.Failure = ReceiptNumberFailure::WriteFailed;  // the transaction's begin or commit
        result.Numurs = 0;
    }
    return result;
}
