// The six file objects of the service as start-up creates them: allocated,
// unnamed and unopened, so that a writer names and opens its file on first
// use.
#ifndef TORIN_TESTS_SUPPORT_LOG_FILE_OBJECTS_H
#define TORIN_TESTS_SUPPORT_LOG_FILE_OBJECTS_H

#include "files/log_file.h"
#include "plugin/log_service.h"

namespace torin_test {

inline void CreateLogFileObjects(torin_log::CLog* log) {
    log->files.log_file.store(new torin_log::CBaseLogFile);
    log->files.biz_file.store(new torin_log::CBizLogFile);
    log->files.bin_file.store(new torin_log::CLogFile);
    log->files.bizx_file.store(new torin_log::CBaseLogFile);
    log->files.err_file.store(new torin_log::CLogFile);
    log->files.warning_file.store(new torin_log::CLogFile);
}

}  // namespace torin_test

#endif
