// Placeholder definitions until the file layer lands.
#include <cstdlib>

#include "files/log_file.h"
#include "plugin/log_service.h"

namespace torin_log {
bool CLog::PrepareFile(int) { return false; }
bool CLog::ComposeFileName(int, bool) { return false; }
void CLog::ScanOldLogFiles() {}
}  // namespace torin_log
