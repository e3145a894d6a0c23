// syslog stands in for the application event log: facility user, error or
// information priority, the event source as identity.
#include <syslog.h>

#include <atomic>

#include "platform/event_log.h"

namespace torin_log::platform {

namespace {
std::atomic<EventLogSink> test_sink{nullptr};
}

void WriteEventLogEntry(const char* source, const char* message, bool error) {
    EventLogSink sink = test_sink.load();
    if (sink != nullptr) {
        sink(source, message, error);
        return;
    }
    // openlog keeps the identity pointer; LOG_PID adds the process id.
    openlog(source, LOG_PID | LOG_NDELAY, LOG_USER);
    syslog((error ? LOG_ERR : LOG_INFO) | LOG_USER, "%s", message);
    closelog();
}

void SetEventLogSinkForTesting(EventLogSink sink) { test_sink.store(sink); }

}  // namespace torin_log::platform
