// Appends 1,000 records (20 in a short run) of 100 data bytes through Memorix to the module simulator paced at
// 115200 baud, reads every one back, and prints the elapsed time against the time the bytes
// exchanged take on the line (10 bits a byte). Run by hand; the target is a ratio of 1.3 or less.
#include "fiscal_memory_sim.h"
#include "memorix.h"
#include "short_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const int kRecords = bench::RunSize(1000, 20);
constexpr int kDataBytes = 100;
constexpr long kBaud = 115200;

// Each record starts with its index as six digits and a semicolon, then is padded to 100 bytes
// with one letter picked by the index modulo 26: record 27 is "000027;" followed by 93 'B's, so a
// record read back from the wrong place is caught.
std::string recordData(int i) {
    char head[32];
    std::snprintf(head, sizeof head, "%06d;", i);
    std::string data(head);
    data.resize(kDataBytes, char('A' + i % 26));
    return data;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("memorix-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "ports");
    ::setenv("TILLORA_PORTS", (dir / "ports").c_str(), 1);

    sim::FiscalMemorySim::Options options;
    options.fiscalSize = 0x40000;  // room for the run's 1,000 records of 119 bytes
    sim::FiscalMemorySim module(dir / "fiscal-memory.bin", options);
    // Port 1 is the simulator's "COM1", at the same baud; a failure of either ends the bench
    // before any timing.
    if (!module.start(dir / "ports", "COM1", kBaud) || MEMORIX_OpenComPort(1, int(kBaud)) != 0) {
        std::fprintf(stderr, "cannot start the module simulator\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecords; ++i) {
        const std::string data = recordData(i);
        // Any nonzero code is an error, and the run stops at the first failed append.
        if (int code = FM_AppendRecord("BENCH", data.data(), kDataBytes)) {
            std::fprintf(stderr, "append %d: %d %s\n", i, code, FM_GetErrorText(code));
            return 1;
        }
    }
    const auto appended = std::chrono::steady_clock::now();
    for (int i = 0; i < kRecords; ++i) {
        std::tm time{};
        int nameAddress, nameLength, dataAddress, dataLength;
        char data[kDataBytes];
        int code = FM_GetRecordInfo(i, &time, &nameAddress, &nameLength, &dataAddress, &dataLength);
        // A length other than 100 is turned into an error before reading, so the 100-byte buffer
        // is never overrun.
        if (code == 0 && dataLength != kDataBytes) code = MEMORIX_INVALID_RECORD_LENGTH;
        if (code == 0) code = FM_FillReadBuf(dataAddress, dataLength, data);
        if (code) {
            std::fprintf(stderr, "read %d: %d %s\n", i, code, FM_GetErrorText(code));
            return 1;
        }
        if (std::memcmp(data, recordData(i).data(), kDataBytes) != 0) {
            std::fprintf(stderr, "record %d read back differs\n", i);
            return 1;
        }
    }
    const auto done = std::chrono::steady_clock::now();

    // The elapsed time covers the appends and the read-back together; the read-back's share is
    // printed as elapsed minus the append time.
    const double elapsed = std::chrono::duration<double>(done - start).count();
    const double appendSeconds = std::chrono::duration<double>(appended - start).count();
    const std::uint64_t bytes = module.bytesReceived() + module.bytesSent();
    // Ten bits per byte on the line: 11,520 bytes at 115200 baud take 1.0 s.
    const double wire = double(bytes) * 10.0 / double(kBaud);
    std::printf("records: %d appended (%.2f s) and read back (%.2f s)\n", kRecords, appendSeconds, elapsed - appendSeconds);
    std::printf("bytes on the line: %llu to the module, %llu from it\n", (unsigned long long)module.bytesReceived(),
                (unsigned long long)module.bytesSent());
    std::printf("elapsed %.3f s, wire time %.3f s, ratio %.3f (target <= 1.3)\n", elapsed, wire, elapsed / wire);

    // The port is closed before the simulator stops.
    MEMORIX_CloseComPort();
    module.stop();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing at the end of a successful run.
    fs::remove_all(dir, ec);
    return 0;
}
