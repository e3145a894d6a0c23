// The character classes the readers of names and records use, as the C
// locale has them and without its locale look-up.
#ifndef TORIN_LOG_PLATFORM_CHARACTERS_H
#define TORIN_LOG_PLATFORM_CHARACTERS_H

namespace torin_log {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as isspace reads it.
inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace torin_log

#endif
