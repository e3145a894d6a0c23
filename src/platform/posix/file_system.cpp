#include "platform/file_system.h"

#include <sys/types.h>
#include <unistd.h>

namespace torin_log::platform {

bool CurrentDirectory(char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return false;
    if (getcwd(buffer, capacity) == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool IsAbsolutePath(const char* path) {
    return path != nullptr && path[0] == '/';
}

bool RemoveFile(const char* path) {
    return path != nullptr && unlink(path) == 0;
}

int CurrentProcessId() {
    return static_cast<int>(getpid());
}

bool SeekStream(FILE* stream, int64_t offset, int whence) {
    return stream != nullptr && fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

int64_t StreamPosition(FILE* stream) {
    if (stream == nullptr) return -1;
    return static_cast<int64_t>(ftello(stream));
}

}  // namespace torin_log::platform
