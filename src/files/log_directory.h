// The path of a file in the log directory: the current working directory,
// then "/log/" ("\log\" on Windows), then the file name.
#ifndef TORIN_LOG_FILES_LOG_DIRECTORY_H
#define TORIN_LOG_FILES_LOG_DIRECTORY_H

#include <cstddef>
#include <cstdint>

#include "files/file_mode.h"

namespace torin_log {

// Longest path of a log file, terminator included.
inline constexpr size_t kLogPathCapacity = 1024;

// Creates the directory `path` when it is missing, with the permission bits
// of DirectoryModeFor(file_mode). True when it is there afterwards.
bool CreateLogDirectory(const char* path, uint32_t file_mode);

class LogDirectoryPath {
  public:
    // Reads the working directory afresh, creates its log directory when it
    // is missing, and appends `name`. False, with text() holding what could
    // be built, when the working directory cannot be read or the path does
    // not fit: the caller must not use a cut path.
    // A created directory gets the bits of DirectoryModeFor(file_mode).
    bool Build(const char* name, uint32_t file_mode);
    // The full path (or as much of it as was built).
    const char* text() const { return path_; }
    // The working directory it was built from ("" when unreadable).
    const char* working_directory() const { return working_directory_; }

  private:
    char working_directory_[kLogPathCapacity - 1] = {};
    char path_[kLogPathCapacity] = {};
};

}  // namespace torin_log

#endif
