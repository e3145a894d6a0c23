// Placeholder definitions until the commands land.
#include "manager/log_manager.h"

namespace torin_log {
int GetFuncList(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int SetLevel(CLogManager*, ManagementRequest*, ManagementResponse*) { return -1; }
int GetLogInfo(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetLogCount(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetBizLogs(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetLogByIndex(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
}  // namespace torin_log
