// What the day reports need of the sale window besides the device objects: its message service,
// the annulment of the open receipt (the fatal path of a failed receipt header) and exchange rates.
#pragma once

#include <QSqlDatabase>
#include <QString>

class TPrintClass;

class ReportWindow {
public:
    virtual ~ReportWindow() = default;
    // The till's usual way to tell the user something (follows command-file mode).
    virtual void ShowPazinojums(const QString& text) = 0;
    // Annuls the open receipt (prints it as annulled, stores its rows, clears the screen).
    virtual void AnuletCeku() = 0;
    // The rate of a currency code in the receipt currency; 1.0 when the code is unknown.
    virtual double GetValutasKurss(const QString& code) = 0;
    // The Z report's day is closed and finished (record, Z row, zeroed counters): whatever ends
    // the report after this, the day close is done.
    virtual void DayClosed() {}
};

// Prints the next receipt's header; a header that cannot be printed annuls the open receipt and
// ends the program (platform::ui::endProgram).
void PrintNextHeader(TPrintClass& print, ReportWindow& window);

// The rate of a currency code in the till database's N_VALUTAS, as the reports take it: an unknown
// code, and a rate that cannot be read, count at 1.0.
double DatabaseRate(const QSqlDatabase& posDb, const QString& code);
