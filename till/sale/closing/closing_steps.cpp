/*
 * Keeps one hook for the whole process in a function-local static and calls it at each named step
 * when it is set.
 */
#include "closing_steps.h"

namespace {

ClosingStepHook& hook() {
    static ClosingStepHook current;
    return current;
}

}  // namespace

void SetClosingStepHook(ClosingStepHook h) { hook() = std::move(h); }

void ReachClosingStep(std::string_view step) {
    if (hook()) hook()(step);
}
