/*
 * Parses octal permission text digit by digit and stores the result after the checks pass.
 */
#include "files/file_mode.h"

namespace torin_log {

bool ReadFileMode(const char* text, uint32_t* mode) {
    if (text == nullptr || *text == '\0') return false;
    uint32_t value = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        // A fifth digit is refused even after leading zeros, as in "00640".
        if (*at < '0' || *at > '7' || at - text >= 4) return false;
        value = value * 8 + static_cast<uint32_t>(*at - '0');
    }
    if (value > 0777) return false;
    *mode = value;
    return true;
}

}  // namespace torin_log
