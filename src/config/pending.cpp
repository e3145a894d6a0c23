// Placeholder definitions until configuration lands.
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"

namespace torin_log {
int CLogIoC::Configure(const char*, ConfigNode*) { return 1; }
int InitLogService(void*, void*) { return 0; }
}  // namespace torin_log
