// torin-log count and show: the system error records of error logs (".biz")
// that match up to three keys, found as "GetLogCount" finds them and shown
// as "GetLogByIndex" answers them.
#ifndef TORIN_LOG_TOOL_ERROR_COMMANDS_H
#define TORIN_LOG_TOOL_ERROR_COMMANDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace torin_log_tool {

struct ErrorQuery {
    // 0 matches every record, as in the management commands.
    int32_t function_id = 0;  // "Function ID"
    int32_t err_no = 0;       // "Error no." (the answer's "BizErrno")
    int32_t sys_err_no = 0;   // "System errno"
    std::vector<std::string> operands;
    bool json = false;
    bool raw = false;        // text output byte for byte (see VisibleText)
    std::string packet_out;  // show: packets to this file instead of hex
};

int RunCount(const ErrorQuery& query);
int RunShow(const ErrorQuery& query);

}  // namespace torin_log_tool

#endif
