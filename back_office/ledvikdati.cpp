/*
 * Holds the till list read from the start-up folder and the two named database connections:
 * construction closes the till connection, destruction closes whichever of the two exist, and
 * OpenKases records the last load error.
 */
#include "ledvikdati.h"

#include "database.h"

#include <QSqlDatabase>

TLedvikDati::TLedvikDati(QObject* owner) : QObject(owner), kases_(std::filesystem::current_path()) {
    setObjectName(QStringLiteral("LedvikDati"));
    // LedvikDatiCreate: the till connection starts closed; every step points it at its till.
    platform::closeConnection(kPosDati);
}

TLedvikDati::~TLedvikDati() {
    for (const QString& connection : {kPosDati, kAutoDirekcijaDB})
        if (QSqlDatabase::contains(connection)) platform::closeDatabase(connection);
}

std::optional<QString> TLedvikDati::OpenKases() {
    try {
        kases_.load();
        kasesError_.clear();
        return std::nullopt;
    } catch (const std::exception& e) {
        // The text stays in kasesError_ for later callers, and a later successful load clears it.
        kasesError_ = QString::fromStdString(e.what());
        return kasesError_;
    }
}

