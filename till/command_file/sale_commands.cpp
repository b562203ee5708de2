// The commands that build and settle a receipt through the sale window's item field.
#include "command_file_messages.h"
#include "command_interpreter.h"

#include "entry_number.h"
#include "payment_pairs.h"

#include <cmath>
#include <utility>

namespace command_file {

namespace {

constexpr int kSale = 0;
constexpr int kReturn = 1;
// Amounts compare with the till's money tolerance.
constexpr double kZeroAmount = 0.001;

}  // namespace

QString CommandInterpreter::CmdSaleLine(const CommandLine& line) {
    // A line refused by any step is not on the receipt: the file's payment would close the receipt
    // without it, so it is refused too (CmdPayment).
    const QString answer = EnterSaleLine(line);
    if (answer == messages::kOk)
        fileReceipt_.entered << current_;
    else
        fileReceipt_.lineRefused = true;
    return answer;
}

QString CommandInterpreter::EnterSaleLine(const CommandLine& line) {
    const int mode = line.keyword == u"RETURN" ? kReturn : kSale;
    const QString plu = KeyValue(line.arguments, u"PLU").value_or(QString());
    const std::optional<QString> quantityText = KeyValue(line.arguments, u"QNTY");
    const std::optional<QString> priceText = KeyValue(line.arguments, u"CENA");

    // A line refused for a reason the item field would give the cashier (a number it cannot read,
    // fixed lines, a right not held) is answered as one the item entry refused: the reason among
    // the messages, then the answer. So every refused line answers from the command's own short
    // list, and a driving program finds the answer line without knowing the till's every text.
    const auto notEntered = [this](const QString& reason) {
        till_.ShowPazinojums(reason);
        return messages::kRindaNavPievienota;
    };
    // A refused line changes nothing, not even the sale/return mode. An open receipt keeps its
    // mode, so a line of the other kind would be booked the wrong way round: it is refused.
    const bool receiptOpen = till_.RinduSkaits() > 0;
    if (receiptOpen && till_.SaleMode() != mode) {
        if (!fileReceipt_.linesEntered) fileReceipt_.otherReceiptOpen = true;
        return messages::kJauktsCeks;
    }
    // Nor does a line go onto a receipt the terminal's money stands on.
    if (receiptOpen)
        if (const QString fixed = till_.LinesFixed(); !fixed.isEmpty()) return notEntered(fixed);
    // Nor onto lines another file's refused payment left open: paid, they would be booked as this
    // file's own, and the same goods twice when this file is that one put right.
    if (receiptOpen && fileReceipt_.otherFilesLines) return notEntered(messages::kCitaFailaCeks);
    if (plu.isEmpty()) return messages::kNavArtikula;
    if (!quantityText || quantityText->isEmpty()) return messages::kNavDaudzuma;
    // The quantity and the price are read as the item field reads them: text that is not a number
    // is refused, never taken as 0 or the item's own price.
    const EntryNumber quantity = ReadEntryNumber(*quantityText, NumberField::Quantity);
    if (!quantity.value) return notEntered(quantity.refusal);
    if (*quantity.value == 0) return messages::kNavDaudzuma;
    EntryNumber price{0.0, QString()};
    if (priceText) price = ReadEntryNumber(*priceText, NumberField::Price);
    if (!price.value) return notEntered(price.refusal);
    if (mode == kReturn)
        if (const QString refused = till_.RightRefused(CashierRight::Returns); !refused.isEmpty()) return notEntered(refused);

    // Nor, the line itself sound, at a discount other than the file asks: entered now, it would
    // stay so when the file, sent again with its DISC given, pays the receipt.
    if (fileReceipt_.discountRefused) return notEntered(messages::kAtlaideNavDota);

    if (!receiptOpen) till_.StartReceiptMode(mode);
    fileReceipt_.linesEntered = true;
    fileReceipt_.otherReceiptOpen = false;
    QString entry;
    if (*quantity.value != 1) entry = FormatGeneral(*quantity.value) + u'*';
    entry += plu;
    // A price of 0 is the item's own.
    if (*price.value != 0) entry += u'=' + FormatGeneral(*price.value);
    // Whatever the item entry refuses reaches the reply as its messages; a line it refused is not
    // on the receipt, and the answer says so.
    if (!till_.EnterItemText(entry)) return messages::kRindaNavPievienota;
    return messages::kOk;
}

QString CommandInterpreter::CmdDiscount(const CommandLine& line) {
    // A discount not given is answered as a line not entered: its reason among the messages, then
    // "Rinda čekam nav pievienota !!!". The lines after it would be sold at a price the host did
    // not ask for: they are refused (EnterSaleLine), and so is the file's payment.
    const auto notGiven = [this](const QString& reason) {
        fileReceipt_.lineRefused = true;
        fileReceipt_.discountRefused = true;
        till_.ShowPazinojums(reason);
        return messages::kRindaNavPievienota;
    };
    // The discount is given to the lines entered after it; while the terminal's money stands on
    // the receipt none may be.
    if (till_.RinduSkaits() > 0)
        if (const QString fixed = till_.LinesFixed(); !fixed.isEmpty()) return notGiven(fixed);
    // Read as the discount field reads it: an empty value is no discount, and text that is not a
    // number ("nan", "0x10", "1,5") or beyond the bounds is refused, never taken as none.
    double percent = 0;
    if (const QString text = KeyValue(line.arguments, u"PRC").value_or(QString()); !text.isEmpty()) {
        const EntryNumber read = ReadEntryNumber(text, NumberField::Discount);
        if (!read.value) return notGiven(read.refusal);
        percent = *read.value;
    }
    // None (or 0) empties the field, which ends the discount; one outside 1..100 would give no
    // discount the host asked for: it is refused, the discount in force left as it was.
    const bool given = percent != 0;
    if (given && (percent < 1 || percent > 100)) return notGiven(messages::kAtlaidesRobezas);
    // Ending a discount takes nothing off; giving one needs the cashier's right.
    if (given)
        if (const QString refused = till_.RightRefused(CashierRight::Discount); !refused.isEmpty()) return notGiven(refused);
    till_.SetDiscountText(given ? FormatGeneral(percent) : QString());
    fileReceipt_.discountRefused = false;
    return messages::kOk;
}

QString CommandInterpreter::CmdHeader(const CommandLine& line) {
    static constexpr std::pair<std::u16string_view, CustomerField> kFields[] = {
        {u"COMENT", CustomerField::OtherInfo},
        {u"MAKS", CustomerField::Name},
        {u"PVN", CustomerField::RegistrationNr},
        {u"ADR", CustomerField::Address},
    };
    for (const auto& [key, field] : kFields) {
        if (const auto value = KeyValue(line.arguments, key)) till_.SetCustomerField(field, *value);
    }
    return messages::kOk;
}

QString CommandInterpreter::CmdPayment(const CommandLine& line) {
    // A payment pays the receipt its file's lines made, or the receipt left open (a file of
    // payments alone: the host's payment of a return's rest). After a line of its file refused
    // because a receipt holding none of the file's lines is open, that receipt is not this
    // payment's: paid, a return left open would pay out the cash the sale's customer handed over.
    // It is refused for the same reason, nothing entered and no money moved. A file of payments
    // alone names no goods of its own: it pays the receipt left open, whoever's lines it holds.
    fileReceipt_.linesEntered = false;  // the lines after it make the file's next receipt
    const bool lineRefused = std::exchange(fileReceipt_.lineRefused, false);
    if (fileReceipt_.otherReceiptOpen) return messages::kJauktsCeks;
    // Paid, the receipt would be closed without a line the file asked for; it stays open for the
    // host to put right (the line sent again, or RESET).
    if (lineRefused) return messages::kCeksBezRindas;
    // Pairs "MEDIA=kind;AMOUNT=amount;" in order become the payment dialog's text, in a return
    // as in a sale.
    const PaymentPairs pairs = ReadPaymentPairs(line.arguments);
    if (pairs.firstKind) till_.SelectPaymentKind(*pairs.firstKind);
    for (const QString& reason : pairs.reasons) till_.ShowPazinojums(reason);
    if (!pairs.refusal.isEmpty()) return pairs.refusal;
    if (std::abs(pairs.lastAmount) < kZeroAmount && till_.SaleMode() == kSale) return messages::kNavSummas;
    return PayFileReceipt(pairs.text);
}

QString CommandInterpreter::PayFileReceipt(const QString& payment) {
    const int storedBefore = till_.LastStoredReceipt();
    doneCheck_ = [this, storedBefore] { return till_.LastStoredReceipt() != storedBefore; };
    till_.EnterItemText(payment);
    // "OK" says the receipt is stored. Any other end (refused and left open, annulled, a card
    // row declined) is told by the till's messages before the answer, and the answer is not "OK":
    // a program that took it for one would book a sale that does not exist.
    if (till_.LastStoredReceipt() != storedBefore) return messages::kOk;
    // Refunds the terminal paid out stand: the payment is neither done nor undone, and the host's
    // next payment (a file of payments alone, or this file sent again) pays the rest.
    if (const QString left = till_.ReturnLeftToPay(); !left.isEmpty()) return messages::kDalejiAtmaksats + left;
    if (payment.contains(u"/1=") && till_.CardPaymentRefused()) return messages::kEftCancel;
    return messages::kNavSummas;
}

QString CommandInterpreter::CmdReset(const CommandLine&) {
    // Whatever it leaves open, the lines after it make the file's next receipt.
    fileReceipt_.linesEntered = false;
    fileReceipt_.lineRefused = false;
    fileReceipt_.entered.clear();
    const int storedBefore = till_.LastStoredReceipt();
    till_.EnterItemText(QStringLiteral("--"));
    // "OK" says no receipt is open any more: annulled, registered, or there was none. One still
    // open (its annulment refused or held back, said by the till's messages before the answer) is
    // not: a program that took it for one would start its next receipt on this one's lines.
    if (till_.RinduSkaits() != 0) {
        // A return the terminal refunded part of is never annulled: the next PAYM pays the rest.
        const QString left = till_.ReturnLeftToPay();
        return left.isEmpty() ? messages::kNavAnulets : messages::kDalejiAtmaksats + left;
    }
    // A return the terminal had refunded is registered instead of annulled: the payment that left
    // it open is done, and the file sent again must not refund it a second time. The till wrote so
    // to the journal before registering it; the journal serving this file says the same, or its
    // next write would put the payment back undone.
    if (journal_ && till_.LastStoredReceipt() != storedBefore) journal_->OpenReceiptStored();
    fileReceipt_.otherFilesLines = false;
    return messages::kOk;
}

}  // namespace command_file
