// RecordPieces: one record assembled from fixed bytes, numbers and callers'
// texts into a bounded buffer.
//
// The fixed pieces (labels, numbers, line feeds) always stay whole. When the
// whole record does not fit, the texts are cut, the longest first: every text
// longer than a common limit is cut to that limit, chosen as large as the
// buffer allows. A cut record therefore still has every line of its layout
// and ends as the layout ends, so a reader that finds records by their line
// beginnings is not misled.
#ifndef TORIN_LOG_RECORDS_RECORD_PIECES_H
#define TORIN_LOG_RECORDS_RECORD_PIECES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torin_log {

class RecordPieces {
  public:
    static constexpr size_t kMaxPieces = 48;
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    // Bytes that are never cut (a label, a line feed, the time-stamp line).
    // The bytes must outlive the call of LayOut.
    void Fixed(std::string_view bytes);
    // A signed decimal number.
    void Number(int32_t value);
    // A caller's text: at most `limit` bytes of it; null counts as empty.
    void Text(const char* text, size_t limit = kNoLimit);
    // As Text, with every line feed and carriage return shown as a space so
    // that the text stays on its line.
    void OneLineText(const char* text, size_t limit = kNoLimit);
    // As Text, with the line breaks of continuation_lines.h and `indent`; a
    // cut falls between its units.
    void ContinuedText(const char* text, size_t indent);

    // Length of the record with nothing cut.
    size_t WholeLength() const;
    // Writes the record and a NUL into `buffer` (at most `capacity` - 1 bytes
    // of record) and returns the record's length.
    size_t LayOut(char* buffer, size_t capacity) const;

  private:
    enum class Kind : uint8_t { kFixed, kNumber, kText, kOneLineText, kContinuedText };
    struct Piece {
        Kind kind;
        const char* data;
        size_t length;  // in the record
        char digits[12];
        // A continued text with line breaks: its own length and its indent;
        // 0 when it is copied as it is.
        size_t source_length;
        size_t indent;
    };
    static bool IsText(Kind kind) { return kind >= Kind::kText; }

    Piece* Add(Kind kind);
    void AddText(Kind kind, const char* text, size_t limit);
    // The longest a text may stay so that all texts fit in `room` bytes.
    size_t TextLimitFor(size_t room) const;

    Piece pieces_[kMaxPieces];
    size_t count_ = 0;
    size_t fixed_length_ = 0;
    size_t text_length_ = 0;
};

}  // namespace torin_log

#endif
