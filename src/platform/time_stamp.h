// The time-stamp line that begins every record: "[YYYY-MM-DD hh:mm:ss]" and a
// line feed, in local time.
#ifndef TORIN_LOG_PLATFORM_TIME_STAMP_H
#define TORIN_LOG_PLATFORM_TIME_STAMP_H

#include <cstddef>
#include <ctime>
#include <string_view>

namespace torin_log {

// Length of the line for the years 0 to 9999: 21 characters and the line feed.
inline constexpr size_t kTimeStampLength = 22;

struct TimeStampLine {
    char text[64];
    size_t length;

    std::string_view view() const { return std::string_view(text, length); }
};

// The line for the broken-down local time `local` (tm_year counts from 1900,
// tm_mon from 0), as "[%04d-%02d-%02d %02d:%02d:%02d]\n" prints it.
void FormatTimeStampLine(const struct tm& local, TimeStampLine* line);

// The line for the service's current time (see CurrentLocalTime in
// local_time.h: one conversion per second and thread); the view stays valid
// on the calling thread until its next call.
std::string_view CurrentTimeStampLine();

}  // namespace torin_log

#endif
