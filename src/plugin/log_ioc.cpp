#include "plugin/log_ioc.h"

#include <cstring>

#include "manager/log_manager.h"
#include "platform/interface_call.h"
#include "plugin/log_service.h"

namespace torin_log {

int CLogIoC::QueryInterface(const char* id, IKnown** object) {
    return platform::InterfaceCall(0, [&] { return QueryUnguarded(id, object); });
}

int CLogIoC::QueryUnguarded(const char* id, IKnown** object) {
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

int CLogIoC::Configure(const char* section, ConfigNode* node) {
    // A configuration node that throws fails the section.
    return platform::InterfaceCall(torin::kConfigureError,
                                   [&] { return ConfigureUnguarded(section, node); });
}

int CLogIoC::ConfigureUnguarded(const char* section, ConfigNode* node) {
    CLog* log = GetLogServiceInstance();
    // Without a service object (memory ran out) nothing can be configured.
    if (log == nullptr) return torin::kConfigureError;
    const int result = ConfigureSection(log->ConfigurationParts(), section, node);
    if (result != torin::kConfigureOk) return result;
    // The start-up guards itself: only the first call that gets here with
    // both sections handled does the work.
    if (AllSectionsSeen()) InitLogService(nullptr, nullptr);
    return torin::kConfigureOk;
}

}  // namespace torin_log
