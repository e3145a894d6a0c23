// The application event log of the local machine. Every entry carries two
// insertion strings, the source name, then the message, under an event
// identifier of the DLL's message table (event_messages.mc), so that Event
// Viewer can show the message once the source names the DLL as its message
// file.
#include "platform/event_log.h"

#include <windows.h>

#include <atomic>

#include "event_messages.h"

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
    WORD type = error ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE;
    DWORD event_id = error ? TORIN_LOG_EVENT_ERROR : TORIN_LOG_EVENT_INFORMATION;
    ReportEventA(event_log, type, 0, event_id, nullptr, 2, 0, strings, nullptr);
    DeregisterEventSource(event_log);
}

// Windows has no fork.
void HoldEventLogForFork() {}
void ReleaseEventLogAfterFork() {}

void SetEventLogSinkForTesting(EventLogSink sink) {
    test_sink.store(sink);
}

}  // namespace torin_log::platform
