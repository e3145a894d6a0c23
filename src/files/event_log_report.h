// One entry in the operating system's event log (syslog on Linux).
#ifndef TORIN_LOG_FILES_EVENT_LOG_REPORT_H
#define TORIN_LOG_FILES_EVENT_LOG_REPORT_H

namespace torin_log {

// The event source of the service's entries.
inline constexpr char kEventSourceName[] = "cvserver";

// Writes one entry under `source`: "[pid]text\n" (when `text` is given)
// followed by `extra` (when given), at most 1023 characters; an error entry
// when `error`, else an information entry. Keeps no state; any thread.
void ReportToEventLog(const char* source, const char* text, const char* extra, bool error);

}  // namespace torin_log

#endif
