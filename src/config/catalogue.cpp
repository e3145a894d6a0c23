#include "config/catalogue.h"

#include <new>
#include <utility>

#include "config/number_text.h"
#include "plugin/log_service.h"

namespace torin_log {

namespace {

void ReadDefinition(ConfigNode* element, EventDefinition* definition) {
    definition->no = ReadDecimal(element->GetAttribute("no"));
    int32_t level = ReadDecimal(element->GetAttribute("level"));
    definition->level = level > torin::kLevelUnknown ? torin::kLevelUnknown : level;
    definition->description = CopyText(element->GetAttribute("description"));
    definition->effect = CopyText(element->GetAttribute("effect"));
    definition->format = CopyText(element->GetAttribute("format"));
    definition->location = CopyText(element->GetAttribute("location"));
    definition->module = CopyText(element->GetAttribute("module"));
    definition->stratage = CopyText(element->GetAttribute("stratage"));
}

}  // namespace

void LoadCatalogue(CLog* log, ConfigNode* root) {
    for (ConfigNode* element = root->GetFirstChild(); element != nullptr;
         element = element->GetNextSibling()) {
        EventDefinition definition;
        ReadDefinition(element, &definition);
        if (log->catalogue.find(definition.no) != log->catalogue.end()) continue;
        try {
            log->catalogue.emplace(definition.no, std::move(definition));
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

}  // namespace torin_log
