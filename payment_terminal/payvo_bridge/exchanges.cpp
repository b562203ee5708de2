/*
 * Each exchange opens CCom and drops any bytes already waiting, sends one frame with its own
 * acknowledgement time-out, then reads messages through wait and dispatches on their type until an
 * ending type, an EOT, a time-out or a failure. Display-text messages go to info_, and print lines
 * go to the receipt only while printCollection_ is set. held_ carries unread bytes from one
 * receive to the next, and pending_ queues the complete messages a single read brought beyond the
 * first. request records its failure in link_, with the link's code and whether the frame was
 * acknowledged.
 */
#include "exchanges.h"

#include "bridge_log.h"
#include "frames.h"
#include "messages.h"

namespace payvo_bridge {
namespace {

constexpr std::size_t kCollectedTextSize = 10000;

void appendBounded(std::string& text, std::string_view more, std::size_t size) {
    // Caps text at size - 1 characters, and room is 0 when text is already that long or longer, so
    // nothing underflows. With size 10 and 7 characters held, room is 2 and only the first two
    // characters of more are kept.
    const std::size_t room = text.size() < size - 1 ? size - 1 - text.size() : 0;
    text.append(more.substr(0, room));
}

bool beginsWith(std::string_view text, char c) { return !text.empty() && text.front() == c; }

// Field 1 as text, or empty when the message has no such field.
std::string typeText(std::string_view message) { return field(message, 1).value_or(std::string()); }

void logStateResult(const T_PayvoState& state) {
    logLine("Terminal state: %d", state.TerminalState);
    logLine("Connection state: %d", state.ConnectionState);
}

}  // namespace

bool Exchange::open() {
    if (com_.open() != 0) return false;
    // Dropping what the terminal sent before the request keeps a stale message from being read as
    // its answer.
    com_.clear();
    return true;
}

int Exchange::send(std::string_view frame, int seconds) { return com_.send(frame, held_, seconds); }

int Exchange::wait(int seconds, std::string& message) {
    // Messages split off an earlier read are handed out first, with no read of the port.
    if (!pending_.empty()) {
        message = std::move(pending_.front());
        pending_.pop_front();
        return kTransportOk;
    }
    std::string answer;
    const int result = com_.receive(answer, held_, seconds);
    if (result != kTransportOk) return result;
    // Over TCP/IP an EOT arrives as a successful read; both transports report it alike here.
    if (beginsWith(answer, payvo::EOT)) return kEotReceived;
    const auto messages = completeMessages(answer);
    // One message or none: the answer is passed on whole.
    if (messages.size() < 2) {
        message = answer;
        return kTransportOk;
    }
    // A serial read that brought several messages: they are taken one at a time, and an
    // unfinished one after them is read first on the next wait.
    message.assign(messages.front());
    for (std::size_t i = 1; i < messages.size(); ++i) pending_.emplace_back(messages[i]);
    const auto& last = messages.back();
    // The offset of the remainder comes from last's position inside answer, so completeMessages
    // must return views into answer. For "A B x" with A and B complete, A is returned, B is
    // queued, and "x" is put ahead of whatever held_ already had.
    held_ = answer.substr(std::size_t(last.data() + last.size() - answer.data())) + held_;
    return kTransportOk;
}

void Exchange::showDisplayText(std::string_view message) { info_.set(displayText(message)); }

bool Exchange::request(std::string_view frame, std::string& answer) {
    logLine("Process authorization request.");
    answer.clear();
    // Reset so a failure code or acknowledgement from an earlier request is not reported for this
    // one.
    link_ = {};
    if (!open()) {
        link_.code = kNoPort;
        return false;
    }
    if (const int sent = send(frame, 5); sent != kTransportOk) {
        link_.code = com_.linkCode(sent);
        logLine("Data sending error!");
        return false;
    }
    // Set only once the send returned ok: the terminal took the frame.
    link_.acknowledged = true;
    for (;;) {
        std::string message;
        const int result = wait(120, message);
        if (result == kEotReceived) return true;
        if (result != kTransportOk) {
            link_.code = com_.linkCode(result);
            logLine("Data receiving error!");
            return false;
        }
        const std::string type = typeText(message);
        // Types 5, IA, F and TA are the answer. Type 2 updates the display and type 9 is skipped,
        // both waiting on. B or 7 ends false, and any other type ends true with answer left empty.
        if (type == "5" || type == "IA" || type == "F" || type == "TA") {
            answer = message;
            return true;
        }
        if (type == "2") showDisplayText(message);
        else if (type == "B" || type == "7") return false;
        else if (type != "9") return true;
    }
}

bool Exchange::batch(std::string_view frame, std::string& answer, std::string& receipt) {
    logLine("Process batch sending...");
    answer.clear();
    if (!open()) return false;
    bool ok = true;
    if (send(frame, 5) != kTransportOk) {
        logLine("Data sending error!");
        ok = false;
    }
    // Time-out and EOT end the batch with ok still true. Only a failed read or send makes it
    // false.
    for (int seconds = 120; ok;) {
        std::string message;
        const int result = wait(seconds, message);
        if (result == kTimeout || result == kEotReceived) break;
        if (result != kTransportOk) {
            ok = false;
            break;
        }
        // GS messages are kept raw with a line break, whether or not print collection is on.
        if (beginsWith(message, payvo::GS)) {
            appendBounded(receipt, message + "\r\n", kPayvoReceiptSize);
            continue;
        }
        const int type = typeNumber(message);
        if (type == 15) {
            answer = message;
            break;
        }
        if (type == 9) {
            if (printCollection_) appendBounded(receipt, printText(message), kPayvoReceiptSize);
        } else if (type == 2) {
            showDisplayText(message);
            // After the first display text the remaining waits last 90 s instead of 120 s.
            seconds = 90;
        } else if (type != 7) {
            break;
        }
    }
    com_.close();
    return ok;
}

bool Exchange::receiptData(std::string_view frame, std::string& receipt) {
    logLine("Process get receipt data...");
    if (!open()) return false;
    bool ok = true;
    if (send(frame, 5) != kTransportOk) {
        logLine("Data sending error!");
        ok = false;
    }
    while (ok) {
        std::string message;
        const int result = wait(120, message);
        if (result == kTimeout || result == kEotReceived) break;
        if (result != kTransportOk) {
            ok = false;
            break;
        }
        const int type = typeNumber(message);
        if (type == 9 && printCollection_) appendBounded(receipt, printText(message), kPayvoReceiptSize);
        else if (type == 2) showDisplayText(message);
        // Only types 2, 7 and 9 keep the exchange going.
        if (type != 2 && type != 7 && type != 9) break;
    }
    com_.close();
    return ok;
}

bool Exchange::printLines(std::string_view frame, std::string& receipt) {
    if (!open()) return false;
    bool ok = true;
    if (send(frame, 5) != kTransportOk) {
        logLine("Data sending error!");
        ok = false;
    } else if (!printCollection_ || beginsWith(held_, payvo::EOT)) {
        com_.close();
        return true;
    }
    std::string collected;
    while (ok) {
        std::string message;
        const int result = wait(15, message);
        if (result == kTimeout) break;
        // receipt is replaced only here. A time-out leaves it as it was, and the collected text is
        // dropped.
        if (result == kEotReceived) {
            receipt = collected.substr(0, kPayvoReceiptSize - 1);
            break;
        }
        if (result != kTransportOk) {
            ok = false;
            break;
        }
        if (beginsWith(message, payvo::GS)) {
            appendBounded(collected, message + "\r\n", kCollectedTextSize);
            continue;
        }
        const int type = typeNumber(message);
        if (type == 9) appendBounded(collected, printText(message), kCollectedTextSize);
        else if (type != 2 && type != 7) break;
    }
    com_.close();
    return ok;
}

bool Exchange::state(std::string_view frame, T_PayvoState& state) {
    logLine("Process GetState sending.");
    if (!open()) return false;
    bool ok = true;
    // 4-second acknowledgement time-out. A time-out or read error on the send gives TerminalState
    // 88, any other failure 99, and ConnectionState repeats the last one stored.
    if (const int sent = send(frame, 4); sent != kTransportOk) {
        state.TerminalState = sent == kTimeout || sent == kReadError ? 88 : 99;
        state.ConnectionState = com_.lastConnectionState();
        logStateResult(state);
        logLine("Data sending error!");
        com_.close();
        return false;
    }
    std::string message;
    const int result = wait(60, message);
    // An answer time-out still returns true, with 88 and ConnectionState 1, and does not update
    // the stored connection state.
    if (result == kTimeout) {
        state.TerminalState = 88;
        state.ConnectionState = 1;
    } else if (result != kTransportOk) {
        ok = result == kEotReceived;  // an EOT ends the exchange with the record as it was
    } else {
        if (typeNumber(message) == 11) {
            ok = readStateAnswer(message, state);
        } else {
            state.TerminalState = 99;
            state.ConnectionState = com_.lastConnectionState();
            logStateResult(state);
        }
        // Stored so a later failed send can report it.
        com_.setLastConnectionState(state.ConnectionState);
    }
    com_.close();
    return ok;
}

bool Exchange::cardRemoval(std::string_view frame) {
    logLine("Process WaitForCardRemoving.");
    if (!open()) return false;
    bool ok = send(frame, 5) == kTransportOk;
    while (ok) {
        std::string message;
        const int result = wait(60, message);
        if (result == kTimeout || result == kEotReceived) break;
        if (result != kTransportOk) {
            ok = false;
            break;
        }
        if (typeNumber(message) == 13) {
            // Field 2 starting with '0' means the card was taken. Any other value, or a missing
            // field, means it was forgotten.
            ok = field(message, 2).value_or(std::string()).starts_with('0');
            logLine(ok ? "Card removed" : "Card forgotten");
            break;
        }
        // Every message that is not type 13 is treated as display text.
        showDisplayText(message);
    }
    com_.close();
    return ok;
}

bool Exchange::cancel(std::string_view frame) {
    if (!open()) return false;
    bool ok = true;
    // 10-second acknowledgement time-out for the cancel frame.
    if (send(frame, 10) != kTransportOk) {
        logLine("Data sending error!");
        ok = false;
    }
    while (ok) {
        std::string message;
        const int result = wait(120, message);
        if (result == kTimeout || result == kEotReceived) break;
        if (result != kTransportOk) {
            ok = false;
            break;
        }
        const int type = typeNumber(message);
        if (type == 7) {
            // Field 2 "1": the terminal refused the cancel and the transaction goes on.
            if (payvo::decimalValue(field(message, 2).value_or(std::string())) == 1) {
                logLine("Cancellation refused, the transaction goes on.");
                ok = false;
            } else {
                logLine("Cancellation operation processed succesful.");
            }
            break;
        }
        // Display texts and print lines keep the wait going. Any other type ends the exchange with
        // ok true.
        if (type != 2 && type != 9) break;
    }
    com_.close();
    return ok;
}

}  // namespace payvo_bridge
