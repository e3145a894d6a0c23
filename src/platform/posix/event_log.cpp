// syslog stands in for the application event log: facility user, error or
// information priority, the event source as identity.
//
// The plug-in lives inside a host process that may have called openlog
// itself. syslog offers no per-message identity and no way to read the
// host's settings back, so an entry is written with openlog/syslog/closelog;
// afterwards the process's syslog identity is the default one (the program
// name) again. Entries are rare (the first failed open of each file object),
// and writing the datagram to the syslog socket ourselves to spare the host's
// settings is not worth its weight here.
#include "platform/event_log.h"

#include <syslog.h>

#include <atomic>
#include <mutex>

namespace torin_log::platform {

namespace {
std::atomic<EventLogSink> test_sink{nullptr};
// Two entries written at once must not mix their identities.
std::mutex syslog_mutex;
}  // namespace

void WriteEventLogEntry(const char* source, const char* message, bool error) {
    EventLogSink sink = test_sink.load();
    if (sink != nullptr) {
        sink(source, message, error);
        return;
    }
    std::lock_guard<std::mutex> lock(syslog_mutex);
    // openlog keeps the identity pointer until closelog; LOG_PID adds the
    // process id.
    openlog(source != nullptr ? source : "", LOG_PID | LOG_NDELAY, LOG_USER);
    syslog((error ? LOG_ERR : LOG_INFO) | LOG_USER, "%s", message != nullptr ? message : "");
    closelog();
}

void HoldEventLogForFork() {
    syslog_mutex.lock();
}

void ReleaseEventLogAfterFork() {
    syslog_mutex.unlock();
}

void SetEventLogSinkForTesting(EventLogSink sink) {
    test_sink.store(sink);
}

}  // namespace torin_log::platform
