#include "plugin/log_ioc.h"

#include "manager/log_manager.h"
#include "platform/interface_call.h"
#include "platform/query_interface.h"
#include "plugin/log_service.h"

namespace torin_log {

int CLogIoC::QueryInterface(const char* id, IKnown** object) {
    return platform::InterfaceCall(0, [&] { return QueryUnguarded(id, object); });
}

int CLogIoC::QueryUnguarded(const char* id, IKnown** object) {
    CLog* service = GetLogServiceInstance();
    return AnswerQueryInterface(
        id, object,
        {{torin::kLogServiceId, service},
         {torin::kManagerId, service != nullptr ? service->management() : nullptr},
         {torin::kIoCId, this}},
        {/*clear_first=*/true});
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
