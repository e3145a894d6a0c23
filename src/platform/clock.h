// The service's one source of the current time. Tests replace it to control
// the dates and times that file names and records show.
#ifndef TORIN_LOG_PLATFORM_CLOCK_H
#define TORIN_LOG_PLATFORM_CLOCK_H

#include <ctime>

namespace torin_log::platform {

using ClockFunction = time_t (*)();

// The current calendar time.
time_t CurrentTime();

// Replaces the clock (null restores the system clock).
void SetClockForTesting(ClockFunction clock);

}  // namespace torin_log::platform

#endif
