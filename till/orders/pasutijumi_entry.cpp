// Order entry: the typed line ("qty*code=price", the service charge, paying and the customer),
// a new order line with its order number and tabs, the quick items and the on-screen keyboard.
#include "pasutijumi.h"

#include "clock.h"
#include "item_entry.h"
#include "item_lookup.h"
#include "klaviatura.h"
#include "order_corrections.h"
#include "order_entry.h"
#include "posmain.h"
#include "sale_engine.h"

#include "ui_services.h"

#include <QSignalBlocker>

namespace {

void Say(const QString& text) { platform::ui::showMessage(text); }

QDate Today() {
    const platform::LocalTime now = platform::localNow();
    return QDate(now.year, now.month, now.day);
}

}  // namespace

void TPasutijumi::shArtikulsKeyPress(int key) {
    if (key != 13 && key != 'p') return;
    Guarded([this] {
        const QString text = shArtikuls->text();
        const OrderEntry entry = ParseOrderEntry(text);
        if (entry.kind == OrderEntry::Pay) {
            // Paying hands the field's own text to the sale window last: it stays until then.
            ApvienotRindas();
            ApmaksatPasutijumu();
            shArtikuls->clear();
            RefreshPasutijumi(0);
            return;
        }
        if (entry.kind == OrderEntry::Customer) {
            // The customer's discount goes onto every line of the order: the sale window takes it
            // on none outside 0 .. 100 or above the cashier's maximum.
            const double atlaide = CustomerOrderDiscount(Db(), entry.klKods);
            if (const QString refused = DiscountRefusal(0.0 - atlaide, POSMain->MaxAtlaide); !refused.isEmpty())
                return Say(refused);
            SetPasutKlients(entry.klKods, CurrentPasutNr());
            RefreshPasutijumi(0);
            shArtikuls->clear();
            return;
        }
        if (cmbBarmens->currentText().isEmpty()) {
            Say(QStringLiteral("Nav ievadīts Bārmenis !!!"));
            cmbBarmens->setFocus();
            return;
        }
        if (cmbGalds->currentText().isEmpty()) {
            Say(QStringLiteral("Nav ievadīts galds !!!"));
            cmbGalds->setFocus();
            return;
        }
        // A quantity or a price that is not a number is refused, never taken as 1 or 0.01.
        if (!entry.refusal.isEmpty()) return Say(entry.refusal);
        const OrderDiscountField typed = OrderDiscount(shAtlaide->text());
        if (!typed.refusal.isEmpty()) return Say(typed.refusal);
        double atlaide = typed.atlaide;
        if (const QString refused = OrderDiscountRefusal(atlaide, POSMain->Rights(), POSMain->MaxAtlaide); !refused.isEmpty())
            return Say(refused);
        const double typedAtlaide = 0.0 - atlaide;

        // The line's discount is the one the sale window gives the item's line when the order is
        // paid: a promotion in place of the typed discount, none on an item that takes none. It
        // is stored negated, in the order's sense, so it lowers the line.
        const std::optional<TAtrastaPrece> item = POSMain->Pardosana().FindPrece(entry.artikuls, entry.daudzums);
        const bool found = item.has_value();
        QString artikuls = found ? item->Artikuls : entry.artikuls;
        double cena = found ? item->Cena : 0;
        if (found) atlaide = 0.0 - ItemLineDiscount(*item, typedAtlaide);

        // The order keeps the article, not the code typed: a box, big-box or pallet code is the
        // units it holds, as the sale window charges it.
        double daudzums = entry.daudzums * (found ? item->Iepakojums : 1.0);
        if (entry.daudzums < 0) {
            // A take-back, as the sale window takes back within its receipt: under the returns and
            // the delete right, off the lines the order hands over when it is paid, at such a
            // line's own price and discount. The code typed says what comes back: a box's code its
            // boxes, the unit's code units, of the article the lines hold.
            for (const CashierRight right : {CashierRight::Returns, CashierRight::Delete})
                if (const QString refused = RightRefusal(POSMain->Rights(), right); !refused.isEmpty()) return Say(refused);
            const std::optional<double> typedPrice = entry.serviceCharge ? std::nullopt : entry.cena;
            const int pasutNr = JoinedOrder(cmbGalds->currentText());
            const OrderTakeBack back = TakeBackFromOrder(0.0 - daudzums, artikuls, typedPrice, typedAtlaide,
                                                         pasutNr > 0 ? LinesToHandOver(pasutNr) : std::vector<PayLine>{});
            if (!back.refusal.isEmpty()) return Say(back.refusal);
            cena = back.cena;
            atlaide = back.atlaide;
        } else if (entry.typedPrice) {
            if (!found) {
                artikuls = entry.artikuls;
                cena = 0;
                atlaide = 0;
            }
            if (entry.serviceCharge) {
                if (const std::optional<double> percent = ParseEntryNumber(shApkalposana->text().trimmed()))
                    cena = OrderLinesSum(Db(), CurrentPasutNr(), shApkArtikuls->text()) * 0.01 * *percent;
            } else {
                cena = *entry.cena;
            }
        } else if (!found) {
            Say(QStringLiteral("Artikuls ") + entry.artikuls + QStringLiteral(" nav atrasts !!!"));
            shArtikuls->clear();
            return;
        }
        // The sale window takes no line at a negative price, a service charge's included: such a
        // line would hold the order's payment up at the till. Nor, as the payment hands each line
        // over with its price typed, one at a price of 0 (or -0): a typed price of 0 is a line of
        // nothing there.
        if (cena < 0) return Say(sale_messages::kNegativaCena);
        if (cena == 0) return Say(sale_messages::kRindaBezSummas);
        // Nor a line it would refuse when the order is paid (its amount or numbers out of bounds,
        // a line of nothing, a promotion's percentage out of 0 .. 100): the order's payment would
        // stop at it.
        TCekaRinda line;
        line.Artikuls = artikuls;
        line.Cena = cena;
        line.Daudzums = daudzums;
        line.Iepakojums = 1.0;
        line.Atlaide = 0.0 - atlaide;
        line.Nodala = found ? item->Nodala : POSMain->NeatrastaPreceNodala;
        if (line.Atlaide > 100 || line.Atlaide < 0) return Say(sale_messages::kAtlaidesRobezas);
        // Nor a text the item field reads as anything but an item line: handed over, the order's
        // line would pay, annul or void the receipt, or stop the payment.
        if (const QString refused = NotAnItemLine(text, POSMain->LabelFormat()); !refused.isEmpty()) return Say(refused);
        // Checked as a sale's line on an empty receipt, the step the item field takes.
        if (const EntryCheck refused = CheckLine(line, POSMain->CekaValutaKods, 0, {}, 0)) return Say(refused->text);
        AddRinda(artikuls, cena, atlaide, daudzums);
        shArtikuls->clear();
    });
}

void TPasutijumi::AddRinda(const QString& artikuls, double cena, double atlaide, double daudzums) {
    const QString barmenis = cmbBarmens->currentText();
    const QString galds = cmbGalds->currentText();
    NewOrderLine line;
    line.datums = Today();
    line.barmenis = barmenis;
    line.galds = galds;
    line.vieta = shVieta->text();
    line.artikuls = artikuls;
    line.cena = cena;
    line.atlaide = atlaide;
    line.daudzums = daudzums;
    const int joined = JoinedOrder(galds);
    line.pasutNr = joined > 0 ? joined : GetNextPasutNr();
    const int isn = InsertOrderLine(Db(), line);
    chkNewPasut->setChecked(false);

    // A new name gets its tab, chosen; the fields keep the names typed for the next line.
    if (FindBarmenisTab(barmenis) < 0) {
        LoadBarmeni();
        const QSignalBlocker quiet(tabBarmeni);
        tabBarmeni->setCurrentIndex(FindBarmenisTab(barmenis));
        cmbBarmens->setEditText(barmenis);
    }
    if (FindGaldsTab(galds) < 0) {
        LoadGaldi();
        const QSignalBlocker quiet(tabGaldi);
        tabGaldi->setCurrentIndex(FindGaldsTab(galds));
        cmbGalds->setEditText(galds);
    }
    RefreshPasutijumi(isn);
}

int TPasutijumi::JoinedOrder(const QString& galds) const {
    // A new order for an empty list, on request, or for a table that has no tab yet.
    if (CurrentPasutNr() == 0 || chkNewPasut->isChecked() || FindGaldsTab(galds) < 0) return 0;
    return CurrentPasutNr();
}

void TPasutijumi::BitBtn5Click() {
    if (shApkalposana->text().isEmpty()) return Say(QStringLiteral("Nav ievadīts apkalpošanas % !!!"));
    if (shApkArtikuls->text().isEmpty()) return Say(QStringLiteral("Nav ievadīts apkalpošanas artikuls !!!"));
    shArtikuls->setText(shApkArtikuls->text() + QStringLiteral("=AP"));
    shArtikulsKeyPress(13);
}

void TPasutijumi::PreceClick(int index) {
    // The item is found again by its key's name, as the menu was filled from N_PRECE.SHORTKEY.
    Guarded([this, index] {
        const QString keyName = Prece[std::size_t(index)]->shortcut().toString(QKeySequence::PortableText);
        shArtikuls->setText(QuickItemArticle(Db(), keyName));
    });
    shArtikulsKeyPress(13);
}

void TPasutijumi::BitBtn6Click() {
    Klaviatura->shRinda->clear();
    Klaviatura->exec();
    cmbBarmens->setEditText(Klaviatura->shRinda->text());
}

void TPasutijumi::BitBtn8Click() {
    Klaviatura->exec();
    cmbGalds->setEditText(Klaviatura->shRinda->text());
}
