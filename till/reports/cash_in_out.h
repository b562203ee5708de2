// Cash put into the drawer (change money) and cash taken out for collection: the amounts checked,
// added to the day counters IELIKTS / IZNEMTS of the fiscal memory, a printout and the drawer.
#pragma once

#include "drawer_by_currency.h"
#include "fiscal_registration.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

class ReportFiscalMemory;
class TPrintClass;

inline const QString kIeliktsNegativeMessage = QStringLiteral("Ielikts nevar būt ar -");
inline const QString kIznemtsNegativeMessage = QStringLiteral("Izņemts nevar būt ar -");
inline const QString kCashBothDirectionsMessage =
    QStringLiteral("Vienā operācijā nevar veikt gan naudas ielikšanu gan inkasāciju !!!");
inline const QString kNoCashAmountMessage = QStringLiteral("Nav ievadītas summas, ko vēlas ielikt vai izņemts !!!");
// A take-out above what the drawer holds of the currency named (amount in that currency's units).
QString DrawerShortMessage(double held, const QString& currency);
// A lats file of the day's bookings that does not read (drawer_by_currency.h): set aside, and the
// operation refused, since the lats the drawer holds are not known.
inline const QString kUnreadableSecondCurrencyMessage =
    QStringLiteral("Latu naudas operāciju fails LatuNaudasOperacijas.json nav nolasāms, tas nolikts malā: pārbaudiet X "
                   "atskaitē, cik latu ir kasē, un atkārtojiet operāciju !!!");

// The four amount fields as typed; the lats fields are empty unless receipts are in euros and
// lats are taken too.
struct CashEntry {
    QString Ielikts, IeliktsLVL, Iznemts, IznemtsLVL;
};

enum class CashField { None, Ielikts, IeliktsLVL, Iznemts, IznemtsLVL };

struct CashOutcome {
    int Statuss = 0;                  // 0 refused (the form stays open), 1 done, -2 fiscal-memory failure
    CashField focus = CashField::None;  // the lats field to focus after a refusal
};

// An amount field in whole cents, rounded to the nearest cent; `rate` converts lats first. A
// text that is not a number counts 0.
long long CashCents(const QString& text, double rate = 1.0);

// The currencies of the drawer: the receipt currency's code, the lats' rate into it, and a foreign
// currency's rate (1.0 for an unknown code).
struct CashCurrencies {
    QString code;
    double EUR_Kurss = 0;
    std::function<double(const QString&)> valutasKurss;
};

// The take-out's refusal, empty when the drawer holds it: the lats (`secondCurrencyCents`, booked
// at EUR_Kurss) bounded by the lats the drawer holds, the receipt currency's cash by its own.
struct TakeOutRefusal {
    QString message;
    CashField focus = CashField::None;
};
std::optional<TakeOutRefusal> RefuseTakeOut(const DrawerCash& held, long long cents, long long secondCurrencyCents,
                                            const CashCurrencies& currencies);

// Where the booking is kept on record while it is made (cash_booking.h), and whether a command
// file waits for its answer: then the record stays, printed, until the reply is written.
struct CashRecordPlace {
    std::filesystem::path file;
    bool answerOwed = false;
};

// The amounts of one operation as printed, in units; lats as typed, not converted.
struct CashAmounts {
    double in = 0, inLats = 0, out = 0, outLats = 0;
};

// The cash printout: between two rules each amount that is not 0, with two decimals, then the
// date and time `when` and the cashier, all within `width` columns.
QStringList CashPrintoutLines(const CashAmounts& amounts, const QString& when, const QString& Kasieris, int width);

// Checks the amounts (a refusal is shown in a message box), books them in the counter, prints the
// printout, opens the drawer and prints the next receipt's header. A take-out above the cash the
// drawer holds of its currency (RefuseTakeOut) is refused, nothing booked or printed. The lats part
// of the booking is kept in the working folder's kSecondCurrencyCashFile, and the booking put on
// record (`place.file`), before the counter is written, and a failed write is read back: a counter that cannot be read,
// or was not written, ends it with Statuss -2 before anything is printed or the drawer opens (the
// record then stays only when the counter could not be read back: the next start settles it); an
// amount that would overflow the counter's fields is refused (kCounterFullMessage), nothing written.
// A store another program holds (a set-up save, another program's day close) is waited for as a
// receipt's close waits (TFMProc::FMWhileStoreBusy); held past every wait, the operation is refused
// (Statuss 0, TFMProc::FMStoreBusy) with the store's message, nothing booked or printed, and the
// till goes on.
CashOutcome CashInOut(const CashEntry& entry, const CashCurrencies& currencies, const QString& Kasieris,
                      ReportFiscalMemory& fm, TPrintClass& print, const CashRecordPlace& place);
