// The few file-system calls of the service itself.
#ifndef TORIN_LOG_PLATFORM_FILE_SYSTEM_H
#define TORIN_LOG_PLATFORM_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace torin_log::platform {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The default log directory below the working directory, with separators:
// "/log/".
inline constexpr char kLogDirectory[] = {kPathSeparator, 'l', 'o', 'g', kPathSeparator, '\0'};

// True when `path` does not depend on the working directory: it begins with
// "/" (on Windows also with a backslash, or a drive letter, ":" and either
// separator).
bool IsAbsolutePath(const char* path);

// Writes the current working directory into `buffer` (at most `capacity` - 1
// characters and a NUL). False when it does not fit or cannot be read; the
// buffer then holds "".
bool CurrentDirectory(char* buffer, size_t capacity);

// Opens `path` for reading and appending ("ab+"), creating it with the
// permission bits `mode` (less the process's umask) when it is missing; the
// descriptor is not inherited by child processes. On Windows `mode` is not
// used: a new file takes the ACL of its directory. Null on failure.
FILE* OpenForAppending(const char* path, uint32_t mode);
// Creates the directory `path` with the permission bits `mode` (less the
// umask; on Windows it takes its parent's ACL). True when it was created.
bool MakeDirectory(const char* path, uint32_t mode);

// Deletes the file at `path`; true when it was deleted.
bool RemoveFile(const char* path);

// The id of this process.
int CurrentProcessId();

// 64-bit positioning of a stdio stream, so that files past 2 GiB keep true
// positions. `whence` is SEEK_SET, SEEK_CUR or SEEK_END; true on success.
bool SeekStream(FILE* stream, int64_t offset, int whence);
// The stream's position, or -1 when it cannot be told.
int64_t StreamPosition(FILE* stream);

}  // namespace torin_log::platform

#endif
