// The Message line of a catalogue event: the definition's printf-style
// format with the caller's values.
//
// Formats whose conversions are all plain "%d", "%i", "%s" or "%%" (no
// flags, width, precision or length) are the common case of the catalogue;
// they are printed here directly, byte for byte as vsnprintf prints them
// ("(null)" for a null text included). Any other format goes through
// vsnprintf whole. A single "%" at the end of a format, which the C library
// refuses, prints as a literal "%" (as it does through WriteEventText).
#ifndef TORIN_LOG_RECORDS_MESSAGE_FORMAT_H
#define TORIN_LOG_RECORDS_MESSAGE_FORMAT_H

#include <cstdarg>
#include <cstddef>

namespace torin_log {

// vsnprintf's contract (but for a closing single "%"): at most `room` - 1 bytes of the message and
// a NUL into `out` (nothing when `room` is 0); returns the whole message's length, or a negative
// number when vsnprintf reports an error.
int FormatMessageText(char* out, size_t room, const char* format, va_list values);

}  // namespace torin_log

#endif
