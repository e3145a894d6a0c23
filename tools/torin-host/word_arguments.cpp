/*
 * Turns the words of a command line into values, refusing malformed input by returning false.
 * ParseInteger and ParseHexBytes are independent readers sharing HexValue. NamedFields must be
 * filled by Parse before its lookups mean anything; Integer then joins Find with ParseInteger and
 * adds a message naming the field.
 */
#include "word_arguments.h"

#include <cstdint>

namespace torin_host {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Join(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

}  // namespace

bool ParseInteger(const std::string& text, int* value) {
    // A bare "0x" is too short for this branch and is refused below at its 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Ten characters are the prefix and eight digits, so the shifts below never lose a bit.
        if (text.size() > 10) return false;
        uint32_t bits = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            int digit = HexValue(text[i]);
            if (digit < 0) return false;
            bits = bits * 16 + static_cast<uint32_t>(digit);
        }
        *value = static_cast<int>(bits);
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Refuses empty text and a sign alone.
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Testing after each digit keeps the 64-bit sum far from overflow. The extra one admits
        // 2147483648, the magnitude of the lowest negative value.
        if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    int64_t signed_value = negative ? -magnitude : magnitude;
    // Without a minus sign, 2147483648 is one too large and is refused here.
    if (signed_value > INT32_MAX) return false;
    *value = static_cast<int>(signed_value);
    return true;
}

// Pairs digits through `high`, which is -1 between bytes: in "0a" it becomes 0, then 0 * 16 + 10
// stores byte 10. Empty text succeeds with no bytes; after a failure, *bytes may hold those read
// so far.
bool ParseHexBytes(const std::string& text, std::string* bytes) {
    bytes->clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '\t') {
            if (high >= 0) return false;  // a separator inside a byte
            continue;
        }
        int digit = HexValue(c);
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes->push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    return high < 0;
}

// Earlier fields are dropped first, so an object can be reused. On failure the fields before the
// bad word remain.
bool NamedFields::Parse(const std::vector<std::string>& words, size_t first,
                        const std::vector<std::string>* allowed, std::string* error) {
    fields_.clear();
    for (size_t i = first; i < words.size(); ++i) {
        // Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c". An empty
        // value is accepted, an empty name is not.
        size_t equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0) {
            *error = "expected NAME=VALUE, got \"" + words[i] + "\"";
            return false;
        }
        std::string name = words[i].substr(0, equals);
        if (allowed != nullptr) {
            bool known = false;
            for (const std::string& candidate : *allowed) known = known || candidate == name;
            if (!known) {
                *error = "unknown field \"" + name + "\" (fields: " + Join(*allowed) + ")";
                return false;
            }
        }
        if (Find(name) != nullptr) {
            *error = "field \"" + name + "\" is given twice";
            return false;
        }
        fields_.emplace_back(std::move(name), words[i].substr(equals + 1));
    }
    return true;
}

// The pointer refers into fields_, so it is good only until the next Parse or the object's end.
const std::string* NamedFields::Find(const std::string& name) const {
    for (const auto& field : fields_) {
        if (field.first == name) return &field.second;
    }
    return nullptr;
}

bool NamedFields::Integer(const std::string& name, int fallback, int* value,
                          std::string* error) const {
    const std::string* text = Find(name);
    if (text == nullptr) {
        *value = fallback;
        return true;
    }
    // ParseInteger writes only on success, so a bad value leaves *value as it was.
    if (!ParseInteger(*text, value)) {
        *error = "field \"" + name + "\" needs a 32-bit integer, got \"" + *text + "\"";
        return false;
    }
    return true;
}

}  // namespace torin_host
