// What the save takes from the till database: the tax rates of departments 1 to 24 (N_NODALAS)
// and the currency codes (N_VALUTAS), read through the alias "TILLORA" (else what POS_DB names).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

struct SetupTables {
    std::map<int, int> taxRates;  // department number -> NODOKLIS as a whole number
    QStringList currencyCodes;    // VAL_KODS in the order the query returns them

    // The rate of a department, none when N_NODALAS has no row for it.
    std::function<std::optional<int>(int)> taxRate() const;
};

// Reads both tables in read-committed transactions that hold no snapshot, so the till may go on
// working on the same database. Throws platform::DatabaseError with the database's text.
SetupTables ReadSetupTables();

// One further payment kind as the fiscal memory keeps it: its number (2 to 11 for APMVEID1 to
// APMVEID10), its name and whether the till counts it as money in the drawer ("Kases apmaksa").
struct SavedPaymentKind {
    int number = 0;
    QString name;
    bool drawerCash = false;
};

// Writes the kinds into the till database's table APM_VEIDI (made when missing), so the back office
// books a receipt as the till's X report counts it; the fiscal memory, which holds them, is the
// till's alone. Throws platform::DatabaseError with the database's text.
void WritePaymentKinds(const std::vector<SavedPaymentKind>& kinds);
