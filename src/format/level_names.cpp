/*
 * Maps levels to names and back through one table indexed by level.
 */
#include "format/level_names.h"

#include "torin/log_types.h"

namespace torin_log {

namespace {

const char* const kLevelNames[kLevelCount] = {
    "Debug", "Event", "Warning", "Error", "Crushed", "ImportantEvent", "Unknown",
};

}  // namespace

int32_t LevelColumn(int32_t level) {
    return level >= 0 && level < kLevelCount ? level : torin::kLevelUnknown;
}

const char* LevelName(int32_t level) {
    // LevelColumn keeps the index inside the table, so -3 and 9 both give "Unknown".
    return kLevelNames[LevelColumn(level)];
}

int32_t LevelOfName(std::string_view name) {
    for (int32_t level = 0; level < kLevelCount; ++level) {
        if (name == kLevelNames[level]) return level;
    }
    return -1;
}

}  // namespace torin_log
