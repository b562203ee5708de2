/*
 * Simulates a fiscal device reached over USB that keeps named fixed-size records and a list of
 * day-close records. received() cuts the incoming byte stream into frames running from '\n' to
 * '\r', and parseRequest() splits each frame into a command and parameters and checks its two
 * check-digit groups. answer() logs the request, lets statusFor() carry it out under stateMutex_,
 * applies any fault switches and sends a reply built by encodeReply(). The check digits are a
 * CRC-16 taken from a 256-entry table built at compile time. The record-written hook is guarded by
 * its own mutex and is called with no lock held.
 */
#include "usb_fiscal_device.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace usbfiscal {
namespace {

// Table-driven, unlike the till's bitwise loop.
constexpr std::array<std::uint16_t, 256> makeTable()
{
    // Entry i is the CRC of the byte i after eight shifts with the reflected polynomial 0xA001, so
    // checkDigits can handle a whole byte in one lookup.
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t value = std::uint16_t(i);
        for (int k = 0; k < 8; ++k)
            value = (value & 1) ? std::uint16_t((value >> 1) ^ 0xA001) : std::uint16_t(value >> 1);
        table[std::size_t(i)] = value;
    }
    return table;
}
constexpr auto kTable = makeTable();

std::vector<std::string> splitBars(std::string_view text)
{
    // Starts with one empty part, so "" gives one empty part and "a||b" gives "a", "" and "b"; a
    // trailing bar adds a last empty part.
    std::vector<std::string> parts(1);
    for (char ch : text) {
        if (ch == '|')
            parts.emplace_back();
        else
            parts.back().push_back(ch);
    }
    return parts;
}

}  // namespace

std::string checkDigits(std::string_view text)
{
    // The CRC starts at 0xFFFF, and each byte indexes the table with the low byte of crc XOR ch.
    std::uint16_t crc = 0xFFFF;
    for (unsigned char ch : text)
        crc = std::uint16_t((crc >> 8) ^ kTable[(crc ^ ch) & 0xFF]);
    char out[5];
    // Four upper-case hex digits plus the terminating NUL fill the five-byte buffer exactly.
    std::snprintf(out, sizeof out, "%04X", unsigned(crc));
    return out;
}

std::optional<Request> parseRequest(std::string_view body)
{
    // command "0" | p1 | p2 | C1 | p3 | C2
    const std::vector<std::string> parts = splitBars(body);
    // A request has six parts, e.g. "FW0|NAME|12|C1|data|C2"; the first part must be three
    // characters ending in '0', and its first two characters are the command.
    if (parts.size() != 6 || parts[0].size() != 3 || parts[0][2] != '0')
        return std::nullopt;
    Request request;
    request.command = parts[0].substr(0, 2);
    request.p1 = parts[1];
    request.p2 = parts[2];
    request.p3 = parts[4];
    // The first check covers the first three parts with their bars, "FW0|NAME|12|", and the second
    // covers "|data|". A failed check still returns the request, which answer() then replies to
    // with FrameCrc.
    request.checksOk = checkDigits(parts[0] + "|" + parts[1] + "|" + parts[2] + "|") == parts[3]
        && checkDigits("|" + parts[4] + "|") == parts[5];
    return request;
}

std::string encodeReply(std::string_view code, std::string_view status, std::string_view data)
{
    std::string head = std::string(code) + "|" + std::string(status) + "|";
    std::string tail = "|" + std::string(data) + "|";
    // A reply has the form "\n" + "OK||" + four digits + "|data|" + four digits + "\r"; with an
    // empty status the head is "OK||".
    return "\n" + head + checkDigits(head) + tail + checkDigits(tail) + "\r";
}

}  // namespace usbfiscal

namespace {

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::optional<int> number(const std::string& text)
{
    // Accepts only a whole decimal text from 0 to 65535: "12a", "-1" and "" all give no value.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < 0 || value > 65535)
        return std::nullopt;
    return int(value);
}

}  // namespace

std::optional<std::string> UsbFiscalDevice::record(const std::string& name)
{
    std::lock_guard lock(stateMutex_);
    const auto it = records_.find(name);
    // The bytes returned are the full record with its NUL padding, not cut at the first NUL as an
    // FR reply is.
    return it == records_.end() ? std::nullopt : std::optional<std::string>(it->second.bytes);
}

std::optional<int> UsbFiscalDevice::recordSize(const std::string& name)
{
    std::lock_guard lock(stateMutex_);
    const auto it = records_.find(name);
    return it == records_.end() ? std::nullopt : std::optional<int>(it->second.size);
}

std::vector<std::string> UsbFiscalDevice::recordNames()
{
    std::lock_guard lock(stateMutex_);
    std::vector<std::string> names;
    for (const auto& [name, record] : records_)
        names.push_back(name);
    return names;
}

void UsbFiscalDevice::putRecord(const std::string& name, int size, const std::string& bytes)
{
    std::lock_guard lock(stateMutex_);
    // The record is always exactly `size` bytes: with size 4, "ABCDEF" is stored as "ABCD" and
    // "AB" as "AB" followed by two NULs.
    Record record{size, std::string(std::size_t(size), '\0')};
    record.bytes.replace(0, std::min(bytes.size(), std::size_t(size)), bytes.substr(0, std::size_t(size)));
    records_[name] = record;
}

std::vector<std::string> UsbFiscalDevice::dayCloseRecords()
{
    std::lock_guard lock(stateMutex_);
    return dayClose_;
}

void UsbFiscalDevice::putDayCloseRecord(const std::string& text)
{
    std::lock_guard lock(stateMutex_);
    dayClose_.push_back(text);
}

void UsbFiscalDevice::setSerialNumber(const std::string& serial)
{
    std::lock_guard lock(stateMutex_);
    serial_ = serial;
}

std::vector<std::string> UsbFiscalDevice::requests()
{
    std::lock_guard lock(stateMutex_);
    return requests_;
}

int UsbFiscalDevice::requestCount(const std::string& command)
{
    // Counts on a copy taken under the lock. Only entries starting with the command and a space
    // match, so "FW" counts "FW NAME" but not "FWX NAME".
    int count = 0;
    for (const std::string& request : requests())
        if (request.compare(0, command.size() + 1, command + " ") == 0)
            ++count;
    return count;
}

void UsbFiscalDevice::whenRecordWritten(std::function<void(const std::string& name)> hook)
{
    std::lock_guard lock(hookMutex_);
    writtenHook_ = std::move(hook);
}

void UsbFiscalDevice::received(const Bytes& bytes)
{
    trace().received(bytes);
    // Bytes can arrive split across calls, so pending_ keeps a frame that has started but not yet
    // ended.
    pending_.append(bytes.begin(), bytes.end());
    for (;;) {
        const std::size_t start = pending_.find('\n');
        if (start == std::string::npos) {
            // With no '\n', everything buffered is noise and is dropped; e.g. "xx\nFR0|A" keeps
            // "\nFR0|A" until a '\r' arrives.
            pending_.clear();  // nothing but noise before a frame
            return;
        }
        const std::size_t end = pending_.find('\r', start);
        if (end == std::string::npos) {
            pending_.erase(0, start);  // keep the started frame for the next chunk
            return;
        }
        const std::string body = pending_.substr(start + 1, end - start - 1);
        // The frame and any noise before it are removed before answering, so the loop goes on with
        // the next frame in the same chunk.
        pending_.erase(0, end + 1);
        if (const auto request = usbfiscal::parseRequest(body))
            answer(*request);
        else
            trace().note("not a request frame: " + body);
    }
}

void UsbFiscalDevice::answer(const usbfiscal::Request& request)
{
    // These two faults reply before the request is logged, so requests() and requestCount() do not
    // count it.
    if (faults().take("bad-first-byte")) {
        trace().note(request.command + " " + request.p1 + ": answered with a bad first byte");
        sendRaw(toBytes("#"));
        return;
    }
    if (faults().take("cr-first")) {
        trace().note(request.command + " " + request.p1 + ": answered with a lone CR");
        sendRaw(toBytes("\r"));
        return;
    }
    std::string data;
    std::string status;
    {
        std::lock_guard lock(stateMutex_);
        requests_.push_back(request.command + " " + request.p1);
        // A request with bad check digits is logged but not carried out, so it cannot change
        // records or day-close records.
        status = request.checksOk ? statusFor(request, data) : "FrameCrc";
    }
    // The hook gets the record name only after a successful FC or FW, and it is copied under
    // hookMutex_ so that it runs with no lock held. It fires even when a device-error fault then
    // changes the reply.
    if (status.empty() && (request.command == "FC" || request.command == "FW")) {
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(hookMutex_);
            hook = writtenHook_;
        }
        if (hook) hook(request.p1);
    }
    // The alternatives short-circuit, so only the first matching fault is taken. A device error
    // also drops any data, while the Busy statuses keep it.
    if (faults().take("device-error") || faults().take("device-error " + request.p1) ||
        faults().take("device-error " + request.command + " " + request.p1)) {
        status = "DeviceFailure";
        data.clear();
    } else if (faults().take("status-5")) {
        status = "Busy1";
    } else if (faults().take("status-6")) {
        status = "Busy12";
    } else if (faults().take("oversized-reply")) {
        data.assign(20000, 'x');
    }
    std::string reply = usbfiscal::encodeReply(status.empty() ? "OK" : "ER", status, data);
    // A bad-check fault flips the last check digit before the '\r' (any character other than '0'
    // becomes '0'), so the reply's second check no longer matches.
    if (faults().take("bad-check") || faults().take("bad-check " + request.p1) ||
        faults().take("bad-check " + request.command + " " + request.p1 + " " + request.p2) ||
        (request.command == "FW" && faults().take("record-write-bad-check " + request.p1)))
        reply[reply.size() - 2] = reply[reply.size() - 2] == '0' ? '1' : '0';
    send(toBytes(reply), request.command + " " + request.p1 + (status.empty() ? "" : " -> " + status));
}

// Carries out a request on the device state (lock held) and gives the reply's status text.
std::string UsbFiscalDevice::statusFor(const usbfiscal::Request& request, std::string& data)
{
    const std::string& c = request.command;
    if (c == "FR") {
        const auto it = records_.find(request.p1);
        if (it == records_.end())
            return "NoSuchRecord";
        // Returns the record's bytes up to its first NUL; with the record-crc fault the data is
        // still sent, but under status RecordCrc.
        data = it->second.bytes.substr(0, it->second.bytes.find('\0'));
        return faults().take("record-crc") ? "RecordCrc" : "";
    }
    if (c == "FC") {
        if (records_.count(request.p1))
            return "FileAlreadyExist";
        const auto size = number(request.p2);
        // A size of zero or one that number() rejects, or an empty name, is refused before the
        // record is made.
        if (!size || *size == 0 || request.p1.empty())
            return "BadParameter";
        records_[request.p1] = Record{*size, std::string(std::size_t(*size), '\0')};
        // With the fc-exists fault the record is still created, but the reply says
        // FileAlreadyExist, so the hook does not run.
        return faults().take("fc-exists") ? "FileAlreadyExist" : "";
    }
    if (c == "FW") {
        const auto it = records_.find(request.p1);
        if (it == records_.end())
            return "NoSuchRecord";
        const auto offset = number(request.p2);
        // The write must fit inside the record: with size 10, offset 8 and "abc", 8 + 3 = 11 > 10
        // gives RecordTooLong.
        if (!offset || std::size_t(*offset) + request.p3.size() > std::size_t(it->second.size))
            return "RecordTooLong";
        it->second.bytes.replace(std::size_t(*offset), request.p3.size(), request.p3);
        return "";
    }
    if (c == "NN") {
        data = faults().take("count-garbage") ? "x" : std::to_string(dayClose_.size());
        return "";
    }
    if (c == "NR") {
        const auto index = number(request.p1);
        if (!index || std::size_t(*index) >= dayClose_.size())
            return "NoSuchRecord";
        data = dayClose_[std::size_t(*index)];
        return "";
    }
    if (c == "NW") {
        // Day-close records can only be appended: with two stored, NW is accepted only with p1
        // "2".
        if (number(request.p1) != std::optional<int>(int(dayClose_.size())))
            return "WrongRecordNr";
        if (request.p3.empty())
            return "BadParameter";
        dayClose_.push_back(request.p3);
        return "";
    }
    if (c == "NS") {
        data = serial_;
        return "";
    }
    // Any other command changes nothing and gets this status.
    return "UnknownCommand";
}

}  // namespace sim
