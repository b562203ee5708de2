#include "receipt_taxes.h"

#include "closing_receipt.h"
#include "take_back.h"

#include <algorithm>
#include <map>

namespace {
constexpr int kSlots = 24;
}  // namespace

long long LineTaxCents(const TCekaRinda& line, int rate) {
    // The tax contained in a price that includes it; a slot without tax (-1) holds none.
    rate = std::max(rate, 0);
    return Cents(RindasSumma(line) * rate / (rate + 100));
}

std::vector<long long> StoredLineTaxes(std::span<const StoredRow> rows, std::span<const int> rates) {
    const PaperLines paper = PaperLinesOf(rows);
    // A take-back is of its department's goods, taxed at the rate they were.
    std::map<int, int> departmentRate;
    for (std::size_t i = 0; i < paper.lines.size(); ++i) departmentRate.try_emplace(paper.lines[i].Nodala, rates[i]);
    std::vector<long long> taxes =
        CountedCents(paper.lines, [&](const TCekaRinda& line) { return LineTaxCents(line, departmentRate.at(line.Nodala)); });
    if (paper.turned)
        for (long long& tax : taxes) tax = -tax;
    return taxes;
}

std::vector<DepartmentTax> DepartmentTaxes(std::span<const TCekaRinda> lines, const QString& taxRates, int prepaidNodala) {
    const std::vector<long long> taxes =
        CountedCents(lines, [&](const TCekaRinda& line) { return LineTaxCents(line, LineTaxRate(line, prepaidNodala, taxRates)); });
    std::vector<DepartmentTax> out;
    for (int k = 1; k <= kSlots; ++k) {
        DepartmentTax slot{k, SlotTaxRate(taxRates, k), 0, 0};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (DepartmentSlot(lines[i].Nodala, prepaidNodala) != k) continue;
            slot.taxCents += taxes[i];
            slot.netCents += Cents(RindasSumma(lines[i])) - taxes[i];
        }
        if (slot.taxCents > 1 || slot.netCents > 1) out.push_back(slot);
    }
    return out;
}
