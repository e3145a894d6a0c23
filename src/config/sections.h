// The two argument sections a host hands to CLogIoC::Configure. Each returns
// 1 when handled (and sets its bit of sections_seen) or -1 after reporting a
// malformed section, in which case that bit stays as it was.
//
// Neither takes a lock: every field they write is an atomic or an AtomicText
// that writers read concurrently, and the filter-argument list grows without
// disturbing its readers. Two "plugin" sections must not be handled at the
// same moment on different threads (the filter list has a single appender).
#ifndef TORIN_LOG_CONFIG_SECTIONS_H
#define TORIN_LOG_CONFIG_SECTIONS_H

#include <atomic>

#include "config/catalogue.h"
#include "config/log_settings.h"
#include "files/log_file_set.h"
#include "records/filter.h"
#include "torin/config.h"
#include "torin/log_types.h"

namespace torin_log {

// The parts of the service that the configuration and the start-up fill.
struct ConfigurationTargets {
    LogSettings& settings;
    LogFileSet& files;
    FilterArgumentList& filter_arguments;
    EventCatalogue& catalogue;
    std::atomic<ConfigServer*>& config_server;
};

// "plugin": catalogue path, thresholds, size limits, options, filters.
int ConfigurePluginSection(const ConfigurationTargets& targets, ConfigNode* section);
// "pub": the application-name text and the file-name prefix made from it
// (the text with '/' and '\\' replaced by '_', at most 127 characters).
int ConfigurePubSection(const ConfigurationTargets& targets, ConfigNode* section);
// Hands `node` to the handler of `section` ("plugin", "pub"; others and a
// null node are passed over): 1, or -1 for a malformed section.
int ConfigureSection(const ConfigurationTargets& targets, const char* section, ConfigNode* node);
// True once both sections have been handled.
bool AllSectionsSeen();

// The start-up: true for the first caller of the process only, whatever the
// outcome of its start-up.
bool EnterStartup();
// Creates the file objects, loads the catalogue, scans old pieces (also
// when the catalogue fails) and then hands the file objects to the writers.
// 0 done, -1 no configuration maker or catalogue.
int StartLogService(const ConfigurationTargets& targets);

}  // namespace torin_log

#endif
