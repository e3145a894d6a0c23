/*
 * Each function checks its pointer arguments first, so a null buffer, path or stream comes back as
 * false, null or -1 and never reaches the system call. The functions keep no state of their own.
 */
#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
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

FILE* OpenForAppending(const char* path, uint32_t mode) {
    if (path == nullptr) return nullptr;
    // O_APPEND makes the kernel put each write at the end of the file, wherever the position
    // points. The process's umask still narrows the mode of a new file: 0666 under umask 022 gives
    // 0644.
    const int descriptor = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                                static_cast<mode_t>(mode & 07777));
    if (descriptor < 0) return nullptr;
    // Once this succeeds the stream owns the descriptor, and fclose closes both; only the failure
    // path closes it here.
    FILE* stream = fdopen(descriptor, "ab+");
    if (stream == nullptr) {
        const int error = errno;  // the caller reports why the open failed
        close(descriptor);
        errno = error;
    }
    return stream;
}

bool MakeDirectory(const char* path, uint32_t mode) {
    return path != nullptr && mkdir(path, static_cast<mode_t>(mode & 07777)) == 0;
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
