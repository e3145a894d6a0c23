// The plug-in's export and the entries of its two service descriptions.
#include "platform/interface_call.h"
#include "plugin/log_service.h"
#include "torin/plugin.h"

namespace torin_log {

namespace {

// The build time the descriptions carry, in the framework's form.
constexpr char kBuildTime[] = "Jan 12 2017 09:10:27";

void Describe(LogServiceInfo* info, const char* identifier, int (*init_entry)(void*, void*)) {
    info->identifier = identifier;
    info->version = torin::kLogServiceVersion;
    info->init_entry = init_entry;
    info->get_instance_entry = GetLogServiceInstanceEntry;
    info->aux_entry = LogServiceAux;
    info->build_time = kBuildTime;
}

}  // namespace

void* GetLogServiceInstanceEntry() {
    // The host receives the service as an ILogService*.
    return platform::InterfaceCall<void*>(
        nullptr, [] { return static_cast<ILogService*>(GetLogServiceInstance()); });
}

int InitBizLogService(void*, void*) {
    return 0;
}

int LogServiceAux(void*) {
    return 0;
}

}  // namespace torin_log

extern "C" int GetLogServiceInfo(int index, LogServiceInfo* info) {
    if (info == nullptr) return 0;
    if (index == 0) {
        torin_log::Describe(info, torin::kLogServiceId, torin_log::InitLogService);
        return 1;
    }
    if (index == 1) {
        torin_log::Describe(info, torin::kBizLogServiceId, torin_log::InitBizLogService);
        return 1;
    }
    return 0;
}
