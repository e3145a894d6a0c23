#include "format/written_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "format/line_feeds.h"
#include "format/record_labels.h"
#include "platform/always_inline.h"

namespace torin_log {

namespace {

uint64_t Word(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

#if !defined(__SSE2__)
uint16_t Pair(const char* at) {
    uint16_t pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}
#endif

// Whether the 26 bytes at `at` are `label`: two overlapping 16-byte
// compares, or word compares (each word loaded on its own: a copy into an
// array goes through the stack).
TORIN_ALWAYS_INLINE bool IsLabelAt(const char* at, const char* label) {
#if defined(__SSE2__)
    static_assert(kLabelLength == 26, "two 16-byte compares cover a label");
    const __m128i head = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(label)));
    const __m128i tail =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 10)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(label + 10)));
    return _mm_movemask_epi8(_mm_and_si128(head, tail)) == 0xFFFF;
#else
    return ((Word(at) ^ Word(label)) | (Word(at + 8) ^ Word(label + 8)) |
            (Word(at + 16) ^ Word(label + 16)) |
            static_cast<uint64_t>(Pair(at + 24) ^ Pair(label + 24))) == 0;
#endif
}

// The value [value, feed) as ReadNumber reads it. One to eight plain
// digits, the writers' form, are read a word at a time when the 8 bytes at
// `value` are all before `limit`: a byte below '0' or above '9' is one
// whose difference to '0' is 10 or more (its high bit set after adding
// 0x76, or set already); the digits are moved to the top bytes, zeros
// (leading zeros) below, and pairs, fours and all eight are added up by
// multiplications.
TORIN_ALWAYS_INLINE int32_t ValueNumber(const char* value, const char* feed, const char* limit) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const ptrdiff_t digits = feed - value;
    if (digits >= 1 && digits <= 8 && limit - value >= 8) {
        const uint64_t values = Word(value) ^ 0x3030303030303030u;
        const uint64_t others = (values | (values + 0x7676767676767676u)) & 0x8080808080808080u;
        if (others == 0 || __builtin_ctzll(others) / 8 >= digits) {
            uint64_t sum = values << (8 * (8 - digits));
            sum = sum * 10 + (sum >> 8);
            sum = (((sum & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32))) +
                   (((sum >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32)))) >>
                  32;
            return static_cast<int32_t>(sum);
        }
    }
#else
    (void)limit;
#endif
    return ReadNumber(value, feed);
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

// The writers' stamp line is 22 bytes.
constexpr size_t kStampLine = 22;

// Whether a record ends at `at`, with `rest` bytes from there: the next
// line begins a record, or the bytes end (when `at_end`). Otherwise more
// lines belong to it, or too few bytes are present to tell.
TORIN_ALWAYS_INLINE bool RecordEndsAt(const char* at, size_t rest, bool at_end, StampMemo* memo) {
    if (rest == 0) return at_end;
    // The writers' stamp needs no search for its line feed: its first 20
    // bytes decide, and they hold none.
    if (rest >= kStampLine && at[kStampLine - 1] == '\n' && KnownStamp(at, memo)) {
        return memo->passes;
    }
    const size_t line = std::min(rest, kLineLimit);
    const void* feed = std::memchr(at, '\n', line);
    if (feed == nullptr && line < kLineLimit && !at_end) return false;
    const size_t line_length =
        feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - at) + 1 : line;
    return IsTimeStampText(at, line_length);
}

// One record at `text` whose lines' ends `feeds` gives from `text` on.
class RecordReader {
  public:
    RecordReader(const char* text, size_t available, bool at_end, StampMemo* memo, LineFeeds* feeds)
        : text_(text),
          available_(available),
          end_(text + std::min(available, kRecordTextLimit)),
          at_end_(at_end),
          memo_(memo),
          feeds_(feeds) {}

    // A system error record (`entry->sys_error`, with its keys) or a
    // record whose lines after its time-stamp line all begin with a tab;
    // false for any other shape. `*length` is the record's.
    TORIN_ALWAYS_INLINE bool Read(WrittenEntry* entry, size_t* length) {
        const char* feed = feeds_->Next();
        const ptrdiff_t first_line_limit = std::min<ptrdiff_t>(end_ - text_, kLineLimit);
        if (feed == nullptr || feed - text_ >= first_line_limit) return false;
        line_ = feed + 1;
        if (line_ >= end_) return false;
        entry->sys_error = *line_ != '\t';
        if (entry->sys_error ? !SystemErrorLines(&entry->keys) : !TabbedLines()) return false;
        if (!RecordEndsAt(line_, available_ - static_cast<size_t>(line_ - text_), at_end_, memo_)) {
            return false;
        }
        *length = static_cast<size_t>(line_ - text_);
        return true;
    }

  private:
    // The line at line_ is kLabel and its value, ending before end_: moves
    // line_ past it; `*value` and `*feed` its value and its line feed.
    template <const char* kLabel>
    TORIN_ALWAYS_INLINE bool Labelled(const char** value, const char** feed) {
        *feed = feeds_->Next();
        if (*feed == nullptr || *feed >= end_ ||
            *feed - line_ < static_cast<ptrdiff_t>(kLabelLength) || !IsLabelAt(line_, kLabel)) {
            return false;
        }
        *value = line_ + kLabelLength;
        line_ = *feed + 1;
        return true;
    }

    template <const char* kLabel>
    TORIN_ALWAYS_INLINE bool Text() {
        const char* value;
        const char* feed;
        return Labelled<kLabel>(&value, &feed);
    }

    template <const char* kLabel>
    TORIN_ALWAYS_INLINE bool Number(int32_t* number) {
        const char* value;
        const char* feed;
        if (!Labelled<kLabel>(&value, &feed)) return false;
        *number = ValueNumber(value, feed, text_ + available_);
        return true;
    }

    // The nine labels in the writers' order, each with the label written
    // out so that its compare needs no table.
    TORIN_ALWAYS_INLINE bool SystemErrorLines(ErrorKeys* keys) {
        return Number<kErrorNoLabel>(&keys->err_no) && Text<kErrorInfoLabel>() &&
               Number<kSystemErrnoLabel>(&keys->sys_err_no) && Text<kSystemErrinfoLabel>() &&
               Text<kLocationLabel>() && Number<kFunctionIdLabel>(&keys->function_id) &&
               Text<kFileNameLabel>() && Text<kPacketLocationLabel>() && Text<kPacketLengthLabel>();
    }

    // Lines that begin with a tab, up to a line that does not: none of them
    // can begin a record or carry a label of a system error record (those
    // begin with spaces), so the general parse finds none in the record
    // either. Where the bytes or the record's limit end first, the general
    // parse decides.
    TORIN_ALWAYS_INLINE bool TabbedLines() {
        while (line_ < end_ && *line_ == '\t') {
            const char* feed = feeds_->Next();
            if (feed == nullptr || feed >= end_) return false;
            line_ = feed + 1;
        }
        return line_ < end_;
    }

    const char* text_;
    size_t available_;
    const char* end_;
    bool at_end_;
    StampMemo* memo_;
    LineFeeds* feeds_;
    const char* line_ = nullptr;
};

}  // namespace

bool ReadWrittenRecord(const char* text, size_t available, bool at_end, StampMemo* memo,
                       ErrorKeys* keys, size_t* length) {
    LineFeeds feeds(text, text + available);
    WrittenEntry entry;
    if (!RecordReader(text, available, at_end, memo, &feeds).Read(&entry, length) ||
        !entry.sys_error) {
        return false;
    }
    *keys = entry.keys;
    return true;
}

size_t ReadWrittenRecords(const char* text, size_t available, bool at_end, StampMemo* memo,
                          WrittenEntry* entries, size_t capacity, size_t* consumed) {
    // Records follow one another: the line feeds are found once for all.
    LineFeeds feeds(text, text + available);
    size_t at = 0;
    size_t count = 0;
    while (count < capacity && at < available) {
        const size_t left = available - at;
        // Each record is read with as many bytes as the walk gives one.
        if (left < kRecordKeep && !at_end) break;
        WrittenEntry& entry = entries[count];
        size_t length = 0;
        if (!RecordReader(text + at, left, at_end, memo, &feeds).Read(&entry, &length)) break;
        entry.start = at;
        at += length;
        ++count;
    }
    *consumed = at;
    return count;
}

}  // namespace torin_log
