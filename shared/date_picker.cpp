#include "date_picker.h"

#include <QDateEdit>

QDateEdit* NewDatePicker(QWidget* parent, QDate date) {
    auto* picker = date.isValid() ? new QDateEdit(date, parent) : new QDateEdit(parent);
    // This form and never the locale's ("13 Dec 2026", "12/13/26"): the picker also reads a typed
    // date by it.
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}
