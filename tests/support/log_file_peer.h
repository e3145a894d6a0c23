// For tests only: the counts that a CLogFile keeps to itself.
#ifndef TORIN_TESTS_SUPPORT_LOG_FILE_PEER_H
#define TORIN_TESTS_SUPPORT_LOG_FILE_PEER_H

#include <cstdint>

#include "files/log_file.h"

namespace torin_log {

struct LogFileTestPeer {
    static uint32_t open_failures(const CLogFile& file) { return file.open_failures_; }
};

}  // namespace torin_log

#endif
