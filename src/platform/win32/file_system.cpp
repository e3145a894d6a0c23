/*
 * Passes file operations to the ANSI Win32 calls and the C runtime's 64-bit stream calls, after
 * turning null arguments into failure values. The permission modes are ignored, so new files and
 * directories get the system's default security.
 */
#include "platform/file_system.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace torin_log::platform {

bool CurrentDirectory(char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return false;
    DWORD limit = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    // The length without the NUL when it fits, else the size it would need.
    DWORD length = GetCurrentDirectoryA(limit, buffer);
    // With a limit of 10, a nine-character directory returns 9 and passes; a ten-character one
    // returns 11, the size needed, and fails.
    if (length == 0 || length >= limit) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool IsAbsolutePath(const char* path) {
    if (path == nullptr) return false;
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (separator(path[0])) return true;
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    // "C:\logs" passes, while "C:logs" fails because it depends on the drive's current directory.
    // The tests stop at the first mismatch, so a short string is not read past its NUL.
    return letter && path[1] == ':' && separator(path[2]);
}

FILE* OpenForAppending(const char* path, uint32_t) {
    // N: the handle is not inherited by the processes the host starts.
    return path != nullptr ? std::fopen(path, "ab+N") : nullptr;
}

bool MakeDirectory(const char* path, uint32_t) {
    return path != nullptr && CreateDirectoryA(path, nullptr) != 0;
}

bool RemoveFile(const char* path) {
    return path != nullptr && DeleteFileA(path) != 0;
}

int CurrentProcessId() {
    return static_cast<int>(GetCurrentProcessId());
}

bool SeekStream(FILE* stream, int64_t offset, int whence) {
    return stream != nullptr && _fseeki64(stream, offset, whence) == 0;
}

int64_t StreamPosition(FILE* stream) {
    if (stream == nullptr) return -1;
    return _ftelli64(stream);
}

}  // namespace torin_log::platform
