// torin-host: loads the log plug-in the way the framework's host does.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "torin/plugin.h"

namespace {

std::string DefaultPluginPath() {
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return TORIN_DEFAULT_PLUGIN_NAME;
    std::string path(self, static_cast<size_t>(length));
    // Keeps everything up to and including the last slash: "/opt/bin/torin-host" gives "/opt/bin/"
    // followed by the default name.
    return path.substr(0, path.rfind('/') + 1) + TORIN_DEFAULT_PLUGIN_NAME;
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugin = argc > 1 ? argv[1] : DefaultPluginPath();
    void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::printf("torin-host: cannot load the plug-in %s: %s\n", plugin.c_str(), dlerror());
        return 2;
    }
    auto get_info = reinterpret_cast<int (*)(int, LogServiceInfo*)>(
        dlsym(library, kGetLogServiceInfoName));
    if (get_info == nullptr) {
        std::printf("torin-host: %s has no export %s\n", plugin.c_str(), kGetLogServiceInfoName);
        return 2;
    }
    // The number of services is not known beforehand: indexes are asked for from 0 until an answer
    // other than 1. Each round starts with a zeroed record. The entries in the record are not
    // called, so listing starts no service.
    for (int index = 0;; ++index) {
        LogServiceInfo info{};
        if (get_info(index, &info) != 1) break;
        std::printf("service %d: %s version %u built %s\n", index, info.identifier,
                    static_cast<unsigned>(info.version), info.build_time);
    }
    return 0;
}
