// A program's end when the system tells it to end: SIGTERM (a service manager's stop, a shutdown),
// SIGINT and SIGHUP are taken from the operating system and handed to the program on its main
// thread, between two events of its main loop, where it closes as its user would close it.
#pragma once

#include <QApplication>

#include <chrono>
#include <functional>

namespace platform {

// How long a program told to end has for its close (the step at hand finished, the open work
// settled, the database closed) before it is ended as a kill would end it: what it had under way
// is on record for its next start. Well inside the grace a service manager gives before its
// SIGKILL.
inline constexpr std::chrono::seconds kStopGrace{5};

// The application object of every program of the suite. From its creation on, SIGTERM, SIGINT and
// SIGHUP no longer end the process where it stands; they ask for the program's own close, which
// runs once, on the main thread, at the first moment the main loop is at its top: no event is
// being handled, no dialog waits in a loop of its own. A program still running kStopGrace after
// the signal ends with the exit code 128 + the signal's number.
class StoppableApplication : public QApplication {
public:
    StoppableApplication(int& argc, char** argv);
    ~StoppableApplication() override;

    // What a stop does: the program's own close. Until one is set, a stop waits for it (and the
    // grace). A close that leaves the main loop running is the program's choice: the grace ends it.
    void setClose(std::function<void()> close);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void stopAsked();
    // At the main loop's top, runs the close; otherwise looks again a moment later.
    void closeWhenAtTop();

    std::function<void()> close_;
    int handling_ = 0;  // the main thread's events being handled, one inside another
    bool stopPending_ = false;
    bool closing_ = false;
};

}  // namespace platform
