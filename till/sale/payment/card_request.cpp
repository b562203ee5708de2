#include "card_request.h"

#include <QUuid>

QString NewTransactionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

RecordedOutcome SettledByRecord(long long cents, long long holdsBefore, const std::optional<CardRecord>& record) {
    if (!record || cents == 0) return RecordedOutcome::CannotTell;
    // A refund that names no charge carries an ID of its own, which is no purchase's: the terminal's
    // record of purchases says nothing of it.
    if (cents < 0 && holdsBefore < 0) return RecordedOutcome::CannotTell;
    if (!record->found) return RecordedOutcome::NotDone;
    if (cents > 0) return record->holds == cents ? RecordedOutcome::Done : RecordedOutcome::CannotTell;
    if (record->holds == holdsBefore + cents) return RecordedOutcome::Done;
    return record->holds == holdsBefore ? RecordedOutcome::NotDone : RecordedOutcome::CannotTell;
}
