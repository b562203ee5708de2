#include "date_picker.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>

QDateEdit* NewDatePicker(QWidget* parent, QDate date) {
    auto* picker = date.isValid() ? new QDateEdit(date, parent) : new QDateEdit(parent);
    // This form and never the locale's ("13 Dec 2026", "12/13/26"): the picker also reads a typed
    // date by it.
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    // The calendar names its months and days in Latvian, the week from Monday, whatever the
    // machine's locale (Qt carries the names itself).
    auto* calendar = new QCalendarWidget(picker);
    calendar->setLocale(QLocale(QLocale::Latvian, QLocale::Latvia));
    calendar->setFirstDayOfWeek(Qt::Monday);
    picker->setCalendarWidget(calendar);
    return picker;
}
