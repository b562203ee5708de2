// The texts the sale engine and the item field's steps say to the cashier: a line refused, the
// open receipt's lines fixed, an annulment held back or done another way. Below both, so the steps
// read them without the engine.
#pragma once

#include "receipt_state.h"

#include <QString>

#include <cmath>

namespace sale_messages {
inline const QString kZvaigzneMinuss = QStringLiteral("Nav pieļaujama simbolu kombinācija *- !!!");
inline const QString kAtgrieztNedrikst =
    QStringLiteral("Atgriezt šo preci šajā čekā nedrīkst vai par lielu atgriežamais daudzums !!!");
// A take-back at a price or discount that no line of the article on the receipt has.
inline const QString kAtgrieztCitaCena =
    QStringLiteral("Preci šajā čekā var atgriezt tikai par to cenu un atlaidi, par kādu tā čekā ievadīta !!!");
// A weighed-goods label carrying its sum, on an item priced 0.00.
inline const QString kUzlimesSummaBezCenas =
    QStringLiteral("Precei nav cenas, uzlīmes summu nevar pārrēķināt daudzumā !!!");
// A quantity or a typed price that makes the line 0.00 (none at all, or too small for a cent).
inline const QString kRindaBezSummas =
    QStringLiteral("Ar šo daudzumu vai cenu rindas summa ir 0.00, rindu pievienot nedrīkst !!!");
inline const QString kAtlaidesRobezas = QStringLiteral("Atlaide nedrīkst pārsniegt 100 % vai būt mazāka par 0");
inline const QString kAtlaideKasierim = QStringLiteral("Ievadītā atlaide pārsniedz kasierim pieļauto atlaides lielumu");
inline const QString kSemikols = QStringLiteral("Nav korekts artikuls (nevar sākties ar ';') !!!");
inline const QString kNesapratu = QStringLiteral("Nesapratu ???");
inline const QString kNegativaCena =
    QStringLiteral("Cena nedrīkst būt negatīva, preci atgriež ar negatīvu daudzumu (-daudzums*artikuls) !!!");
// The same refusal in return mode, where the mode itself takes the goods back: a minus there is
// a take-back of this receipt's own line, not the way to return goods.
inline const QString kNegativaCenaAtgriesana = QStringLiteral(
    "Cena nedrīkst būt negatīva: atgriešanā preci ievada ar tās cenu un daudzumu bez mīnusa (daudzums*artikuls) !!!");
inline const QString kParbaudijatCaption = QStringLiteral("Vai pārbaudījāt iepriekšējo preci ?");
inline const QString kPrecesPazinojums = QStringLiteral("Preces paziņojums !!!");
inline const QString kPrepaidDaudzums = QStringLiteral("Prepaid precēm daudzumam jābūt 1 !!!");
inline const QString kNodalasNr = QStringLiteral("Nodaļas / Grupas Nr jābūt >= 1 !!!");
inline const QString kPilnsCeks = QStringLiteral("Čekā nevar būt vairāk par 500 rindām, nobeidziet čeku !!!");
// The open receipt's lines while money the terminal moved stands on it.
inline const QString kRindasNemainamas = QStringLiteral(
    "Ar karti šim čekam jau samaksāts vai atmaksāts: rindas pievienot, atgriezt, anulēt, dzēst vai dot atlaidi "
    "nedrīkst, kamēr čeks nav apmaksāts !!!");
// The same of a return whose voucher's cancellation was asked of its service.
inline const QString kKuponaRindasNemainamas = QStringLiteral(
    "ZUDEZO kupona atcelšana šai atgriešanai jau pieprasīta: rindas pievienot, atgriezt, anulēt, dzēst vai dot atlaidi "
    "nedrīkst, izmaksājiet atgriešanu (\"/\") !!!");
// Why the open receipt's lines are fixed (TCekasStavoklis::LinesFixed).
inline const QString& RindasNemainamas(const TCekasStavoklis& r) {
    return r.approvedCards.empty() ? kKuponaRindasNemainamas : kRindasNemainamas;
}
// An item line entered on an open return by receipt number.
inline const QString kCitasPreces = QStringLiteral("Atgriešanā pēc čeka numura citas preces pievienot nedrīkst !!!");
inline const QString kCeksAnulets = QStringLiteral("       ČEKS ANULĒTS ");
inline const QString kAnulesanaGaida = QStringLiteral("Čeks vēl nav anulēts: fiskālo bloku lieto cita programma !!!");
inline QString AnuletaisSaglabasVelak(int number) {
    return QStringLiteral("Anulētais čeks Nr %1 datu bāzē tiks saglabāts ar nākošo čeku vai nākošajā startā !!!").arg(number);
}
// Said instead of an annulment for a return the terminal refunded.
inline QString RefundedReturnRegistered(double refunded, int number) {
    return QStringLiteral("Kartes atmaksa %1 jau izmaksāta, tāpēc atgriešanas čeks nav anulēts, bet reģistrēts ar Nr %2 !!!")
        .arg(std::fabs(refunded), 0, 'f', 2)
        .arg(number);
}
// Said instead of an annulment for a return the terminal refunded only part of, before what is
// left to pay.
inline const QString kAtgriesanaNeanulejama = QStringLiteral("Atgriešanas čeku anulēt nevar: ");
inline QString ArtikulsNavAtrasts(const QString& code) { return QStringLiteral("Artikuls ") + code + QStringLiteral(" nav atrasts !!!"); }
inline QString SummaParLielu(const QString& currency) {
    return QStringLiteral("Summa nedrīkst pārsniegt 10 000 ") + currency + QStringLiteral(" !!!");
}
}  // namespace sale_messages
