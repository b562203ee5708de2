// The named points a receipt's closing (and its recovery at the next start) and a day close pass,
// for a hook that tests set to stop the program at one of them. Nothing happens at a point without
// a hook.
//
// Closing: "numbered" (number and marker committed, nothing printed), "first-line" (the first
// item line printed), "last-line" (a receipt without a card slip printed to its final feed, the
// next receipt's header not yet), "printed" (the whole receipt printed and marked so), "counting"
// (inside the counters' transaction, after its first write), "counted" (counters committed), "stored" (rows
// committed in REALIZ, no stock moved, marker not yet cleared), "stock-written" (with the stock
// link on: a line's post to the stock database committed, or refused, the pending file still
// keeping it as about to be posted), "stock-line" (one more line's stock moved and kept in the
// pending file), "marker-cleared" (the marker
// cleared, the pending file not yet removed), "cleared" (marker cleared, the driving program's
// answer not yet written), "card-answered" (the terminal's answer to a card
// request is back in the till: through the card dialog an approval is kept already, through the
// outside library not yet), "card-dialog-shown" (the card dialog shown, waiting for the cashier's
// "Veikt operāciju", nothing of its request sent), "card-waiting" (the card dialog in its wait before it closes, an
// approval kept), "card-request-kept" (a card request in the pending file as in flight, about to
// be kept against its charge when it cancels one, nothing of it sent), "card-approval-read" (a card
// row's approval read, nothing of it kept yet),
// "cancellation-given" (a return's cancellation of a charge kept as given back in the record of
// cancellations, the pending file still holding it as in flight), "card-approved" (a card row's
// approval, a payment's or a return's refund, kept in the pending file before the receipt is
// numbered),
// "annulment-numbered" (an annulment's number, pending file and marker taken, nothing of it
// printed), "annulment-printed" (an annulled receipt on paper under its number and marked so, its
// rows not yet stored nor its card money given back), "walk-away-cancel-sent" (a sale's standing
// charge, the cashier annulling it, out of the pending file's approvals and on it as the
// cancellation asked for, which goes out next), "walk-away-cancelled" (that cancellation approved
// and the charge gone from the pending file, nothing of the annulment numbered yet).
// Recovery: "recovery-numbered" (a return its card refunded, never numbered, given its number,
// pending file and marker, nothing of it printed), "recovery-printed" (a card-paid receipt
// printed again in full), "recovery-counted",
// "recovery-stored", "recovery-card-cancelled" (one approval, or the request in flight, of a
// receipt never numbered settled: its cancellation's answer kept, or a refund left to the
// cashier). Vouchers from the web service: "voucher-reserved" (one more reservation kept, before
// the receipt is numbered), "voucher-answered" (the service answered a purchase, the answer not yet kept), "voucher-bought"
// (a purchase kept, its code not printed), "voucher-printed" (its code printed and kept so),
// "voucher-cancelled" (the service answered a cancellation, the voucher still on record); these
// pass in the start's own buying and cancelling too. Top-ups: "top-up-answered" (the terminal
// answered a top-up kept as asked for, the answer not yet kept), "top-up-confirmed" (the
// terminal's reference and slip values kept, its slips not printed); "voucher-printed" passes once
// a start printed a top-up's slips. The Z report's day close: "day-appended" (the day-close record
// appended, counters not yet zeroed), "day-closed" (counters zeroed and its marker cleared, no
// answer written yet). Cash put in or taken out: "cash-recorded" (the booking on record, its
// counter not yet written), "cash-written" (the counter written, nothing printed), "cash-last-line"
// (the printout's last line sent, its feed, the drawer and the next header not yet; passed in a
// start's printing too), "cash-printed" (the printout printed and the drawer opened, no answer
// written yet), "cash-answered" (the reply written, the booking still on record).
#pragma once

#include <functional>
#include <string_view>

using ClosingStepHook = std::function<void(std::string_view step)>;

// Replaces the hook (an empty one removes it).
void SetClosingStepHook(ClosingStepHook hook);
void ReachClosingStep(std::string_view step);
