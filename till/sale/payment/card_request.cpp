#include "card_request.h"

#include <QUuid>

QString NewTransactionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

RecordedOutcome SettledByRecord(long long cents, long long holdsBefore, const std::optional<CardRecord>& record) {
    if (!record || cents == 0) return RecordedOutcome::CannotTell;
    if (!record->found) return RecordedOutcome::NotDone;
    // A refund that names no charge is found by its own ID as a refund, never as a payment.
    if (cents < 0 && holdsBefore < 0)
        return record->refund && record->holds == -cents ? RecordedOutcome::Done : RecordedOutcome::CannotTell;
    if (record->refund) return RecordedOutcome::CannotTell;
    if (cents > 0) return record->holds == cents ? RecordedOutcome::Done : RecordedOutcome::CannotTell;
    if (record->holds == holdsBefore + cents) return RecordedOutcome::Done;
    return record->holds == holdsBefore ? RecordedOutcome::NotDone : RecordedOutcome::CannotTell;
}
