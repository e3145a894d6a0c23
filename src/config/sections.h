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

#include "torin/config.h"

namespace torin_log {

class CLog;

// "plugin": catalogue path, thresholds, size limits, options, filters.
int ConfigurePluginSection(CLog* log, ConfigNode* section);
// "pub": the application-name text and the file-name prefix made from it
// (the text with '/' and '\\' replaced by '_', at most 127 characters).
int ConfigurePubSection(CLog* log, ConfigNode* section);

}  // namespace torin_log

#endif
