// Process-wide state of the configuration: which argument sections have been
// handled, and whether the start-up has been entered. Both are set once and
// never cleared (only the tests' reset of the service clears them); any
// thread may read them.
#ifndef TORIN_LOG_CONFIG_CONFIGURATION_STATE_H
#define TORIN_LOG_CONFIG_CONFIGURATION_STATE_H

#include <atomic>
#include <cstdint>

namespace torin_log {

inline constexpr uint32_t kPluginSectionSeen = 1;  // a "plugin" section was handled
inline constexpr uint32_t kPubSectionSeen = 2;     // a "pub" section was handled
inline constexpr uint32_t kAllSectionsSeen = kPluginSectionSeen | kPubSectionSeen;

extern std::atomic<uint32_t> sections_seen;
// Set by the first InitLogService before anything else it does.
extern std::atomic<bool> startup_done;

// Writes "ERROR[log]: <message>\n" to standard output and flushes it.
void ReportConfigurationError(const char* message);

}  // namespace torin_log

#endif
