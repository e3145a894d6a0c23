#include "config/catalogue_path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torin_log {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsPathByte(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 33 && byte <= 127;
}

// The value of the variable named by the first `length` bytes of `name`
// (cut to the work area), or null when it is not set.
const char* VariableValue(const char* name, size_t length) {
    char variable[kPathCapacity];
    length = std::min(length, sizeof(variable) - 1);
    std::memcpy(variable, name, length);
    variable[length] = '\0';
    return std::getenv(variable);
}

// The first ';'-separated entry of `source` with a closing separator.
void MakePrefix(const char* source, char* prefix) {
    size_t length = std::strcspn(source, ";");
    bool closed = length > 0 && IsSeparator(source[length - 1]);
    // Keep room for the closing slash within the work area.
    length = std::min(length, kPathCapacity - (closed ? 1 : 2));
    std::memcpy(prefix, source, length);
    if (!closed) prefix[length++] = '/';
    prefix[length] = '\0';
}

}  // namespace

void ComposeCataloguePath(const char* value, char* path, size_t capacity) {
    const char* rest = value != nullptr ? value : "";
    while (*rest != '\0' && !IsPathByte(*rest)) ++rest;
    if (*rest == '\0') {
        std::snprintf(path, capacity, "%s", kDefaultCataloguePath);
        return;
    }

    char source[kPathCapacity];
    const char* found = nullptr;
    if (*rest == '$') {
        ++rest;
        size_t name_length = 0;
        while (rest[name_length] != '\0' && !IsSeparator(rest[name_length])) ++name_length;
        found = VariableValue(rest, name_length);
        if (found != nullptr) std::snprintf(source, sizeof(source), "%s", found);
        rest += name_length;
    } else {
        found = std::getenv("TORIN_HOME");
        if (found != nullptr) std::snprintf(source, sizeof(source), "%s/bin/", found);
    }

    char prefix[kPathCapacity] = "";
    if (found != nullptr) MakePrefix(source, prefix);
    if (IsSeparator(*rest)) ++rest;
    std::snprintf(path, capacity, "%s%s", prefix, rest);
}

}  // namespace torin_log
