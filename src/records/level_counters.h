// The per-level counts of written catalogue events, one row before and one
// after the host's start notification. Written under the lock of the main
// log, read by GetLogInfo without it.
#ifndef TORIN_LOG_RECORDS_LEVEL_COUNTERS_H
#define TORIN_LOG_RECORDS_LEVEL_COUNTERS_H

#include <atomic>
#include <cstdint>

#include "format/level_names.h"

namespace torin_log {

struct LevelCounters {
    // Counts one event of `level` in the row of the current run phase. The
    // lock makes the writers take turns, so a count is a load and a store,
    // not a locked instruction on the holder's path.
    void Count(int32_t level) {
        const int32_t row = run_phase.load(std::memory_order_relaxed) != 0 ? 1 : 0;
        std::atomic<int32_t>& count = event_counts[row][LevelColumn(level)];
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // 0 until the host's start notification, 1 afterwards.
    std::atomic<int32_t> run_phase{0};
    std::atomic<int32_t> event_counts[2][kLevelCount] = {};
};

}  // namespace torin_log

#endif
