/*
 * Carries requests to the fiscal module over a serial port and reads their replies. sendRequest
 * encodes a payload into a head and a tail and writes them; receiveReply feeds bytes from readByte
 * into a ReplyDecoder until it completes or fails; exchange runs one after the other. Port errors
 * and time-outs are thrown as CCommError inside and returned as codes.
 */
#include "session.h"

#include "errors.h"
#include "serial_port.h"

#include "clock.h"

#include <atomic>

namespace memorix {
namespace {

// MEMORIX_READ_TIMEOUT_MS lets a test that runs a whole program shorten the wait as well.
std::atomic<int> gReadTimeoutMs{platform::environmentWaitMs("MEMORIX_READ_TIMEOUT_MS", 5000)};

}  // namespace

void setReadTimeoutMs(int ms) { gReadTimeoutMs = ms; }
int readTimeoutMs() { return gReadTimeoutMs; }

std::uint8_t Session::readByte() {
    // Whatever has arrived is taken in one call and handed out a byte at a time; a purge drops it.
    if (next_ == buffered_) {
        // The time-out is read on each fill, so setReadTimeoutMs affects the next read.
        long n = port_.read(buffer_, sizeof buffer_, gReadTimeoutMs);
        if (n < 0) {
            port_.clearErrors();
            throw CCommError(MEMORIX_COM_PORT);
        }
        // Nothing within the time-out ends the reply with MEMORIX_TIMEOUT.
        if (n == 0) throw CCommError(MEMORIX_TIMEOUT);
        buffered_ = std::size_t(n);
        next_ = 0;
    }
    return buffer_[next_++];
}

void Session::writeBytes(const Bytes& bytes) {
    long n = port_.write(bytes.data(), bytes.size(), kWriteTimeoutMs);
    if (n < 0) {
        port_.clearErrors();
        throw CCommError(MEMORIX_COM_PORT);
    }
    // A write that sends only part of the bytes counts as a time-out.
    if (std::size_t(n) != bytes.size()) throw CCommError(MEMORIX_TIMEOUT);
}

void Session::purgeInput() {
    port_.purgeInput();
    buffered_ = next_ = 0;
}

int Session::sendRequest(std::span<const std::uint8_t> payload) {
    MemorixFrame frame;
    if (int code = encodeRequest(payload, frame)) return code;
    try {
        // Input is emptied before each part, so the decoder sees only bytes sent after this
        // request's tail.
        purgeInput();
        writeBytes(frame.head);
        purgeInput();
        writeBytes(frame.tail);
    } catch (const CCommError& e) {
        return e.code();
    }
    return 0;
}

int Session::receiveReply(std::size_t expected, Bytes& data) {
    // A length beyond kMaxPayload is refused before any byte is read.
    if (expected > kMaxPayload) return MEMORIX_INTERNAL;
    ReplyDecoder decoder(expected);
    try {
        while (decoder.push(readByte()) == ReplyDecoder::State::NeedMore) {
        }
    } catch (const CCommError& e) {
        return e.code();
    }
    if (decoder.state() == ReplyDecoder::State::Failed) return decoder.code();
    data = decoder.data();
    return 0;
}

int Session::exchange(const Request& request, Bytes& reply) {
    if (int code = sendRequest(request.payload)) return code;
    return receiveReply(request.replyLength, reply);
}

int Session::exchange(const Encoded& encoded, Bytes& reply) {
    // An encoding failure returns its code without anything being sent.
    if (encoded.code) return encoded.code;
    return exchange(encoded.request, reply);
}

}  // namespace memorix
