// torin-log events: the records of main logs (".log", and their copies
// ".err" and ".warning" when named) and business exception logs (".bizx")
// with their fields: catalogue events, undefined events and business
// exceptions in both forms, filtered by level, event number and time.
#ifndef TORIN_LOG_TOOL_EVENT_COMMANDS_H
#define TORIN_LOG_TOOL_EVENT_COMMANDS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/event_log_records.h"

namespace torin_log_tool {

struct EventQuery {
    std::vector<int32_t> levels;  // any of them; none: every level
    std::optional<int32_t> id;
    std::optional<int64_t> since;  // RecordSeconds: records at or after
    std::optional<int64_t> until;  // records before
    std::vector<std::string> operands;
    bool json = false;
    bool raw = false;  // text output byte for byte (see VisibleText)
};

// A level by its name as records show it (any case) or its number 0 to 6.
std::optional<int32_t> ReadLevel(const std::string& text);
// "YYYY-MM-DD", "YYYY-MM-DD hh:mm" or "YYYY-MM-DD hh:mm:ss" ("T" may stand
// for the space), local time as the records show it.
std::optional<int64_t> ReadTime(const std::string& text);

int RunEvents(const EventQuery& query);

}  // namespace torin_log_tool

#endif
