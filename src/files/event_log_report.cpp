/*
 * Builds one bounded message on the stack from the process id, the text and the extra part, then
 * passes it to the platform's event log.
 */
#include "files/event_log_report.h"

#include <cstdio>
#include <cstring>

#include "platform/event_log.h"
#include "platform/file_system.h"

namespace torin_log {

namespace {
constexpr size_t kMessageCapacity = 1024;
}

void ReportToEventLog(const char* source, const char* text, const char* extra, bool error) {
    char message[kMessageCapacity];
    message[0] = '\0';
    size_t length = 0;
    if (text != nullptr) {
        if (std::snprintf(message, sizeof(message), "[%d]%s\n", platform::CurrentProcessId(),
                          text) < 0) {
            message[0] = '\0';
        }
        // snprintf returns the untruncated length, which can exceed the buffer, so the stored text
        // is measured instead.
        length = std::strlen(message);
    }
    if (extra != nullptr && length < sizeof(message) - 1) {
        std::snprintf(message + length, sizeof(message) - length, "%s", extra);
    }
    platform::WriteEventLogEntry(source, message, error);
}

}  // namespace torin_log
