#include "records/record_pieces.h"

#include <cassert>
#include <cstring>

#include "records/continuation_lines.h"
#include "records/decimal_text.h"
#include "records/one_line_copy.h"

namespace torin_log {

namespace {

size_t BoundedLength(const char* text, size_t limit) {
    if (text == nullptr) return 0;
    return limit == RecordPieces::kNoLimit ? std::strlen(text) : strnlen(text, limit);
}

}  // namespace

RecordPieces::Piece* RecordPieces::Add(Kind kind) {
    assert(count_ < kMaxPieces);
    // With assertions off, a piece beyond the limit is dropped and its caller leaves the totals
    // alone, so they still match the stored pieces.
    if (count_ >= kMaxPieces) return nullptr;
    Piece* piece = &pieces_[count_++];
    piece->kind = kind;
    // Zero tells LayOut that the text has no line breaks and can be copied as it is.
    piece->source_length = 0;
    piece->indent = 0;
    return piece;
}

void RecordPieces::Fixed(std::string_view bytes) {
    Piece* piece = Add(Kind::kFixed);
    if (piece == nullptr) return;
    piece->data = bytes.data();
    piece->length = bytes.size();
    fixed_length_ += bytes.size();
}

void RecordPieces::Number(int32_t value) {
    Piece* piece = Add(Kind::kNumber);
    if (piece == nullptr) return;
    piece->data = nullptr;
    piece->length = FormatDecimal(value, piece->digits);
    fixed_length_ += piece->length;
}

void RecordPieces::AddText(Kind kind, const char* text, size_t limit) {
    Piece* piece = Add(kind);
    if (piece == nullptr) return;
    piece->data = text;
    piece->length = BoundedLength(text, limit);
    text_length_ += piece->length;
}

void RecordPieces::Text(const char* text, size_t limit) {
    AddText(Kind::kText, text, limit);
}

void RecordPieces::OneLineText(const char* text, size_t limit) {
    AddText(Kind::kOneLineText, text, limit);
}

void RecordPieces::ContinuedText(const char* text, size_t indent) {
    Piece* piece = Add(Kind::kContinuedText);
    if (piece == nullptr) return;
    piece->data = text;
    piece->length = BoundedLength(text, kNoLimit);
    if (piece->length > 0 && HoldsLineBreak(text, piece->length)) {
        piece->source_length = piece->length;
        piece->indent = indent;
        // From here on the length counts the indents too: "ab\ncd" with an indent of 4 grows from
        // 5 bytes to 9. The totals and the text limit work on this expanded length.
        piece->length = ContinuedLength(text, piece->source_length, indent);
    }
    text_length_ += piece->length;
}

size_t RecordPieces::WholeLength() const {
    return fixed_length_ + text_length_;
}

size_t RecordPieces::TextLimitFor(size_t room) const {
    if (text_length_ <= room) return kNoLimit;
    // Water level: walk the text lengths from the shortest; the texts that
    // are shorter than an even share of what is left stay whole, the others
    // get that share.
    size_t lengths[kMaxPieces];
    size_t texts = 0;
    for (size_t i = 0; i < count_; ++i) {
        if (IsText(pieces_[i].kind)) {
            size_t length = pieces_[i].length;
            size_t at = texts++;
            // Insertion sort into ascending order, which the walk below depends on.
            while (at > 0 && lengths[at - 1] > length) {
                lengths[at] = lengths[at - 1];
                --at;
            }
            lengths[at] = length;
        }
    }
    size_t left = room;
    for (size_t i = 0; i < texts; ++i) {
        // Lengths 10, 40 and 100 in a room of 90: the shares are 30, then 80 / 2 = 40, then 40.
        // The first two texts stay whole and the third is cut to 40, which fills the room exactly.
        size_t share = left / (texts - i);
        if (lengths[i] > share) return share;
        left -= lengths[i];
    }
    return kNoLimit;
}

size_t RecordPieces::LayOut(char* buffer, size_t capacity) const {
    if (buffer == nullptr || capacity == 0) return 0;
    const size_t room = capacity - 1;
    // When the fixed bytes alone fill the buffer, the texts get no room and vanish, and the fixed
    // bytes are cut at the end.
    const size_t text_room = fixed_length_ < room ? room - fixed_length_ : 0;
    const size_t text_limit = TextLimitFor(text_room);
    size_t length = 0;
    for (size_t i = 0; i < count_ && length < room; ++i) {
        const Piece& piece = pieces_[i];
        size_t take = piece.length;
        if (IsText(piece.kind) && take > text_limit) take = text_limit;
        // Only reached when the fixed pieces alone overflow the buffer.
        if (take > room - length) take = room - length;
        char* out = buffer + length;
        switch (piece.kind) {
            case Kind::kNumber:
                std::memcpy(out, piece.digits, take);
                break;
            case Kind::kOneLineText:
                CopyOneLine(out, piece.data, take);
                break;
            case Kind::kContinuedText:
                if (piece.source_length > 0) {
                    // A cut copy may come out shorter than asked, so the next piece has to start
                    // after the bytes really written.
                    take = CopyContinued(out, take, piece.data, piece.source_length, piece.indent);
                    break;
                }
                [[fallthrough]];
            case Kind::kFixed:
            case Kind::kText:
                // An empty text may have a null pointer, which memcpy must not be given even for
                // zero bytes.
                if (take > 0) std::memcpy(out, piece.data, take);
                break;
        }
        length += take;
    }
    buffer[length] = '\0';
    return length;
}

}  // namespace torin_log
