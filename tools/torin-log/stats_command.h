// torin-log stats: what a log directory holds (records per kind, level,
// function id and hour; files and sizes) and how long the retention window
// of piece mode (piece_count x max_file_size) lasts at the current rate.
#ifndef TORIN_LOG_TOOL_STATS_COMMAND_H
#define TORIN_LOG_TOOL_STATS_COMMAND_H

#include <cstdint>
#include <optional>
#include <string>

namespace torin_log_tool {

struct StatsOptions {
    std::string path;  // a log directory, or one file
    bool json = false;
    // The plug-in's settings, when known; otherwise read off the pieces.
    std::optional<uint32_t> piece_count;
    std::optional<uint32_t> max_file_size_mb;  // "max_file_size", megabytes
    int rate_minutes = 60;                     // the rate is taken over this last stretch
};

int RunStats(const StatsOptions& options);

}  // namespace torin_log_tool

#endif
