#include "card_request.h"

#include <QUuid>

QString NewTransactionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
