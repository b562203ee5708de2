// The rights a cashier logs in with and the one check that every road to what a right guards goes
// through: the window's controls, menu items and keys, the item entry, the payment dialog and a
// driving program's commands.
#pragma once

#include <QString>

enum class CashierRight {
    Returns,   // VARATGREIZT: a return, by the switch, by a receipt's number or a host's RETURN
    ZReport,   // VAR_Z_ATSKAITI: a Z report, from either of its menu items, its key or a host's command
    Discount,  // VARMAINITATLAIDI: a discount the cashier or a host gives, on a line or the whole receipt
    Delete,    // VARDZEST: a line voided or deleted, a take-back, a receipt annulled
};

// The rights of the cashier at work, each granted by the exact value "T" of its column.
struct HeldRights {
    bool returns = false;
    bool zReport = false;
    bool discount = false;
    bool deleting = false;
};

// Empty when the cashier holds the right; otherwise the refusal the cashier, or a driving
// program's reply, is given.
QString RightRefusal(const HeldRights& held, CashierRight right);
