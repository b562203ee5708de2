// A receipt's tax by department, as its paper prints it and the day's counters take it: each
// department slot's tax that of what its lines bring in together, in whole cents, which a report
// or the back office shares among the lines by their running sum.
#pragma once

#include "receipt.h"
#include "stored_lines.h"

#include <QString>

#include <span>
#include <vector>

struct DepartmentTax {
    int slot = 0;
    int rate = 0;             // as the tax-rate record holds it; -1 no tax
    long long taxCents = 0;   // the tax the lines hold
    long long netCents = 0;   // what they bring in less that tax
};

// The tax `cents` hold at `rate` per cent (-1 none): the tax contained in a price that includes
// it, in whole cents half away from zero, as the X and Z reports take it of a slot's day sum. So a
// receipt's tax is one figure on its paper, in the journal, the reports and the fiscal counters.
long long TaxOfCents(long long cents, int rate);

// The tax each of a stored receipt's lines holds, in cents: `rows` its journal rows in order (a
// return's quantities below 0, and so its taxes), `rates` each row's rate (-1 none). The lines of a
// department at one rate hold together the tax of what they bring in together (a take-back its
// share of the lines it takes back), each line the tax of their running sum less the line's before.
std::vector<long long> StoredLineTaxes(std::span<const StoredRow> rows, std::span<const int> rates);

// The department slots (1 to 24, in order) whose tax or net is above 0.01; `taxRates` holds
// NOD_D_SUM, whose slot k starts with the rate of k.
std::vector<DepartmentTax> DepartmentTaxes(std::span<const TCekaRinda> lines, const QString& taxRates, int prepaidNodala);
