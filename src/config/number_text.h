// Reading numbers out of configuration texts.
#ifndef TORIN_LOG_CONFIG_NUMBER_TEXT_H
#define TORIN_LOG_CONFIG_NUMBER_TEXT_H

#include <cstdint>

namespace torin_log {

// The decimal integer at the start of `text`, read the way strtol reads base
// 10: leading white space and one sign are allowed, reading stops at the
// first non-digit, no digits (or a null text) give 0, and values beyond the
// 32-bit signed range saturate at INT32_MIN / INT32_MAX. errno is left as it
// was.
int32_t ReadDecimal(const char* text);

}  // namespace torin_log

#endif
