#include "stop_signals.h"

#include <atomic>

namespace platform {
namespace {

// Read from a library's own threads and signal handlers.
std::atomic<bool> taken{false};

}  // namespace

bool stopSignalsTaken() { return taken; }

void setStopSignalsTaken(bool on) { taken = on; }

}  // namespace platform
