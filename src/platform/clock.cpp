/*
 * Serves the time from a replaceable function, or from the system clock while none is set.
 */
#include "platform/clock.h"

#include <atomic>

namespace torin_log::platform {

namespace {
std::atomic<ClockFunction> test_clock{nullptr};
}

time_t CurrentTime() {
    // Loaded once, so a concurrent reset to null cannot fall between the test and the call.
    ClockFunction clock = test_clock.load(std::memory_order_relaxed);
    return clock != nullptr ? clock() : std::time(nullptr);
}

void SetClockForTesting(ClockFunction clock) {
    test_clock.store(clock);
}

}  // namespace torin_log::platform
