// The host's process facilities on Linux.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host_platform.h"

namespace torin_host {

std::string ProgramDirectory() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "";
    std::string path(self, static_cast<size_t>(length));
    // Keeps the last slash: "/opt/t/torin-host" gives "/opt/t/".
    return path.substr(0, path.rfind('/') + 1);
}

void UnsetEnvironmentVariable(const char* name) {
    unsetenv(name);
}

}  // namespace torin_host
