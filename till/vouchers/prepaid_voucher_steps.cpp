#include "prepaid_voucher_steps.h"

#include "card_request.h"
#include "closing_steps.h"
#include "pending_receipt.h"
#include "pending_vouchers.h"
#include "prepaid_ref.h"
#include "razevedu_client.h"
#include "receipt.h"
#include "receipt_state.h"
#include "recovery_messages.h"
#include "untold_messages.h"
#include "voucher_receipt.h"

#include "printclass.h"
#include "ui_services.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace {

void say(const QString& text) { platform::ui::showMessage(text); }

std::filesystem::path pendingFile() { return std::filesystem::current_path() / kPendingReceiptFile; }

bool keep(const std::vector<PendingVoucher>& kept) { return KeepPendingVouchers(pendingFile(), kept); }

// A top-up of a receipt that is not counted, issued or asked for with its answer lost: its
// cancellation on the terminal is the cashier's to make, as the till cancels only card payments
// there. Each is on record for a person, by its request, before the receipt's record goes with
// the top-ups: a till ended before the cashier has seen it tells it at its next start.
QStringList keepTopUpsUntold(const std::vector<PendingVoucher>& kept) {
    QStringList told;
    for (const PendingVoucher& v : kept) {
        if (!v.topUp) continue;
        QString text;
        if (!v.reference.isEmpty()) text = TopUpOfAnnulledReceipt(v.reference);
        else if (v.asked) text = TopUpUnanswered(v.amount);
        if (text.isEmpty()) continue;
        KeepUntold(pendingFile().parent_path(), v.transactionId, text);
        told << text;
    }
    return told;
}

std::size_t keptIndex(const std::vector<PendingVoucher>& kept, const QString& reservation) {
    return std::size_t(std::find_if(kept.begin(), kept.end(), [&](const PendingVoucher& k) { return k.reservation == reservation; }) -
                       kept.begin());
}

bool topsUpOnTerminal(const VoucherSettings& s) { return TopsUpOnTerminal(s.PrepaidServVeids, s.EFT); }

// Asks the service to cancel kept voucher i, on record before it is asked, then drops it from the
// record. After a kill in between the next start asks once more, and only the service's answer
// tells whether the first request went through.
bool cancelKept(std::vector<PendingVoucher>& kept, std::size_t i, RazeveduClient& service,
                QString (RazeveduClient::*cancel)(const QString&)) {
    const bool again = kept[i].cancelling;
    kept[i].cancelling = true;
    keep(kept);
    const QString& reservation = kept[i].reservation;
    const bool done = again ? service.cancelAgain(reservation, cancel) : !(service.*cancel)(reservation).isEmpty();
    ReachClosingStep("voucher-cancelled");
    kept.erase(kept.begin() + std::ptrdiff_t(i));
    keep(kept);
    return done;
}

// The receipt's voucher lines in receipt order.
std::vector<TCekaRinda*> voucherLines(TCekasStavoklis& ceks) {
    std::vector<TCekaRinda*> lines;
    for (int i = 0; i < ceks.RinduSkaits; ++i)
        if (IsVoucherLine(ceks.CekaRindas[std::size_t(i)].Nodala)) lines.push_back(&ceks.CekaRindas[std::size_t(i)]);
    return lines;
}

// A voucher the open return gives back: the sold row its return by number brought it from (0: a
// voucher of no receipt's) and the reference that row keeps.
struct ReturnedVoucher {
    int row = 0;
    QString reference;
};

// The vouchers the open return gives back: each sold row whose voucher lines still come to more
// than nothing, in the order of the rows.
std::vector<ReturnedVoucher> returnedVouchers(TCekasStavoklis& ceks) {
    std::map<int, std::pair<double, QString>> rows;  // by the sold row
    for (const TCekaRinda* line : voucherLines(ceks)) {
        auto& [units, reference] = rows[line->AtgrIsn];
        units += line->Daudzums * line->Iepakojums;
        if (reference.isEmpty() && line->AtgrIsn > 0) reference = line->PrepaidAtbilde;
    }
    std::vector<ReturnedVoucher> vouchers;
    for (const auto& [isn, row] : rows)
        if (row.first > 0.0005) vouchers.push_back({isn, row.second});
    return vouchers;
}

// Marks the voucher lines of sold row `row` as asked to be cancelled (or, not asked after all, not).
void markCancelAsked(TCekasStavoklis& ceks, int row, bool asked) {
    for (TCekaRinda* line : voucherLines(ceks))
        if (line->AtgrIsn == row) line->VoucherCancelAsked = asked;
}

std::size_t returnedIndex(const std::vector<PendingVoucher>& kept, const QString& reference) {
    return std::size_t(std::find_if(kept.begin(), kept.end(),
                                    [&](const PendingVoucher& k) { return k.returned && k.reservation == reference; }) -
                       kept.begin());
}

}  // namespace

bool IsVoucherLine(int nodala) { return nodala >= 70 && nodala <= 99; }

QString VoucherNotCancelled(const QString& reference) {
    return QStringLiteral("ZUDEZO kupons %1 netika atcelts: tā nauda netiek atmaksāta !!!").arg(reference);
}

QString VoucherPurchaseCancelled(const QString& reservation) {
    return QStringLiteral("ZUDEZO kupona (rezervācija %1) kods netika saņemts: pirkums atcelts, atmaksājiet to pircējam !!!")
        .arg(reservation);
}

QString VoucherPurchaseNotCancelled(const QString& reservation) {
    return kUnknownOutcome + QStringLiteral("ZUDEZO kupona (rezervācija %1) kods netika saņemts un pirkumu atcelt "
                                            "neizdevās: atceliet to ZUDEZO sistēmā un atmaksājiet pircējam !!!")
                                 .arg(reservation);
}

QString TopUpUnanswered(double amount) {
    return kUnknownOutcome + QStringLiteral("Priekšapmaksas kartes pieprasījums %1 pārtraukts pirms termināļa atbildes: "
                                            "pārbaudiet terminālī, vai karte izsniegta, un atceliet to !!!")
                                 .arg(amount, 0, 'f', 2);
}

QString TopUpAnswerNotRecorded(const QString& reference) {
    return QStringLiteral("Nevarēju pierakstīt priekšapmaksas kartes %1 izsniegšanu: ja čeks netiek pabeigts, "
                          "atceliet to terminālī !!!")
        .arg(reference);
}

QString TopUpOfAnnulledReceipt(const QString& reference) {
    return kUnknownOutcome +
           QStringLiteral("Priekšapmaksas karte %1 izsniegta anulētam čekam: atceliet to terminālī !!!").arg(reference);
}

bool PrepaidVoucherSteps::ReserveVouchers() {
    settings_ = host_.Settings();
    if (settings_.PrepaidServVeids == 1) return host_.IsReturn() || ReserveWithDistributor();
    if (settings_.PrepaidServVeids == 2) return ReserveWithService();
    return !topsUpOnTerminal(settings_) || host_.IsReturn() || KeepTopUps();
}

bool PrepaidVoucherSteps::KeepTopUps() {
    // On record before the receipt is numbered: a start after a kill counts the receipt only when
    // the terminal confirmed every top-up of it.
    std::vector<PendingVoucher> kept;
    for (const TCekaRinda* line : voucherLines(host_.Ceks()))
        kept.push_back(
            {{}, line->PrepaidAtbilde, {}, !line->PrepaidAtbilde.isEmpty(), false, false, true, {}, RindasSumma(*line)});
    if (keep(kept) || kept.empty()) return true;
    // Unrecorded, no top-up may be sent, so the receipt is not numbered for them.
    say(kCardRequestNotRecorded);
    return false;
}

void PrepaidVoucherSteps::AfterPrinting() {
    settings_ = host_.Settings();
    if (host_.IsReturn()) return;
    // Only the payment-terminal control (kinds 1 and 2) issues top-ups; on another terminal kind
    // making its dialog could only fail and end the program before the printed receipt is
    // registered and stored.
    if (topsUpOnTerminal(settings_)) TopUpEachLine();
    if (settings_.PrepaidServVeids == 1) PrintWithDistributor();
    if (settings_.PrepaidServVeids == 2) BuyFromService();
}

void PrepaidVoucherSteps::TopUpEachLine() {
    std::vector<PendingVoucher> kept = LoadPendingVouchers(pendingFile());
    const std::vector<TCekaRinda*> lines = voucherLines(host_.Ceks());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TCekaRinda& line = *lines[i];
        // A line issued in an earlier try of this receipt keeps the terminal's reference and is
        // not topped up again.
        if (!line.PrepaidAtbilde.isEmpty()) continue;
        const bool onRecord = i < kept.size() && kept[i].topUp;
        // Money in flight from the moment the terminal may have it (not while the card dialog
        // waits for the cashier): a start that finds no answer kept has the cashier cancel it
        // there. One that cannot be put on record is not sent, and the receipt is annulled as
        // for a refused top-up.
        // Named by an ID of its own, on record with it before it may leave, so that the terminal's
        // records name the top-up a lost answer left for the cashier.
        CardRequestHooks hooks;
        hooks.transactionId = NewTransactionId();
        hooks.sending = [&] {
            if (!onRecord) return false;
            kept[i].asked = true;
            kept[i].transactionId = hooks.transactionId;
            return keep(kept);
        };
        // Refused, it is answered on record before its message waits for the cashier: a start
        // after a kill then knows nothing was issued, and has nobody check the terminal for it.
        hooks.refused = [&] {
            kept[i].asked = false;
            keep(kept);
        };
        const std::optional<IssuedTopUp> issued = host_.TopUpOnTerminal(line.Nodala, RindasSumma(line), hooks);
        ReachClosingStep("top-up-answered");
        const bool confirmed = issued && !issued->reference.isEmpty();
        if (onRecord) {
            // Refused, the hook above answered it; an answer lost on its way leaves it asked, as the
            // terminal may have issued it: the receipt's annulment has the cashier check there.
            if (confirmed) {
                kept[i].asked = false;
                kept[i].reference = issued->reference;
                kept[i].slip = issued->slip;
                kept[i].printed = false;
            }
            // The record still says asked: a start after a kill has the cashier check the
            // terminal, and the cashier is told now which top-up that is.
            if (!keep(kept) && confirmed) say(TopUpAnswerNotRecorded(issued->reference));
        }
        if (!confirmed) continue;
        line.PrepaidAtbilde = issued->reference;
        ReachClosingStep("top-up-confirmed");
        // The confirmed top-up is paid for: slips the printer failed on are printed by the next
        // start, which finishes the receipt.
        if (!host_.PrintTopUpSlips(issued->slip)) host_.EndForPrinter();
        if (onRecord) {
            kept[i].printed = true;
            keep(kept);
        }
    }
}

bool PrepaidVoucherSteps::TopUpsIssued() {
    if (host_.IsReturn() || !topsUpOnTerminal(settings_)) return true;
    const std::vector<TCekaRinda*> lines = voucherLines(host_.Ceks());
    return std::all_of(lines.begin(), lines.end(), [](const TCekaRinda* line) { return !line->PrepaidAtbilde.isEmpty(); });
}

QString PrepaidVoucherSteps::Distributor(const QString& method, const QStringList& arguments) {
    // Without the object there is no reply, which no step takes for a success.
    return host_.CallDistributor(method, arguments).value_or(QString());
}

bool PrepaidVoucherSteps::ReserveWithDistributor() {
    const std::vector<TCekaRinda*> lines = voucherLines(host_.Ceks());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TCekaRinda& line = *lines[i];
        line.PrepaidRef = GetPrepaidRef();
        line.PrepaidAtbilde = Distributor("CodeSellRequestReserve",
                                          {line.PrepaidRef, line.Artikuls, QString::number(line.Nodala),
                                           QString::number(VoucherCents(line.Cena, line.Atlaide)), QStringLiteral("EUR")});
        if (line.PrepaidAtbilde.contains(QStringLiteral("OK,"))) continue;
        say(kSanitexErrorLead + DistributorErrorText(line.PrepaidAtbilde) + kSanitexCannotClose);
        for (std::size_t j = 0; j < i; ++j) Distributor("CodeSellRequestCancel", {lines[j]->PrepaidRef, lines[j]->PrepaidAtbilde});
        return false;
    }
    return true;
}

bool PrepaidVoucherSteps::CancelReturnedVouchers(const std::function<bool()>& keepReturn) {
    settings_ = host_.Settings();
    if (settings_.PrepaidServVeids != 2 || !host_.IsReturn()) return true;
    const std::vector<ReturnedVoucher> vouchers = returnedVouchers(host_.Ceks());
    if (std::any_of(vouchers.begin(), vouchers.end(), [](const ReturnedVoucher& v) { return v.reference.isEmpty(); })) {
        say(kVoucherOnlyByItsReceipt);
        return false;
    }
    RazeveduClient service(settings_.ZudezoClientID, settings_.ZudezoPasword, settings_.ZudezoUserID);
    std::vector<PendingVoucher> kept = LoadPendingVouchers(pendingFile());
    for (const auto& [row, reference] : vouchers) {
        std::size_t i = returnedIndex(kept, reference);
        // Cancelled by an earlier try of this return (or before a start that reopened it).
        if (i < kept.size() && !kept[i].reference.isEmpty()) continue;
        // Asked before with no answer kept: the service's answer now tells whether that went through.
        const bool again = i < kept.size();
        if (!again) kept.push_back({.reservation = reference, .cancelling = true, .returned = true});
        i = returnedIndex(kept, reference);
        // Once asked, the service may cancel it: the return keeps its lines as they are, on record
        // with it.
        markCancelAsked(host_.Ceks(), row, true);
        if (!keep(kept) || !keepReturn()) {
            // Not asked: a new one leaves the record and the lines as they were.
            if (!again) {
                kept.pop_back();
                keep(kept);
                markCancelAsked(host_.Ceks(), row, false);
            }
            say(kVoucherCancelNotRecorded);
            return false;
        }
        ReachClosingStep("voucher-return-asked");
        const QString answer = again ? (service.cancelAgain(reference, &RazeveduClient::cancelTransaction) ? reference : QString())
                                     : service.cancelTransaction(reference);
        // Refused or lost: it stays asked for on record, and the next try asks again.
        if (answer.isEmpty()) {
            say(VoucherNotCancelled(reference));
            return false;
        }
        kept[i].reference = answer;
        kept[i].cancelling = false;
        keep(kept);
        ReachClosingStep("voucher-return-cancelled");
    }
    return true;
}

bool PrepaidVoucherSteps::ReturnedVouchersCancelled() {
    if (!host_.IsReturn()) return false;
    return ReturnedVoucherCancelled(LoadPendingVouchers(pendingFile()));
}

bool PrepaidVoucherSteps::ReserveWithService() {
    // A return's vouchers were cancelled before its money went back.
    if (host_.IsReturn()) return true;
    RazeveduClient service(settings_.ZudezoClientID, settings_.ZudezoPasword, settings_.ZudezoUserID);
    const std::vector<TCekaRinda*> lines = voucherLines(host_.Ceks());
    // A sale's reservations are on record as they are made, so that a start after a kill cancels
    // those no receipt bought. One whose answer was lost is not: the service knows it only by the
    // reference it did not hand over, so it stays open there unbought and the till cannot cancel it.
    std::vector<PendingVoucher> kept;
    keep(kept);
    for (TCekaRinda* line : lines) {
        line->PrepaidRef = GetPrepaidRef();
        line->PrepaidAtbilde = service.reserveVoucher(line->Artikuls);
        if (!line->PrepaidAtbilde.isEmpty()) {
            kept.push_back({line->PrepaidAtbilde, {}, {}, false});
            keep(kept);
            ReachClosingStep("voucher-reserved");
            continue;
        }
        say(kZudezoReserveFailed);
        ReleaseKept(kept);
        return false;
    }
    return true;
}

void PrepaidVoucherSteps::ReleaseKept(std::vector<PendingVoucher>& kept) {
    RazeveduClient service(settings_.ZudezoClientID, settings_.ZudezoPasword, settings_.ZudezoUserID);
    for (std::size_t i = 0; i < kept.size();) {
        const PendingVoucher& v = kept[i];
        // An open return's voucher stays for the return, which pays its money; the top-ups stay on
        // record for the receipt's recovery; a voucher bought stays too (only a paid receipt buys,
        // and it keeps its code).
        if (v.returned || v.topUp || !v.reference.isEmpty()) ++i;
        else cancelKept(kept, i, service, &RazeveduClient::cancelVoucherReservation);
    }
}

void PrepaidVoucherSteps::ReleaseReservations() {
    settings_ = host_.Settings();
    std::vector<PendingVoucher> kept = LoadPendingVouchers(pendingFile());
    // The receipt stays open: a top-up already issued stays on its line for the next try.
    ReleaseKept(kept);
}

void PrepaidVoucherSteps::PrintLines(const QString& text) {
    TPrintClass* printer = host_.Printer();
    if (!printer) return;
    for (const QString& line : VoucherTextLines(text)) printer->DrukaUzCeka(line, false, 1);
}

bool PrepaidVoucherSteps::FinishVoucherPrint() {
    TPrintClass* printer = host_.Printer();
    if (!printer) return true;
    printer->DrukaUzCeka(QStringLiteral("\n\n\n\n\n"), false, 1);
    return printer->DrukaCekaGalvu() >= 0;
}

void PrepaidVoucherSteps::PrintWithDistributor() {
    for (TCekaRinda* line : voucherLines(host_.Ceks())) {
        const QString reply = Distributor("CodeSellRequestPrint", {line->PrepaidRef, line->PrepaidAtbilde});
        if (reply.contains(QStringLiteral("OK"))) {
            PrintLines(reply.mid(3));
            // The voucher is sold and the receipt paid: never annulled for the printer.
            if (!FinishVoucherPrint()) host_.EndForPrinter();
            continue;
        }
        const QString cancelReply = Distributor("CodeSellRequestCancel", {line->PrepaidRef, reply.mid(2)});
        say(kSanitexErrorLead + DistributorErrorText(cancelReply));
    }
}

void PrepaidVoucherSteps::BuyFromService() {
    std::vector<PendingVoucher> kept = LoadPendingVouchers(pendingFile());
    QStringList told;
    for (TCekaRinda* line : voucherLines(host_.Ceks())) {
        const std::size_t i = keptIndex(kept, line->PrepaidAtbilde);
        if (i == kept.size()) {
            // Not on record (the file could not be written): bought and printed all the same.
            kept.push_back({line->PrepaidAtbilde, {}, {}, false});
        }
        if (!BuyKept(kept, i, told)) {
            line->PrepaidAtbilde.clear();
            continue;
        }
        line->PrepaidAtbilde = kept[i].reference;
        PrintKept(kept, kept[i]);
    }
    for (const QString& text : told) say(text);
}

bool PrepaidVoucherSteps::BuyKept(std::vector<PendingVoucher>& kept, std::size_t i, QStringList& told) {
    RazeveduClient service(settings_.ZudezoClientID, settings_.ZudezoPasword, settings_.ZudezoUserID);
    if (!kept[i].cancelling) {
        // The reservation on record stands for the purchase asked for: a start that finishes the
        // paid receipt asks again, and the code is on record the moment it arrives.
        QString receipt;
        const QString reference = service.buyReservedVoucher(kept[i].reservation, receipt);
        ReachClosingStep("voucher-answered");
        if (!reference.isEmpty()) {
            kept[i].reference = reference;
            kept[i].receipt = receipt;
            keep(kept);
            ReachClosingStep("voucher-bought");
            return true;
        }
        say(kZudezoBuyFailed);
    }
    // No code: an answer lost on the way (or a buy asked again after a kill, which the service
    // refuses once it sold the voucher) may leave the purchase standing, and the service hands
    // out no code for it afterwards, so it is cancelled there.
    const QString reservation = kept[i].reservation;
    const bool cancelled = cancelKept(kept, i, service, &RazeveduClient::cancelTransaction);
    told << (cancelled ? VoucherPurchaseCancelled(reservation) : VoucherPurchaseNotCancelled(reservation));
    return false;
}

void PrepaidVoucherSteps::PrintKept(std::vector<PendingVoucher>& kept, PendingVoucher& v) {
    if (v.printed) return;
    // The code (or a top-up's slips) is printed once wholly: a printer that fails leaves it for
    // the next start, which finishes the paid receipt.
    const bool printed = v.topUp ? host_.PrintTopUpSlips(v.slip) : PrintServiceReceipt(v.reference, v.receipt);
    if (!printed) host_.EndForPrinter();
    v.printed = true;
    keep(kept);
    ReachClosingStep("voucher-printed");
}

QString PrepaidVoucherSteps::FinishPending(bool receiptPaid) {
    settings_ = host_.Settings();
    std::vector<PendingVoucher> kept = LoadPendingVouchers(pendingFile());
    if (kept.empty()) return {};
    // A receipt finished as paid paid for its vouchers: what it reserved is bought now, and every
    // code bought is printed once. Any other receipt is annulled or never was: its reservations
    // not bought are cancelled.
    if (!receiptPaid) {
        const QStringList told = keepTopUpsUntold(kept);
        ReleaseKept(kept);
        return told.join(u'\n');
    }
    QStringList told;
    for (std::size_t i = 0; i < kept.size();) {
        if (kept[i].returned) {
            ++i;
            continue;
        }
        if (!kept[i].topUp && kept[i].reference.isEmpty() && !BuyKept(kept, i, told)) continue;  // no longer on record
        PrintKept(kept, kept[i]);
        ++i;
    }
    return told.join(u'\n');
}

bool PrepaidVoucherSteps::PrintServiceReceipt(const QString& reference, const QString& receipt) {
    TPrintClass* printer = host_.Printer();
    if (!printer) return true;
    printer->DrukaUzCeka(QStringLiteral("Reference Nr:"), false, 1);
    printer->DrukaUzCeka(reference, false, 1);
    for (const QString& line : VoucherTextLines(receipt)) {
        const VoucherPrintItem item = ReadVoucherReceiptLine(line);
        if (item.kind == VoucherPrintItem::Logo) {
            const auto& logos = settings_.ZudezoLogo;
            const auto logo = item.text.isEmpty() ? logos.end() : std::find(logos.begin(), logos.end(), item.text);
            if (logo == logos.end())
                say(kUnknownLogo + item.text);
            else
                printer->DrukaZudezoLogo(int(logo - logos.begin()));
        } else if (item.kind == VoucherPrintItem::Barcode) {
            printer->DrukaZudezoEAN(item.text);
        } else {
            printer->DrukaUzCeka(item.text, false, 1);
        }
    }
    return FinishVoucherPrint();
}
