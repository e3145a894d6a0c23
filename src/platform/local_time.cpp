#include "platform/local_time.h"

#include <limits>

#include "platform/always_inline.h"
#include "platform/clock.h"
#include "torin_os/os.h"

namespace torin_log {

namespace {

// Initialized by a constant, so that reading it needs no check of a first
// use on every call.
thread_local LocalTimeNow current{std::numeric_limits<time_t>::min(), false, {}, 0, {}};

// A new second's conversion, once a second per thread.
TORIN_NEVER_INLINE void Convert(LocalTimeNow& now, time_t second) {
    now.converted = TORIN2::localtime_r(&second, &now.local) != nullptr;
    if (!now.converted) now.local = tm{};
    now.date =
        (now.local.tm_year + 1900) * 10000 + (now.local.tm_mon + 1) * 100 + now.local.tm_mday;
    FormatTimeStampLine(now.local, &now.line);
    now.second = second;
}

}  // namespace

const LocalTimeNow& CurrentLocalTime() {
    const time_t second = platform::CurrentTime();
    LocalTimeNow& now = current;
    if (now.second != second) Convert(now, second);
    return now;
}

const LocalTimeNow& LastLocalTime() {
    return current;
}

}  // namespace torin_log
