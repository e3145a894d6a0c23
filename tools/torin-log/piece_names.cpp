/*
 * Puts numbered log pieces in the order they were written, although their numbers start again at
 * kPieceNumberWrap. ReadPieceName splits a name into series and number, WritingOrder finds the
 * oldest piece of each series and sorts from there, and SkippedPieces counts the numbers missing
 * between two pieces.
 */
#include "piece_names.h"

#include <algorithm>
#include <map>

#include "log_sources.h"
#include "platform/characters.h"

namespace torin_log_tool {

using torin_log::IsDigit;

std::optional<PieceName> ReadPieceName(const std::string& name) {
    // A dated name begins "YYYY-MM-DD-".
    if (name.size() > 11 && IsDigit(name[0]) && name[4] == '-' && name[7] == '-' &&
        name[10] == '-') {
        return std::nullopt;
    }
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    size_t digits = dot;
    while (digits > 0 && IsDigit(name[digits - 1])) --digits;
    // At most seven digits, so stoul cannot overflow and the number fits 32 bits.
    if (digits == dot || digits == 0 || name[digits - 1] != '_' || dot - digits > 7) {
        return std::nullopt;
    }
    const uint32_t number = static_cast<uint32_t>(std::stoul(name.substr(digits, dot - digits)));
    if (number >= kPieceNumberWrap) return std::nullopt;
    // "biz_0012.bin" gives the series "biz_.bin" and the number 12.
    return PieceName{name.substr(0, digits) + name.substr(dot), number};
}

std::vector<size_t> WritingOrder(const std::vector<std::string>& names) {
    std::vector<std::optional<PieceName>> pieces;
    std::map<std::string, std::vector<uint32_t>> numbers;
    for (const std::string& name : names) {
        pieces.push_back(ReadPieceName(name));
        if (pieces.back()) numbers[pieces.back()->series].push_back(pieces.back()->number);
    }
    // Per series, the oldest number: the one after the widest hole.
    std::map<std::string, uint32_t> oldest;
    for (auto& [series, present] : numbers) {
        std::sort(present.begin(), present.end());
        // Starts with the hole across the wrap, from the highest number round to the lowest. With
        // W as the wrap and pieces 0, 1, W-2 and W-1 it is 1, while the hole from 1 to W-2 is W-3,
        // so W-2 is the oldest.
        uint32_t widest = kPieceNumberWrap - present.back() + present.front();
        uint32_t first = present.front();
        for (size_t i = 1; i < present.size(); ++i) {
            if (present[i] - present[i - 1] > widest) {
                widest = present[i] - present[i - 1];
                first = present[i];
            }
        }
        oldest[series] = first;
    }
    auto rank = [&](size_t i) {
        // Adding the wrap first keeps the unsigned difference from going below zero. In that
        // example W-2 ranks 0 and piece 0 ranks 2.
        return (pieces[i]->number + kPieceNumberWrap - oldest[pieces[i]->series]) %
               kPieceNumberWrap;
    };
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Names that are no pieces come first, then the series one after another.
        if (pieces[a].has_value() != pieces[b].has_value()) return !pieces[a].has_value();
        if (!pieces[a]) return WrittenBefore(names[a], names[b]);
        if (pieces[a]->series != pieces[b]->series) return pieces[a]->series < pieces[b]->series;
        return rank(a) < rank(b);
    });
    return order;
}

uint32_t SkippedPieces(uint32_t last, uint32_t next) {
    const uint32_t ahead = (next + kPieceNumberWrap - last) % kPieceNumberWrap;
    // More than half the numbers ahead reads as behind.
    if (ahead == 0 || ahead > kPieceNumberWrap / 2) return 0;
    // From 5 to 8 is 3 ahead, so 2 were skipped: 6 and 7.
    return ahead - 1;
}

}  // namespace torin_log_tool
