// Notice of a command file the moment it is complete in the till's folder, so that it is served
// without waiting for the poll.
#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <span>

class QSocketNotifier;

namespace command_file {

// Watches `folder` (inotify) and calls `arrived` from the event loop whenever "comand.pos" is
// complete there: renamed into place, or closed by the program that wrote it. The poll stays for a
// file system that gives no such notice (a network share, or a watch the system refused): there a
// file waits for the poll's next tick as before. A notice is no more than a reason to look: the
// file is served as the poll serves it, and one already taken makes the look find nothing.
class CommandFileWatch : public QObject {
public:
    CommandFileWatch(const std::filesystem::path& folder, std::function<void()> arrived, QObject* parent);
    ~CommandFileWatch() override;
    CommandFileWatch(const CommandFileWatch&) = delete;
    CommandFileWatch& operator=(const CommandFileWatch&) = delete;

    // False when the system gave no watch: the poll alone finds the file.
    bool watching() const { return fd_ >= 0; }

private:
    void readNotices();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> arrived_;
};

// Whether a read of inotify events tells of the command file complete, or of events lost (the
// queue overflowed), among which it may have been.
bool TellsOfCommandFile(std::span<const char> events);

}  // namespace command_file
