// Corrections of an order: deleting the current line with its kitchen cancellation slip, one
// discount for the whole order, and the order's customer.
#include "pasutijumi.h"

#include "item_lookup.h"
#include "order_corrections.h"
#include "order_entry.h"
#include "order_printing.h"
#include "posmain.h"
#include "sale_engine.h"

#include "ui_services.h"

void TPasutijumi::btDzestClick() {
    Guarded([this] {
        // A line deleted is a line taken off the bill: the delete right's, as at the sale window.
        if (const QString refused = RightRefusal(POSMain->Rights(), CashierRight::Delete); !refused.isEmpty()) {
            platform::ui::showMessage(refused);
            return;
        }
        const OrderLine line = CurrentLine() ? *CurrentLine() : OrderLine{};
        if (LinesOnReceipts().contains(line.isn)) {
            platform::ui::showMessage(kDeleteLineOnReceipt);
            return;
        }
        // A take-back in the order that counts on the line keeps it, as on a receipt.
        const std::vector<PayLine> lines = LinesToHandOver(line.pasutNr);
        std::vector<PayLine> without = lines;
        std::erase_if(without, [&](const PayLine& other) { return other.isn == line.isn; });
        if (LeavesTakeBackBare({lines}, {without})) {
            platform::ui::showMessage(kDeleteLineTakenBack);
            return;
        }
        MarkLineDeleted(Db(), line.isn);
        if (platform::ui::showMessage(QStringLiteral("Vai drukāt atteikumu uz virtuves printera ?"), {},
                                      platform::ui::Buttons::YesNo, platform::ui::Icon::Question) == platform::ui::Yes) {
            // The heading names the chosen tabs, not the line's own waiter and table; the slip reads
            // the line by its key, so it is printed before a removal.
            DrukatAtteikumu(Db(), CurrentHeading(), line.isn);
        }
        // A line that was never printed leaves no trace.
        if (line.neverPrinted()) RemoveLine(Db(), line.isn);
        RefreshPasutijumi(0);
    });
}

void TPasutijumi::btAtlaideVisamClick() {
    Guarded([this] {
        const OrderDiscountField typed = WholeOrderDiscount(shAtlaide->text());
        for (const QString& refused : {typed.refusal, OrderDiscountRefusal(typed.atlaide, POSMain->Rights(), POSMain->MaxAtlaide)})
            if (!refused.isEmpty()) {
                platform::ui::showMessage(refused);
                return;
            }
        SetPasutAtlaide(CurrentPasutNr(), typed.atlaide);
        RefreshPasutijumi(0);
    });
}

void TPasutijumi::SetPasutAtlaide(int pasutNr, double atlaide) {
    // A line whose item the sale window discounts its own way (a promotion, an item that takes no
    // discount) keeps that discount, as the order's payment is charged.
    SetOrderDiscount(Db(), pasutNr, atlaide, [](const QString& artikuls, double daudzums) -> std::optional<double> {
        const std::optional<TAtrastaPrece> item = POSMain->Pardosana().FindPrece(artikuls, daudzums);
        if (!item || DiscountFieldApplies(*item)) return std::nullopt;
        return 0.0 - ItemLineDiscount(*item, 0);
    });
    RefreshPasutijumi(0);
}

void TPasutijumi::SetPasutKlients(const QString& klKods, int pasutNr) {
    const double atlaide = CustomerOrderDiscount(Db(), klKods);
    SetOrderCustomer(Db(), pasutNr, klKods, atlaide);
    // The customer's discount goes onto the lines as the order's discount does.
    SetPasutAtlaide(pasutNr, atlaide);
}
