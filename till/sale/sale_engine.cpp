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
    if (e.TakenBack > 0 && !TakeBackFits(e.TakenBack, e.Artikuls, r.OpenLines())) return w_.ShowDialog(kAtgrieztNedrikst);
    if (r.Sanemts > 0) ClearPreviousReceipt();

    double atlaide = ParseEntryNumber(w_.DiscountText()).value_or(0.0);
    if (atlaide > 100 || atlaide < 0) return w_.ShowPazinojums(kAtlaidesRobezas);
    if (atlaide > s.MaxAtlaide) {
        w_.ShowPazinojums(kAtlaideKasierim);
        w_.FocusDiscount();
        return;
    }
    if (e.Semicolon) return w_.ShowPazinojums(kSemikols);
    // A quantity that is not a number is refused, never taken as 1.
    if (!e.QuantityError.isEmpty()) return w_.ShowPazinojums(e.QuantityError);
    double daudzums = e.Daudzums;
    if (daudzums < 0 && !s.VarAtgreizt) return w_.ShowDialog(kNavTiesibuAtgriezt);

    switch (e.Kind) {
    case EntryKind::Payment:
        if (w_.EnterPayment(e.LineText)) Tail();
        return;
    case EntryKind::Annul:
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
    TAtrastaPrece p;
    if (prece) {
        p = *prece;
        if (p.Atlaide) atlaide = *p.Atlaide;
    } else {
        p.Artikuls = e.Artikuls;
        p.Nodala = s.NeatrastaPreceNodala;
        p.Iepakojums = 1.0;
        p.Mervieniba = QStringLiteral(" ");
        p.Nosaukums = QStringLiteral("---");
    }
    if (e.TypedPrice) p.Cena = e.Cena;
    // Whatever road the line came by (typed, a driving program's, an order's, the item table's own
    // price): money comes off a receipt only as a take-back quantity, which the return check
    // bounds, or as a discount. A negative price would pay out what the receipt never took in.
    if (p.Cena < 0) return w_.ShowPazinojums(kNegativaCena);
    if (!e.TypedPrice && p.Cena != 0 && s.Svari.UzlimeIrSumma && e.LabelSumma != 0) daudzums = e.LabelSumma / p.Cena;
    if (!p.Warning.isEmpty() && !s.SilentMessage) w_.ShowVaiParbaudijat(kPrecesPazinojums, p.Warning);
    if (p.NedotAtl == QStringLiteral("T")) atlaide = 0;

    // A promotion's percentage is a discount like a typed one: above 100 it would pay out.
    if (atlaide > 100 || atlaide < 0) return w_.ShowPazinojums(kAtlaidesRobezas);

    TCekaRinda line;
    line.Cena = p.Cena;
    line.Daudzums = daudzums;
    line.Iepakojums = p.Iepakojums;
    line.Artikuls = p.Artikuls;
    line.Atlaide = atlaide;
    line.Bonuss = 0;
    line.Nosaukums = p.Nosaukums;
    line.Mervieniba = p.Mervieniba;
    line.Nodala = p.Nodala;
    line.Tara = p.Tara;
    line.ApmVeids = w_.PaymentKindNumber() + 1;
    // A line's amount is bounded either way, a take-back's as a sale's, and the line as a whole
    // (before its discount too) is one the pending receipt's file holds: a line the file refused
    // would leave card money taken for it with nothing on record.
    if (!LineAmountWithinBounds(line) || !LineWithinRecordBounds(line))
        return w_.ShowPazinojums(SummaParLielu(s.Druka.CekaValutaKods));
    if (PrepaidNodala(p.Nodala) && daudzums != 1.0) return w_.ShowDialog(kPrepaidDaudzums);
    // A line below department 1 could be neither printed nor annulled.
    if (p.Nodala < 1) return w_.ShowPazinojums(kNodalasNr);
    if (r.RinduSkaits >= MaxCekaRindas) return w_.ShowPazinojums(kPilnsCeks);
    r.CekaRindas[std::size_t(r.RinduSkaits)] = line;
    ++r.RinduSkaits;

    w_.SetStatusText(QString());
    if (TPrintClass* printer = w_.Printer()) {
        const double f = 1 - 0.01 * atlaide;
        printer->PrintUzDispleja(p.Nosaukums, DisplejaRinda(daudzums * p.Iepakojums, p.Cena * f,
                                                            double(RoundSumma(f * (p.Cena * daudzums * p.Iepakojums), 2)),
                                                            s.Druka.CenasDecimalzimes));
    }
    RefreshPirkumuSaraksts();
    Tail();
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
    r.AtgriesanaPecCeka = false;
    r.refundOnCard = false;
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
                return PrintCekaRinda({line.Nodala, line.Nosaukums, line.Cena, line.Daudzums * line.Iepakojums, line.Atlaide,
                                       line.Artikuls, line.Mervieniba, false});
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
        if (result <= 0) w_.SetStatusText(QStringLiteral("PrintAllCeks = ") + QString::number(result));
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
                            [this](const ApprovedCard& card, const std::function<void()>& sending) {
                                return w_.CancelCard(card, sending);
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
    const double received = part ? part->refunded : r.Sanemts;
    const double change = std::max(ChangeGiven(received, r.CekaSumma), 0.0);
    w_.ShowSums(FixedText(r.CekaSumma, 7, 2), FixedText(received, 7, 2), FixedText(change, 7, 2));
    if (part) w_.SetStatusText(ReturnRestStatus(part->refunded, part->rest));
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
