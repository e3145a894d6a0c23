// How long the retention window of one file kind lasts: in piece mode the
// service keeps piece_count pieces of max_file_size bytes, so a shipper that
// is down longer than window / write rate loses pieces unread.
#ifndef TORIN_LOG_TOOL_RETENTION_ESTIMATE_H
#define TORIN_LOG_TOOL_RETENTION_ESTIMATE_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "log_sources.h"

namespace torin_log_tool {

// Bytes written per second of record time, for one file kind.
using BytesPerSecond = std::map<int64_t, uint64_t>;

struct RetentionEstimate {
    bool piece_mode = false;
    size_t pieces = 0;
    uint64_t bytes = 0;                     // in the files of the kind now
    std::optional<uint64_t> max_file_size;  // bytes
    bool max_file_size_inferred = false;
    std::optional<uint32_t> piece_count;
    bool piece_count_inferred = false;
    std::optional<double> rate;  // bytes per second over the last stretch
    std::optional<double> window_seconds;
};

// A piece's name: "<prefix>_<number><extension>" without a leading date.
bool IsPieceName(const std::string& name);

RetentionEstimate EstimateRetention(const std::vector<LogFileEntry>& files_of_kind,
                                    const BytesPerSecond& written,
                                    std::optional<uint32_t> piece_count,
                                    std::optional<uint32_t> max_file_size_mb, int rate_minutes);

// "2 d 3 h", "4 h 5 min", "6 min 7 s", "8 s".
std::string DurationText(double seconds);

}  // namespace torin_log_tool

#endif
