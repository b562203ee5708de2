// What the drawer holds in each currency it takes cash in: the receipt currency's cash and the
// lats, the second currency a till with receipts in euros takes too. The fiscal memory counts a
// take-out or a put-in of lats in euros with the others (IZNEMTS, IELIKTS), so the lats part of
// each booking is kept in a file of the working folder, one entry per operation, keyed by the
// day-close number and the operation's number in its counter. An entry counts only while the
// counter holds its operation in the same day: it is written before the counter, so the counter's
// write (the booking's one step, settled at the next start) decides it, and a Z ends it.
#pragma once

#include "day_counters.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

inline constexpr const char* kSecondCurrencyCashFile = "LatuNaudasOperacijas.json";

// The lats part of one cash booking, in cents of the receipt currency as it was booked.
struct SecondCurrencyOperation {
    QString counter;         // "IELIKTS" or "IZNEMTS"
    int dayClose = 0;        // the newest day-close record's number when it was booked
    long long operation = 0;  // its number in the counter's count
    long long cents = 0;
};

// The file's entries (none when there is no file); empty when it is there but does not read: it
// is then set aside (kUnreadableRecordSuffix), as it may have stood for money.
std::optional<std::vector<SecondCurrencyOperation>> LoadSecondCurrencyOperations(const std::filesystem::path& file);
// Puts the operation's entry on record in place of an earlier one of the same counter and number
// (a booking that was not done leaves one behind), an entry of 0 cents as none; entries of an
// earlier day are dropped. Written whole beside the file and renamed over it.
bool RecordSecondCurrencyOperation(const std::filesystem::path& file, const SecondCurrencyOperation& entry);

// The cash the drawer holds, in cents of the receipt currency, each currency apart: the lats as
// the counters booked them (taken in receipts, put in, less taken out), the receipt currency's
// cash the rest of the X report's "Atlikums kasē".
struct DrawerCash {
    long long cents = 0;
    long long secondCurrencyCents = 0;
};
DrawerCash DrawerCashByCurrency(const DayCounters& counters, const std::function<double(const QString&)>& valutasKurss,
                                const std::vector<SecondCurrencyOperation>& operations);
