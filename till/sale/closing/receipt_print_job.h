// What a paid receipt's printing is handed (the job), the results it ends with, and what the
// cashier is told when it stops.
#pragma once

#include "closing_receipt.h"
#include "fiscal_registration.h"

#include <QDateTime>
#include <QString>

#include <functional>

inline constexpr int kPrintAllCeksPrinted = 1;
inline constexpr int kPrintAllCeksNoLines = -1;
inline constexpr int kPrintAllCeksFiscalFailure = -2;
inline constexpr int kPrintAllCeksLineFailed = -3;
inline constexpr int kPrintAllCeksCounterFull = -4;
inline constexpr int kPrintAllCeksFiscalBusy = -5;
inline constexpr int kPrintAllCeksHeaderFailed = -6;

inline const QString kPrintAllCeksNoLinesMessage = QStringLiteral("Čekā nav preces (PrintAllCeks) !!!");
// A receipt a card paid is never annulled for a printer failure after the charge: it is counted
// and stored, and the cashier prints its copy once the printer works.
inline const QString kPaidReceiptReprintMessage = QStringLiteral(
    "Printeris nenodrukāja nākamā čeka galvu. Čeks apmaksāts ar karti un tiek saglabāts, izdrukājiet tā kopiju !!!");
// Whether a card row pays part of the receipt.
bool PaidByCard(const ClosingReceipt& receipt);

struct ReceiptPrintJob {
    // Runs once NOD_D_SUM (taxRates) is read, before the number is taken: works out the day
    // counters the receipt will leave. Unreadable annuls the receipt as an unreadable NOD_D_SUM
    // does; Full refuses it with nothing written.
    std::function<CounterCheck(const QString& taxRates)> prepare;
    // Runs with the receipt's number before anything is printed, in one fiscal-memory transaction
    // with the counter's advance (the pending receipt's marker); false stops the receipt as a
    // counter that cannot be written does.
    std::function<bool(int number)> beforePrinting;
    // Runs once the number is taken, right before the first line goes to the printer; false stops
    // the receipt as a line that cannot be printed does, with nothing of it on paper.
    std::function<bool()> printingBegins;
    // Non-zero: the card slip follows on the same paper (printCardSlip(2) ends the receipt).
    int KartesCeks = 0;
    QString KasierisFullName;
    QDateTime now;  // the date of the head lines and the date-and-time line
    std::function<void(int copy)> printCardSlip;
};

// What the status line says of a receipt numbered `number` that stopped printing part way (the
// printer failed, or a line or the receipt's record was refused), in words a cashier reads.
QString PrintStoppedStatus(int number, bool printerFailed, bool annulled = false);
