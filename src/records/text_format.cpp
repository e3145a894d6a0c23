/*
 * Turns an event format into one whose conversions all read strings, then fills it with ten texts.
 * The rewrite must come first: the texts travel as untyped variable arguments, so a remaining "%d"
 * would read a pointer as a number.
 */
#include "records/text_format.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "records/record_layout.h"

namespace torin_log {

namespace {

// Gathers plain arguments into the va_list that AppendEventMessage takes.
size_t AppendFormatted(char* buffer, size_t capacity, size_t head_length, const char* format, ...) {
    va_list values;
    va_start(values, format);
    size_t length = AppendEventMessage(buffer, capacity, head_length, format, values);
    va_end(values);
    return length;
}

}  // namespace

void RewriteForTextArgumentsInto(const char* format, size_t length, char* copy) {
    std::memcpy(copy, format, length + 1);
    char* const end = copy + length;
    int conversions = 0;
    for (char* at = copy; (at = static_cast<char*>(std::memchr(at, '%', end - at))) != nullptr;) {
        if (conversions >= kTextArgumentCount) {
            *at++ = '#';
        } else if (at + 1 == end) {
            // Overwrites the copied NUL: "50%" (3 bytes) becomes "50%%" plus a new NUL, filling
            // all `length` + 2 bytes.
            at[1] = '%';
            at[2] = '\0';
            break;
        } else {
            at[1] = 's';
            ++conversions;
            // Steps over the replaced byte; at `end`, memchr searches 0 bytes and the loop stops.
            at += 2;
        }
    }
}

OwnedText RewriteForTextArguments(const char* format) {
    if (format == nullptr) return OwnedText();
    const size_t length = std::strlen(format);
    char* copy = static_cast<char*>(std::malloc(length + 2));
    if (copy == nullptr) return OwnedText();
    RewriteForTextArgumentsInto(format, length, copy);
    return OwnedText(copy);
}

size_t AppendEventTextMessage(char* buffer, size_t capacity, size_t head_length,
                              const char* rewritten_format,
                              const char* const (&texts)[kTextArgumentCount]) {
    // At most ten "%s" survive the rewrite, so these ten arguments always suffice.
    return AppendFormatted(buffer, capacity, head_length, rewritten_format, texts[0], texts[1],
                           texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[8],
                           texts[9]);
}

}  // namespace torin_log
