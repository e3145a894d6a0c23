// The host's process facilities on Windows.
#include <windows.h>

#include <cstdlib>

#include "host_platform.h"

namespace torin_host {

std::string ProgramDirectory() {
    char self[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof(self));
    if (length == 0 || length > MAX_PATH) return "";
    std::string path(self, length);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

void UnsetEnvironmentVariable(const char* name) {
    _putenv_s(name, "");  // an empty value removes the variable
}

}  // namespace torin_host
