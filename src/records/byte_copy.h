// Copies of the short pieces a record is made of (a literal run of a
// message, a value, a location, a time stamp): up to 32 bytes in two
// overlapping moves inline, longer ones through memcpy. Reads and writes only the `length`
// bytes.
#ifndef TORIN_LOG_RECORDS_BYTE_COPY_H
#define TORIN_LOG_RECORDS_BYTE_COPY_H

#include <cstddef>
#include <cstring>

#include "platform/always_inline.h"

namespace torin_log {

TORIN_ALWAYS_INLINE void CopyBytes(char* out, const char* in, size_t length) {
    if (length > 16 && length <= 32) {
        std::memcpy(out, in, 16);
        std::memcpy(out + length - 16, in + length - 16, 16);
    } else if (length >= 8 && length <= 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + length - 8, in + length - 8, 8);
    } else if (length >= 4 && length < 8) {
        std::memcpy(out, in, 4);
        std::memcpy(out + length - 4, in + length - 4, 4);
    } else if (length < 4) {
        for (size_t i = 0; i < length; ++i) out[i] = in[i];
    } else {
        std::memcpy(out, in, length);
    }
}

}  // namespace torin_log

#endif
