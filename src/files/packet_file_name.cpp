/*
 * Decides by shape alone whether a name is one of this prefix's packet files. The helpers each
 * match one part and move a shared cursor past it, and the closing comparison with the extension
 * rejects trailing text.
 */
#include "files/packet_file_name.h"

#include <cstring>

#include "files/file_name.h"
#include "files/log_file.h"
#include "platform/characters.h"

namespace torin_log {

namespace {

// Steps over one or more digits; false when there is none.
bool Digits(const char*& at) {
    if (!IsDigit(*at)) return false;
    while (IsDigit(*at)) ++at;
    return true;
}

// Moves `at` only on a match; the text must match exactly, case included.
bool Literal(const char*& at, const char* text) {
    const size_t length = std::strlen(text);
    if (std::strncmp(at, text, length) != 0) return false;
    at += length;
    return true;
}

// "yyyy-mm-dd" as the naming routine writes it.
bool Date(const char*& at) {
    static const char kShape[] = "0000-00-00";
    for (size_t i = 0; i + 1 < sizeof(kShape); ++i) {
        // A NUL is neither digit nor dash, so a short name fails here before anything past its end
        // is read. Ranges go unchecked: "2024-99-99" passes.
        if (kShape[i] == '0' ? !IsDigit(at[i]) : at[i] != kShape[i]) return false;
    }
    at += sizeof(kShape) - 1;
    return true;
}

}  // namespace

bool IsOwnPacketFileName(const char* name, const char* prefix) {
    if (name == nullptr || prefix == nullptr) return false;
    const char* extension = FileExtension(kKindBin);
    const char* at = name;
    if (Literal(at, prefix) && Literal(at, "_") && Digits(at) && std::strcmp(at, extension) == 0) {
        return true;
    }
    // The piece-mode attempt may have moved the cursor before failing, so matching restarts at the
    // beginning.
    at = name;
    if (!Date(at) || !Literal(at, "-") || !Literal(at, prefix)) return false;
    if (std::strcmp(at, extension) == 0) return true;
    return Literal(at, "_") && Digits(at) && Literal(at, "-") && Digits(at) && Literal(at, "-") &&
           Digits(at) && std::strcmp(at, extension) == 0;
}

}  // namespace torin_log
