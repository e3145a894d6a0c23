// The settings the record writers read while they run: thresholds, the two
// routing options and the application name. The configuration owns and
// changes them (config/log_settings.h); the writers only read them.
#ifndef TORIN_LOG_RECORDS_RECORD_OPTIONS_H
#define TORIN_LOG_RECORDS_RECORD_OPTIONS_H

#include <atomic>
#include <cstdint>

#include "platform/atomic_text.h"

namespace torin_log {

struct RecordOptions {
    std::atomic<int32_t> default_level{1};  // events below it are not written
    std::atomic<int32_t> bizlog_level{1};   // business exceptions below it are not written
    // Business exceptions go to the main log instead of ".bizx".
    std::atomic<bool> add_biz_ex_to_log{false};
    // Error and Warning records of the main log are copied to ".err" and
    // ".warning".
    std::atomic<bool> seperate_err_info{false};
    // The application-name text written into every record's location.
    AtomicText app_name{""};
};

}  // namespace torin_log

#endif
