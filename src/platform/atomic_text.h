// A text that one thread may replace while others read it without a lock.
//
// Readers get a pointer that stays valid for the life of the AtomicText:
// replaced versions are kept, never freed under a reader, and released only
// when the AtomicText is destroyed. Setting the text it already holds keeps
// the current version, so a host that hands the same section again does not
// grow it.
#ifndef TORIN_LOG_PLATFORM_ATOMIC_TEXT_H
#define TORIN_LOG_PLATFORM_ATOMIC_TEXT_H

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace torin_log {

class AtomicText {
  public:
    AtomicText() = default;
    explicit AtomicText(const char* initial) { Set(initial); }
    ~AtomicText();
    AtomicText(const AtomicText&) = delete;
    AtomicText& operator=(const AtomicText&) = delete;

    // The current text, or null when there is none.
    const char* Get() const { return current_.load(std::memory_order_acquire); }
    // The current text, or "" when there is none.
    const char* GetOrEmpty() const {
        const char* text = Get();
        return text != nullptr ? text : "";
    }

    // Replaces the text with a copy of at most `max_length` bytes of `text`
    // (null makes it none). Returns false when the copy cannot be allocated;
    // the text is then none.
    bool Set(const char* text, size_t max_length = static_cast<size_t>(-1));

  private:
    std::atomic<const char*> current_{nullptr};
    std::mutex versions_mutex_;  // guards versions_ (writers only)
    std::vector<char*> versions_;
};

}  // namespace torin_log

#endif
