/*
 * Maps a cashier right to an empty string when the matching HeldRights flag is set, or to that
 * right's fixed refusal text otherwise.
 */
#include "cashier_rights.h"

QString RightRefusal(const HeldRights& held, CashierRight right) {
    switch (right) {
    case CashierRight::Returns:
        return held.returns ? QString() : QStringLiteral("Jums nav tiesības veikt atgiešanu !!!");
    case CashierRight::ZReport:
        return held.zReport ? QString() : QStringLiteral("Jums nav tiesības veikt Z atskaiti !!!");
    case CashierRight::Discount:
        return held.discount ? QString() : QStringLiteral("Jums nav tiesības mainīt atlaidi !!!");
    case CashierRight::Delete:
        return held.deleting ? QString() : QStringLiteral("Jums nav tiesības dzēst rindas vai anulēt čeku !!!");
    }
    // A value outside the four enumerators gets the empty string, the same answer as a held right.
    return {};
}
