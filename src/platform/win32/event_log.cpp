// The application event log of the local machine. Every entry carries two
// insertion strings: the source name, then the message.
#include "platform/event_log.h"

#include <windows.h>

#include <atomic>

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
    if (source == nullptr) source = "";
    if (message == nullptr) message = "";
    HANDLE event_log = RegisterEventSourceA(nullptr, source);
    if (event_log == nullptr) return;  // no source, no entry
    const char* strings[2] = {source, message};
    ReportEventA(event_log, error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr,
                 2, 0, strings, nullptr);
    DeregisterEventSource(event_log);
}

// Windows has no fork.
void HoldEventLogForFork() {}
void ReleaseEventLogAfterFork() {}

void SetEventLogSinkForTesting(EventLogSink sink) {
    test_sink.store(sink);
}

}  // namespace torin_log::platform
