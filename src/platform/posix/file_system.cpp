#include <unistd.h>

#include <cstdio>

#include "platform/file_system.h"

namespace torin_log::platform {

bool CurrentDirectory(char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return false;
    if (getcwd(buffer, capacity) == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool DeleteFile(const char* path) { return path != nullptr && unlink(path) == 0; }

int CurrentProcessId() { return static_cast<int>(getpid()); }

}  // namespace torin_log::platform
