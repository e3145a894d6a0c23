#include "records/continuation_lines.h"

namespace torin_log {

namespace {

// One unit of the text at `at`: how many of its bytes it takes and how many
// it gives.
struct Unit {
    size_t taken;
    size_t given;
};

Unit UnitAt(const char* text, size_t length, size_t at, size_t indent) {
    if (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n') return {2, 1 + indent};
    if (text[at] == '\n') return {1, 1 + indent};
    return {1, 1};
}

// Writes the `given` bytes of the unit that begins with `first` at `out`.
void PutUnit(char* out, char first, size_t given) {
    if (given == 1) {
        *out = first == '\r' ? ' ' : first;
        return;
    }
    out[0] = '\n';
    std::memset(out + 1, ' ', given - 1);
}

}  // namespace

size_t ContinuedLength(const char* text, size_t length, size_t indent) {
    size_t given = 0;
    for (size_t at = 0; at < length;) {
        const Unit unit = UnitAt(text, length, at, indent);
        at += unit.taken;
        given += unit.given;
    }
    return given;
}

size_t CopyContinued(char* out, size_t room, const char* text, size_t length, size_t indent) {
    size_t written = 0;
    for (size_t at = 0; at < length;) {
        const Unit unit = UnitAt(text, length, at, indent);
        if (unit.given > room - written) break;
        PutUnit(out + written, text[at + unit.taken - 1], unit.given);
        at += unit.taken;
        written += unit.given;
    }
    return written;
}

size_t ContinueInPlace(char* text, size_t length, size_t room, size_t indent) {
    // Forward: how much of the text fits. Every unit gives at least as many
    // bytes as it takes, except a carriage return taken with its line feed,
    // so writing backwards from the end never overwrites a byte not yet read.
    size_t taken = 0, given = 0;
    while (taken < length) {
        const Unit unit = UnitAt(text, length, taken, indent);
        if (unit.given > room - given) break;
        taken += unit.taken;
        given += unit.given;
    }
    const size_t new_length = given;
    while (taken > 0) {
        const char last = text[taken - 1];
        size_t unit_taken = 1, unit_given = 1;
        if (last == '\n') {
            unit_given = 1 + indent;
            if (taken >= 2 && text[taken - 2] == '\r') unit_taken = 2;
        }
        given -= unit_given;
        taken -= unit_taken;
        PutUnit(text + given, last, unit_given);
    }
    return new_length;
}

}  // namespace torin_log
