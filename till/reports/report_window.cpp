/*
 * Prints the next receipt header with a fatal fallback, and reads database rates that default to
 * 1.0.
 */
#include "report_window.h"

#include "payment_kinds.h"
#include "printclass.h"
#include "ui_services.h"

#include <exception>

void PrintNextHeader(TPrintClass& print, ReportWindow& window)
{
    // Any non-negative result counts as a printed header.
    if (print.DrukaCekaGalvu() >= 0)
        return;
    window.AnuletCeku();
    platform::ui::endProgram(1);
}

double DatabaseRate(const QSqlDatabase& posDb, const QString& code)
{
    try {
        return GetValutasKurss(posDb, code).value_or(1.0);
    } catch (const std::exception&) {
        return 1.0;
    }
}
