// Line breaks inside the texts of event records, undefined-event records and
// business exceptions. A record's first line, its time stamp, must be the
// only one that begins at column 0, so that no text a caller passes (a
// request field, say) can make a line that reads like a new record.
//
// A text that holds a line feed is rewritten in units: every line feed,
// with the carriage return before it if there is one, becomes a line feed
// followed by the record's continuation indent (the width of the label
// column the text stands in); every other carriage return becomes a space.
// A text without a line feed stays as it is, a lone carriage return
// included: the readers split lines at line feeds only. A text that is cut
// is cut between units, so a line feed never stands in a record without its
// indent.
#ifndef TORIN_LOG_RECORDS_CONTINUATION_LINES_H
#define TORIN_LOG_RECORDS_CONTINUATION_LINES_H

#include <cstddef>
#include <cstring>

#include "format/record_labels.h"

namespace torin_log {

// The continuation indents (kEventIndent and the others) are those of
// format/record_labels.h.

// Whether the `length` bytes of `text` get rewritten: one scan, the only
// cost a text without a line feed pays.
inline bool HoldsLineBreak(const char* text, size_t length) {
    return std::memchr(text, '\n', length) != nullptr;
}

// The first line feed of the terminated `text`, or its terminator: the
// text's length and whether it holds a line feed from one scan.
inline const char* LineFeedOrEnd(const char* text) {
#if defined(__GLIBC__)
    return strchrnul(text, '\n');
#else
    return text + std::strcspn(text, "\n");
#endif
}

// The length of the rewritten text.
size_t ContinuedLength(const char* text, size_t length, size_t indent);

// Writes the rewritten text, at most `room` bytes of it, to `out` (which
// does not overlap `text`); returns the bytes written.
size_t CopyContinued(char* out, size_t room, const char* text, size_t length, size_t indent);

// Rewrites the `length` bytes at `text` where they lie, keeping at most
// `room` bytes (the buffer holds that many); returns the new length.
size_t ContinueInPlace(char* text, size_t length, size_t room, size_t indent);

}  // namespace torin_log

#endif
