// Entering lines: the item field's keys and text, taken through the steps of line_entry_steps.h,
// and the lines a return by number brings.
#include "sale_engine.h"

#include "printclass.h"

#include "clock.h"

using namespace sale_messages;

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyGrave = 96;
// The not-found signal blocks for 5 beeps half a second apart, about 2.5 seconds in all.
constexpr int kNotFoundBeeps = 5;
constexpr int kBeepPauseMs = 500;

}  // namespace

void SaleEngine::edArtikulsKeyPress(int& key) {
    // An annulment still waiting is finished before anything more goes onto the receipt: the next
    // receipt never takes on its lines.
    if ((key == '/' || key == kKeyEnter || key == kKeyGrave) && !FinishWaitingAnnulment()) return;
    if (key == '/') {
        // "/" is ignored on an empty receipt; otherwise PaymentKey gets it and the check below
        // returns, so "/" never reaches EnterText.
        if (w_.Ceks().RinduSkaits == 0) return;
        w_.PaymentKey(key);
    }
    if (key != kKeyEnter && key != kKeyGrave) return;
    // `key` is by reference, so the caller gets 0 back for the grave key while Enter stays 13.
    if (key == kKeyGrave) key = 0;
    EnterText();
}

std::optional<TAtrastaPrece> SaleEngine::FindPrece(const QString& code, double quantity) {
    // Prepared on first use; if preparing throws ItemLookupError, lookup_ stays null and the next
    // call tries again.
    if (!lookup_) lookup_ = std::make_unique<TPrecuMekletajs>(w_.PosDb());
    // Sale mode 0 is passed as Pardosana, so any other mode looks items up without a promotion.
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
    const EntryStep<ItemEntry> entry = ReadEntry(w_.EntryText(), s.Svari);
    if (Refused(entry)) return;
    const ItemEntry& e = std::get<ItemEntry>(entry);
    if (Refused(CheckReceiptState(r, e))) return;
    // The first accepted entry after a paid receipt clears its totals and lists. Any refusal after
    // this point still leaves them cleared.
    if (r.Sanemts > 0) ClearPreviousReceipt();
    const EntryStep<double> discount = ReadEntryNumbers(e, w_.DiscountText(), s.MaxAtlaide);
    if (Refused(discount) || Refused(CheckRights(s.rights, e, w_.SaleMode(), r.RinduSkaits))) return;
    // Commands leave here, so they skip the item checks and the lookup below.
    if (e.Kind != EntryKind::Item) return EnterCommand(e.Kind, e.LineText);
    if (Refused(CheckItemEntry(e, w_.SaleMode()))) return;
    const EntryStep<FoundGoods> found =
        FindGoods(e, std::get<double>(discount), r, w_.SaleMode(), {s.NeatrastaPreceNodala, s.Svari.UzlimeIrSumma},
                  [this](const QString& code, double quantity) { return FindPrece(code, quantity); });
    if (Refused(found)) return;
    const TAtrastaPrece& goods = std::get<FoundGoods>(found).goods;
    // The item's warning is shown but does not stop the line.
    if (!goods.Warning.isEmpty() && !s.SilentMessage) w_.ShowVaiParbaudijat(kPrecesPazinojums, goods.Warning);
    const EntryStep<TCekaRinda> line = BuildLine(std::get<FoundGoods>(found), w_.PaymentKindNumber());
    if (Refused(line) || Refused(CheckLine(std::get<TCekaRinda>(line)))) return;
    PutLine(std::get<TCekaRinda>(line));
    Tail();
}

void SaleEngine::EnterCommand(EntryKind kind, const QString& lineText) {
    TCekasStavoklis& r = w_.Ceks();
    switch (kind) {
    case EntryKind::Payment:
        if (w_.EnterPayment(lineText)) Tail();
        return;
    case EntryKind::Annul:
        // If the standing charges cannot be cancelled, the receipt stays and only the field is
        // reset.
        if (!CancelStandingCharges()) return Tail();
        AnuletCeku();
        return Tail();
    case EntryKind::VoidLast:
        if (r.RinduSkaits == 0) return w_.ShowPazinojums(kNesapratu);
        if (!AnuletRindinu()) return w_.ShowPazinojums(kPilnsCeks);
        return Tail();
    case EntryKind::Nothing:
    case EntryKind::Item:
        return Tail();
    }
}

bool SaleEngine::Refused(const EntryCheck& refusal) {
    if (!refusal) return false;
    switch (refusal->shown) {
    case EntryRefusal::Shown::Reply: w_.ShowPazinojums(refusal->text); break;
    case EntryRefusal::Shown::Dialog: w_.ShowDialog(refusal->text); break;
    case EntryRefusal::Shown::ReplyAtDiscount:
        w_.ShowPazinojums(refusal->text);
        w_.FocusDiscount();
        break;
    case EntryRefusal::Shown::NotFound:
        // The beeps and pauses block the caller. Only a not-found refusal clears the field; other
        // refusals keep the text for correcting.
        for (int i = 0; i < kNotFoundBeeps; ++i) {
            w_.Beep();
            platform::clock().sleepMs(kBeepPauseMs);
        }
        w_.ShowVaiParbaudijat(kParbaudijatCaption, refusal->text);
        w_.SetEntryText(QString());
        break;
    }
    return true;
}

EntryCheck SaleEngine::CheckLine(const TCekaRinda& line) const {
    const SaleSettings s = w_.Iestatijumi();
    return ::CheckLine(line, s.Druka.CekaValutaKods, w_.SaleMode(), s.vouchers, w_.Ceks().RinduSkaits);
}

void SaleEngine::PutLine(const TCekaRinda& line) {
    TCekasStavoklis& r = w_.Ceks();
    // PutLine does not check the array's bound itself; EnterStoredLines checks the count before
    // calling it.
    r.CekaRindas[std::size_t(r.RinduSkaits)] = line;
    ++r.RinduSkaits;
    w_.SetStatusText(QString());
    if (TPrintClass* printer = w_.Printer()) {
        // The display shows the discounted unit price over all units: Atlaide 10 gives a factor of
        // 0.9, and 2 boxes of 6 give 12 units.
        const double f = 1 - 0.01 * line.Atlaide;
        const double units = line.Daudzums * line.Iepakojums;
        printer->PrintUzDispleja(line.Nosaukums, DisplejaRinda(units, line.Cena * f, RindasSumma(line),
                                                               w_.Iestatijumi().Druka.CenasDecimalzimes));
    }
    RefreshPirkumuSaraksts();
}

bool SaleEngine::EnterStoredLines(std::span<const TCekaRinda> lines) {
    TCekasStavoklis& r = w_.Ceks();
    // All or nothing: the count and every line are checked before any line is put, so a refusal
    // leaves the receipt as it was.
    if (r.RinduSkaits + std::ssize(lines) > MaxCekaRindas) {
        w_.ShowPazinojums(kPilnsCeks);
        return false;
    }
    for (const TCekaRinda& line : lines)
        if (Refused(CheckLine(line))) return false;
    if (r.Sanemts > 0) ClearPreviousReceipt();
    for (TCekaRinda line : lines) {
        // Each stored line takes the payment kind now selected, plus one.
        line.ApmVeids = w_.PaymentKindNumber() + 1;
        PutLine(line);
    }
    Tail();
    return true;
}

bool SaleEngine::AnuletRindinu() {
    TCekasStavoklis& r = w_.Ceks();
    // The counter line needs a free slot. EnterCommand has already refused an empty receipt, so
    // index RinduSkaits - 1 exists here.
    if (r.RinduSkaits >= MaxCekaRindas) return false;
    const TCekaRinda& last = r.CekaRindas[std::size_t(r.RinduSkaits - 1)];
    TCekaRinda copy;
    copy.Cena = last.Cena;
    // The copy negates the quantity and the taken-back cents, so the pair nets to zero; fields not
    // listed keep TCekaRinda's defaults. Unlike PutLine, this shows nothing on the display.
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
