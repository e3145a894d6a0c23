// Placeholder definitions until the commands land.
#include "manager/log_manager.h"

namespace torin_log {
int GetFuncList(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int SetLevel(CLogManager*, ManagementRequest*, ManagementResponse*) { return -1; }
int GetLogInfo(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetLogCount(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetBizLogs(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int GetLogByIndex(CLogManager*, ManagementRequest*, ManagementResponse*) { return 0; }
int32_t CLogFile::ReadPacket(void*, int32_t, int32_t) { return 0; }
int32_t CBizLogFile::CountMatches(int32_t, int32_t, int32_t) { return 0; }
DetailRecord* CBizLogFile::GetMatch(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
SummaryRecord* CBizLogFile::ParseSummaryAt(uint32_t) { return nullptr; }
DetailRecord* CBizLogFile::ParseDetailAt(uint32_t) { return nullptr; }
bool CBizLogFile::IsTimeStampLine(const char*) { return false; }
}  // namespace torin_log
