#include "platform/atomic_text.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace torin_log {

AtomicText::~AtomicText() {
    FreeList(current_.load(std::memory_order_relaxed));
    FreeList(retired_[0]);
    FreeList(retired_[1]);
}

AtomicText::Version* AtomicText::NewVersion(const char* text, size_t length, uint64_t number) {
    Version* version = static_cast<Version*>(std::malloc(offsetof(Version, text) + length + 1));
    if (version == nullptr) return nullptr;
    version->next_retired = nullptr;
    version->number = number;
    std::memcpy(version->text, text, length);
    version->text[length] = '\0';
    return version;
}

void AtomicText::FreeList(Version* list) {
    while (list != nullptr) {
        Version* next = list->next_retired;
        std::free(list);
        list = next;
    }
}

bool AtomicText::Set(const char* text, size_t max_length) {
    std::lock_guard<std::mutex> lock(replace_mutex_);
    Version* fresh = nullptr;
    bool kept = true;
    if (text != nullptr) {
        const size_t length = strnlen(text, max_length);
        const Version* current = current_.load(std::memory_order_relaxed);
        if (current != nullptr && std::strlen(current->text) == length &&
            std::memcmp(current->text, text, length) == 0) {
            return true;
        }
        fresh = NewVersion(text, length, ++last_number_);
        kept = fresh != nullptr;
    }
    Version* replaced = current_.exchange(fresh, std::memory_order_seq_cst);
    current_number_.store(fresh != nullptr ? fresh->number : 0, std::memory_order_release);
    const uint64_t epoch = epoch_.load(std::memory_order_relaxed);
    const int now = epoch & 1;
    if (replaced != nullptr) {
        replaced->next_retired = retired_[now];
        retired_[now] = replaced;
        ++retired_count_[now];
    }
    // Readers of the previous epoch may hold what was replaced during it;
    // readers of this one registered after those replacements. When the
    // previous epoch has no reader left, its versions go and the next epoch
    // opens; otherwise they wait for a later replacement. A reader of the
    // previous epoch that is held up (a writer taken off its processor in
    // the middle of a record) would let replacements that come faster pile
    // up: past kMaxRetired versions the replacement waits for it instead.
    const int previous = (epoch + 1) & 1;
    if (retired_count_[now] >= kMaxRetired) {
        while (readers_[previous].load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    }
    if (readers_[previous].load(std::memory_order_seq_cst) == 0) {
        FreeList(retired_[previous]);
        retired_[previous] = nullptr;
        retired_count_[previous] = 0;
        epoch_.store(epoch + 1, std::memory_order_seq_cst);
    }
    return kept;
}

void AtomicText::HoldForFork() {
    replace_mutex_.lock();
}

void AtomicText::ReleaseAfterFork(bool in_child) {
    if (in_child) {
        readers_[0].store(0, std::memory_order_relaxed);
        readers_[1].store(0, std::memory_order_relaxed);
    }
    replace_mutex_.unlock();
}

}  // namespace torin_log
