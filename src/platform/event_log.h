// The operating system's event log: the application event log on Windows,
// syslog (facility user) elsewhere.
#ifndef TORIN_LOG_PLATFORM_EVENT_LOG_H
#define TORIN_LOG_PLATFORM_EVENT_LOG_H

namespace torin_log::platform {

// Writes one entry under `source`: an error entry when `error`, else an
// information entry. The message is passed as composed.
void WriteEventLogEntry(const char* source, const char* message, bool error);

// Around a fork: holds the lock of entry writing, so that no thread is
// inside the system's log calls when the process is copied, and releases it
// afterwards in the parent and in the child.
void HoldEventLogForFork();
void ReleaseEventLogAfterFork();

// Observes entries instead of writing them (null restores the system log).
using EventLogSink = void (*)(const char* source, const char* message, bool error);
void SetEventLogSinkForTesting(EventLogSink sink);

}  // namespace torin_log::platform

#endif
