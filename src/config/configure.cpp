// Hands each argument section to its handler and tells when both have been
// handled.
#include <cstring>

#include "config/configuration_state.h"
#include "config/sections.h"

namespace torin_log {

std::atomic<uint32_t> sections_seen{0};

namespace {

bool SectionIs(const char* section, const char* name) {
    return section != nullptr && std::strcmp(section, name) == 0;
}

}  // namespace

int ConfigureSection(const ConfigurationTargets& targets, const char* section, ConfigNode* node) {
    if (node == nullptr) return torin::kConfigureOk;
    if (SectionIs(section, "plugin")) return ConfigurePluginSection(targets, node);
    if (SectionIs(section, "pub")) return ConfigurePubSection(targets, node);
    return torin::kConfigureOk;
}

bool AllSectionsSeen() {
    return sections_seen.load() == kAllSectionsSeen;
}

}  // namespace torin_log
