// The once-only start-up of the service: file objects, catalogue, old pieces.
#include <cstdio>
#include <new>

#include "config/catalogue.h"
#include "config/catalogue_path.h"
#include "config/configuration_state.h"
#include "config/sections.h"

namespace torin_log {

std::atomic<bool> startup_done{false};

namespace {

void ReportMissingCatalogue(const char* path) {
    // The path is cut so that the message keeps its closing bracket.
    char message[kPathCapacity];
    std::snprintf(message, sizeof(message), "LOAD XML FAILED.FILE:[%.999s]\n", path);
    ReportConfigurationError(message);
}

// Loads the catalogue through the server's maker: 0, or -1 after reporting
// a missing maker or catalogue.
int LoadCatalogueOfPath(const ConfigurationTargets& targets, ConfigServer* server) {
    ConfigMaker* maker = server != nullptr ? server->GetConfigMaker() : nullptr;
    if (maker == nullptr) {
        ReportConfigurationError("LOAD CONFIG-MAKER FAILED[LOG::CONFIG]\n");
        return -1;
    }
    AtomicText& catalogue_path = targets.settings.catalogue_path;
    const char* path = catalogue_path.Get();
    if (path == nullptr) {
        catalogue_path.Set(kDefaultCataloguePath);
        path = kDefaultCataloguePath;
    }
    ConfigNode* root = maker->LoadDocument(path, "");
    if (root == nullptr) {
        ReportMissingCatalogue(path);
        return -1;
    }
    targets.catalogue.Load(root);
    targets.catalogue.MarkReady();
    return 0;
}

}  // namespace

bool EnterStartup() {
    // Entered at most once per process, whatever the outcome.
    return !startup_done.exchange(true);
}

int StartLogService(const ConfigurationTargets& targets) {
    ConfigServer* server = GetCfgSvrInstance();
    targets.config_server.store(server, std::memory_order_release);
    const LogFileSet::NewFiles files = LogFileSet::CreateFiles();
    // A catalogue that cannot be loaded is reported; the pieces are still
    // scanned, or numbering would start again at 0 and old dated files stay.
    const int result = LoadCatalogueOfPath(targets, server);
    if (targets.settings.total_file_size.load() != 0) targets.files.ScanOldLogFiles();
    // Only now do writers find the files: one that came earlier got 3003
    // and never composed a name before the scan resumed the piece numbers.
    targets.files.PublishFiles(files);
    return result;
}

}  // namespace torin_log
