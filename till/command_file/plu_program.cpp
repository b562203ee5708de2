// PRG: defines an item in the till database's item table, or updates the item of that code.
#include "command_file_messages.h"
#include "command_interpreter.h"

#include "entry_number.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace command_file {

namespace {

constexpr int kMervienibaWidth = 13;

void run(QSqlQuery& query) {
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
}

void prepare(QSqlQuery& query, const QString& sql) {
    if (!query.prepare(sql)) throw std::runtime_error(query.lastError().text().toStdString());
}

}  // namespace

QString CommandInterpreter::CmdProgramPlu(const CommandLine& line) {
    // An item not written leaves the file's later lines selling it at what the item table held
    // before, or not at all: the file's payment is refused after it.
    const auto notWritten = [this](const QString& answer) {
        fileReceipt_.lineRefused = true;
        return answer;
    };
    const QString& args = line.arguments;
    const QString plu = KeyValue(args, u"PLU").value_or(QString());
    const QString unit = KeyValue(args, u"MERV").value_or(QString()).left(kMervienibaWidth);
    const QString name = KeyValue(args, u"GNOS").value_or(QString());
    const std::optional<QString> departmentText = KeyValue(args, u"NODALA");
    const std::optional<QString> priceText = KeyValue(args, u"CENA");
    if (plu.isEmpty()) return notWritten(messages::kNavArtikula);
    if (name.isEmpty()) return notWritten(messages::kNavNosaukuma);
    // A number that is not one is refused as the item field refuses it, never stored as a default:
    // its reason among the messages, then the answer. Without CENA the item has no price; without
    // NODALA it goes into department 1.
    const auto notANumber = [&](const QString& reason) {
        till_.ShowPazinojums(reason);
        return notWritten(messages::kPreceNavIerakstita);
    };
    const EntryNumber price = priceText ? ReadEntryNumber(*priceText, NumberField::Price) : EntryNumber{0.0, QString()};
    if (!price.value) return notANumber(price.refusal);
    int department = 1;
    if (departmentText && !departmentText->isEmpty()) {
        const EntryNumber read = ReadEntryNumber(*departmentText, NumberField::Department);
        if (!read.value) return notANumber(read.refusal);
        department = int(*read.value);
    }

    QSqlQuery query(till_.PosDb());
    prepare(query, QStringLiteral("SELECT ISN FROM N_PRECE WHERE ARTIKULS=:ARTIKULS"));
    query.bindValue(QStringLiteral(":ARTIKULS"), plu);
    run(query);
    const int isn = query.next() ? query.value(0).toInt() : 0;
    query.finish();

    if (isn == 0) {
        prepare(query, QStringLiteral("INSERT INTO N_PRECE (GNOS, MERVIENIBA, NODALA, CENA, ARTIKULS) "
                                      "VALUES (:GNOS, :MERVIENIBA, :NODALA, :CENA, :ARTIKULS)"));
        query.bindValue(QStringLiteral(":ARTIKULS"), plu);
    } else {
        prepare(query, QStringLiteral("UPDATE N_PRECE SET GNOS=:GNOS, MERVIENIBA=:MERVIENIBA, NODALA=:NODALA, "
                                      "CENA=:CENA WHERE ISN=:ISN"));
        query.bindValue(QStringLiteral(":ISN"), isn);
    }
    query.bindValue(QStringLiteral(":GNOS"), name);
    query.bindValue(QStringLiteral(":MERVIENIBA"), unit);
    query.bindValue(QStringLiteral(":NODALA"), department);
    query.bindValue(QStringLiteral(":CENA"), *price.value);
    run(query);
    return messages::kOk;
}

}  // namespace command_file
