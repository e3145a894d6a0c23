// A text that one thread may replace while others read it without a lock.
//
// A reader that runs beside a replacement holds a Reading for as long as it
// uses the text: the version it got stays valid until the Reading ends. A
// replaced version is freed at a later replacement, once no Reading that
// could have got it is left, so the memory of a text replaced over and over
// stays flat. While a reader that may hold one is still running, the
// replaced versions are kept and freed at a later replacement; only when a
// held-up reader has let 64 of them pile up does a replacement wait for it.
//
// Readings are counted by epoch, in two counters: a replacement that finds
// the previous epoch's counter at zero frees the versions replaced during
// that epoch (readers of the current epoch registered after they were
// replaced, so they cannot hold them) and opens the next epoch. A reader
// pays two atomic increments and no lock.
//
// Setting the text it already holds keeps the current version, so a host
// that hands the same section again does not replace it.
#ifndef TORIN_LOG_PLATFORM_ATOMIC_TEXT_H
#define TORIN_LOG_PLATFORM_ATOMIC_TEXT_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace torin_log {

class AtomicText {
    struct Version;

  public:
    // One reader's hold on the current version. The thread that holds one
    // must not replace the same text more than a few times meanwhile: past
    // 64 replacements Set waits for the reading to end.
    class Reading {
      public:
        explicit Reading(const AtomicText& text);
        ~Reading() { counter_->fetch_sub(1, std::memory_order_release); }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        // The text, or null when there is none; valid while the Reading lasts.
        const char* get() const { return version_ != nullptr ? version_->text : nullptr; }
        const char* GetOrEmpty() const { return version_ != nullptr ? version_->text : ""; }
        // A number that differs for every version a text ever held (0 for
        // none): a cache keyed on the text's address also compares it, since
        // a freed version's address may come back with another text.
        uint64_t number() const { return version_ != nullptr ? version_->number : 0; }

      private:
        std::atomic<uint32_t>* counter_;
        const Version* version_;
    };

    AtomicText() = default;
    explicit AtomicText(const char* initial) { Set(initial); }
    ~AtomicText();
    AtomicText(const AtomicText&) = delete;
    AtomicText& operator=(const AtomicText&) = delete;

    // The current text, or null when there is none, for the thread that
    // replaces it (configuration, start-up, tests): valid until the next
    // Set. Threads that run beside a Set read through a Reading.
    const char* Get() const {
        const Version* version = current_.load(std::memory_order_acquire);
        return version != nullptr ? version->text : nullptr;
    }
    // The Reading::number of the current text, without a Reading: for a
    // cache that holds what it made of each version and so needs the text
    // only when it does not hold the current one yet.
    uint64_t CurrentNumber() const { return current_number_.load(std::memory_order_acquire); }
    // The current text, or "" when there is none; as Get.
    const char* GetOrEmpty() const {
        const char* text = Get();
        return text != nullptr ? text : "";
    }

    // Replaces the text with a copy of at most `max_length` bytes of `text`
    // (null makes it none). Returns false when the copy cannot be allocated;
    // the text is then none.
    bool Set(const char* text, size_t max_length = static_cast<size_t>(-1));

    // Around a fork: holds the replacements' lock before it; releases it in
    // the parent and in the child, where the readers of the parent's other
    // threads are gone and no longer counted.
    void HoldForFork();
    void ReleaseAfterFork(bool in_child);

  private:
    friend class AtomicTextTestPeer;

    struct Version {
        Version* next_retired;
        uint64_t number;
        char text[1];  // allocated to the text's length
    };
    static Version* NewVersion(const char* text, size_t length, uint64_t number);
    static void FreeList(Version* list);

    std::atomic<Version*> current_{nullptr};
    std::atomic<uint64_t> current_number_{0};
    std::atomic<uint64_t> epoch_{0};
    // Readings registered in epochs of each parity.
    mutable std::atomic<uint32_t> readers_[2] = {};
    std::mutex replace_mutex_;  // replacements only
    // Versions replaced during the epochs of each parity, not yet freed.
    Version* retired_[2] = {nullptr, nullptr};
    int retired_count_[2] = {0, 0};
    // Most versions kept for the readers of one epoch before a replacement
    // waits for the readers of the previous epoch to finish.
    static constexpr int kMaxRetired = 64;
    uint64_t last_number_ = 0;
};

inline AtomicText::Reading::Reading(const AtomicText& text) {
    // Registers in the epoch it finds and keeps the registration only when
    // the epoch has not moved on meanwhile: a replacement that saw the
    // counter empty may already have freed what that epoch's readers held.
    for (;;) {
        const uint64_t epoch = text.epoch_.load(std::memory_order_seq_cst);
        counter_ = &text.readers_[epoch & 1];
        counter_->fetch_add(1, std::memory_order_seq_cst);
        if (text.epoch_.load(std::memory_order_seq_cst) == epoch) break;
        counter_->fetch_sub(1, std::memory_order_release);
    }
    version_ = text.current_.load(std::memory_order_seq_cst);
}

}  // namespace torin_log

#endif
