// Storing a registered receipt in the journal table REALIZ: one row per line with the receipt's
// payment data on each, all rows in one database transaction; the optional text copy of the
// receipt; and the copy of its lines kept for the copy of the last receipt.
#pragma once

#include "closing_receipt.h"
#include "realiz_rows.h"
#include "stock_link.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>
#include <vector>

class TFMProc;

// What the rows carry besides the lines.
struct ReceiptRows {
    int CekaNr = 0;
    QDate Datums;
    QString Laiks;         // "09:05:03"
    QString KlKods;        // the customer list's key ("0" and empty: none)
    int ApmVeids = 0;      // number of the kind selected in the payment-kind list
    QString Kasieris;      // the user name, as KASIERIS stores it
    QString PaymentText;   // the item field's text that closed the receipt
    QString CitasZinas;
    // The payer typed on the sale screen; stored only when the receipt has no customer code, as
    // the return of the receipt takes a stored name for a typed payer.
    QString KlNosaukums;
    QString KlRegNr;
    // Each line's tax rate in per cent as the receipt printed it (-1: no tax), in line order: the
    // fiscal memory's rate of the line's department slot when the receipt was printed. Kept with
    // the rows, as the database's departments may change before the rows are read. Empty when not
    // known (a receipt kept by an earlier version): its rows keep no rate.
    std::vector<int> TaxRates;
    // A return by receipt number: the number of the receipt it returns (ATGR_CEKA_NR of each row);
    // 0 for any other receipt (NULL).
    int AtgrCekaNr = 0;
    QString KasierisFullName;  // the cashier's name as the receipt prints it (not stored in REALIZ)
};

// The number the receipt was printed under, as the counter CEKANRCOUN holds it now. Empty when
// the record cannot be read or holds no number: a fiscal-memory failure.
std::optional<int> StoredReceiptNumber(TFMProc& fm);

// What the cashier is told when the rows are refused, before the database's text.
inline const QString kStoreFailedMessage = QStringLiteral("Čeku saglabāt datu bāzē neizdevās !!!\n\n");
// A printed and counted receipt whose rows the database refused: it stays pending and is stored
// before the next receipt is paid, or at the next start.
QString StoredLaterMessage(int number);
// The next receipt is not paid while that one cannot be stored: its closing would take the
// pending file and the marker.
QString NotYetStoredMessage(int number);

// Inserts the rows, all or none: a failing insert rolls the receipt's rows back and throws
// ReceiptStoreError with the database's text. A line's PVN_LIKME is its rate of rows.TaxRates
// (NULL when not known); its ATGR_ISN the row it takes back: on a return by receipt number the
// receipt's, and a take-back within the receipt the row of the line it came off (TakenBackLine).
// Each row's KARTES_DARIJUMI holds the receipt's card charges `cards` (NULL when none).
void StoreReceiptRows(const QSqlDatabase& posDb, const ClosingReceipt& receipt, const ReceiptRows& rows,
                      const std::vector<ApprovedCard>& cards = {});
// The card charges as KARTES_DARIJUMI keeps them (a JSON array, each its amount in cents, its
// TransactionID and the terminal's reference; the slips stay out), and read back: none from a
// text that is no such array.
QString CardChargesText(const std::vector<ApprovedCard>& cards);
std::vector<ApprovedCard> CardChargesFrom(const QString& text);

// What a receipt line changes its goods' balance by: the units it books (its quantity times its
// pack factor, as REALIZ keeps them), taken off in a sale and put back in a return (a void line
// carries them negative).
double LineStockChange(const TCekaRinda& line, bool isReturn);

// Once the receipt's rows are committed, with the stock link on: each line's quantity from line
// `from` on taken off its goods' balance (put back on a return receipt), one line at a time;
// `posting` told what each line posts just before the post (see UpdateAtlikumi), and `moved` told
// how many lines are done after each. A line the stock database refuses is told
// (kStockUpdateFailedMessage and the database's text), counts as done, and the next is tried;
// the receipt stays stored.
void UpdateReceiptStock(const StockLink& stock, const ClosingReceipt& receipt, std::size_t from,
                        const std::function<void(const QString&)>& tell,
                        const std::function<void(const BalancePosting&)>& posting,
                        const std::function<void(std::size_t done)>& moved);

// The text copy of a stored receipt: file CekaKopijaPath + number + "." + the till number.
std::filesystem::path ReceiptCopyFile(const QString& cekaKopijaPath, int cekaNr, const QString& kasesNr);
// Writes the copy (Windows-1257, as the other programs read it); false when it cannot be created.
bool WriteReceiptCopy(const std::filesystem::path& file, const ClosingReceipt& receipt, const QString& cekaValutaKods);

// The lines kept for the copy of the last receipt (without notice, voucher texts and packaging).
std::vector<TCekaRinda> IeprCekaRindas(std::span<const TCekaRinda> lines);
