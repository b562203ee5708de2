/*
 * Splits a receipt's lines into the fiscal memory's 24 department slots, giving each slot its
 * rate, the tax contained in its lines' prices and the net rest, all in whole cents.
 */
#include "receipt_taxes.h"

#include "closing_receipt.h"
#include "take_back.h"

#include <algorithm>

namespace {
constexpr int kSlots = 24;
}  // namespace

std::vector<DepartmentTax> DepartmentTaxes(std::span<const TCekaRinda> lines, const QString& taxRates, int prepaidNodala) {
    // The tax contained in a price that includes it; a slot without tax (-1) holds none.
    const std::vector<long long> taxes = CountedCents(lines, [&](const TCekaRinda& line) {
        const int rate = std::max(LineTaxRate(line, prepaidNodala, taxRates), 0);
        // For example, a 12.10 line at rate 21 holds 12.10 * 21 / 121 = 2.10: 210 tax cents,
        // leaving 1000 net cents for its slot.
        return Cents(RindasSumma(line) * rate / (rate + 100));
    });
    std::vector<DepartmentTax> out;
    for (int k = 1; k <= kSlots; ++k) {
        DepartmentTax slot{k, SlotTaxRate(taxRates, k), 0, 0};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (DepartmentSlot(lines[i].Nodala, prepaidNodala) != k) continue;
            slot.taxCents += taxes[i];
            slot.netCents += Cents(RindasSumma(lines[i])) - taxes[i];
        }
        // A slot is kept only with more than one cent of tax or net, so a slot of one cent or
        // less, or of negative totals, is left out.
        if (slot.taxCents > 1 || slot.netCents > 1) out.push_back(slot);
    }
    return out;
}
