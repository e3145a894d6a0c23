// Writes event log entries as the plug-in does; check_event_log.cmake reads
// what the system made of them. Prints its process id for the check.
#include <cstdio>

#include "platform/event_log.h"
#include "platform/file_system.h"

namespace {

bool observed = false;

void Observe(const char*, const char*, bool) {
    observed = true;
}

}  // namespace

int main() {
    using namespace torin_log::platform;
    int pid = CurrentProcessId();
    std::printf("pid=%d\n", pid);
    std::fflush(stdout);

    char message[128];
    std::snprintf(message, sizeof(message),
                  "[%d]open file[C:\\app\\log\\x.log] failed, return=3\n\n", pid);
    WriteEventLogEntry("cvserver", message, true);
    WriteEventLogEntry("cvserver", "information entry", false);

    // While a sink observes, nothing reaches the system's log.
    SetEventLogSinkForTesting(Observe);
    WriteEventLogEntry("cvserver", "observed only", true);
    SetEventLogSinkForTesting(nullptr);
    return observed ? 0 : 1;
}
