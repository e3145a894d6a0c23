// Loading the log plug-in the way the framework's host does: the library,
// its one export GetLogServiceInfo, both service descriptions, the service
// object from description 0's get-instance entry, and the argument and
// management objects reached through QueryInterface.
#ifndef TORIN_HOST_PLUGIN_LOADER_H
#define TORIN_HOST_PLUGIN_LOADER_H

#include <memory>
#include <ostream>
#include <string>

#include "shared_library.h"
#include "torin/ioc.h"
#include "torin/manager.h"
#include "torin/plugin.h"

namespace torin_host {

// What the host holds of a loaded plug-in. The objects belong to the plug-in
// and live until the process ends.
struct LogPlugin {
    std::string path;
    std::unique_ptr<SharedLibrary> library;
    LogServiceInfo services[2] = {};
    ILogService* log = nullptr;
    IIoC* ioc = nullptr;
    IManager* manager = nullptr;
};

// Loads the plug-in at `path` into *plugin. On failure returns false with one
// line in *error that says what is missing (the library, the export, a
// description, the service object or one of its interfaces).
bool LoadLogPlugin(const std::string& path, LogPlugin* plugin, std::string* error);

// The plug-in beside the program (the build tree, and Windows), else the one
// in the plug-in's directory of the installed tree (lib/torin_log/).
std::string DefaultPluginPath();

// One line per service description.
void DescribeServices(const LogPlugin& plugin, std::ostream& out);

}  // namespace torin_host

#endif
