// The card payment terminal on a pseudo-terminal: it acknowledges the cash register's ECR frames,
// answers each request with a script of frames (defaults for every request, or answers a test
// queued), sends frames of its own between operations (gateway and loyalty requests,
// notifications), keeps every frame it received, and has the ECR faults as switches.
#pragma once

#include "ecr_wire.h"
#include "serial_device.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

// One step of the terminal's side of an exchange.
struct TerminalStep {
    enum class Kind { Frame, BadFrame, Raw, Await } kind;
    std::string text;  // Frame, BadFrame: the frame as "|" text; Await: the request type awaited
    Bytes bytes;       // Raw
};

// Terminal fault switches (besides the generic ones of SerialDevice, which act on whatever it sends):
//   "nak"       - the next frame from the cash register is answered with NAK (not taken);
//   "silent"    - the next frame from the cash register is not acknowledged nor taken (a dead
//                 terminal); armed while nothing arrives, it silences the terminal's next frame;
//   "own-frame" - instead of acknowledging the next frame, the terminal sends a notification frame
//                 of its own; the frame sent again afterwards is taken;
//   "bad-check" - the next frame the terminal sends carries wrong check characters;
//   "eot"       - the next answer script is replaced by one EOT;
//   "lost-answer" - the next transaction request (type "1") other than a question of its record
//                 (transaction 7) is done as its script or the default says, a purchase or a
//                 top-up approved or a cancellation given back, but its answer is replaced by one
//                 EOT: the cash register reads no answer of what was done;
//   "lost-request" - the next such transaction request is acknowledged and then dropped:
//                 nothing of it is done and its answer is one EOT, so the cash register cannot
//                 tell it from a lost answer;
//   "no-records" - the next request for a transaction's record (transaction 7, the receipt data
//                 "10") is answered with one EOT: the terminal cannot tell what it did;
//   "dc1", "dc2" - the next frame from the cash register is answered with DC1 (DC2) instead of an
//                 acknowledgement and not taken;
//   "hold-line" - once the cash register has acknowledged the terminal's next frame, its line is
//                 stopped: it writes nothing more (a write fails, as on a port flow control holds)
//                 until releaseLine().
// An answer scripted as a bad frame is the terminal's answer spoiled on the line: what it approves
// is done all the same.
// Requests in the bridge library's "4.4.12" layouts get answers in that version's layouts.
//
// The terminal keeps the purchases it approved (transaction 0), each with the TransactionID its
// request carried (field 6) and what it has left to give back. A cancellation of a payment
// (transaction 1) is answered, without a script, by the purchase it names: given back while that
// purchase has the amount left, declined ("012") when it has not, and answered "025" (no such
// payment: "unable to locate record") when the terminal made no purchase with that TransactionID,
// or the cancellation names none. It gives back only within a purchase it made: a refund naming
// none of its purchases is taken only from a purchase booked without a TransactionID (one made
// before the terminal kept them, bookPurchase) that has the amount left, never from another
// customer's purchase made under an ID, and is answered "025" when there is none.
//
// Asked for its record of a TransactionID (transaction 7, or the bridge library's receipt data
// "10"), the terminal answers from what it did, whether or not the cash register read the answers:
// an authorisation answer "000" naming that TransactionID (field 18) when it approved a purchase or
// a top-up with it, field 27 what that payment still holds on the card in cents (its amount less
// every cancellation it gave back of it) and field 29 the operation ("PIRKUMS", "PRIEKSAPMAKSA");
// a refund it gave back naming none of its purchases is found by the TransactionID it carried
// itself: "000", processing code (field 21) "200000", field 27 the cents it gave back, field 29
// "ATGRIESANA"; "025" (no such record) when it did neither. Its host totals ("IR" 1) are what it
// did too: the payments it approved (debit count and cents) and the cancellations it gave back
// (credit).
class PaymentTerminalSim : public SerialDevice {
public:
    PaymentTerminalSim();
    ~PaymentTerminalSim() override;

    static TerminalStep frame(const std::string& text) { return {TerminalStep::Kind::Frame, text, {}}; }
    static TerminalStep badFrame(const std::string& text) { return {TerminalStep::Kind::BadFrame, text, {}}; }
    static TerminalStep raw(Bytes bytes) { return {TerminalStep::Kind::Raw, {}, std::move(bytes)}; }
    static TerminalStep awaitRequest(const std::string& type) { return {TerminalStep::Kind::Await, type, {}}; }

    // An authorisation answer "5" with response code and fields 3..57 as a terminal fills them
    // for a chip card paid with PIN (field 19, the date and time, is now: "ddmmyyyyhhnnss"; a
    // code other than "000" is "DECLINED" without an authorisation code); extra fields (a PREPAID
    // part) follow. fieldCount below 57 cuts the answer after that field.
    static std::string authorisation(const std::string& responseCode, int fieldCount = 57, const std::vector<std::string>& extra = {});

    // The next request of this type ("1", "6", "8", "A", "C", "IR"...) is answered with steps.
    void script(const std::string& requestType, std::vector<TerminalStep> steps);
    // Steps sent now, without a request (gateway or loyalty requests, notifications).
    void sendNow(std::vector<TerminalStep> steps);
    // Print lines sent after an encash ("8" with "0").
    void setPrintLines(std::vector<std::string> lines);
    // Stops the cash register's line now (as "hold-line" does), and lets it through again.
    void holdLine();
    void releaseLine();
    // A purchase of `cents` this terminal approved before (one a return now cancels), made with the
    // TransactionID given (none: one it keeps no TransactionID of, which a refund naming no
    // purchase it made takes back by amount).
    void bookPurchase(long long cents, const std::string& transactionId = {});
    // The record it answers a request for a TransactionID's record with (see above), as "|" text.
    std::string recordOf(const std::string& transactionId) const;
    // What the cards hold of the purchases this terminal approved or had booked, less what it gave
    // back (cancellations, a return's refunds), in cents: whether or not the cash register read
    // the answers.
    long long chargedCents() const;
    // Gives back `cents` of the purchase made with that TransactionID by other means (another
    // refund, at the terminal's own keys): it holds less than the cash register believes.
    void giveBackOutside(const std::string& transactionId, long long cents);
    // Called on the simulator's thread right after each frame of its own is sent, with the frame
    // as "|" text (a test stops the cash register there; empty: none).
    void whenSent(std::function<void(const std::string&)> hook);

    // Every frame the cash register sent that the terminal took, as "|" text.
    std::vector<std::string> requests() const;
    std::vector<std::string> requestsOfType(const std::string& type) const;
    // Forgets the frames received and sent so far.
    void clearRequests();
    // Every frame the terminal sent, as "|" text.
    std::vector<std::string> sentFrames() const;
    // How often the cash register sent this byte outside a frame (ACK, NAK, EOT).
    int controlBytesReceived(std::uint8_t byte) const;
    int framesReceived() const;  // every complete frame that arrived, taken or not
    bool idle() const;           // nothing left to send or await

protected:
    void received(const Bytes& bytes) override;

private:
    void takeFrame(const Bytes& bytes);
    void takeRequest(const std::string& text);
    std::vector<TerminalStep> defaultAnswer(const std::string& text);
    // Books the purchase an answer approves.
    void keepApproval(const std::string& request, const std::vector<TerminalStep>& answer);
    void pump();
    void sendFrameBytes(const Bytes& bytes, const std::string& text);

    Bytes pending_;  // bytes of a frame still arriving
    std::deque<TerminalStep> steps_;
    std::map<std::string, std::deque<std::vector<TerminalStep>>> scripts_;
    std::vector<std::string> requests_;
    std::vector<std::string> sent_;
    std::vector<std::string> printLines_;
    Bytes lastFrame_;
    bool awaitingAck_ = false;
    int resends_ = 0;
    std::map<std::uint8_t, int> controlBytes_;
    int frames_ = 0;
    // The answer of a cancellation of a payment, the payments' record updated.
    std::vector<TerminalStep> cancelPayment(const std::string& request);
    std::string recordAnswer(const std::string& transactionId) const;
    std::vector<TerminalStep> recordRequest(const std::string& transactionId);
    std::string hostTotals(const std::string& host) const;

    struct Purchase {
        std::string transactionId;
        long long amount = 0;
        long long left = 0;  // what it has left to give back, in cents
        bool topUp = false;
    };
    std::vector<Purchase> approved_;
    // Refunds it gave back naming none of its purchases, by the TransactionID they carried.
    struct Refund {
        std::string transactionId;
        long long cents = 0;
    };
    std::vector<Refund> refunds_;
    long long givenBackCount_ = 0;  // cancellations given back, and their cents
    long long givenBackCents_ = 0;
    std::function<void(const std::string&)> sentHook_;
};

}  // namespace sim
