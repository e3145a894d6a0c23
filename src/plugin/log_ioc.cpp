#include "plugin/log_ioc.h"

#include <cstring>

#include "manager/log_manager.h"
#include "plugin/log_service.h"

namespace torin_log {

int CLogIoC::QueryInterface(const char* id, IKnown** object) {
    if (object == nullptr) return 0;
    *object = nullptr;
    if (id == nullptr) return 0;
    CLog* service = GetLogServiceInstance();
    if (std::strcmp(id, torin::kLogServiceId) == 0) {
        *object = service;
        return 1;
    }
    if (std::strcmp(id, torin::kManagerId) == 0) {
        *object = service != nullptr ? service->manager : nullptr;
        return 1;
    }
    if (std::strcmp(id, torin::kIoCId) == 0) {
        *object = this;
        return 1;
    }
    return 0;
}

}  // namespace torin_log
