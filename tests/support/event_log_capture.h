// Captures the service's event-log entries instead of writing them.
#ifndef TORIN_TESTS_SUPPORT_EVENT_LOG_CAPTURE_H
#define TORIN_TESTS_SUPPORT_EVENT_LOG_CAPTURE_H

#include <string>
#include <vector>

namespace torin_test {

struct EventLogEntry {
    std::string source;
    std::string message;
    bool error;
};

// While it lives, entries are collected here instead of reaching syslog.
class EventLogCapture {
  public:
    EventLogCapture();
    ~EventLogCapture();
    std::vector<EventLogEntry> entries() const;
};

}  // namespace torin_test

#endif
