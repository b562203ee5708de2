// The lines a paid receipt closes with after its item lines: the tax summary by department,
// totals, payment rows, the date and time, and the cashier, as each printer type lays them out.
#pragma once

#include "closing_receipt.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TPrintClass;

// The closing lines of steps "totals" to "payment rows" as printed for a receipt, by printer type
// (type 4 the wide layouts). taxRates holds NOD_D_SUM, whose slot k starts with the rate of k.
QStringList TaxSummaryLines(const ClosingReceipt& receipt, const ClosingSettings& settings, const QString& taxRates,
                            int printerType);
QStringList TotalLines(const ClosingReceipt& receipt, const ClosingSettings& settings, int printerType);
QStringList PaymentRowLines(const ClosingReceipt& receipt, const ClosingSettings& settings, int printerType);
// Every line after the item lines: a rule, the tax summary, totals, payment rows, the date and
// time of `now` and the cashier.
QStringList ReceiptClosingLines(const ClosingReceipt& receipt, const ClosingSettings& settings, const QString& taxRates,
                                const TPrintClass& print, const QDateTime& now, const QString& kasieris);
