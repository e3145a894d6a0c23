// RecordAppender: a record appended piece by piece to a bounded buffer in
// one pass, the common case of every record layout. It offers the pieces of
// RecordPieces (record_pieces.h) with the same bytes, so one layout function
// can feed either: the appender while the record fits, RecordPieces, which
// cuts the texts, when it does not.
//
// Once a piece does not fit, the appender stops appending and fits() turns
// false; what it wrote until then is to be ignored.
#ifndef TORIN_LOG_RECORDS_RECORD_APPENDER_H
#define TORIN_LOG_RECORDS_RECORD_APPENDER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/always_inline.h"
#include "records/continuation_lines.h"
#include "records/decimal_text.h"
#include "records/one_line_copy.h"

namespace torin_log {

class RecordAppender {
  public:
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    // Appends at most `limit` bytes from `buffer` on.
    RecordAppender(char* buffer, size_t limit)
        : begin_(buffer), out_(buffer), end_(buffer + limit) {}

    void Fixed(std::string_view bytes) { Copy(bytes.data(), bytes.size()); }
    void Number(int32_t value) {
        if (Room() < kMaxDecimalLength) {
            NumberNearTheEnd(value);
            return;
        }
        out_ += FormatDecimal(value, out_);
    }
    // A caller's text, at most `limit` bytes of it; null counts as empty.
    void Text(const char* text, size_t limit = kNoLimit) {
        if (text != nullptr) Copy(text, Length(text, limit));
    }
    // As Text, with line feeds and carriage returns shown as spaces.
    void OneLineText(const char* text, size_t limit = kNoLimit) {
        if (text == nullptr) return;
        const size_t length = Length(text, limit);
        if (length > Room()) {
            Overflow();
            return;
        }
        CopyOneLine(out_, text, length);
        out_ += length;
    }

    // As Text, with the line breaks of continuation_lines.h and `indent`.
    void ContinuedText(const char* text, size_t indent) {
        if (text == nullptr) return;
        const char* line_feed = LineFeedOrEnd(text);
        if (*line_feed == '\0') {
            Copy(text, static_cast<size_t>(line_feed - text));
            return;
        }
        const size_t length = static_cast<size_t>(line_feed - text) + std::strlen(line_feed);
        if (ContinuedLength(text, length, indent) > Room()) {
            Overflow();
        } else {
            out_ += CopyContinued(out_, Room(), text, length, indent);
        }
    }

    bool fits() const { return fits_; }
    size_t length() const { return static_cast<size_t>(out_ - begin_); }

  private:
    // A number where fewer bytes than the longest one's are left: through a
    // copy that stops at the end. Out of line, so that Number stays short.
    TORIN_NEVER_INLINE void NumberNearTheEnd(int32_t value) {
        char digits[kMaxDecimalLength];
        Copy(digits, FormatDecimal(value, digits));
    }
    size_t Room() const { return static_cast<size_t>(end_ - out_); }
    static size_t Length(const char* text, size_t limit) {
        return limit == kNoLimit ? std::strlen(text) : strnlen(text, limit);
    }
    bool Copy(const char* bytes, size_t length) {
        if (length > Room()) {
            Overflow();
            return false;
        }
        std::memcpy(out_, bytes, length);
        out_ += length;
        return true;
    }
    void Overflow() {
        fits_ = false;
        end_ = out_;  // nothing more goes in
    }

    char* begin_;
    char* out_;
    char* end_;
    bool fits_ = true;
};

}  // namespace torin_log

#endif
