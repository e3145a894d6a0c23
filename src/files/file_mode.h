// The permission bits of the files the service creates ("file_mode") and of
// the log directory it creates for them. Only the owner writes; the group
// (an operator's, or a shipper's) may read; others get nothing.
#ifndef TORIN_LOG_FILES_FILE_MODE_H
#define TORIN_LOG_FILES_FILE_MODE_H

#include <cstdint>

namespace torin_log {

inline constexpr uint32_t kDefaultFileMode = 0640;

// The bits of `text`, octal digits ("0640", "640", "0600") worth at most
// 0777; false, `*mode` unchanged, for anything else.
bool ReadFileMode(const char* text, uint32_t* mode);

// The directory's bits for files of `file_mode`: the same bits, with the
// search bit of each class that may read (0640 gives 0750).
constexpr uint32_t DirectoryModeFor(uint32_t file_mode) {
    return file_mode | ((file_mode & 0444) >> 2);
}

}  // namespace torin_log

#endif
