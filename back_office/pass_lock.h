// One send/receive pass at a time in a back-office folder. Two passes at once would both collect
// the same receipts into table KASE and write the same exchange files and log; the second one
// started is refused instead of waiting, as a scheduled run that waited behind a stuck one would
// pile up, while the next scheduled run collects what this one would have.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

inline const QString kPassRunningMessage = QStringLiteral("Cits Ledvik process jau sūta un saņem datus. Mēģiniet vēlāk!");

class PassLock {
public:
    // The lock file beside KASES.DBF and Ledvik.log.
    static constexpr const char* kFileName = "Ledvik.lock";

    // Takes the lock of `folder`; empty while another process holds it. The system lets go of it
    // when the holder ends, however it ends. Throws std::runtime_error when the lock file cannot
    // be opened.
    static std::optional<PassLock> Take(const std::filesystem::path& folder);

    PassLock(PassLock&& other) noexcept;
    PassLock& operator=(PassLock&&) = delete;
    PassLock(const PassLock&) = delete;
    ~PassLock();

private:
    explicit PassLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};
