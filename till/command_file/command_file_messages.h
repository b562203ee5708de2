// The texts the command file answers with.
#pragma once

#include <QString>

namespace command_file::messages {

inline const QString kOk = QStringLiteral("OK");
inline const QString kNavArtikula = QStringLiteral("Nav artikula !!!");
inline const QString kNavNosaukuma = QStringLiteral("Nav preces nosaukuma !!!");
// A PRG whose item was not written (its reason told before the answer).
inline const QString kPreceNavIerakstita = QStringLiteral("Prece nav ierakstīta !!!");
inline const QString kNavDaudzuma = QStringLiteral("Nav daudzuma !!!");
// A SALE or RETURN line the item entry refused (its reason told before the answer), and the PAYM
// of a file one of whose lines was refused.
inline const QString kRindaNavPievienota = QStringLiteral("Rinda čekam nav pievienota !!!");
// Why a line or a payment is refused while the open receipt holds the lines of an earlier command
// file whose payment was refused (before "Rinda čekam nav pievienota !!!").
inline const QString kCitaFailaCeks = QStringLiteral(
    "Atvērtajā čekā ir cita komandu faila rindas, kuru apmaksa netika veikta: vispirms anulējiet čeku ar RESET !!!");
// Why a SALE or RETURN line after a refused DISC is refused (before "Rinda čekam nav pievienota !!!").
inline const QString kAtlaideNavDota =
    QStringLiteral("Faila DISC atlaide nav piešķirta, rinda bez tās netiek pievienota !!!");
// Why a DISC is refused whose percentage is neither 0 (no discount) nor from 1 to 100.
inline const QString kAtlaidesRobezas = QStringLiteral("Atlaidei (PRC) jābūt no 1 līdz 100 % vai 0 bez atlaides !!!");
inline const QString kCeksBezRindas = QStringLiteral("Čekā nav visu faila rindu, apmaksa nav veikta !!!");
inline const QString kJauktsCeks = QStringLiteral("Vienā čekā nevar būt gan pirkums, gan atgriešana !!!");
inline const QString kNavSummas = QStringLiteral("Nav ievadīta summa !!!");
// Why a PAYM is refused that lacks a key it needs (MEDIA, AMOUNT), before "Nav ievadīta summa !!!".
inline QString KeyMissing(const QString& key) { return QStringLiteral("Apmaksas rindā nav %1= !!!").arg(key); }
inline const QString kNepabeigtaApmaksa = QStringLiteral("Apmaksas rinda nav pabeigta ar ';' !!!");
inline const QString kEftCancel = QStringLiteral("EFT - Cancel");
inline const QString kNavAnulets = QStringLiteral("Čeks nav anulēts !!!");
// The start of the answer of a PAYM or RESET that leaves open a return the terminal refunded part
// of: the refunds stand, and the next PAYM pays what the rest of the answer names.
inline const QString kDalejiAtmaksats = QStringLiteral("DAĻĒJI ATMAKSĀTS: ");
inline const QString kNolasisanasKluda = QStringLiteral("-2");
inline const QString kJanobeidzCeks = QStringLiteral("Sākumā jānobeidz čeks !!!");
inline const QString kNepareizaSumma = QStringLiteral("Nepareiza summa !!!");
inline const QString kNavSummasInkasacijai = QStringLiteral("Nav ievadītas summas, ko vēlas ielikt vai izņemts !!!");
inline const QString kDarbsPartraukts = QStringLiteral("Darbs tiek pārtraukts !!!");
// A line of the file never served: the till ended inside an earlier one.
inline const QString kNeizpildita = QStringLiteral("Komanda netika izpildīta !!!");
inline const QString kFmKluda = QStringLiteral("FM kļūda !!!");
// The fiscal-memory access's own text for a store another program holds.
inline const QString kBlokuLietoCitaPrograma =
    QStringLiteral("Fiskālo bloku pašlaik lieto cita programma, mēģiniet vēlreiz !!!");
inline const QString kAtskaitiNedrikst = QStringLiteral("Ir iesākts čeks, atskaiti ņemt nedrīkst !!!");
inline const QString kZAtskaitesKluda =
    QStringLiteral("Nevarēju izdrukāt Z atskaiti !!!\n (Fiscal Printer Z atskaite ");
inline const QString kNezinamaKomanda = QStringLiteral("Nezināma komanda !!!");
inline const QString kKluda = QStringLiteral("Kļūda komandas izpildē !!!");

}  // namespace command_file::messages
