#include "files/log_file_set.h"

#include <new>

namespace torin_log {

LogFileSet::~LogFileSet() {
    delete log_file.exchange(nullptr);
    delete biz_file.exchange(nullptr);
    delete bin_file.exchange(nullptr);
    delete bizx_file.exchange(nullptr);
    delete err_file.exchange(nullptr);
    delete warning_file.exchange(nullptr);
}

void LogFileSet::CreateFiles() {
    constexpr auto kPublish = std::memory_order_release;
    bizx_file.store(new (std::nothrow) CBaseLogFile, kPublish);
    bin_file.store(new (std::nothrow) CLogFile, kPublish);
    log_file.store(new (std::nothrow) CBaseLogFile, kPublish);
    biz_file.store(new (std::nothrow) CBizLogFile, kPublish);
    warning_file.store(new (std::nothrow) CLogFile, kPublish);
    err_file.store(new (std::nothrow) CLogFile, kPublish);
}

CLogFile* LogFileSet::FileOfKind(int kind) const {
    switch (kind) {
        case kKindLog:
            return log_file.load(std::memory_order_acquire);
        case kKindBiz:
            return biz_file.load(std::memory_order_acquire);
        case kKindBin:
            return bin_file.load(std::memory_order_acquire);
        case kKindBizx:
            return bizx_file.load(std::memory_order_acquire);
        case kKindErr:
            return err_file.load(std::memory_order_acquire);
        case kKindWarning:
            return warning_file.load(std::memory_order_acquire);
        default:
            return nullptr;
    }
}

}  // namespace torin_log
