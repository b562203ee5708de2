/*
 * Builds the texts a start shows the cashier, and gives a driving program, about an interrupted
 * receipt. Numbers and amounts are filled into fixed texts. Texts whose outcome needs a person
 * begin with kUnknownOutcome. JoinMessages then merges several texts so those prefixed lines come
 * first.
 */
#include "recovery_messages.h"

#include "payment_text.h"
#include "pending_receipt.h"
#include "receipt_store.h"

#include <cmath>

QString FinishedAfterInterruption(int number) {
    return QStringLiteral("Čeks Nr %1 pabeigts pēc pārtraukuma !!!").arg(number);
}

QString AnnulledAfterInterruption(int number) {
    return QStringLiteral("Čeks Nr %1 anulēts pēc pārtraukuma !!!").arg(number);
}

// Amounts are fixed-point with two decimals and no minimum width, so 12.5 reads "12.50".
QString CardsCancelledAfterInterruption(double amount) {
    return QStringLiteral("Nepabeigtā čeka kartes maksājums %1 atcelts terminālī !!!").arg(amount, 0, 'f', 2);
}

// The kUnknownOutcome prefix is what lets JoinMessages lift this text ahead of settled ones.
QString CardNotCancelledMessage(double amount) {
    // Charged and not given back: a person cancels it on the terminal before the sale is tried again.
    return kUnknownOutcome +
           QStringLiteral("Kartes maksājumu %1 atcelt neizdevās, atceliet to terminālī !!!").arg(amount, 0, 'f', 2);
}

QString CardRequestNotCancelledMessage(double amount) {
    return kUnknownOutcome + QStringLiteral("Pārtrauktais kartes maksājums %1 terminālī nav atcelts: pārbaudiet terminālī, "
                                            "vai tas noņemts, un atceliet to !!!")
                                 .arg(amount, 0, 'f', 2);
}

QString LostAnswerCancelledMessage(double amount) {
    return QStringLiteral("Termināļa atbilde par kartes maksājumu %1 netika saņemta: maksājums atcelts terminālī, "
                          "čeku var apmaksāt vēlreiz !!!")
        .arg(amount, 0, 'f', 2);
}

// std::fabs drops the sign, so an amount given as -12.5 is shown as "12.50".
QString RefundOfUnfinishedReturnMessage(double amount) {
    // Paid out and not registered: sent again, the return would be refunded a second time.
    return kUnknownOutcome +
           QStringLiteral("Nepabeigtā atgriešanas čeka kartes atmaksa %1 terminālī izmaksāta, čeks nav reģistrēts !!!")
        .arg(std::fabs(amount), 0, 'f', 2);
}

// The refunded and remaining amounts are worded by ReturnRestMessage; this only puts a fixed
// lead-in before them.
QString ReturnReopenedMessage(double refunded, double rest) {
    return QStringLiteral("Nepabeigtais atgriešanas čeks atjaunots: ") + ReturnRestMessage(refunded, rest);
}

QString VoucherCancellationUnknownMessage(const QString& reference) {
    return kUnknownOutcome + QStringLiteral("ZUDEZO kupona %1 atcelšanai atbilde netika saņemta, atgriešana anulēta: "
                                            "pārbaudiet ZUDEZO sistēmā, vai kupons atcelts, un, ja atcelts, atmaksājiet "
                                            "to pircējam !!!")
                                 .arg(reference);
}

QString RefundUnansweredMessage(double amount) {
    return kUnknownOutcome + QStringLiteral("Kartes atmaksa %1 pārtraukta pirms termināļa atbildes, atgriešanas čeks nav "
                                            "reģistrēts: pārbaudiet terminālī, vai tā izmaksāta !!!")
                                 .arg(std::fabs(amount), 0, 'f', 2);
}

// Each good is one line of article, trimmed name and stock change to three decimals. The lines are
// joined by newlines under the header. With no lines, the header alone is returned, ending in its
// newline.
QString StockToCheckMessage(int number, const std::vector<TCekaRinda>& lines, bool isReturn) {
    QStringList goods;
    for (const TCekaRinda& line : lines)
        goods << QStringLiteral("%1 %2: %3")
                     .arg(line.Artikuls, line.Nosaukums.trimmed())
                     .arg(LineStockChange(line, isReturn), 0, 'f', 3);
    return QStringLiteral("Čeka Nr %1 precēm nevarēju noteikt, vai atlikums Stockara sistēmā ir mainīts, "
                          "pārbaudiet atlikumus !!!\n")
               .arg(number) +
           goods.join(u'\n');
}

QString RecoveryFailedMessage(RecoveryFault cause) {
    // The Database case breaks out to the shared text after the switch, so a value outside the
    // four cases also reads as a database fault.
    const auto what = [cause] {
        switch (cause) {
        case RecoveryFault::Printer: return QStringLiteral("printeris neatbild");
        case RecoveryFault::FiscalMemory: return QStringLiteral("kļūda fiskālajā atmiņā");
        case RecoveryFault::Record: return QStringLiteral("nevarēju ierakstīt čeka failu");
        case RecoveryFault::Database: break;
        }
        return QStringLiteral("kļūda datu bāzē");
    };
    return QStringLiteral("Nevarēju pabeigt pārtraukto čeku (%1), darbs tiek pārtraukts !!!").arg(what());
}

// The first arg fills %1 with the number. The two-string arg then fills %2 with the state and %3
// with the pending file's name. Only the uncounted case gets the kUnknownOutcome prefix.
QString UnfinishedWithoutRecordMessage(int number, bool counted) {
    const QString state = counted ? QStringLiteral("ir ieskaitīts fiskālajā blokā, bet nav saglabāts datu bāzē")
                                  : QStringLiteral("nav pabeigts un nav ieskaitīts fiskālajā blokā");
    // A counted receipt is the sale done; one not counted may have had a card charged for it.
    return (counted ? QString() : kUnknownOutcome) +
           QStringLiteral("Čeks Nr %1 %2, jo fails %3 nav nolasāms: pārbaudiet čeku kontrollentē un kartes maksājumus "
                          "terminālī !!!")
               .arg(number)
               .arg(state, QString::fromLatin1(kPendingReceiptFile));
}

QString CancellationUnansweredMessage(double amount) {
    return kUnknownOutcome + QStringLiteral("Kartes maksājuma %1 atcelšana pārtraukta pirms termināļa atbildes: pārbaudiet "
                                            "terminālī, vai tas atcelts, un atceliet to !!!")
                                 .arg(amount, 0, 'f', 2);
}

// Each message is split into lines, with empty lines dropped. Each line is sorted by its own
// prefix, and order is kept within each group. A two-line message whose second line has the prefix
// therefore has that line moved ahead of its first. No messages gives an empty string.
QString JoinMessages(const QStringList& messages) {
    QStringList unknown, known;
    for (const QString& message : messages)
        for (const QString& line : message.split(u'\n', Qt::SkipEmptyParts))
            (line.startsWith(kUnknownOutcome) ? unknown : known) << line;
    return (unknown + known).join(u'\n');
}
