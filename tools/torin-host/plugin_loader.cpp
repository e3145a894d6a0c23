/*
 * Fills a LogPlugin in stages, each needing the one before: library, exported function, both
 * descriptions, service object, then the two interfaces asked of that object. The first stage that
 * fails ends the load with a message and leaves the earlier results in *plugin, so its pointers
 * are fit for use only after true. DefaultPluginPath merely picks a path and loads nothing.
 */
#include "plugin_loader.h"

#include <filesystem>
#include <system_error>

#include "host_platform.h"
#include "torin/log_types.h"

namespace torin_host {

namespace {

using GetLogServiceInfoFunction = int (*)(int, LogServiceInfo*);

// The cast is unchecked, so `id` and Interface must belong together, as they do in both calls
// below.
template <typename Interface>
Interface* Query(IKnown* object, const char* id) {
    IKnown* found = nullptr;
    if (object->QueryInterface(id, &found) != 1 || found == nullptr) return nullptr;
    return static_cast<Interface*>(found);
}

}  // namespace

std::string DefaultPluginPath() {
    const std::string program_directory = ProgramDirectory();
    const std::string beside = program_directory + TORIN_DEFAULT_PLUGIN_NAME;
    std::error_code error;
    // With the error_code overload a failed lookup counts as "not there" instead of throwing. The
    // fallback path is returned untested; if it is missing too, LoadLogPlugin reports it.
    if (std::filesystem::is_regular_file(beside, error)) return beside;
    return program_directory + TORIN_INSTALLED_PLUGIN_DIRECTORY + TORIN_DEFAULT_PLUGIN_NAME;
}

bool LoadLogPlugin(const std::string& path, LogPlugin* plugin, std::string* error) {
    plugin->path = path;
    std::string reason;
    plugin->library = SharedLibrary::Open(path, &reason);
    if (plugin->library == nullptr) {
        *error = "cannot load the plug-in " + path + ": " + reason;
        return false;
    }
    auto get_info = reinterpret_cast<GetLogServiceInfoFunction>(
        plugin->library->FindSymbol(kGetLogServiceInfoName));
    if (get_info == nullptr) {
        *error = "the plug-in " + path + " has no export " + kGetLogServiceInfoName;
        return false;
    }
    for (int index = 0; index < 2; ++index) {
        if (get_info(index, &plugin->services[index]) != 1) {
            *error =
                "the plug-in " + path + " gives no service description " + std::to_string(index);
            return false;
        }
    }
    const LogServiceInfo& log_service = plugin->services[0];
    void* instance =
        log_service.get_instance_entry != nullptr ? log_service.get_instance_entry() : nullptr;
    if (instance == nullptr) {
        *error = "the plug-in " + path + " creates no service object";
        return false;
    }
    // A void* carries no type: this holds only if the entry returned exactly an ILogService
    // pointer.
    plugin->log = static_cast<ILogService*>(instance);
    plugin->ioc = Query<IIoC>(plugin->log, torin::kIoCId);
    plugin->manager = Query<IManager>(plugin->log, torin::kManagerId);
    // When both interfaces are missing, the message names kIoCId alone.
    if (plugin->ioc == nullptr || plugin->manager == nullptr) {
        *error = std::string("the service object answers no ") +
                 (plugin->ioc == nullptr ? torin::kIoCId : torin::kManagerId);
        return false;
    }
    return true;
}

void DescribeServices(const LogPlugin& plugin, std::ostream& out) {
    for (int index = 0; index < 2; ++index) {
        const LogServiceInfo& info = plugin.services[index];
        out << "service " << index << ": " << (info.identifier ? info.identifier : "(none)")
            << " version " << info.version << " built "
            << (info.build_time ? info.build_time : "(unknown)") << "\n";
    }
}

}  // namespace torin_host
