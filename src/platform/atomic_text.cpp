#include "platform/atomic_text.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace torin_log {

AtomicText::~AtomicText() {
    for (char* version : versions_) std::free(version);
}

bool AtomicText::Set(const char* text, size_t max_length) {
    std::lock_guard<std::mutex> lock(versions_mutex_);
    if (text == nullptr) {
        current_.store(nullptr, std::memory_order_release);
        return true;
    }
    size_t length = strnlen(text, max_length);
    const char* current = current_.load(std::memory_order_relaxed);
    if (current != nullptr && std::strlen(current) == length &&
        std::memcmp(current, text, length) == 0) {
        return true;
    }
    char* copy = static_cast<char*>(std::malloc(length + 1));
    bool kept = copy != nullptr;
    if (kept) {
        try {
            versions_.push_back(copy);
        } catch (const std::bad_alloc&) {
            std::free(copy);
            kept = false;
        }
    }
    if (!kept) {
        current_.store(nullptr, std::memory_order_release);
        return false;
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    current_.store(copy, std::memory_order_release);
    return true;
}

}  // namespace torin_log
