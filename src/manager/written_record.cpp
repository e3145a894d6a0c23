#include "manager/written_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/sys_error_labels.h"

namespace torin_log {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first line feed in [at, end), or null: 32 or 16 bytes at a time,
// without the cost of a call for the short lines of a record.
const char* FindLineFeed(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    // Two loads a step: most texts of a record end within 32 bytes, so
    // most lines take one step and one branch.
    while (end - at >= 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, feed))) |
                               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, feed)))
                                   << 16;
        if (found != 0) return at + __builtin_ctz(found);
        at += 32;
    }
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed));
        if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
        at += 16;
    }
#endif
    while (at < end && *at != '\n') ++at;
    return at < end ? at : nullptr;
}

// Whether the 26 bytes at `at` are `label`, in a few word compares (each
// word loaded on its own: a copy into an array goes through the stack).
uint64_t Word(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

uint16_t Pair(const char* at) {
    uint16_t pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

bool IsLabelAt(const char* at, const char* label) {
    return ((Word(at) ^ Word(label)) | (Word(at + 8) ^ Word(label + 8)) |
            (Word(at + 16) ^ Word(label + 16)) |
            static_cast<uint64_t>(Pair(at + 24) ^ Pair(label + 24))) == 0;
}

// Judges the writers' stamp at `at` through `memo`: false when its 20
// bytes have another shape.
bool KnownStamp(const char* at, StampMemo* memo) {
    constexpr size_t kStamp = sizeof memo->stamp;
    if (memo->known && ((Word(at) ^ Word(memo->stamp)) | (Word(at + 8) ^ Word(memo->stamp + 8)) |
                        (Word(at + 12) ^ Word(memo->stamp + 12))) == 0) {
        return true;
    }
    if (!PlainStampPasses(at, &memo->passes)) {
        memo->known = false;
        return false;
    }
    std::memcpy(memo->stamp, at, kStamp);
    memo->known = true;
    return true;
}

// One labelled line of the writers' layout at `at`: kLabel, then its value
// up to a line feed. Moves `at` past the line feed; false when the label is
// not there or the line does not end before `end`. With kNumber, `number`
// gets the value as ReadNumber reads it: plain digits, the writers'
// form, are read on the way to the line feed, anything else by ReadNumber.
// One instance for each label and kind of value, so that the compiler sees
// the label's bytes and the number's use at the one place it is called.
template <const char* kLabel, bool kNumber>
bool WrittenLine(const char*& at, const char* end, int32_t* number) {
    if (end - at < static_cast<ptrdiff_t>(kLabelLength) || !IsLabelAt(at, kLabel)) return false;
    const char* value = at + kLabelLength;
    if (kNumber) {
        // Nine digits at most always fit in 32 bits.
        const char* digit = value;
        const char* digits_end = value + std::min<ptrdiff_t>(end - value, 9);
        int32_t read = 0;
        while (digit < digits_end && IsDigit(*digit)) read = read * 10 + (*digit++ - '0');
        if (digit > value && digit < end && *digit == '\n') {
            *number = read;
            at = digit + 1;
            return true;
        }
    }
    const char* feed = FindLineFeed(value, end);
    if (feed == nullptr) return false;
    if (kNumber) *number = ReadNumber(value, feed);
    at = feed + 1;
    return true;
}

}  // namespace

bool ReadWrittenRecord(const char* text, size_t available, bool at_end, StampMemo* memo,
                       SummaryRecord* summary, size_t* length) {
    const char* end = text + std::min(available, kRecordTextLimit);
    // The writers' stamp line is 22 bytes.
    constexpr size_t kStampLine = 22;
    const char* at =
        end - text > static_cast<ptrdiff_t>(kStampLine) && text[kStampLine - 1] == '\n'
            ? text + kStampLine - 1
            : static_cast<const char*>(std::memchr(
                  text, '\n', static_cast<size_t>(std::min<ptrdiff_t>(end - text, kLineLimit))));
    if (at == nullptr) return false;
    ++at;
    int32_t err_no = 0, sys_err_no = 0, function_no = 0;
    // The nine labels in the writers' order, each with the label written
    // out so that its compare needs no table.
    if (!WrittenLine<kErrorNoLabel, true>(at, end, &err_no) ||
        !WrittenLine<kErrorInfoLabel, false>(at, end, nullptr) ||
        !WrittenLine<kSystemErrnoLabel, true>(at, end, &sys_err_no) ||
        !WrittenLine<kSystemErrinfoLabel, false>(at, end, nullptr) ||
        !WrittenLine<kLocationLabel, false>(at, end, nullptr) ||
        !WrittenLine<kFunctionIdLabel, true>(at, end, &function_no) ||
        !WrittenLine<kFileNameLabel, false>(at, end, nullptr) ||
        !WrittenLine<kPacketLocationLabel, false>(at, end, nullptr) ||
        !WrittenLine<kPacketLengthLabel, false>(at, end, nullptr)) {
        return false;
    }
    // The record ends here only when the next line begins a record (or the
    // bytes end): otherwise more lines belong to it.
    const size_t rest = available - static_cast<size_t>(at - text);
    if (rest == 0 && !at_end) return false;
    if (rest > 0) {
        // The writers' stamp needs no search for its line feed: its first
        // 20 bytes decide, and they hold none.
        if (rest >= kStampLine && at[kStampLine - 1] == '\n' && KnownStamp(at, memo)) {
            if (!memo->passes) return false;
        } else {
            const size_t line = std::min(rest, kLineLimit);
            const void* feed = std::memchr(at, '\n', line);
            if (feed == nullptr && line < kLineLimit && !at_end) return false;
            const size_t line_length =
                feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - at) + 1
                                : line;
            if (!IsTimeStampText(at, line_length)) return false;
        }
    }
    summary->err_no = err_no;
    summary->sys_err_no = sys_err_no;
    summary->function_no = function_no;
    *length = static_cast<size_t>(at - text);
    return true;
}

}  // namespace torin_log
