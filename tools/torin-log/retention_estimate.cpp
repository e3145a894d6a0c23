/*
 * Estimates how long the log files of one kind reach back before the oldest is replaced.
 * EstimateRetention takes a write rate from bytes counted per second, then a piece size and piece
 * count, either given or inferred from the files, and divides the window's capacity by the rate.
 * Values that cannot be determined stay unset, and the size, count and window are worked out only
 * when every file is a numbered piece.
 */
#include "retention_estimate.h"

#include <algorithm>
#include <cstdio>

#include "platform/characters.h"

namespace torin_log_tool {

namespace {

constexpr uint64_t kMegabyte = 1048576;

}  // namespace

bool IsPieceName(const std::string& name) {
    // A dated name begins "YYYY-MM-DD-".
    if (name.size() > 11 && torin_log::IsDigit(name[0]) && name[4] == '-' && name[7] == '-' &&
        name[10] == '-') {
        return false;
    }
    // In "app_17.log" the dot is at 6 and the scan back over the digits stops at 4, just after the
    // underscore, so the name is a piece. "app.log" has no digits before the dot and is not.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    size_t digits = dot;
    while (digits > 0 && torin_log::IsDigit(name[digits - 1])) --digits;
    return digits < dot && digits > 0 && name[digits - 1] == '_';
}

RetentionEstimate EstimateRetention(const std::vector<LogFileEntry>& files_of_kind,
                                    const BytesPerSecond& written,
                                    std::optional<uint32_t> piece_count,
                                    std::optional<uint32_t> max_file_size_mb, int rate_minutes) {
    RetentionEstimate estimate;
    estimate.pieces = files_of_kind.size();
    // The test for an empty list is needed because all_of is true for one.
    estimate.piece_mode =
        !files_of_kind.empty() &&
        std::all_of(files_of_kind.begin(), files_of_kind.end(),
                    [](const LogFileEntry& file) { return IsPieceName(file.name); });
    for (const LogFileEntry& file : files_of_kind) estimate.bytes += file.size;

    if (!written.empty()) {
        int64_t last = written.rbegin()->first;
        // Both ends are included: with one minute and a last second of 1000, the stretch runs from
        // 941 to 1000, which is 60 seconds.
        int64_t from = last - int64_t{rate_minutes} * 60 + 1;
        uint64_t bytes = 0;
        int64_t first = last;
        for (auto it = written.lower_bound(from); it != written.end(); ++it) {
            bytes += it->second;
            first = std::min(first, it->first);
        }
        // A stretch within one second counts as one second.
        estimate.rate = static_cast<double>(bytes) / static_cast<double>(last - first + 1);
    }
    if (!estimate.piece_mode) return estimate;

    if (max_file_size_mb) {
        estimate.max_file_size = uint64_t{*max_file_size_mb} * kMegabyte;
    } else if (files_of_kind.size() > 1) {
        // The pieces before the newest were full: each holds at least
        // max_file_size bytes and a record more.
        uint64_t smallest_full = UINT64_MAX;
        // Leaves out the last entry as the newest piece, so the files must come in writing order,
        // oldest first.
        for (size_t i = 0; i + 1 < files_of_kind.size(); ++i) {
            smallest_full = std::min(smallest_full, files_of_kind[i].size);
        }
        uint64_t megabytes = smallest_full / kMegabyte;
        // Rounds down to whole megabytes, so a smallest piece of 10486000 bytes gives 10485760.
        // Below one megabyte the size is used as it is, since rounding would give 0.
        estimate.max_file_size = megabytes > 0 ? megabytes * kMegabyte : smallest_full;
        estimate.max_file_size_inferred = true;
    }
    if (piece_count) {
        estimate.piece_count = *piece_count;
    } else {
        // All pieces that remain: the window's size once it has filled.
        estimate.piece_count = static_cast<uint32_t>(files_of_kind.size());
        estimate.piece_count_inferred = true;
    }
    // A single piece with no given size leaves max_file_size unset, and so the window too. Ten
    // pieces of 10485760 bytes at 1024 bytes a second give 102400 seconds, which DurationText
    // shows as "1 d 4 h".
    if (estimate.max_file_size && estimate.rate && *estimate.rate > 0) {
        double window = static_cast<double>(*estimate.max_file_size) * *estimate.piece_count;
        estimate.window_seconds = window / *estimate.rate;
    }
    return estimate;
}

std::string DurationText(double seconds) {
    char text[64];
    // The value must not be negative, as converting it to an unsigned type would be undefined.
    // Smaller units are cut off, not rounded.
    uint64_t whole = static_cast<uint64_t>(seconds);
    if (whole >= 86400) {
        std::snprintf(text, sizeof(text), "%llu d %llu h",
                      static_cast<unsigned long long>(whole / 86400),
                      static_cast<unsigned long long>(whole % 86400 / 3600));
    } else if (whole >= 3600) {
        std::snprintf(text, sizeof(text), "%llu h %llu min",
                      static_cast<unsigned long long>(whole / 3600),
                      static_cast<unsigned long long>(whole % 3600 / 60));
    } else if (whole >= 60) {
        std::snprintf(text, sizeof(text), "%llu min %llu s",
                      static_cast<unsigned long long>(whole / 60),
                      static_cast<unsigned long long>(whole % 60));
    } else {
        std::snprintf(text, sizeof(text), "%.1f s", seconds);
    }
    return text;
}

}  // namespace torin_log_tool
