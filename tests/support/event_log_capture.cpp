/*
 * Redirects event-log entries into one process-wide list guarded by a mutex, which each new
 * capture empties and entries() copies.
 */
#include "support/event_log_capture.h"

#include <mutex>

#include "platform/event_log.h"

namespace torin_test {

namespace {

std::mutex entries_mutex;
std::vector<EventLogEntry> captured;

void Capture(const char* source, const char* message, bool error) {
    std::lock_guard<std::mutex> lock(entries_mutex);
    // A null becomes "", since std::string cannot be built from a null pointer.
    captured.push_back({source != nullptr ? source : "", message != nullptr ? message : "", error});
}

}  // namespace

EventLogCapture::EventLogCapture() {
    std::lock_guard<std::mutex> lock(entries_mutex);
    // Emptied before the sink is installed, so entries of an earlier capture do not show up.
    captured.clear();
    torin_log::platform::SetEventLogSinkForTesting(Capture);
}

EventLogCapture::~EventLogCapture() {
    torin_log::platform::SetEventLogSinkForTesting(nullptr);
}

std::vector<EventLogEntry> EventLogCapture::entries() const {
    std::lock_guard<std::mutex> lock(entries_mutex);
    return captured;
}

}  // namespace torin_test
