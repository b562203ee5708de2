#include "sale_engine.h"

#include "payment_text.h"
#include "recovery_messages.h"

#include "fmproc.h"
#include "printclass.h"
#include "receipt_list.h"
#include "receipt_number.h"
#include "receipt_printing.h"
#include "text_format.h"

#include "clock.h"
#include "ui_services.h"

#include <algorithm>

using namespace sale_messages;

QString DisplejaRinda(double quantity, double price, double amount, int priceDecimals) {
    return FormatC(QStringLiteral("%6.3fx%6.") + QString::number(priceDecimals) + QStringLiteral("f=%6.2f"), {quantity, price, amount});
}

SaleEngine::SaleEngine(SaleWindow& window) : w_(window) {}

SaleEngine::~SaleEngine() = default;

QDate SaleEngine::Today() {
    const auto now = platform::localNow();
    return QDate(now.year, now.month, now.day);
}

VoucherSteps& SaleWindow::Vouchers() {
    static VoucherSteps none;
    return none;
}

void SaleEngine::EndProgram(const QString& reason) {
    if (!reason.isEmpty()) w_.ShowDialog(reason);
    w_.ShowDialog(kDarbsTiekPartraukts);
    platform::ui::endProgram(1);
}

void SaleEngine::RefreshPirkumuSaraksts() {
    TCekasStavoklis& r = w_.Ceks();
    const TPirkumuSaraksts list = VeidotPirkumuSarakstu(r.OpenLines(), w_.Iestatijumi().EkrNosaukDivasRindas);
    r.CekaSumma = list.CekaSumma;
    w_.ShowReceiptList(list);
}

void SaleEngine::ShowSummas() {
    const TCekasStavoklis& r = w_.Ceks();
    // A return the terminal refunded part of shows its refund as the money given back so far, and
    // what is left to pay beside it.
    const std::optional<PartRefund> part = ReturnRefundedInPart();
    // A sale the terminal charged part of shows the charge as the money received so far, and
    // what is left to pay beside it, until its payment goes through or the charge is cancelled.
    const double charged = r.RinduSkaits > 0 && r.Sanemts == 0 ? r.StandingCharge() : 0;
    const double received = part ? part->refunded : charged > 0 ? charged : r.Sanemts;
    const double change = std::max(ChangeGiven(received, r.CekaSumma), 0.0);
    // The figures of a stored receipt stay on screen until the next entry, under its own captions
    // (the switch is back on sale by then); otherwise they are the open receipt's, of its mode.
    const bool closedFigures = r.RinduSkaits == 0 && (r.CekaSumma != 0 || r.Sanemts != 0);
    const bool returnFigures = closedFigures ? r.PedejaisCeks.Atgriesana : w_.SaleMode() == 1;
    w_.ShowSums(FixedText(r.CekaSumma, 7, 2), FixedText(received, 7, 2), FixedText(change, 7, 2), returnFigures);
    if (part) w_.SetStatusText(ReturnRestStatus(part->refunded, part->rest));
    else if (charged > 0) w_.SetStatusText(StandingChargeStatus(charged, r.CekaSumma - charged));
}

int SaleEngine::PrintCekaRinda(const PrintedLine& line) {
    if (line.Nodala < 1) {
        w_.ShowPazinojums(kNodalasNr);
        return -1;
    }
    TPrintClass* printer = w_.Printer();
    for (const QString& text : CekaRindasTeksts(w_.Iestatijumi().Druka, line)) printer->DrukaUzAbam(text, 1);
    return 1;
}

void SaleEngine::PrintCekaSakums(int number) {
    TPrintClass* printer = w_.Printer();
    // The head of a receipt that is not stored (an annulled one): the copy of the last receipt
    // keeps the head of the last stored receipt, whose lines it prints.
    LastReceipt notStored;
    PrintCekasGalvu(*printer, number, Today(), w_.SaleMode() == 1, KlientaDatuRindas(w_.Customer(), printer->RindasGarums),
                    notStored);
}
