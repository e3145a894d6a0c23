#include "config/number_text.h"

#include <cerrno>
#include <cstdlib>

namespace torin_log {

int32_t ReadDecimal(const char* text) {
    if (text == nullptr) return 0;
    int saved_errno = errno;
    // strtoll saturates at the 64-bit range, which contains the 32-bit one,
    // so clamping afterwards saturates at 32 bits whatever the width of long.
    long long value = std::strtoll(text, nullptr, 10);
    errno = saved_errno;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace torin_log
