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
// object that cannot be allocated stays null.
struct NewLogFiles {
    CBaseLogFile* bizx = new (std::nothrow) CBaseLogFile;
    CLogFile* bin = new (std::nothrow) CLogFile;
    CBaseLogFile* log = new (std::nothrow) CBaseLogFile;
    CBizLogFile* biz = new (std::nothrow) CBizLogFile;
    CLogFile* warning = new (std::nothrow) CLogFile;
    CLogFile* err = new (std::nothrow) CLogFile;
};

// Hands the file objects to the writers, which reach the files only from
// here on.
void PublishLogFiles(CLog* log, const NewLogFiles& files) {
    constexpr auto kPublish = std::memory_order_release;
    log->bizx_file.store(files.bizx, kPublish);
    log->bin_file.store(files.bin, kPublish);
    log->log_file.store(files.log, kPublish);
    log->biz_file.store(files.biz, kPublish);
    log->warning_file.store(files.warning, kPublish);
    log->err_file.store(files.err, kPublish);
}

void ReportMissingCatalogue(const char* path) {
    // The path is cut so that the message keeps its closing bracket.
    char message[kPathCapacity];
    std::snprintf(message, sizeof(message), "LOAD XML FAILED.FILE:[%.999s]\n", path);
    ReportConfigurationError(message);
}

// Loads the catalogue through the server's maker: 0, or -1 after reporting
// a missing maker or catalogue.
int LoadCatalogueOfPath(CLog* log, ConfigServer* server) {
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
    return 0;
}

}  // namespace

int InitLogService(void*, void*) {
    // Entered at most once per process, whatever the outcome.
    if (startup_done.exchange(true)) return 0;
    CLog* log = GetLogServiceInstance();
    if (log == nullptr) return -1;

    ConfigServer* server = GetCfgSvrInstance();
    log->config_server.store(server, std::memory_order_release);
    const NewLogFiles files;
    // A catalogue that cannot be loaded is reported; the pieces are still
    // scanned, or numbering would start again at 0 and old dated files stay.
    const int result = LoadCatalogueOfPath(log, server);
    if (log->total_file_size.load() != 0) log->ScanOldLogFiles();
    // Only now do writers find the files: one that came earlier got 3003
    // and never composed a name before the scan resumed the piece numbers.
    PublishLogFiles(log, files);
    return result;
}

}  // namespace torin_log
