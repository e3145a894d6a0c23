// InitLogService: the once-only start-up of the service.
#include <cstdio>
#include <new>

#include "config/catalogue.h"
#include "config/catalogue_path.h"
#include "config/configuration_state.h"
#include "plugin/log_service.h"

namespace torin_log {

std::atomic<bool> startup_done{false};

namespace {

// The six file objects, without names; the writers open the files. An
// object that cannot be allocated leaves its field null.
void CreateLogFiles(CLog* log) {
    constexpr auto kPublish = std::memory_order_release;
    log->bizx_file.store(new (std::nothrow) CBaseLogFile, kPublish);
    log->bin_file.store(new (std::nothrow) CLogFile, kPublish);
    log->log_file.store(new (std::nothrow) CBaseLogFile, kPublish);
    log->biz_file.store(new (std::nothrow) CBizLogFile, kPublish);
    log->warning_file.store(new (std::nothrow) CLogFile, kPublish);
    log->err_file.store(new (std::nothrow) CLogFile, kPublish);
}

void ReportMissingCatalogue(const char* path) {
    // The path is cut so that the message keeps its closing bracket.
    char message[kPathCapacity];
    std::snprintf(message, sizeof(message), "LOAD XML FAILED.FILE:[%.999s]\n", path);
    ReportConfigurationError(message);
}

}  // namespace

int InitLogService(void*, void*) {
    // Entered at most once per process, whatever the outcome.
    if (startup_done.exchange(true)) return 0;
    CLog* log = GetLogServiceInstance();
    if (log == nullptr) return -1;

    ConfigServer* server = GetCfgSvrInstance();
    log->config_server.store(server, std::memory_order_release);
    CreateLogFiles(log);

    ConfigMaker* maker = server != nullptr ? server->GetConfigMaker() : nullptr;
    if (maker == nullptr) {
        ReportConfigurationError("LOAD CONFIG-MAKER FAILED[LOG::CONFIG]\n");
        return -1;
    }
    const char* path = log->catalogue_path.Get();
    if (path == nullptr) {
        log->catalogue_path.Set(kDefaultCataloguePath);
        path = kDefaultCataloguePath;
    }
    ConfigNode* root = maker->LoadDocument(path, "");
    if (root == nullptr) {
        ReportMissingCatalogue(path);
        return -1;
    }
    LoadCatalogue(log, root);
    log->catalogue_ready.store(true, std::memory_order_release);

    if (log->total_file_size.load() != 0) log->ScanOldLogFiles();
    return 0;
}

}  // namespace torin_log
