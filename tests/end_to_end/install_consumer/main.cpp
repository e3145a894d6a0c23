// Loads the installed plug-in and configures it through the installed
// stand-ins, as a host built against the installed package would.
#include <dlfcn.h>

#include <cstdio>

#include "torin/ioc.h"
#include "torin/plugin.h"
#include "torin_config/documents.h"

int main() {
    void* library = dlopen(TORIN_LOG_PLUGIN, RTLD_NOW);
    if (library == nullptr) {
        std::printf("cannot load %s: %s\n", TORIN_LOG_PLUGIN, dlerror());
        return 1;
    }
    auto get_info = reinterpret_cast<int (*)(int, LogServiceInfo*)>(
        dlsym(library, kGetLogServiceInfoName));
    LogServiceInfo info{};
    if (get_info == nullptr || get_info(0, &info) != 1) return 1;
    auto* service = static_cast<ILogService*>(info.get_instance_entry());
    IKnown* ioc = nullptr;
    if (service->QueryInterface(torin::kIoCId, &ioc) != 1 || ioc == nullptr) return 1;
    ConfigNode* plugin = torin_config::LoadText("<plugin><args default_level=\"2\"/></plugin>");
    if (static_cast<IIoC*>(ioc)->Configure("plugin", plugin) != 1) return 1;
    std::printf("%s %u\n", info.identifier, static_cast<unsigned>(info.version));
    return 0;
}
