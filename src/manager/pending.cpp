// Placeholder definitions until the commands land.
#include "manager/log_manager.h"

namespace torin_log {
int GetLogCount(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetBizLogs(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetLogByIndex(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
}  // namespace torin_log
