/*
 * Maps a line's department to a fiscal slot and reads that slot's tax rate from the fixed-width
 * rate text.
 */
#include "closing_receipt.h"

int DepartmentSlot(int nodala, int prepaidNodala) {
    if (nodala < 24) return nodala;
    if (nodala >= 70 && nodala <= 99) return prepaidNodala;
    return 1;
}

int SlotTaxRate(const QString& taxRates, int slot) {
    bool ok = false;
    // Slot k's rate is the two characters at (k-1)*10, so slot 3 reads characters 20 and 21.
    const int rate = taxRates.mid((slot - 1) * 10, 2).trimmed().toInt(&ok);
    return ok ? rate : 0;
}

int LineTaxRate(const TCekaRinda& line, int prepaidNodala, const QString& taxRates) {
    return SlotTaxRate(taxRates, DepartmentSlot(line.Nodala, prepaidNodala));
}
