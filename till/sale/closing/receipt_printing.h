// Printing a paid receipt: the drawer, the next receipt number, the head and item lines, the tax
// summary by department from the rates in NOD_D_SUM, totals, payment rows, date and cashier, and
// the next receipt's header; the closing lines are kept for the copy of the last receipt.
#pragma once

#include "closing_receipt.h"
#include "head_lines.h"
#include "receipt_closing_lines.h"
#include "receipt_print_job.h"

#include <functional>
#include <span>

class TFMProc;
class TPrintClass;

// Prints the receipt. Results: 1 printed; -1 no lines (after a message box; the drawer has
// opened); -2 the tax rates (NOD_D_SUM) or a counter the receipt changes could not be read: the
// receipt has been annulled; -3 a line was refused or could not be printed (the status bar says
// which; the receipt stays open, its number used up); -4 the receipt's amounts would overflow a
// day counter (kCounterFullMessage through the host; no number taken, nothing written, the
// receipt stays open); -5 another program holds the fiscal memory's store (TFMProc has said so; no
// number taken, nothing printed or written, the receipt stays open for another try; a store held a
// while is waited for first); -6 the receipt is wholly printed but the next receipt's header is not
// (the receipt is paid: the caller finishes it, and the program ends unless a card paid it). A
// receipt number that cannot be taken otherwise annuls the receipt and ends the program
// (platform::ui::endProgram). `last` receives the head and closing lines for the copy.
int PrintAllCeks(const ReceiptPrintJob& job, const ClosingReceipt& receipt, const ClosingSettings& settings,
                 TPrintClass& print, TFMProc& fm, ClosingHost& host, LastReceipt& last);

inline constexpr int kPrintAnnulledPrinted = 1;
inline constexpr int kPrintAnnulledHeaderFailed = -10;
inline constexpr int kPrintAnnulledPrinterFailed = -11;

// An annulled receipt on both stations: `head` (its number block), its lines through `printLine`,
// a rule, "ČEKS ANULĒTS", a rule, five blank lines and the next receipt's header. Returns 1; a
// line's refusal (0 or less, nothing printed after it); kPrintAnnulledPrinterFailed when the
// printer failed on the annulled receipt's closing lines (whether it reached the paper is not
// known); kPrintAnnulledHeaderFailed when the annulled receipt is wholly printed and the next
// header could not be (its head reads the fiscal memory, which may be held or failing).
int PrintAnnulledReceipt(TPrintClass& print, const std::function<void()>& head, std::span<const TCekaRinda> lines,
                         const std::function<int(const TCekaRinda&)>& printLine);
