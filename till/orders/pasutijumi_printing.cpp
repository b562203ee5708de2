// The orders window's print buttons, merging and moving orders, and the waiter report.
#include "pasutijumi.h"

#include "order_entry.h"
#include "order_merge.h"
#include "order_printing.h"
#include "waiter_report.h"

#include "posmain.h"
#include "ui_services.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <set>

namespace {

// With no tabs the current index is -1, which is raised to 0. QTabBar gives an empty text for an
// index it does not hold, so the heading then carries an empty name.
QString selectedTab(const QTabBar& tabs) { return tabs.tabText(std::max(tabs.currentIndex(), 0)); }

}  // namespace

// Called from the constructor after BuildForm and BuildMenus, which create these buttons and the
// report action.
void TPasutijumi::ConnectPrinting() {
    connect(btPrnBars, &QPushButton::clicked, this, [this] { btPrnBarsClick(); });
    connect(btPrnVirtuvei, &QPushButton::clicked, this, [this] { btPrnVirtuveiClick(); });
    connect(btPrnBarsVirtuve, &QPushButton::clicked, this, [this] { btPrnBarsVirtuveClick(); });
    connect(btPrnPasut, &QPushButton::clicked, this, [this] { btPrnPasutClick(); });
    connect(btPrnRekins, &QPushButton::clicked, this, [this] { btPrnRekinsClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(Brmeuatskaite1, &QAction::triggered, this, [this] { Brmeuatskaite1Click(); });
}

// The heading names the selected waiter and table tabs, not the texts in the combo boxes, together
// with the current order number.
OrderHeading TPasutijumi::CurrentHeading() const {
    return {selectedTab(*tabBarmeni), selectedTab(*tabGaldi), CurrentPasutNr()};
}

void TPasutijumi::btPrnBarsClick() { DrukatBaram(); }

void TPasutijumi::btPrnVirtuveiClick() { DrukatVirtuvei(); }

void TPasutijumi::btPrnBarsVirtuveClick() {
    DrukatBaram();
    // Each print runs under its own Guarded, so the kitchen copy still prints if the bar copy
    // fails.
    DrukatVirtuvei();
}

void TPasutijumi::btPrnPasutClick() { DrukatPasutijumu(); }

void TPasutijumi::btPrnRekinsClick() {
    Guarded([this] {
        // Lines are joined before the bill is printed. ApvienotRindas leaves out the lines already
        // held by unstored receipts.
        ApvienotRindas();
        DrukatRekinu();
        RefreshPasutijumi(0);
    });
}

void TPasutijumi::DrukatBaram() {
    Guarded([this] { ::DrukatBaram(Db(), *POSMain->PrintClass, CurrentHeading()); });
}

void TPasutijumi::DrukatVirtuvei() {
    Guarded([this] { ::DrukatVirtuvei(Db(), CurrentHeading()); });
}

void TPasutijumi::DrukatPasutijumu() {
    Guarded([this] { ::DrukatPasutijumu(Db(), CurrentHeading()); });
}

void TPasutijumi::DrukatRekinu() {
    Guarded([this] { ::DrukatRekinu(Db(), *POSMain->PrintClass, CurrentHeading(), POSMain->Kasieris); });
}

void TPasutijumi::BitBtn3Click() {
    Guarded([this] {
        QString galds = cmbGalds->currentText();
        // MergeOrders gets the order numbers as typed text. It can change galds, and only a
        // changed table is written back into the combo box.
        const QString refused = MergeOrders(Db(), shPasutNo->text(), shPasutUz->text(), galds, LinesOnReceipts());
        if (galds != cmbGalds->currentText()) cmbGalds->setEditText(galds);
        if (!refused.isEmpty()) {
            platform::ui::showMessage(refused);
            return;
        }
        RefreshPasutijumi(0);
    });
}

void TPasutijumi::BitBtn2Click() {
    Guarded([this] {
        QModelIndexList marked = grdO_PASUT->selectionModel()->selectedRows();
        // Sorted by row, so the order numbers go in the list's order. Each grid row is read at the
        // same index of Lines().
        std::sort(marked.begin(), marked.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        std::vector<int> isns;
        std::set<int> orders;
        for (const QModelIndex& row : marked) {
            isns.push_back(Lines().at(std::size_t(row.row())).isn);
            orders.insert(Lines().at(std::size_t(row.row())).pasutNr);
        }
        // Each take-back goes with the goods it comes off: the orders as they are and as the move
        // would leave them, the new one made of the marked lines.
        std::vector<std::vector<PayLine>> before, after;
        std::vector<PayLine> moved;
        for (const int pasutNr : orders) {
            before.push_back(LinesToHandOver(pasutNr));
            after.emplace_back();
            for (const PayLine& line : before.back())
                (std::ranges::find(isns, line.isn) == isns.end() ? after.back() : moved).push_back(line);
        }
        // The moved lines are sorted by isn before being added as the new order's list.
        std::ranges::sort(moved, {}, &PayLine::isn);
        after.push_back(moved);
        if (LeavesTakeBackBare(before, after)) {
            platform::ui::showMessage(kMoveLinesTakenBack);
            return;
        }
        // A zero count with lines marked is refused with its message. With nothing marked, the
        // list is simply read again.
        if (MoveLinesToNewOrder(Db(), isns, LinesOnReceipts()) == 0 && !isns.empty()) {
            platform::ui::showMessage(kMoveLinesOnReceipt);
            return;
        }
        RefreshPasutijumi(0);
    });
}

void TPasutijumi::Brmeuatskaite1Click() {
    Guarded([this] {
        // The report covers the period chosen in the two date fields and uses the service charge's
        // article.
        PrintWaiterReport(Db(), *POSMain->PrintClass, DatumsNo->date(), DatumsLidz->date(), shApkArtikuls->text());
    });
}
