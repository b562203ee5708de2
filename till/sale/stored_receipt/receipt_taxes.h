// A receipt's tax by department, as its paper prints it: the tax each line holds, rounded line by
// line, a take-back's its share of what the lines it takes back held.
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

// The tax a line of its own holds at `rate` per cent (-1 none), in cents, as the paper rounds it.
long long LineTaxCents(const TCekaRinda& line, int rate);

// The tax each of a stored receipt's lines held as its paper printed it, in cents: `rows` its
// journal rows in order (a return's quantities below 0, and so its taxes), `rates` each row's rate
// (-1 none). A take-back holds its share of the tax of the lines it takes back.
std::vector<long long> StoredLineTaxes(std::span<const StoredRow> rows, std::span<const int> rates);

// The department slots (1 to 24, in order) whose tax or net is above 0.01; `taxRates` holds
// NOD_D_SUM, whose slot k starts with the rate of k.
std::vector<DepartmentTax> DepartmentTaxes(std::span<const TCekaRinda> lines, const QString& taxRates, int prepaidNodala);
