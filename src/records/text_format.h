// Message formats of events whose values come as texts (WriteEventText).
#ifndef TORIN_LOG_RECORDS_TEXT_FORMAT_H
#define TORIN_LOG_RECORDS_TEXT_FORMAT_H

#include <cstddef>

#include "platform/owned_text.h"

namespace torin_log {

inline constexpr int kTextArgumentCount = 10;

// A copy of `format` in which every conversion takes a text: in one pass from
// the left, the byte after each of the first ten "%" becomes "s" ("%d" and
// "%%" become "%s", "%5d" becomes "%sd"), and every later "%" becomes "#".
// A single "%" as the last byte becomes "%%" (a literal percent sign), so the
// copy stays terminated and takes no text for it. Null when `format` is null
// or the copy cannot be allocated.
OwnedText RewriteForTextArguments(const char* format);
// The same rewrite of the `length` bytes of `format` into `copy`, which holds
// `length` + 2 bytes.
void RewriteForTextArgumentsInto(const char* format, size_t length, char* copy);

// AppendEventMessage (record_layout.h) with a rewritten format and the ten
// texts, text 1 first.
size_t AppendEventTextMessage(char* buffer, size_t capacity, size_t head_length,
                              const char* rewritten_format,
                              const char* const (&texts)[kTextArgumentCount]);

}  // namespace torin_log

#endif
