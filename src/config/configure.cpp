// CLogIoC::Configure: hands each argument section to its handler and starts
// the service once both have been handled.
#include <cstring>

#include "config/configuration_state.h"
#include "config/sections.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"

namespace torin_log {

std::atomic<uint32_t> sections_seen{0};

namespace {

bool SectionIs(const char* section, const char* name) {
    return section != nullptr && std::strcmp(section, name) == 0;
}

}  // namespace

int CLogIoC::Configure(const char* section, ConfigNode* node) {
    CLog* log = GetLogServiceInstance();
    // Without a service object (memory ran out) nothing can be configured.
    if (log == nullptr) return torin::kConfigureError;
    if (node != nullptr) {
        int result = torin::kConfigureOk;
        if (SectionIs(section, "plugin")) {
            result = ConfigurePluginSection(log, node);
        } else if (SectionIs(section, "pub")) {
            result = ConfigurePubSection(log, node);
        }
        if (result != torin::kConfigureOk) return result;
    }
    // The start-up guards itself: only the first call that gets here with
    // both sections handled does the work.
    if (sections_seen.load() == kAllSectionsSeen) InitLogService(nullptr, nullptr);
    return torin::kConfigureOk;
}

}  // namespace torin_log
