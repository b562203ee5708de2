/*
 * Drives the terminal over a serial port. It checks and opens the named port at the given speed,
 * writes a frame and waits for the terminal's ACK, and reads incoming bytes into checked messages,
 * answering each with ACK, NAK or EOT. Send and receive return kNoPort until open has succeeded.
 * The caller's held string carries bytes between receive calls, and the read loop takes and clears
 * the cancel flag, which another thread may set. In both loops a time-out runs from the start of
 * the wait, not from the last byte.
 */
#include "serial_transport.h"

#include "bridge_log.h"
#include "clock.h"
#include "frames.h"

#include <charconv>

namespace payvo_bridge {
namespace {

using Steady = std::chrono::steady_clock::time_point;
Steady now() { return platform::clock().steadyNow(); }
bool passed(Steady since, int ms) { return now() - since >= std::chrono::milliseconds(ms); }

// clear stops once no byte has arrived for this long.
constexpr int kClearSilenceMs = 1500;

}  // namespace

// A name without "COM" that is wholly a decimal number from 1 to 256 becomes the platform's port
// name: "3" becomes port 3. "12a", "0" and "300" stay as given and then fail the checks below. The
// name is changed in place.
bool checkSerialPortName(std::string& name) {
    logLine("Check given serial port value: %s", name.c_str());
    if (name.find("COM") == std::string::npos) {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 256) {
            logLine("Warning: changing serial port value from [%s] to [COM%d]", name.c_str(), n);
            name = platform::comPortName(n);
        }
    }
    if (name.size() < 4) {
        logLine("Invalid length of serial port. Serial value: %s", name.c_str());
        return false;
    }
    if (name.find("COM") == std::string::npos) {
        logLine("'%s' not valid serial port value!", name.c_str());
        return false;
    }
    return true;
}

SerialTransport::SerialTransport(std::string portName, std::string speed) : portName_(std::move(portName)), speed_(std::move(speed)) {}

bool SerialTransport::open() {
    std::string name = portName_;
    if (!checkSerialPortName(name)) return false;
    if (!port_.open(platform::resolvePortName(name))) {
        logLine("Cann't open '%s' port.", name.c_str());
        return false;
    }
    logLine("Serial port '%s' opened successful.", name.c_str());
    platform::SerialSettings settings;
    long baud = 9600;
    // An empty speed, or one not starting with digits, leaves baud at 9600; "19200x" gives 19200,
    // since from_chars stops at the trailing text.
    if (!speed_.empty()) std::from_chars(speed_.data(), speed_.data() + speed_.size(), baud);
    settings.baud = baud;
    if (!port_.configure(settings)) {
        port_.close();
        logLine("Error on setting com port status.");
        return false;
    }
    return true;
}

void SerialTransport::close() {
    if (!port_.isOpen()) return;
    port_.close();
    logLine("Serial port closed.");
}

long SerialTransport::readSome(char* buffer, std::size_t count) {
    const long n = port_.read(reinterpret_cast<std::uint8_t*>(buffer), count, 0);
    // Every read failure becomes -2, the value the loops below test for.
    return n < 0 ? -2 : n;
}

bool SerialTransport::write(std::string_view bytes) {
    return port_.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) == long(bytes.size());
}

void SerialTransport::reply(char byte) {
    logLine("Send: %s", printable({&byte, 1}).c_str());
    write({&byte, 1});
}

// Each read that brings bytes is answered with one ACK, however many bytes it held, and only the
// first byte of each chunk is logged.
void SerialTransport::clear() {
    logLine("Clearing serial port.");
    std::string firstBytes;
    Steady quietSince = now();
    for (;;) {
        char chunk[100];
        const long n = readSome(chunk, sizeof chunk);
        if (n == -2) return;  // a read error ends the drain without a word
        if (n > 0) {
            firstBytes += chunk[0];
            write({&payvo::ACK, 1});
            quietSince = now();
        } else if (passed(quietSince, kClearSilenceMs)) {
            break;
        }
        platform::clock().sleepMs(1);
    }
    if (!firstBytes.empty()) logLine("%s", printable(firstBytes).c_str());
    logLine("Serial port cleared.");
}

// Up to three attempts each write the frame and wait for a reply byte. A NAK resends at once
// within the same wait, and one NAK count is shared by all attempts. Example: NAK, NAK, then any
// byte but ACK gives two resends and kTooManyNaks in the first attempt, but kTimeout in a later
// one.
int SerialTransport::send(std::string_view message, std::string&, int seconds) {
    if (!port_.isOpen()) return kNoPort;
    int naks = 0;
    // Once a copy went out whose acknowledgement never came, the terminal may have taken it: a
    // later copy refused or not written ends as the time-out, never as a request never taken.
    const auto refused = [](int attempt, int code) { return attempt > 0 ? int(kTimeout) : code; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        logLine("Send: %s", printable(message).c_str());
        if (!write(message)) return refused(attempt, kWriteError);
        const Steady began = now();
        while (!passed(began, seconds * 1000)) {
            char byte;
            const long n = readSome(&byte, 1);
            if (n == -2) return kReadError;
            if (n == 0) {
                platform::clock().sleepMs(1);
                continue;
            }
            if (byte == payvo::ACK) {
                logLine("Receive: %s", printable({&byte, 1}).c_str());
                return kTransportOk;
            }
            if (naks >= 2) {
                logLine("Receive: %s", printable({&byte, 1}).c_str());
                return refused(attempt, kTooManyNaks);
            }
            if (byte == payvo::NAK) {
                logLine("Receive: %s", printable({&byte, 1}).c_str());
                logLine("Send: %s", printable(message).c_str());
                if (!write(message)) return refused(attempt, kWriteError);
                ++naks;
            } else if (byte == DC1 || byte == DC2) {
                logLine("The terminal get unexpected response.");
                return kUnexpectedDc;
            }
        }
    }
    return kTimeout;
}

int SerialTransport::receive(std::string& answer, std::string& held, int seconds, std::atomic<bool>& cancel) {
    if (!port_.isOpen()) return kNoPort;
    std::string buffer;
    buffer.swap(held);
    // A complete, valid message already in held is answered with ACK and returned without reading
    // the port. Otherwise the held bytes start the buffer and reading continues after them. Either
    // way held is left empty.
    if (!buffer.empty() && checkSerialMessage(buffer) == 0) {
        answer = buffer;
        logLine("Receive: %s", printable(answer).c_str());
        reply(payvo::ACK);
        return kTransportOk;
    }
    // A zero time-out still waits one second.
    if (seconds == 0) seconds = 1;
    logLine("Start receiving data...");
    int naks = 0;
    std::size_t acked = 0;  // buffer[0, acked) holds the messages acknowledged so far
    const Steady began = now();
    for (;;) {
        if (cancel.exchange(false)) {
            logLine("Data receiving stopped by cancel.");
            return kCancelled;
        }
        char chunk[100];
        // Once the buffer holds kMessageBufferSize - 1 bytes, nothing more is read and the call
        // ends at the time-out.
        const long room = long(kMessageBufferSize - 1 - buffer.size());
        const long n = room > 0 ? readSome(chunk, std::size_t(std::min<long>(room, sizeof chunk))) : 0;
        if (n == -2) return kReadError;
        if (n == 0) {
            if (passed(began, seconds * 1000)) {
                logLine("Wait for packet timeout.");
                return kTimeout;
            }
            platform::clock().sleepMs(1);
            continue;
        }
        buffer.append(chunk, std::size_t(n));
        const auto messages = completeMessages(std::string_view(buffer).substr(acked));
        if (messages.empty()) {
            // With no complete message yet, a buffer that starts with EOT or GS ends the call at
            // once.
            if (buffer.front() == payvo::EOT) {
                logLine("Receive: %s", printable(buffer).c_str());
                return kEotReceived;
            }
            if (buffer.front() == payvo::GS) {
                logLine("Receive: %s", printable(buffer).c_str());
                answer = buffer;
                return kTransportOk;
            }
            continue;
        }
        // Acknowledged messages stay at the front of the buffer; one that failed is dropped once
        // answered, so the frame sent again after a NAK is not read behind the spoilt one.
        std::string kept = buffer.substr(0, acked);
        const std::size_t scannedEnd = std::size_t(messages.back().data() + messages.back().size() - buffer.data());
        const std::string tail = buffer.substr(scannedEnd);
        // Example: with A valid then B spoilt, A is acknowledged and kept, B gets a NAK and is
        // dropped, and the next read appends the resent B after A. The third spoilt message in one
        // call is answered with EOT instead.
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const std::string_view m = messages[i];
            const int check = checkSerialMessage(m);
            if (check == 0) {
                kept.append(m);
                acked = kept.size();
                logLine("Receive: %s", printable(m).c_str());
                reply(payvo::ACK);
                if (i + 1 == messages.size()) {
                    answer = kept + tail;
                    return kTransportOk;
                }
            } else if (m.front() == payvo::EOT) {
                return kEotReceived;
            } else if (m.front() == payvo::GS) {
                answer.assign(1, payvo::GS);
                return kTransportOk;
            } else if (check != kIncomplete) {
                if (naks >= 2) {
                    reply(payvo::EOT);
                    return kTooManyNaks;
                }
                reply(payvo::NAK);
                ++naks;
            }
        }
        buffer = kept + tail;
    }
}

}  // namespace payvo_bridge
