// Signed 32-bit numbers in decimal, as "%d" prints them, two digits a step.
#ifndef TORIN_LOG_RECORDS_DECIMAL_TEXT_H
#define TORIN_LOG_RECORDS_DECIMAL_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/always_inline.h"

namespace torin_log {

// The longest text: "-2147483648".
inline constexpr size_t kMaxDecimalLength = 11;

// The count of decimal digits of `magnitude`, in at most four comparisons.
inline size_t DecimalDigits(uint32_t magnitude) {
    if (magnitude < 100000) {
        if (magnitude < 100) return magnitude < 10 ? 1 : 2;
        if (magnitude < 10000) return magnitude < 1000 ? 3 : 4;
        return 5;
    }
    if (magnitude < 10000000) return magnitude < 1000000 ? 6 : 7;
    if (magnitude < 100000000) return 8;
    return magnitude < 1000000000 ? 9 : 10;
}

// Writes the digits of `value` (with a leading "-" when negative) to `out`,
// which holds at least kMaxDecimalLength bytes; no terminator. The count.
TORIN_ALWAYS_INLINE size_t FormatDecimal(int32_t value, char* out) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The magnitude as unsigned, so that the lowest value has one.
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    size_t length = 0;
    if (value < 0) out[length++] = '-';
    length += DecimalDigits(magnitude);
    // The digits from the last, two a step, straight into place.
    char* at = out + length;
    while (magnitude >= 100) {
        const uint32_t pair = magnitude % 100;
        magnitude /= 100;
        at -= 2;
        std::memcpy(at, kPairs + 2 * pair, 2);
    }
    if (magnitude >= 10) {
        std::memcpy(at - 2, kPairs + 2 * magnitude, 2);
    } else {
        at[-1] = static_cast<char>('0' + magnitude);
    }
    return length;
}

}  // namespace torin_log

#endif
