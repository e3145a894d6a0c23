// The current time in local time, as every record and every date-mode file
// name needs it. The conversion to local time is the costly part of a
// record's time stamp, so each thread converts at most once per second of
// the service's clock and reuses the result, time-stamp line included,
// within that second. A change of the time zone therefore shows from the
// next second of the clock on.
#ifndef TORIN_LOG_PLATFORM_LOCAL_TIME_H
#define TORIN_LOG_PLATFORM_LOCAL_TIME_H

#include <cstdint>
#include <ctime>

#include "platform/time_stamp.h"

namespace torin_log {

struct LocalTimeNow {
    time_t second;
    // False when the clock's value has no local time; `local` is then all
    // zero.
    bool converted;
    struct tm local;
    int32_t date;        // of `local`, as year * 10000 + month * 100 + day
    TimeStampLine line;  // the time-stamp line of `local`
};

// The service's current time (platform::CurrentTime) and its conversion.
// The reference stays valid on the calling thread; its content changes with
// the thread's next call in another second.
const LocalTimeNow& CurrentLocalTime();
// The calling thread's last conversion, without looking at the clock: the
// time the thread's last CurrentLocalTime (or date check) saw.
const LocalTimeNow& LastLocalTime();

}  // namespace torin_log

#endif
