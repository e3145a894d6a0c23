// The line feeds of a span of bytes, one after another. A mask of 64
// bytes' line feeds is made at once and each line end is then a bit of it,
// so the lines of a record are found without one search waiting for the
// result of the one before (what limits a line-by-line search is that
// wait, not the compares).
#ifndef TORIN_LOG_FORMAT_LINE_FEEDS_H
#define TORIN_LOG_FORMAT_LINE_FEEDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#define TORIN_LINE_FEED_MASKS 1
#endif

namespace torin_log {

class LineFeeds {
  public:
    // The line feeds in [from, limit), in order; nothing at or past
    // `limit` is read.
    LineFeeds(const char* from, const char* limit);

    // The next line feed, or null when none is left before the limit.
    const char* Next();

  private:
#if defined(TORIN_LINE_FEED_MASKS)
    static constexpr ptrdiff_t kBlock = 64;
    // Bit i: block[i] is a line feed, for the bytes of the block before
    // the limit.
    uint64_t Mask(const char* block) const;

    const char* block_;
    const char* limit_;
    uint64_t bits_;
#else
    const char* at_;
    const char* limit_;
#endif
};

#if defined(TORIN_LINE_FEED_MASKS)

inline LineFeeds::LineFeeds(const char* from, const char* limit)
    : block_(from), limit_(limit), bits_(from < limit ? Mask(from) : 0) {}

inline uint64_t LineFeeds::Mask(const char* block) const {
    const __m128i feed = _mm_set1_epi8('\n');
    auto sixteen = [&](const char* at) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), feed))));
    };
    auto all = [&](const char* at) {
        return sixteen(at) | sixteen(at + 16) << 16 | sixteen(at + 32) << 32 |
               sixteen(at + 48) << 48;
    };
    if (limit_ - block >= kBlock) return all(block);
    // The last bytes: a copy, padded with bytes that are no line feed.
    char last[kBlock] = {};
    std::memcpy(last, block, static_cast<size_t>(limit_ - block));
    return all(last);
}

__attribute__((always_inline)) inline const char* LineFeeds::Next() {
    while (bits_ == 0) {
        block_ += kBlock;
        if (block_ >= limit_) return nullptr;
        bits_ = Mask(block_);
    }
    const char* feed = block_ + __builtin_ctzll(bits_);
    bits_ &= bits_ - 1;
    return feed;
}

#else

inline LineFeeds::LineFeeds(const char* from, const char* limit) : at_(from), limit_(limit) {}

inline const char* LineFeeds::Next() {
    if (at_ >= limit_) return nullptr;
    const char* feed =
        static_cast<const char*>(std::memchr(at_, '\n', static_cast<size_t>(limit_ - at_)));
    at_ = feed != nullptr ? feed + 1 : limit_;
    return feed;
}

#endif

}  // namespace torin_log

#endif
