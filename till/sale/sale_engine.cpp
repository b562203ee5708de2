#include "sale_engine.h"

#include "payment_text.h"
#include "pending_receipt.h"
#include "recovery_messages.h"

#include "fmproc.h"
#include "printclass.h"
#include "realiz_rows.h"
#include "receipt_list.h"
#include "receipt_number.h"
#include "receipt_printing.h"
#include "receipt_return.h"
#include "receipt_store.h"
#include "text_format.h"

#include "closing_steps.h"
#include "clock.h"
#include "ui_services.h"

#include <algorithm>

using namespace sale_messages;

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyGrave = 96;
constexpr int kNotFoundBeeps = 5;
constexpr int kBeepPauseMs = 500;

bool PrepaidNodala(int nodala) { return nodala >= 70 && nodala <= 79; }

// The goods of a receipt line, as a take-back of it by a code of `iepakojums` units books them.
TAtrastaPrece TakenBackGoods(const TCekaRinda& line, double iepakojums) {
    TAtrastaPrece p;
    p.Artikuls = line.Artikuls;
    p.Nosaukums = line.Nosaukums;
    p.Mervieniba = line.Mervieniba;
    p.Cena = line.Cena;
    p.Iepakojums = iepakojums;
    p.Nodala = line.Nodala;
    p.Tara = line.Tara;
    return p;
}

// The entry takes something off the open receipt: its last line voided, the receipt annulled, or
// a line taken back, in a sale or a return (a return by number's line left out is one).
bool TakesOff(const ItemEntry& e, double quantity, int lines) {
    if (lines == 0) return false;
    if (e.Kind == EntryKind::VoidLast || e.Kind == EntryKind::Annul) return true;
    return e.Kind == EntryKind::Item && quantity < 0;
}

QDate Today() {
    const auto now = platform::localNow();
    return QDate(now.year, now.month, now.day);
}

}  // namespace

QString DisplejaRinda(double quantity, double price, double amount, int priceDecimals) {
    return FormatC(QStringLiteral("%6.3fx%6.") + QString::number(priceDecimals) + QStringLiteral("f=%6.2f"), {quantity, price, amount});
}

SaleEngine::SaleEngine(SaleWindow& window) : w_(window) {}

SaleEngine::~SaleEngine() = default;

VoucherSteps& SaleWindow::Vouchers() {
    static VoucherSteps none;
    return none;
}

void SaleEngine::edArtikulsKeyPress(int& key) {
    // An annulment still waiting is finished before anything more goes onto the receipt: the next
    // receipt never takes on its lines.
    if ((key == '/' || key == kKeyEnter || key == kKeyGrave) && !FinishWaitingAnnulment()) return;
    if (key == '/') {
        if (w_.Ceks().RinduSkaits == 0) return;
        w_.PaymentKey(key);
    }
    if (key != kKeyEnter && key != kKeyGrave) return;
    if (key == kKeyGrave) key = 0;
    EnterText();
}

std::optional<TAtrastaPrece> SaleEngine::FindPrece(const QString& code, double quantity) {
    if (!lookup_) lookup_ = std::make_unique<TPrecuMekletajs>(w_.PosDb());
    return lookup_->FindPrece({code, quantity, w_.Ceks().OpenLines(), w_.SaleMode() == 0, Today()});
}

void SaleEngine::ClearPreviousReceipt() {
    TCekasStavoklis& r = w_.Ceks();
    r.CekaSumma = 0;
    r.Sanemts = 0;
    w_.ClearReceiptLists();
    ShowSummas();
    if (TPrintClass* printer = w_.Printer()) {
        printer->ClearDispleju();
        printer->PrintDemoUzDispleja();
    }
}

void SaleEngine::Tail() {
    ShowSummas();
    w_.SetEntryText(QString());
}

void SaleEngine::EnterText() {
    TCekasStavoklis& r = w_.Ceks();
    const SaleSettings s = w_.Iestatijumi();
    const ItemEntry e = ParseItemEntry(w_.EntryText(), s.Svari);

    if (e.StarMinus) return w_.ShowDialog(kZvaigzneMinuss);
    if (r.LinesFixed() && (e.Kind == EntryKind::Item || e.Kind == EntryKind::VoidLast))
        return w_.ShowPazinojums(kRindasNemainamas);
    // A return by receipt number holds that receipt's goods alone: its lines may be taken back or
    // voided, but nothing it did not sell goes onto it.
    if (r.returnedReceipt > 0 && e.Kind == EntryKind::Item && e.TakenBack <= 0) return w_.ShowPazinojums(kCitasPreces);
    // A label's weight replaces a typed quantity: a take-back typed before one names no goods the
    // lines hold.
    if (e.TakenBack > 0 && e.Label) return w_.ShowDialog(kAtgrieztNedrikst);
    if (r.Sanemts > 0) ClearPreviousReceipt();

    // An empty field is no discount; anything else is a number, or refused: "nan" or "0x10" taken
    // as none would sell at a price the cashier did not mean.
    double atlaide = 0;
    if (const QString typed = w_.DiscountText(); !typed.trimmed().isEmpty()) {
        const EntryNumber read = ReadEntryNumber(typed, NumberField::Discount);
        if (!read.value) {
            w_.ShowPazinojums(read.refusal);
            w_.FocusDiscount();
            return;
        }
        atlaide = *read.value;
    }
    if (const QString refused = DiscountRefusal(atlaide, s.MaxAtlaide); !refused.isEmpty()) {
        w_.ShowPazinojums(refused);
        // Above the cashier's maximum the cashier mends the field.
        if (refused == kAtlaideKasierim) w_.FocusDiscount();
        return;
    }
    if (e.Semicolon) return w_.ShowPazinojums(kSemikols);
    // A quantity that is not a number is refused, never taken as 1.
    if (!e.QuantityError.isEmpty()) return w_.ShowPazinojums(e.QuantityError);
    double daudzums = e.Daudzums;
    // The rights guard the item field whatever road its text came by (the keys, the keypad, a
    // return by number, a driving program's lines).
    if (const QString refused = RightRefusal(s.rights, CashierRight::Returns); !refused.isEmpty()) {
        if (daudzums < 0) return w_.ShowDialog(refused);
        if (e.Kind == EntryKind::Item && w_.SaleMode() == 1) return w_.ShowPazinojums(refused);
    }
    if (const QString refused = RightRefusal(s.rights, CashierRight::Delete);
        !refused.isEmpty() && TakesOff(e, daudzums, r.RinduSkaits))
        return w_.ShowPazinojums(refused);

    switch (e.Kind) {
    case EntryKind::Payment:
        if (w_.EnterPayment(e.LineText)) Tail();
        return;
    case EntryKind::Annul:
        if (!CancelStandingCharges()) return Tail();
        AnuletCeku();
        return Tail();
    case EntryKind::VoidLast:
        if (r.RinduSkaits == 0) return w_.ShowPazinojums(kNesapratu);
        if (!AnuletRindinu()) return w_.ShowPazinojums(kPilnsCeks);
        return Tail();
    case EntryKind::Nothing:
        return Tail();
    case EntryKind::Item:
        break;
    }
    if (e.Label && !e.LabelError.isEmpty()) return w_.ShowDialog(e.LabelError);
    // A typed price that is not a number is refused, never taken as 0.01 or the item's own.
    if (!e.PriceError.isEmpty()) return w_.ShowPazinojums(e.PriceError);

    // Whatever road the line came by (typed, a driving program's, an order's, the item table's own
    // price): money comes off a receipt only as a take-back quantity, which the return check
    // bounds, or as a discount. A negative price would pay out what the receipt never took in.
    if (e.TypedPrice && e.Cena < 0) return w_.ShowPazinojums(w_.SaleMode() == 1 ? kNegativaCenaAtgriesana : kNegativaCena);
    TAtrastaPrece p;
    bool nedotAtlaidi = false;
    std::optional<long long> takenBackCents;
    int atgrIsn = 0;
    if (daudzums < 0) {
        // The code typed says what comes back: a box's code boxes, the unit's code units, of the
        // goods the lines hold. A code no item has is a line's own ("---" at a typed price).
        std::optional<TAtrastaPrece> typed;
        try {
            typed = FindPrece(e.Artikuls, daudzums);
        } catch (const ItemLookupError& error) {
            return w_.ShowDialog(QString::fromStdString(error.what()));
        }
        const double iepakojums = typed ? typed->Iepakojums : 1.0;
        // A take-back takes back what the receipt sold, at that line's own price and discount: a
        // typed price or discount other than the line's would pay out what the receipt never took.
        const TakeBack back = FindTakeBack(-daudzums * iepakojums, typed ? typed->Artikuls : e.Artikuls,
                                           e.TypedPrice ? std::optional(e.Cena) : std::nullopt, atlaide, r.OpenLines());
        if (back.refusal == TakeBackRefusal::Quantity) return w_.ShowDialog(kAtgrieztNedrikst);
        if (back.refusal == TakeBackRefusal::PriceOrDiscount) return w_.ShowPazinojums(kAtgrieztCitaCena);
        // On a return by receipt number each take-back names the receipt's row it takes back, and
        // takes back no more than that row's lines hold.
        if (r.returnedReceipt > 0) {
            const std::optional<int> row = RowTakenBack(-daudzums * iepakojums, back.line, r.OpenLines());
            if (!row) return w_.ShowDialog(kAtgrieztNedrikst);
            atgrIsn = *row;
        }
        p = TakenBackGoods(back.line, iepakojums);
        atlaide = back.line.Atlaide;
        nedotAtlaidi = back.line.NedotAtlaidi;
        takenBackCents = back.cents;
    } else {
        std::optional<TAtrastaPrece> prece;
        try {
            prece = FindPrece(e.Artikuls, daudzums);
        } catch (const ItemLookupError& error) {
            // What the application's error handler would show; the receipt and the field stay.
            return w_.ShowDialog(QString::fromStdString(error.what()));
        }
        if (!prece && !e.TypedPrice) {
            for (int i = 0; i < kNotFoundBeeps; ++i) {
                w_.Beep();
                platform::clock().sleepMs(kBeepPauseMs);
            }
            w_.ShowVaiParbaudijat(kParbaudijatCaption, ArtikulsNavAtrasts(e.Artikuls));
            w_.SetEntryText(QString());
            return;
        }
        if (prece) {
            p = *prece;
        } else {
            p.Artikuls = e.Artikuls;
            p.Nodala = s.NeatrastaPreceNodala;
            p.Iepakojums = 1.0;
            p.Mervieniba = QStringLiteral(" ");
            p.Nosaukums = QStringLiteral("---");
        }
        if (e.TypedPrice) p.Cena = e.Cena;
        // A typed price of 0 (or -0) makes a line of 0.00 as 0.004 does: goods leave for nothing
        // by a slip of the keys. An item the table prices 0.00 is sold as it is.
        if (e.TypedPrice && p.Cena == 0) return w_.ShowPazinojums(kRindaBezSummas);
        if (p.Cena < 0) return w_.ShowPazinojums(w_.SaleMode() == 1 ? kNegativaCenaAtgriesana : kNegativaCena);
        if (e.Label && s.Svari.UzlimeIrSumma) {
            // The label's sum is what is charged: it becomes the quantity at the item's price. An
            // item without a price cannot say how much that is.
            if (p.Cena == 0) return w_.ShowPazinojums(kUzlimesSummaBezCenas);
            daudzums = e.LabelSumma / p.Cena;
        }
        if (!p.Warning.isEmpty() && !s.SilentMessage) w_.ShowVaiParbaudijat(kPrecesPazinojums, p.Warning);
        nedotAtlaidi = TakesNoDiscount(p);
        atlaide = ItemLineDiscount(p, atlaide);
    }

    // A promotion's percentage is a discount like a typed one: above 100 it would pay out.
    if (atlaide > 100 || atlaide < 0) return w_.ShowPazinojums(kAtlaidesRobezas);

    TCekaRinda line;
    line.Cena = p.Cena;
    line.Daudzums = daudzums;
    line.Iepakojums = p.Iepakojums;
    line.Artikuls = p.Artikuls;
    line.Atlaide = atlaide;
    line.Nosaukums = p.Nosaukums;
    line.Mervieniba = p.Mervieniba;
    line.Nodala = p.Nodala;
    line.Tara = p.Tara;
    line.NedotAtlaidi = nedotAtlaidi;
    line.TakenBackCents = takenBackCents;
    line.AtgrIsn = atgrIsn;
    line.ApmVeids = w_.PaymentKindNumber() + 1;
    if (RefusedLine(line)) return;
    if (r.RinduSkaits >= MaxCekaRindas) return w_.ShowPazinojums(kPilnsCeks);
    PutLine(line);
    Tail();
}

QString DiscountRefusal(double percent, double maxAtlaide) {
    if (percent > 100 || percent < 0) return kAtlaidesRobezas;
    if (percent > maxAtlaide) return kAtlaideKasierim;
    return {};
}

LineRefusal RefusedLineReason(const TCekaRinda& line, const QString& currency) {
    // A line's amount is bounded either way, a take-back's as a sale's, and the line as a whole
    // (before its discount too) is one the pending receipt's file holds: a line the file refused
    // would leave card money taken for it with nothing on record.
    if (!LineAmountWithinBounds(line) || !LineWithinRecordBounds(line)) return {SummaParLielu(currency)};
    if (RoundsToNothing(line.Cena, line.Daudzums * line.Iepakojums)) return {kRindaBezSummas};
    if (PrepaidNodala(line.Nodala) && line.Daudzums != 1.0) return {kPrepaidDaudzums, true};
    // A line below department 1 could be neither printed nor annulled.
    if (line.Nodala < 1) return {kNodalasNr};
    return {};
}

bool SaleEngine::RefusedLine(const TCekaRinda& line) {
    const LineRefusal refused = RefusedLineReason(line, w_.Iestatijumi().Druka.CekaValutaKods);
    if (!refused.message.isEmpty()) {
        if (refused.plainDialog) w_.ShowDialog(refused.message);
        else w_.ShowPazinojums(refused.message);
    } else if (w_.SaleMode() == 1 && line.Daudzums > 0 && IsVoucherDepartment(line.Nodala) &&
               w_.Iestatijumi().topUpsOnTerminal) {
        // A top-up the terminal issued comes back only by its cancellation there, which the till
        // cannot ask for: no money goes back for it.
        w_.ShowPazinojums(kTopUpNotReturned);
    } else {
        return false;
    }
    return true;
}

void SaleEngine::PutLine(const TCekaRinda& line) {
    TCekasStavoklis& r = w_.Ceks();
    r.CekaRindas[std::size_t(r.RinduSkaits)] = line;
    ++r.RinduSkaits;
    w_.SetStatusText(QString());
    if (TPrintClass* printer = w_.Printer()) {
        const double f = 1 - 0.01 * line.Atlaide;
        const double units = line.Daudzums * line.Iepakojums;
        printer->PrintUzDispleja(line.Nosaukums, DisplejaRinda(units, line.Cena * f, RindasSumma(line),
                                                               w_.Iestatijumi().Druka.CenasDecimalzimes));
    }
    RefreshPirkumuSaraksts();
}

bool SaleEngine::EnterStoredLines(std::span<const TCekaRinda> lines) {
    TCekasStavoklis& r = w_.Ceks();
    if (r.RinduSkaits + std::ssize(lines) > MaxCekaRindas) {
        w_.ShowPazinojums(kPilnsCeks);
        return false;
    }
    for (const TCekaRinda& line : lines)
        if (RefusedLine(line)) return false;
    if (r.Sanemts > 0) ClearPreviousReceipt();
    for (TCekaRinda line : lines) {
        line.ApmVeids = w_.PaymentKindNumber() + 1;
        PutLine(line);
    }
    Tail();
    return true;
}

bool SaleEngine::AnuletRindinu() {
    TCekasStavoklis& r = w_.Ceks();
    if (r.RinduSkaits >= MaxCekaRindas) return false;
    const TCekaRinda& last = r.CekaRindas[std::size_t(r.RinduSkaits - 1)];
    TCekaRinda copy;
    copy.Cena = last.Cena;
    copy.Daudzums = -last.Daudzums;
    copy.Iepakojums = last.Iepakojums;
    copy.Atlaide = last.Atlaide;
    copy.Artikuls = last.Artikuls;
    copy.Nosaukums = last.Nosaukums;
    copy.Mervieniba = last.Mervieniba;
    copy.Bonuss = last.Bonuss;
    copy.ApmVeids = last.ApmVeids;
    copy.Nodala = last.Nodala;
    copy.Tara = last.Tara;
    copy.NedotAtlaidi = last.NedotAtlaidi;
    if (last.TakenBackCents) copy.TakenBackCents = -*last.TakenBackCents;
    copy.AtgrIsn = last.AtgrIsn;
    r.CekaRindas[std::size_t(r.RinduSkaits)] = copy;
    ++r.RinduSkaits;
    RefreshPirkumuSaraksts();
    return true;
}

void SaleEngine::EndProgram(const QString& reason) {
    if (!reason.isEmpty()) w_.ShowDialog(reason);
    w_.ShowDialog(kDarbsTiekPartraukts);
    platform::ui::endProgram(1);
}

void SaleEngine::AnuletCeku() {
    TCekasStavoklis& r = w_.Ceks();
    if (r.RinduSkaits > 0 && !AnnulOpenReceipt()) return;
    r.CekaSumma = 0;
    r.Sanemts = 0;
    r.RinduSkaits = 0;
    r.returnedReceipt = 0;
    r.approvedCards.clear();
    r.annulmentWaits = false;
    w_.ClearReceiptLists();
    w_.ClearSaleScreen();
    ShowSummas();
}

bool SaleEngine::AnnulOpenReceipt() {
    TCekasStavoklis& r = w_.Ceks();
    if (!StoreUnstoredReceipt(w_.Vouchers())) return false;
    const SaleSettings s = w_.Iestatijumi();
    TPrintClass* printer = w_.Printer();
    TFMProc* fm = w_.FiscalMemory();
    if (!printer || !fm) {
        EndProgram(QString());
        return false;
    }
    if (!r.approvedCards.empty() && RefundedReturnOnRecord(std::filesystem::current_path() / kPendingReceiptFile))
        return RegisterRefundedReturn(*fm);
    // Money that cannot be taken back is never annulled away, whatever became of the lines: the
    // rest is paid, or, should the program end first, its next start leaves the refund to a person.
    double refunded = 0;
    for (const ApprovedCard& card : r.approvedCards)
        if (card.Summa < 0) refunded -= card.Summa;
    if (Cents(refunded) > 0) {
        const std::optional<PartRefund> part = ReturnRefundedInPart();
        w_.ShowPazinojums(kAtgriesanaNeanulejama + ReturnRestMessage(refunded, part ? part->rest : 0));
        return false;
    }
    // Nor is a voucher its service cancelled for the return: the customer is owed its money.
    if (w_.Vouchers().ReturnedVouchersCancelled()) {
        w_.ShowPazinojums(kVoucherReturnNotAnnulled);
        return false;
    }
    const bool print = !s.NedrukatAnuletosCekus;
    if (print) printer->AtverNaudasLadi();
    printer->ClearDispleju();
    printer->PrintDemoUzDispleja();

    const auto now = platform::localNow();
    PendingReceipt annulment;
    annulment.annulled = true;
    annulment.isReturn = w_.SaleMode() == 1;
    annulment.lines.assign(r.OpenLines().begin(), r.OpenLines().end());
    annulment.CekaSumma = r.CekaSumma;
    annulment.approvedCards = r.approvedCards;
    annulment.rows.Datums = QDate(now.year, now.month, now.day);
    annulment.rows.Laiks = RealizLaiks(now.hour, now.minute, now.second);
    annulment.rows.KlKods = w_.CustomerListKey();
    annulment.rows.Kasieris = s.Kasieris;
    // On record with its number before anything of it is printed, as a receipt's close is: the
    // pending file, then the marker, alongside the counter. A till that stops from here on finishes
    // the annulment at its next start, and gives its card money back once.
    const std::filesystem::path file = std::filesystem::current_path() / kPendingReceiptFile;
    const ReceiptNumber number = TakeReceiptNumber(*fm, [&](int taken) {
        annulment.number = taken;
        annulment.rows.CekaNr = taken;
        return SavePendingReceipt(file, annulment) && WriteReceiptMarker(*fm, {taken, ClosingStep::Numbered});
    });
    // Another program holds the fiscal memory past every wait (TFMProc has said so): nothing is
    // taken, and the receipt stays open until its annulment can be finished.
    if (number.Failure == ReceiptNumberFailure::Busy) {
        r.annulmentWaits = true;
        w_.ShowPazinojums(kAnulesanaGaida);
        return false;
    }
    if (!number.ok()) {
        EndProgram(number.Failure == ReceiptNumberFailure::NotANumber ? kCekaNrBojats : QString());
        return false;
    }
    ReachClosingStep("annulment-numbered");

    if (print) {
        const int result = PrintAnnulledReceipt(
            *printer, [&] { PrintCekaSakums(number.Numurs); }, r.OpenLines(), [&](const TCekaRinda& line) {
                return PrintCekaRinda(PrintedLineOf(line));
            });
        // The printer failed: whether the annulled receipt reached the paper is not known. It stays
        // on record, and the next start, with the printer back, prints it and finishes it.
        if (result == kPrintAnnulledPrinterFailed) {
            EndProgram(QString());
            return false;
        }
        // Otherwise the number is on paper (a line refused after it all the same): neither the
        // finishing below nor a start prints it again. The file says so whatever the fiscal memory
        // does; one the memory does not mark is told to the finishing below as well.
        annulment.annulmentPrinted = true;
        SavePendingReceipt(file, annulment);
        // The next receipt's header did not print: the till ends, and its next start finishes
        // the annulment.
        if (result == kPrintAnnulledHeaderFailed) {
            EndProgram(QString());
            return false;
        }
        // A line refused (its department) stopped the annulled receipt's printing.
        if (result <= 0) w_.SetStatusText(PrintStoppedStatus(number.Numurs, false, true));
        fm->FMWhileStoreBusy([&] { return WriteReceiptMarker(*fm, {number.Numurs, ClosingStep::Printed}); });
        ReachClosingStep("annulment-printed");
    }
    // The close's own finishing step: the card money given back (each cancellation on record as
    // asked for before it is sent), the rows stored as annulled, the marker cleared and the file
    // dropped.
    const ReceiptRecovery finished = FinishInterruptedReceipt(w_.Vouchers(), print);
    if (!finished.notes.isEmpty()) w_.ShowPazinojums(finished.notes);
    if (finished.outcome == ReceiptRecovery::Failed && !finished.storeRefusal.isEmpty()) {
        // Printed and its money given back: the sale window is done with it. Its marker and file
        // stay, and the next receipt or the next start stores its rows.
        r.unstoredNumber = number.Numurs;
        w_.ShowDialog(kStoreFailedMessage + finished.storeRefusal + QStringLiteral("\n\n") + AnuletaisSaglabasVelak(number.Numurs));
    } else if (finished.outcome == ReceiptRecovery::Failed) {
        // Not even that could be done: the next start finishes the annulment.
        EndProgram(finished.message);
        return false;
    }
    return true;
}

std::optional<PartRefund> SaleEngine::ReturnRefundedInPart() const {
    const TCekasStavoklis& r = w_.Ceks();
    if (r.RinduSkaits == 0 || w_.SaleMode() != 1 || r.approvedCards.empty()) return std::nullopt;
    if (RefundedReturnOnRecord(std::filesystem::current_path() / kPendingReceiptFile)) return std::nullopt;
    return PartRefunded(r.CekaSumma, r.approvedCards);
}

bool SaleEngine::RegisterRefundedReturn(TFMProc& fm) {
    TCekasStavoklis& r = w_.Ceks();
    double refunded = 0;
    for (const ApprovedCard& card : r.approvedCards) refunded += card.Summa;
    // Another program holds the fiscal memory past every wait (TFMProc has said so): the return
    // stays open, on record, until the store is free or the next start. Waited for before the
    // finishing starts, as an annulment's number is.
    const auto held = [&] {
        if (!fm.FMStoreBusy()) return false;
        r.annulmentWaits = true;
        w_.ShowPazinojums(kAnulesanaGaida);
        return true;
    };
    QString marker;
    if (!fm.FMWhileStoreBusy([&] { return fm.FMRead(kReceiptMarker, marker); }) && held()) return false;
    // The same finishing a start gives it: the number taken as the close takes one, the return
    // printed in full, counted and stored. From here on it is never annulled.
    w_.RegisteringRefundedReturn();
    const ReceiptRecovery finished = FinishInterruptedReceipt(w_.Vouchers());
    if (finished.outcome == ReceiptRecovery::Failed && held()) return false;
    const bool stored = finished.outcome == ReceiptRecovery::Finished;
    const bool storedLater = finished.outcome == ReceiptRecovery::Failed && finished.refusedAs == ReceiptRecovery::Finished;
    if (finished.outcome == ReceiptRecovery::Failed && !storedLater) {
        // Not even that could be done: the next start finishes it.
        EndProgram(finished.message);
        return false;
    }
    if (!stored && !storedLater) {
        // No day counter could take it: its refund stays paid out, as the message says.
        if (!finished.message.isEmpty()) w_.ShowPazinojums(finished.message);
        return true;
    }
    r.lastStored = finished.number;
    r.PedejaisCeks.IeprCekaRindas = IeprCekaRindas(r.OpenLines());
    w_.ShowPazinojums(JoinMessages({RefundedReturnRegistered(refunded, finished.number), finished.notes}));
    if (storedLater) {
        r.unstoredNumber = finished.number;
        w_.ShowDialog(kStoreFailedMessage + finished.storeRefusal + QStringLiteral("\n\n") + StoredLaterMessage(finished.number));
    }
    return true;
}

bool SaleEngine::CancelStandingCharges() {
    TCekasStavoklis& r = w_.Ceks();
    // Without a terminal the till can ask, the annulment gives the charge to a person, as before.
    if (r.RinduSkaits == 0 || w_.SaleMode() != 0 || !w_.CancelsCards()) return true;
    const std::filesystem::path file = std::filesystem::current_path() / kPendingReceiptFile;
    for (auto card = r.approvedCards.begin(); card != r.approvedCards.end();) {
        if (card->Summa <= 0) {
            ++card;
            continue;
        }
        // The open receipt's record, kept since the charge was approved: the cancellation is on
        // it the moment it may leave the till, the charge out of its approvals, so a till killed
        // before the answer is read asks no second cancellation and tells a person to check. One
        // that cannot be put on record is not sent: asked with nothing on record, the next start
        // would ask it again or book a charge given back.
        std::optional<PendingReceipt> open = LoadPendingReceipt(file);
        const ApprovedCard charge = *card;
        const auto index = card - r.approvedCards.begin();
        // Refused or never sent: the charge stands on the open receipt, as it was kept. A refusal
        // is on record the moment it is read, so a kill while its message waits for the cashier
        // leaves the charge standing, no cancellation in flight.
        const auto stands = [&] {
            if (!open || !open->cancelRequest) return;
            open->approvedCards = r.approvedCards;
            open->cancelRequest.reset();
            KeepApprovedCards(file, *open);
        };
        CardRequestHooks hooks;
        hooks.sending = [&] {
            if (!open) return false;
            open->approvedCards = r.approvedCards;
            open->approvedCards.erase(open->approvedCards.begin() + index);
            open->cancelRequest = charge;
            if (!KeepApprovedCards(file, *open)) return false;
            ReachClosingStep("walk-away-cancel-sent");
            return true;
        };
        hooks.refused = stands;
        const CardCancellation outcome = w_.CancelCard(charge, hooks);
        if (outcome == CardCancellation::NotCancelled) {
            stands();
            ShowSummas();
            w_.ShowPazinojums(ChargeNotCancelledMessage(r.StandingCharge(), r.CekaSumma - r.StandingCharge()));
            return false;
        }
        card = r.approvedCards.erase(r.approvedCards.begin() + index);
        if (outcome == CardCancellation::Unanswered) {
            // Sent and its answer lost: given back or not, it is settled as a start settles one it
            // finds asked with no answer, neither asked again nor kept on the receipt, and a person
            // checks the terminal. Booked as standing, it could be taken a second time as the rest.
            if (open) SettleUnansweredCancellation(*open, file);
            w_.ShowPazinojums(CancellationUnansweredMessage(charge.Summa));
            continue;
        }
        if (open) {
            open->approvedCards = r.approvedCards;
            open->cancelRequest.reset();
            KeepApprovedCards(file, *open);
        }
        ReachClosingStep("walk-away-cancelled");
    }
    return true;
}

bool SaleEngine::FinishWaitingAnnulment() {
    if (!w_.Ceks().annulmentWaits) return true;
    AnuletCeku();
    return w_.Ceks().RinduSkaits == 0;
}

bool SaleEngine::StoreUnstoredReceipt(VoucherSteps& vouchers) {
    TCekasStavoklis& r = w_.Ceks();
    if (r.unstoredNumber == 0) return true;
    // Nothing left when a report's finishing of pending receipts stored it meanwhile.
    if (FinishInterruptedReceipt(vouchers).outcome != ReceiptRecovery::Failed) {
        r.unstoredNumber = 0;
        return true;
    }
    w_.ShowPazinojums(NotYetStoredMessage(r.unstoredNumber));
    return false;
}

ReceiptRecovery SaleEngine::FinishInterruptedReceipt(VoucherSteps& vouchers, bool whollyPrinted) {
    TFMProc* fm = w_.FiscalMemory();
    TPrintClass* printer = w_.Printer();
    if (!fm || !printer)
        return {ReceiptRecovery::Failed, 0, RecoveryFailedMessage(fm ? RecoveryFault::Printer : RecoveryFault::FiscalMemory)};
    const std::filesystem::path folder = std::filesystem::current_path();
    QString vouchersTold;
    if (const std::optional<bool> paid = PendingReceiptIsPaid(*fm, folder / kPendingReceiptFile, whollyPrinted))
        vouchersTold = vouchers.FinishPending(*paid);
    const SaleSettings s = w_.Iestatijumi();
    RecoveryContext context{*fm, *printer, w_.PosDb(), folder, s.Druka,
                            !s.NedrukatAnuletosCekus, Today(), s.stock,
                            [this](const QString& text) { w_.ShowPazinojums(text); }, s.closing,
                            [this](const ApprovedCard& card, const CardRequestHooks& hooks) {
                                return w_.CancelCard(card, hooks);
                            }, whollyPrinted,
                            [this](int copy, const ApprovedCard& card) { w_.PrintCardSlip(copy, card); }};
    ReceiptRecovery recovery = ::RecoverPendingReceipt(context);
    // Balances to check are the shop's, not a driving program's: the cashier sees them in every mode.
    if (!recovery.stockToCheck.isEmpty()) w_.ShowDialog(recovery.stockToCheck);
    recovery.message = JoinMessages({recovery.message, vouchersTold});
    recovery.notes = JoinMessages({recovery.notes, vouchersTold});
    return recovery;
}

void SaleEngine::RefreshPirkumuSaraksts() {
    TCekasStavoklis& r = w_.Ceks();
    const TPirkumuSaraksts list = VeidotPirkumuSarakstu(r.OpenLines(), w_.Iestatijumi().EkrNosaukDivasRindas);
    r.CekaSumma = list.CekaSumma;
    w_.ShowReceiptList(list);
}

void SaleEngine::ShowSummas() {
    const TCekasStavoklis& r = w_.Ceks();
    // A return the terminal refunded part of shows its refund as the money given back so far, and
    // what is left to pay beside it.
    const std::optional<PartRefund> part = ReturnRefundedInPart();
    // A sale the terminal charged part of shows the charge as the money received so far, and
    // what is left to pay beside it, until its payment goes through or the charge is cancelled.
    const double charged = r.RinduSkaits > 0 && r.Sanemts == 0 ? r.StandingCharge() : 0;
    const double received = part ? part->refunded : charged > 0 ? charged : r.Sanemts;
    const double change = std::max(ChangeGiven(received, r.CekaSumma), 0.0);
    // The figures of a stored receipt stay on screen until the next entry, under its own captions
    // (the switch is back on sale by then); otherwise they are the open receipt's, of its mode.
    const bool closedFigures = r.RinduSkaits == 0 && (r.CekaSumma != 0 || r.Sanemts != 0);
    const bool returnFigures = closedFigures ? r.PedejaisCeks.Atgriesana : w_.SaleMode() == 1;
    w_.ShowSums(FixedText(r.CekaSumma, 7, 2), FixedText(received, 7, 2), FixedText(change, 7, 2), returnFigures);
    if (part) w_.SetStatusText(ReturnRestStatus(part->refunded, part->rest));
    else if (charged > 0) w_.SetStatusText(StandingChargeStatus(charged, r.CekaSumma - charged));
}

int SaleEngine::PrintCekaRinda(const PrintedLine& line) {
    if (line.Nodala < 1) {
        w_.ShowPazinojums(kNodalasNr);
        return -1;
    }
    TPrintClass* printer = w_.Printer();
    for (const QString& text : CekaRindasTeksts(w_.Iestatijumi().Druka, line)) printer->DrukaUzAbam(text, 1);
    return 1;
}

void SaleEngine::PrintCekaSakums(int number) {
    TPrintClass* printer = w_.Printer();
    // The head of a receipt that is not stored (an annulled one): the copy of the last receipt
    // keeps the head of the last stored receipt, whose lines it prints.
    LastReceipt notStored;
    PrintCekasGalvu(*printer, number, Today(), w_.SaleMode() == 1, KlientaDatuRindas(w_.Customer(), printer->RindasGarums),
                    notStored);
}
