// What a start says of a receipt whose close was cut short: the cashier's messages, which are also
// the answer a driving program reads for the command that closed it. Those whose outcome the till
// cannot settle alone begin with kUnknownOutcome, which a cash booking's messages share
// (cash_booking.h), so that a driving program tells them from the rest by one prefix.
#pragma once

#include "receipt.h"
#include "unknown_outcome.h"

#include <QString>
#include <QStringList>

#include <vector>

// Several messages of one outcome, a line each, those of unknown outcome first: the answer a
// driving program reads then begins with kUnknownOutcome whenever any of them does.
QString JoinMessages(const QStringList& messages);
QString FinishedAfterInterruption(int number);
QString AnnulledAfterInterruption(int number);
// The approved card amounts of a receipt never numbered, given back to the card or, when the
// terminal did not take the cancellation, to be cancelled by hand.
QString CardsCancelledAfterInterruption(double amount);
QString CardNotCancelledMessage(double amount);
// Said with the annulment of a receipt whose top-up the terminal never confirmed.
inline const QString kTopUpNotConfirmedMessage =
    QStringLiteral("Priekšapmaksas karte netika izsniegta, čeks netika ieskaitīts !!!");
// A card payment whose answer was lost and whose cancellation the terminal did not take (it never
// approved it, or could not be reached), and a return's refund whose answer was lost (the return
// is not stored).
QString CardRequestNotCancelledMessage(double amount);
// A card payment whose answer the running till did not read, cancelled on the terminal at once:
// the receipt is open to be paid again.
QString LostAnswerCancelledMessage(double amount);
QString RefundUnansweredMessage(double amount);
// A refund the terminal approved for a return that never got its number and is not finished (it
// was annulled, or the terminal refunded only part of it).
QString RefundOfUnfinishedReturnMessage(double amount);
// A return the terminal refunded part of, open again at the start: what it refunded and what is
// left to pay.
QString ReturnReopenedMessage(double refunded, double rest);
// Said of a return whose voucher's cancellation was asked of its service before its money went
// back, open when the till ended: it is open again, for its money to be paid once the service
// has cancelled the voucher (asked again only when its answer was not kept).
inline const QString kVoucherReturnReopenedMessage = QStringLiteral(
    "Nepabeigtais atgriešanas čeks ar ZUDEZO kuponu atjaunots: pabeidziet to (\"/\"), nauda tiek izmaksāta, kad kupons "
    "atcelts !!!");
// A voucher an annulled return asked its service to cancel, with no answer kept: the service may
// have cancelled it, and then its money is owed to the customer.
QString VoucherCancellationUnknownMessage(const QString& reference);
// A cancellation an earlier start asked of the terminal whose answer it never read: not asked
// again, the cashier checks the terminal.
QString CancellationUnansweredMessage(double amount);
// Said of a receipt whose number was never taken when its close ended.
inline const QString kNotRegisteredMessage =
    QStringLiteral("Pārtrauktais čeks netika reģistrēts, nositiet pirkumu vēlreiz !!!");
// Said of an annulment whose number was never taken when the till ended: its lines are gone, as
// the annulment meant, and nothing of it is to be sold again.
inline const QString kAnnulledUnnumberedMessage =
    QStringLiteral("Čeks anulēts pēc pārtraukuma, numurs netika piešķirts !!!");
// A marked receipt that REALIZ does not hold and whose pending file is missing or unreadable,
// counted or not as its marker says (not counted, whether a card paid it is not known).
QString UnfinishedWithoutRecordMessage(int number, bool counted);
// A pending file that does not read, with no receipt marked: the receipt was stored or never
// numbered, so only card money or vouchers its close took before the number can be left.
inline const QString kUnreadableUnmarkedReceiptMessage =
    kUnknownOutcome +
    QStringLiteral("Nepabeigtā čeka fails NepabeigtsCeks.json nav nolasāms: pārbaudiet, vai pēdējā nepabeigtā pirkuma "
                   "kartes maksājums terminālī vai rezervētie kuponi nav jāatceļ !!!");
// The goods of a finished receipt whose balance a start could not tell moved or not (another till
// moved it after this one's post was kept): not moved again, each named with the change its line
// makes, for the cashier to check in the stock product.
QString StockToCheckMessage(int number, const std::vector<TCekaRinda>& lines, bool isReturn);
// What kept an interrupted receipt from being finished, named to the cashier: what to mend before
// the till is started again.
// Record: the pending receipt's file could not be written.
enum class RecoveryFault { Printer, FiscalMemory, Database, Record };
QString RecoveryFailedMessage(RecoveryFault cause);
