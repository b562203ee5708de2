// The open receipt as the sale window holds it: its lines, payment rows and sums, and what is
// kept of the last printed and stored receipt for its copy.
#pragma once

#include "head_lines.h"
#include "receipt.h"
#include "receipt_order_lines.h"


#include <algorithm>
#include <span>
#include <vector>

struct TCekasStavoklis {
    TCekaRindas CekaRindas{};
    int RinduSkaits = 0;          // above 0: a receipt is open
    TApmaksas Apmaksas{};
    double CekaSumma = 0;         // valid right after RefreshPirkumuSaraksts
    double Sanemts = 0;           // stays after a stored receipt until the next entry
    int PirkumsStorno = 0;        // the sale / return mode remembered when the switch is entered
    // The card rows the terminal approved for this receipt: never charged again, stored with it
    // or cancelled on the terminal when it is annulled.
    std::vector<ApprovedCard> approvedCards;
    // The open receipt is a return by receipt number: the number of the receipt it returns, kept
    // with its rows (0: any other receipt).
    int returnedReceipt = 0;
    // The last receipt's number, head texts, closing lines and stored lines.
    LastReceipt PedejaisCeks;
    // Order lines the orders window handed over onto the open receipt, each once it went on; they
    // are marked paid with the receipt and dropped when its lines leave unstored or the line that
    // charges one is deleted.
    std::vector<OrderLineOnReceipt> OrderLines;
    // The number of a printed receipt (paid and counted, or annulled) whose rows the database
    // refused: its pending file and marker keep it until the next receipt or the next start stores
    // it (0: none).
    int unstoredNumber = 0;
    // The open receipt's annulment was asked for and the fiscal memory's store, held by another
    // program, kept it from taking its number: it is finished before the receipt takes anything
    // more.
    bool annulmentWaits = false;
    // The number the last receipt closed by a payment text was stored under (0 before any): by
    // its close, or by the annulment that registered a return whose refund the terminal paid out.
    int lastStored = 0;

    std::span<const TCekaRinda> OpenLines() const { return {CekaRindas.data(), std::size_t(RinduSkaits)}; }
    // Money the terminal moved (a charge or a refund it approved) stands on the open receipt: its
    // lines stay as they are until it is paid. A line added, taken back, voided or discounted would
    // leave the terminal's money apart from what the receipt books (a refund above the total).
    // So does a return a voucher of which its service may have cancelled: the customer is owed
    // that voucher's money as the return stands.
    bool LinesFixed() const { return RinduSkaits > 0 && (!approvedCards.empty() || VoucherCancelAsked()); }
    bool VoucherCancelAsked() const {
        const std::span<const TCekaRinda> lines = OpenLines();
        return std::any_of(lines.begin(), lines.end(), [](const TCekaRinda& line) { return line.VoucherCancelAsked; });
    }
    // The card money the terminal charged for the open sale and still holds (0 for none).
    double StandingCharge() const {
        long long cents = 0;
        for (const ApprovedCard& card : approvedCards)
            if (card.Summa > 0) cents += Cents(card.Summa);
        return double(cents) / 100;
    }
};
