/*
 * Builds an event record in two steps: the head sets the length, and the message is appended from
 * there.
 */
#include "support/record_fields.h"

#include <gtest/gtest.h>

#include <cstdarg>

namespace torin_test {

std::string LayOutEvent(const torin_log::EventBlockFields& fields, size_t capacity, int* result,
                        const char* format, ...) {
    // A non-zero fill, so a missing terminator inside the buffer fails the check below.
    std::string buffer(capacity, '\x7f');
    size_t length = 0;
    *result = torin_log::LayOutEventHead(&buffer[0], capacity, kLayoutStamp, fields, &length);
    if (*result != 1) return std::string();
    va_list values;
    va_start(values, format);
    length = torin_log::AppendEventMessage(&buffer[0], capacity, length, format, values);
    va_end(values);
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

}  // namespace torin_test
