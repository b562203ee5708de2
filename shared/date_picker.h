// The date pickers of the programs' windows: every date written as the suite writes dates,
// day.month.year with dots ("13.12.2026"), whatever the locale, with a calendar to pick from that
// names months and days in Latvian ("decembris", "pirmd."), Monday first.
#pragma once

#include <QDate>

class QDateEdit;
class QWidget;

// A date picker in `parent` showing `date` (without one, the picker's own start date until the
// caller sets one).
QDateEdit* NewDatePicker(QWidget* parent = nullptr, QDate date = {});
