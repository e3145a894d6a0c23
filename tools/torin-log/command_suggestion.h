// "Did you mean": the command names nearest a mistyped one.
#ifndef TORIN_LOG_TOOL_COMMAND_SUGGESTION_H
#define TORIN_LOG_TOOL_COMMAND_SUGGESTION_H

#include <string>
#include <vector>

namespace torin_log_tool {

// The names of `commands` within two edits (insert, delete, replace or swap
// of neighbours) of `typed`, or that `typed` begins, nearest first.
std::vector<std::string> SuggestCommands(const std::string& typed,
                                         const std::vector<std::string>& commands);

}  // namespace torin_log_tool

#endif
