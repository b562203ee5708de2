/*
 * Runs card sales and returns through the outside vendor's library: ChargeCardRow loads it, builds
 * the request, calls the caller's sending hook, calls the entry once, then prints and keeps the
 * slip the software left. library_ and entry_ are the shared state between these steps. entry_ is
 * set only by a successful LoadArccomDll and cleared again by FreeLibrary, which every
 * ChargeCardRow path after the load calls. A slip is printed only after the library answered, so a
 * copy that fails to print its next header is judged by whether the card was charged.
 */
#include "outside_terminal.h"

#include "card_slip.h"
#include "closing_steps.h"
#include "printclass.h"
#include "receipt_printing.h"
#include "receipt.h"
#include "report_file.h"
#include "ui_services.h"
#include "windows_paths.h"

namespace {
const QString kClosingFeed = QStringLiteral("\n\n\n\n\n");
constexpr const char* kReturnAmountText = "0.00";
}  // namespace

std::string SaleAmountText(double amount) { return std::to_string(static_cast<long long>(RoundSumma(amount * 100, 0))); }

TerminalRequest CardRowRequest(const OutsideTerminalSettings& settings, bool isReturn, double amount) {
    const std::string currency = settings.IngenicoVal.toLatin1().toStdString();
    // A return always sends the fixed "0.00" text, whatever its amount.
    if (isReturn) return MakeTerminalRequest(settings.IngenicoAtgr, kReturnAmountText, currency);
    return MakeTerminalRequest(settings.IngenicoPardosana, SaleAmountText(amount), currency);
}

// Only 0 to 7 count as approved; a negative result or one above 7 is a refusal.
bool ApprovedResult(int result) { return result >= 0 && result <= 7; }

QStringList ReadSlipLines() {
    const QString file = QString::fromStdString(platform::mappedFile(kArccomSlipFile).string());
    return LoadReportFile(file).value_or(QStringList());
}

QString PaymentFailedText(const QStringList& slipLines) {
    QString text = kPaymentFailedMessage;
    for (const QString& line : slipLines) text += line + '\n';
    return text;
}

ArccomTerminal::ArccomTerminal(TPrintClass& printer, std::function<void()> annulAndEnd)
    : print_(printer), annulAndEnd_(std::move(annulAndEnd)) {}

int ArccomTerminal::LoadArccomDll() {
    // Cleared first, so after a failed load ProcessOw returns -1 instead of calling an old entry.
    entry_ = nullptr;
    if (!library_.load(kArccomLibrary)) {
        platform::ui::showMessage(kArccomMissingMessage);
        return -1;
    }
    entry_ = reinterpret_cast<ProcessOwFunction>(library_.symbol(kArccomEntry));
    return entry_ ? 0 : -1;
}

int ArccomTerminal::ProcessOw(TerminalRequest& request) { return entry_ ? entry_(request.data()) : -1; }

void ArccomTerminal::FreeLibrary() {
    entry_ = nullptr;
    library_.unload();
}

void ArccomTerminal::PrintIngenicoCeks(int copy) { PrintSlip(copy, false); }

void ArccomTerminal::PrintSlip(int copy, bool charged) {
    QStringList kept;
    for (const QString& line : ReadSlipLines()) {
        print_.DrukaUzAbam(line, 1);
        kept.append(line);
    }
    print_.DrukaUzCeka(kClosingFeed, true, 2);
    kept.append(kClosingFeed);
    SaveReportFile(KartesCeksFile(copy), kept);
    // A header that prints ends here; otherwise an uncharged slip annuls the receipt and ends the
    // program, while a charged one keeps the receipt with a message.
    if (print_.DrukaCekaGalvu() >= 0) return;
    if (!charged) return annulAndEnd_();
    platform::ui::showMessage(kPaidReceiptReprintMessage);
}

bool ArccomTerminal::ChargeCardRow(const OutsideTerminalSettings& settings, bool isReturn, double amount,
                                   const CardRequestHooks& hooks) {
    // Without the library no terminal took the money: the row is not paid, as for a refusal.
    if (LoadArccomDll() < 0) {
        // Freed even though the load failed, so the next row starts from an unloaded library.
        FreeLibrary();
        platform::ui::showMessage(PaymentFailedText({}));
        return false;
    }
    TerminalRequest request = CardRowRequest(settings, isReturn, amount);
    // A caller that could not record the request stops it before the terminal is asked, so no
    // money moves.
    if (hooks.sending && !hooks.sending()) {
        FreeLibrary();
        platform::ui::showMessage(kCardRequestNotRecorded);
        return false;
    }
    const int result = ProcessOw(request);
    // Reached whatever the result, once the library has answered.
    ReachClosingStep("card-answered");
    const bool charged = ApprovedResult(result);
    if (charged && hooks.approved) hooks.approved();
    // Copy 1 prints for an approval and a refusal alike; copy 2 only for an approval.
    PrintSlip(1, charged);
    if (charged) {
        PrintSlip(2, true);
        FreeLibrary();
        return true;
    }
    FreeLibrary();
    platform::ui::showMessage(PaymentFailedText(ReadSlipLines()));
    return false;
}
