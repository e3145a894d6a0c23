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
// may come back with another text, is compared by its version number (by
// its address only when it has none), so a writer finds the blocks of the
// current name without reading the name itself.
// Records are laid out before the lock of log_file is taken, so the cache is
// read and filled by several threads at once: each version of the blocks is
// a block of its own that never changes once published, and replaced
// versions are kept until the cache ends, since a writer may still be
// copying one. So that a host changing its application name again and again
// does not grow the service, a cache keeps at most kMaxVersions versions:
// after that its event's heads are laid out the usual way (same bytes).
#ifndef TORIN_LOG_RECORDS_EVENT_HEAD_CACHE_H
#define TORIN_LOG_RECORDS_EVENT_HEAD_CACHE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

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

    // The application name is its version when it has one (a number names
    // one text for good), else its address.
    bool operator==(const EventHeadKey& other) const {
        // The application name first: the one field that changes while the
        // service runs.
        return app_name_number == other.app_name_number &&
               (app_name_number != 0 || app_name == other.app_name) && no == other.no &&
               level == other.level && description == other.description && module == other.module &&
               effect == other.effect && stratage == other.stratage;
    }
};

class EventHeadCache {
  public:
    // One version of the blocks.
    class Blocks {
      public:
        std::string_view before_location() const { return {text_, before_}; }
        std::string_view after_location() const { return {text_ + before_, after_}; }

      private:
        friend class EventHeadCache;
        EventHeadKey key_{};
        size_t before_ = 0;
        size_t after_ = 0;
        const Blocks* replaced_ = nullptr;
        size_t versions_ = 1;  // this one and those it replaced
        char text_[1];         // before_ + after_ bytes
    };

    EventHeadCache() = default;
    ~EventHeadCache() { FreeAll(); }
    // Moved only while the catalogue is built, before any writer sees it.
    EventHeadCache(EventHeadCache&& other) noexcept
        : current_(other.current_.exchange(nullptr, std::memory_order_relaxed)) {}
    EventHeadCache& operator=(EventHeadCache&& other) noexcept {
        if (this != &other) {
            FreeAll();
            current_.store(other.current_.exchange(nullptr, std::memory_order_relaxed),
                           std::memory_order_relaxed);
        }
        return *this;
    }

    // The blocks taken for `key`, or null.
    const Blocks* Find(const EventHeadKey& key) const {
        const Blocks* blocks = current_.load(std::memory_order_acquire);
        return blocks != nullptr && blocks->key_ == key ? blocks : nullptr;
    }

    // Keeps `before` and `after`, laid out for `key`. Without memory the
    // cache stays as it is and records are laid out the usual way.
    void Keep(const EventHeadKey& key, std::string_view before, std::string_view after) {
        const Blocks* replaced = current_.load(std::memory_order_acquire);
        if (replaced != nullptr && replaced->versions_ >= kMaxVersions) return;
        void* memory = std::malloc(sizeof(Blocks) + before.size() + after.size());
        if (memory == nullptr) return;
        Blocks* blocks = new (memory) Blocks;
        blocks->key_ = key;
        blocks->before_ = before.size();
        blocks->after_ = after.size();
        std::memcpy(blocks->text_, before.data(), before.size());
        std::memcpy(blocks->text_ + before.size(), after.data(), after.size());
        do {
            if (replaced != nullptr && replaced->versions_ >= kMaxVersions) {
                std::free(blocks);
                return;
            }
            blocks->replaced_ = replaced;
            blocks->versions_ = replaced != nullptr ? replaced->versions_ + 1 : 1;
        } while (!current_.compare_exchange_weak(replaced, blocks, std::memory_order_acq_rel,
                                                 std::memory_order_acquire));
    }

    static constexpr size_t kMaxVersions = 16;

  private:
    void FreeAll() {
        for (const Blocks* blocks = current_.load(); blocks != nullptr;) {
            const Blocks* replaced = blocks->replaced_;
            std::free(const_cast<Blocks*>(blocks));
            blocks = replaced;
        }
        current_.store(nullptr);
    }

    std::atomic<const Blocks*> current_{nullptr};
};

}  // namespace torin_log

#endif
