// EventHeadCache: the bytes of a defined event's head that are the same in
// every record of the event, kept with its definition: from the ID line to
// "{app}::" and from the end of the location to "Message     = ". A record
// then copies two blocks around the caller's location instead of laying out
// eight lines from the definition's texts.
//
// The blocks are taken from a head laid out the usual way, so they hold the
// same bytes. They depend on the fields in EventHeadKey only and are taken
// again when one of them changes: texts are compared by address, which is
// enough because a definition's texts are replaced, never changed in place;
// the application name, whose replaced versions are freed and whose address
// may come back with another text, is compared by its version number too.
// A cache is used and changed only under the lock of log_file, like every
// record of its event.
#ifndef TORIN_LOG_RECORDS_EVENT_HEAD_CACHE_H
#define TORIN_LOG_RECORDS_EVENT_HEAD_CACHE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/owned_text.h"

namespace torin_log {

// What the blocks are made of: every field of the head but the location.
struct EventHeadKey {
    int32_t no;
    int32_t level;
    const char* description;
    const char* module;
    const char* app_name;
    uint64_t app_name_number;
    const char* effect;
    const char* stratage;

    bool operator==(const EventHeadKey& other) const {
        return no == other.no && level == other.level && description == other.description &&
               module == other.module && app_name == other.app_name &&
               app_name_number == other.app_name_number && effect == other.effect &&
               stratage == other.stratage;
    }
};

class EventHeadCache {
  public:
    // True when the blocks were taken for `key`.
    bool Holds(const EventHeadKey& key) const { return text_ != nullptr && key_ == key; }
    std::string_view before_location() const { return std::string_view(text_.get(), before_); }
    std::string_view after_location() const {
        return std::string_view(text_.get() + before_, after_);
    }

    // Keeps `before` and `after`, laid out for `key`. Without memory the
    // cache stays empty and records are laid out the usual way.
    void Keep(const EventHeadKey& key, std::string_view before, std::string_view after) {
        text_.reset(static_cast<char*>(std::malloc(before.size() + after.size() + 1)));
        if (text_ == nullptr) return;
        std::memcpy(text_.get(), before.data(), before.size());
        std::memcpy(text_.get() + before.size(), after.data(), after.size());
        key_ = key;
        before_ = before.size();
        after_ = after.size();
    }

  private:
    EventHeadKey key_{};
    OwnedText text_;
    size_t before_ = 0;
    size_t after_ = 0;
};

}  // namespace torin_log

#endif
