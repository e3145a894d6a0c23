/*
 * Turns the child elements of a configuration node into event definitions keyed by number and
 * looks them up for the writers. Load reads each element into a local definition, moves it into
 * the map and only then fills its view, which is what Find hands out. Loading has to finish before
 * MarkReady, since Find takes no lock and relies on the ready flag alone.
 */
#include "config/catalogue.h"

#include <new>
#include <utility>

#include "config/number_text.h"

namespace torin_log {

namespace {

void ReadDefinition(ConfigNode* element, EventDefinition* definition) {
    definition->no = ReadDecimal(element->GetAttribute("no"));
    int32_t level = ReadDecimal(element->GetAttribute("level"));
    // Only the top is capped: 9 becomes 6, while 3 or a negative number stays as read.
    definition->level = level > torin::kLevelUnknown ? torin::kLevelUnknown : level;
    definition->description = CopyText(element->GetAttribute("description"));
    definition->effect = CopyText(element->GetAttribute("effect"));
    definition->format = CopyText(element->GetAttribute("format"));
    definition->location = CopyText(element->GetAttribute("location"));
    definition->module = CopyText(element->GetAttribute("module"));
    definition->stratage = CopyText(element->GetAttribute("stratage"));
}

// The definition as the writers read it; its texts and caches stay where
// they are once the definition is in the catalogue.
void FillView(EventDefinition& definition) {
    CatalogueEvent& view = definition.view;
    view.no = definition.no;
    view.level = definition.level;
    view.module = definition.module.get();
    view.description = definition.description.get();
    view.location = definition.location.get();
    view.effect = definition.effect.get();
    view.stratage = definition.stratage.get();
    view.format = definition.format.get();
    view.head_cache = &definition.head_cache;
    view.message_plan = &definition.message_plan;
}

}  // namespace

void EventCatalogue::Load(ConfigNode* root) {
    for (ConfigNode* element = root->GetFirstChild(); element != nullptr;
         element = element->GetNextSibling()) {
        EventDefinition definition;
        ReadDefinition(element, &definition);
        if (definitions_.find(definition.no) != definitions_.end()) continue;
        try {
            EventDefinition& added =
                definitions_.emplace(definition.no, std::move(definition)).first->second;
            // Map nodes keep their address as later events are added, so pointers taken from the
            // stored definition stay valid; pointers into the local one would dangle after this
            // pass.
            FillView(added);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

const CatalogueEvent* EventCatalogue::Find(int32_t no) const {
    // Pairs with the release store in MarkReady: a thread that sees true also sees the filled map.
    if (!ready_.load(std::memory_order_acquire)) return nullptr;
    auto found = definitions_.find(no);
    return found != definitions_.end() ? &found->second.view : nullptr;
}

}  // namespace torin_log
