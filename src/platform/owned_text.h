// Owned, heap-allocated NUL-terminated texts. A copy that cannot be allocated
// is null; callers test for it instead of catching exceptions.
#ifndef TORIN_LOG_PLATFORM_OWNED_TEXT_H
#define TORIN_LOG_PLATFORM_OWNED_TEXT_H

#include <cstdlib>
#include <cstring>
#include <memory>

namespace torin_log {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

using OwnedText = std::unique_ptr<char, FreeText>;

// A malloc'ed copy of `text` (null when `text` is null or memory ran out).
inline OwnedText CopyText(const char* text) {
    if (text == nullptr) return OwnedText();
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return OwnedText(copy);
}

}  // namespace torin_log

#endif
