#include "receipt_taxes.h"

#include "closing_receipt.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {
constexpr int kSlots = 24;

// A stored row's department slot as the counters group it, where the vouchers' slot is not known:
// a voucher department stands for itself.
int CountedDepartment(int nodala) { return DepartmentSlot(nodala, nodala); }
}  // namespace

long long TaxOfCents(long long cents, int rate) {
    rate = std::max(rate, 0);
    return (long long)RoundSumma(double(cents) * rate / (rate + 100), 0);
}

std::vector<long long> StoredLineTaxes(std::span<const StoredRow> rows, std::span<const int> rates) {
    const PaperLines paper = PaperLinesOf(rows);
    // A take-back is of its department's goods, taxed at the rate they were.
    std::map<int, int> departmentRate;
    for (std::size_t i = 0; i < paper.lines.size(); ++i) departmentRate.try_emplace(paper.lines[i].Nodala, rates[i]);
    std::map<std::pair<int, int>, long long> summed, taxed;
    std::vector<long long> taxes;
    for (const TCekaRinda& line : paper.lines) {
        const int rate = departmentRate.at(line.Nodala);
        const std::pair group{CountedDepartment(line.Nodala), rate};
        const long long upTo = TaxOfCents(summed[group] += Cents(RindasSumma(line)), rate);
        taxes.push_back(upTo - taxed[group]);
        taxed[group] = upTo;
    }
    if (paper.turned)
        for (long long& tax : taxes) tax = -tax;
    return taxes;
}

std::vector<DepartmentTax> DepartmentTaxes(std::span<const TCekaRinda> lines, const QString& taxRates, int prepaidNodala) {
    std::vector<DepartmentTax> out;
    for (int k = 1; k <= kSlots; ++k) {
        DepartmentTax slot{k, SlotTaxRate(taxRates, k), 0, 0};
        long long cents = 0;
        for (const TCekaRinda& line : lines)
            if (DepartmentSlot(line.Nodala, prepaidNodala) == k) cents += Cents(RindasSumma(line));
        slot.taxCents = TaxOfCents(cents, slot.rate);
        slot.netCents = cents - slot.taxCents;
        if (slot.taxCents > 1 || slot.netCents > 1) out.push_back(slot);
    }
    return out;
}
