// The names that records show for the levels of catalogue events and
// business exceptions.
#ifndef TORIN_LOG_FORMAT_LEVEL_NAMES_H
#define TORIN_LOG_FORMAT_LEVEL_NAMES_H

#include <cstdint>
#include <string_view>

namespace torin_log {

inline constexpr int32_t kLevelCount = 7;

// "Debug", "Event", "Warning", "Error", "Crushed", "ImportantEvent",
// "Unknown" for levels 0 to 6; any other level, negative ones included, is
// "Unknown". The text is static.
const char* LevelName(int32_t level);
// The level whose name is exactly `name`; -1 when none is.
int32_t LevelOfName(std::string_view name);

// The column of `event_counts` that counts `level`: the level itself for 0
// to 6, the "Unknown" column for any other.
int32_t LevelColumn(int32_t level);

}  // namespace torin_log

#endif
