// LogSettings: what the configuration sets and the management changes while
// the service runs: the writers' thresholds and options (records/), the size
// limits of the log files (files/) and the catalogue's path.
#ifndef TORIN_LOG_CONFIG_LOG_SETTINGS_H
#define TORIN_LOG_CONFIG_LOG_SETTINGS_H

#include "files/log_file_set.h"
#include "platform/atomic_text.h"
#include "records/record_options.h"

namespace torin_log {

struct LogSettings : RecordOptions, FileSizeLimits {
    // The catalogue document; null until the "plugin" section or the
    // start-up sets it.
    AtomicText catalogue_path;
};

}  // namespace torin_log

#endif
