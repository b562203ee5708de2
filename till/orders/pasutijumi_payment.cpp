// Paying an order at the till: its unpaid lines go into the sale window's item field one by one
// as a cashier would type them, then the orders window's own text (the payment); each line the
// sale window took goes with its receipt's pending close and is marked paid only when that
// receipt is stored (at the next start, should the till die first). Until then the line is that
// receipt's only: handed again, joined, moved or merged it would be charged twice or not at all.
#include "pasutijumi.h"

#include "item_lookup.h"
#include "order_join.h"
#include "order_payment.h"
#include "pending_receipt.h"
#include "posmain.h"
#include "sale_engine.h"

#include "ui_services.h"

std::set<int> TPasutijumi::LinesOnReceipts() const {
    return OrderLinesOnUnstoredReceipts(POSMain->OrderLines, std::filesystem::current_path() / kPendingReceiptFile);
}

std::vector<PayLine> TPasutijumi::LinesToHandOver(int pasutNr, bool* someOnReceipts) const {
    std::vector<PayLine> lines = UnpaidOrderLines(Db(), pasutNr);
    const std::set<int> onReceipts = LinesOnReceipts();
    const auto erased = std::erase_if(lines, [&](const PayLine& line) { return onReceipts.contains(line.isn); });
    if (someOnReceipts) *someOnReceipts = erased > 0;
    return lines;
}

void TPasutijumi::ApvienotRindas() { JoinOrderLines(Db(), CurrentPasutNr(), LinesOnReceipts()); }

void TPasutijumi::ApmaksatPasutijumu() {
    TPOSMain& w = *POSMain;
    const int pasutNr = CurrentPasutNr();
    bool someOnReceipts = false;
    const std::vector<PayLine> lines = LinesToHandOver(pasutNr, &someOnReceipts);
    if (someOnReceipts) platform::ui::showMessage(kLinesOnReceiptMessage);
    if (!lines.empty()) {
        w.KlCitasZinas->setText(OrderReceiptNote(lines.front()));
        if (lines.front().klKods.isEmpty()) {
            w.shKlKods->clear();
        } else {
            w.shKlKods->setText(lines.front().klKods);
            w.shKlKodsExit();
        }
    }
    for (const PayLine& line : lines) {
        // A line of nothing (a joined addition and its correction) charges nothing and the sale
        // window takes no such line: it is settled with the receipt that pays the rest.
        if (RoundsToNothing(line.cena, line.daudzums)) {
            w.OrderLines.push_back({pasutNr, line.isn});
            continue;
        }
        // The line's discount goes where the cashier would type it only where the sale window
        // takes it from there: a promotion's (or an item that takes none) comes with the item, as
        // for a line the cashier enters without a discount, and no cashier's maximum bounds it.
        const std::optional<TAtrastaPrece> item = w.Pardosana().FindPrece(line.artikuls, line.daudzums);
        w.edAtlaide->setText(OrderLineDiscountText(item && !DiscountFieldApplies(*item) ? 0.0 : line.atlaide));
        w.edArtikuls->setText(OrderLineEntryText(line));
        const int before = w.RinduSkaits;
        w.edArtikulsKeyPress(13);
        // The sale window refused the line (and said why): a payment now would close the receipt
        // without it, so the receipt stays open with the lines taken so far, which are paid with
        // it wherever it is paid.
        if (w.RinduSkaits <= before) return;
        w.OrderLines.push_back({pasutNr, line.isn, w.RinduSkaits - 1});
    }
    // Nothing to charge: the payment text on an empty receipt would be taken as a customer's
    // deposit.
    if (w.RinduSkaits == 0) {
        w.OrderLines.clear();
        return;
    }
    w.edArtikuls->setText(shArtikuls->text());
    w.edArtikulsKeyPress(13);
}
