// The copy of a text that must stay on its line (the texts of the error
// records): every line feed and carriage return becomes a space. One pass
// that copies and looks for line breaks at once, sixteen bytes a step where
// the machine has SSE2, eight otherwise; a text without a line break, the
// common case, is not looked at again.
#ifndef TORIN_LOG_RECORDS_ONE_LINE_COPY_H
#define TORIN_LOG_RECORDS_ONE_LINE_COPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace torin_log {

namespace one_line {

// Whether a byte of `word` is '\n' or '\r': the zero-byte test on the word
// xor each, exact for the word as a whole.
inline bool WordHoldsLineBreak(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    const uint64_t line_feeds = word ^ (kOnes * '\n');
    const uint64_t returns = word ^ (kOnes * '\r');
    return ((((line_feeds - kOnes) & ~line_feeds) | ((returns - kOnes) & ~returns)) & kHighs) != 0;
}

#if defined(__SSE2__) || defined(_M_X64)
inline constexpr size_t kBlock = 16;
// Copies `length` (at least kBlock) bytes in blocks, the last one
// overlapping the one before; whether they hold a line break.
inline bool CopyBlocks(char* out, const char* text, size_t length) {
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    int found = 0;
    for (size_t at = 0;; at += kBlock) {
        if (at + kBlock > length) at = length - kBlock;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), block);
        found |= _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, line_feed), _mm_cmpeq_epi8(block, carriage_return)));
        if (at + kBlock >= length) return found != 0;
    }
}
#else
inline constexpr size_t kBlock = 8;
// As above, in words.
inline bool CopyBlocks(char* out, const char* text, size_t length) {
    bool found = false;
    for (size_t at = 0;; at += kBlock) {
        if (at + kBlock > length) at = length - kBlock;
        uint64_t word;
        std::memcpy(&word, text + at, kBlock);
        std::memcpy(out + at, &word, kBlock);
        found = found || WordHoldsLineBreak(word);
        if (at + kBlock >= length) return found;
    }
}
#endif

// Copies `length` (8 to 16) bytes as two words that overlap; whether they
// hold a line break.
inline bool CopyTwoWords(char* out, const char* text, size_t length) {
    uint64_t first, last;
    std::memcpy(&first, text, 8);
    std::memcpy(&last, text + length - 8, 8);
    std::memcpy(out, &first, 8);
    std::memcpy(out + length - 8, &last, 8);
    return WordHoldsLineBreak(first) || WordHoldsLineBreak(last);
}

}  // namespace one_line

// Copies the `length` bytes of `text` to `out` (which does not overlap it),
// line feeds and carriage returns as spaces. Reads and writes only those
// bytes.
inline void CopyOneLine(char* out, const char* text, size_t length) {
    bool breaks = false;
    if (length >= one_line::kBlock) {
        breaks = one_line::CopyBlocks(out, text, length);
    } else if (length >= 8) {
        breaks = one_line::CopyTwoWords(out, text, length);
    } else {
        for (size_t i = 0; i < length; ++i) {
            out[i] = text[i];
            breaks |= text[i] == '\n' || text[i] == '\r';
        }
    }
    if (!breaks) return;
    for (size_t i = 0; i < length; ++i) {
        if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
    }
}

}  // namespace torin_log

#endif
