// For tests only: the naming state that a LogFileSet keeps to itself.
#ifndef TORIN_TESTS_SUPPORT_LOG_FILE_SET_PEER_H
#define TORIN_TESTS_SUPPORT_LOG_FILE_SET_PEER_H

#include <cstdint>

#include "files/log_file_set.h"

namespace torin_log {

struct LogFileSetTestPeer {
    using Numbers = uint32_t[kFileKindCount];
    using Days = int32_t[kFileKindCount];
    using Names = char[kFileKindCount][kFileNameCapacity];

    static Numbers& sequence(LogFileSet& files) { return files.sequence_; }
    static Names& file_names(LogFileSet& files) { return files.file_names_; }
    static Days& last_day(LogFileSet& files) { return files.last_day_; }
    static Days& last_date(LogFileSet& files) { return files.last_date_; }
};

}  // namespace torin_log

#endif
