// For tests only: the parts of the management object, which only its
// commands reach.
#ifndef TORIN_TESTS_SUPPORT_LOG_MANAGER_PEER_H
#define TORIN_TESTS_SUPPORT_LOG_MANAGER_PEER_H

#include <cstdint>
#include <map>

#include "manager/log_manager.h"

namespace torin_log {

struct LogManagerTestPeer {
    static const std::map<uint32_t, CommandEntry>& commands(const CLogManager* manager) {
        return manager->commands;
    }
    static LogFileSet& files(CLogManager* manager) { return manager->files; }
    static CErrorLogReader& error_log_reader(CLogManager* manager) {
        return manager->error_log_reader;
    }
};

}  // namespace torin_log

#endif
