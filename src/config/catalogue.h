// The event catalogue: one EventDefinition per child element of the
// catalogue document's root.
#ifndef TORIN_LOG_CONFIG_CATALOGUE_H
#define TORIN_LOG_CONFIG_CATALOGUE_H

#include <atomic>
#include <cstdint>
#include <map>

#include "platform/owned_text.h"
#include "records/event_head_cache.h"
#include "records/event_writer.h"
#include "torin/config.h"
#include "torin/log_types.h"

namespace torin_log {

// One event of the catalogue.
struct EventDefinition {
    int32_t no = 0;
    OwnedText module;
    OwnedText description;
    OwnedText location;
    OwnedText effect;
    OwnedText stratage;
    int32_t level = 0;
    OwnedText format;
    // The fixed blocks of the event's records, filled by whichever writer
    // lays out the event's record first.
    mutable EventHeadCache head_cache;
    // The plan of `format` for WriteEvent, made by its first record.
    mutable MessagePlanCache message_plan;
    // The definition as the writers read it, filled once it is in the
    // catalogue (its texts and caches do not move after that).
    CatalogueEvent view;
};

class EventCatalogue {
  public:
    // Adds a definition for every child element of `root`, whatever its
    // name, from the attributes "no", "level" (at most 6), "description",
    // "effect", "format", "location", "module" and "stratage". A number
    // already in the catalogue keeps its first definition. Stops early,
    // keeping what it has, when memory runs out. Runs before any writer
    // reads the catalogue.
    void Load(ConfigNode* root);
    // From now on writers look into the catalogue.
    void MarkReady() { ready_.store(true, std::memory_order_release); }
    // Event `no` as the writers read it; null when the catalogue is not
    // ready yet or has no such event.
    const CatalogueEvent* Find(int32_t no) const;

    // The definitions by number; complete once ready() is true.
    const std::map<int32_t, EventDefinition>& definitions() const { return definitions_; }
    bool ready() const { return ready_.load(std::memory_order_acquire); }

  private:
    // Filled once by the start-up, read-only afterwards. Writers look into
    // it only once `ready_` is set, so a record written while the start-up
    // is still loading never reads the map being filled.
    std::map<int32_t, EventDefinition> definitions_;
    std::atomic<bool> ready_{false};
};

}  // namespace torin_log

#endif
