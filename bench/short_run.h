// How much a bench does. By hand it makes its full measurement; with TILLORA_BENCH_SHORT set (the
// test suite sets it) it makes a short run of the same work - a few receipts, a small database of
// its own - that shows the bench still gets its work done. A short run's timings mean nothing, so
// they are printed but never judged.
#pragma once

#include <cstdlib>
#include <string_view>

namespace bench {

inline bool ShortRun() {
    const char* value = std::getenv("TILLORA_BENCH_SHORT");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

// The full run's size, or the short run's.
template <typename T>
T RunSize(T full, T brief) {
    return ShortRun() ? brief : full;
}

// The bench's exit status: 1 when its work was not done, 2 when it was done slower than the aim
// (judged in a full run only), 0 otherwise.
inline int ExitStatus(bool workDone, bool withinAim) {
    if (!workDone) return 1;
    return withinAim || ShortRun() ? 0 : 2;
}

}  // namespace bench
