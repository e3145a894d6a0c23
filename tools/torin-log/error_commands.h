// torin-log count and show: the records of error logs (".biz") that match
// their keys. count takes GetLogCount's three keys and counts system error
// records as "GetLogCount" finds them; show lists system error records as
// "GetLogByIndex" answers them, business error records, or both.
#ifndef TORIN_LOG_TOOL_ERROR_COMMANDS_H
#define TORIN_LOG_TOOL_ERROR_COMMANDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "files/error_keys.h"

namespace torin_log_tool {

// The kinds show lists.
enum class ErrorKinds { kSysError, kBizError, kAll };

struct ErrorQuery {
    // As the management commands take them: "fun" (also a business error's
    // "Function ID"), "business_error" (a system error's "Error no.") and
    // "system_error".
    torin_log::ErrorKeys keys{};
    int32_t biz_errno = 0;  // show: a business error's "Biz errno" (0: any)
    ErrorKinds kinds = ErrorKinds::kSysError;
    std::vector<std::string> operands;
    bool json = false;
    bool raw = false;        // text output byte for byte (see VisibleText)
    std::string packet_out;  // show: packets to this file instead of hex
};

int RunCount(const ErrorQuery& query);
int RunShow(const ErrorQuery& query);

}  // namespace torin_log_tool

#endif
