// The names of pieces, "<prefix>_<number><extension>", and the order the
// service writes them in: piece numbers run from 0 to 2097151 and wrap to 0,
// so piece 0 after piece 2097151 is the newer one.
#ifndef TORIN_LOG_TOOL_PIECE_NAMES_H
#define TORIN_LOG_TOOL_PIECE_NAMES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torin_log_tool {

inline constexpr uint32_t kPieceNumberWrap = 0x200000;

struct PieceName {
    std::string series;  // the name without its number: one kind of one prefix
    uint32_t number;
};

// The piece of `name`; none for a dated name ("YYYY-MM-DD-...") or a name
// without "_<digits>" before its extension.
std::optional<PieceName> ReadPieceName(const std::string& name);

// The indexes of `names` in the order they were written: dated names by
// their date and time, before the pieces; the pieces of a series from the
// number after the widest hole among the numbers present (a window that
// straddles the wrap begins at its high numbers).
std::vector<size_t> WritingOrder(const std::vector<std::string>& names);

// The pieces written between piece `last` and piece `next` of a series: 0
// when `next` follows `last`, and when it is no later piece (the same, an
// older one, or the series started again after its files were removed).
uint32_t SkippedPieces(uint32_t last, uint32_t next);

}  // namespace torin_log_tool

#endif
