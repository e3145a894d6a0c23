// The reset of the process-wide service for tests. Built into the core
// library only, never into the plug-in.
#include "config/configuration_state.h"
#include "files/log_directory.h"
#include "manager/log_manager.h"
#include "plugin/log_ioc.h"
#include "plugin/log_service.h"

namespace torin_log {

void ResetLogServiceForTests() {
    CLog* service = ExistingLogService();
    if (service != nullptr) {
        // The service keeps its management and argument objects alive for
        // good; here they go with it. The manager still reaches the service
        // while it is destroyed.
        CLogManager* manager = service->manager;
        CLogIoC* ioc = service->ioc;
        service->manager = nullptr;
        service->ioc = nullptr;
        delete manager;
        delete ioc;
        delete service;
    }
    startup_done.store(false);
    sections_seen.store(0);
    SetLogDirectory(nullptr);
}

}  // namespace torin_log
