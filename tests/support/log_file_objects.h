// The six file objects of the service as start-up creates them: allocated,
// unnamed and unopened, so that a writer names and opens its file on first
// use.
#ifndef TORIN_TESTS_SUPPORT_LOG_FILE_OBJECTS_H
#define TORIN_TESTS_SUPPORT_LOG_FILE_OBJECTS_H

#include "files/log_file.h"
#include "plugin/log_service.h"

namespace torin_test {

inline void CreateLogFileObjects(torin_log::CLog* log) {
    log->log_file.store(new torin_log::CBaseLogFile);
    log->biz_file.store(new torin_log::CBizLogFile);
    log->bin_file.store(new torin_log::CLogFile);
    log->bizx_file.store(new torin_log::CBaseLogFile);
    log->err_file.store(new torin_log::CLogFile);
    log->warning_file.store(new torin_log::CLogFile);
}

}  // namespace torin_test

#endif
