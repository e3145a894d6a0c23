// The log directory and the path of a file in it. The directory is the
// "log_dir" argument: an absolute path as it is, a relative one below the
// working directory, which is read afresh at every use; "log" when none is
// given. Paths end in the separator ("/" or "\").
#ifndef TORIN_LOG_FILES_LOG_DIRECTORY_H
#define TORIN_LOG_FILES_LOG_DIRECTORY_H

#include <cstddef>
#include <cstdint>

#include "files/file_mode.h"

#include "platform/atomic_text.h"

namespace torin_log {

// Longest path of a log file, terminator included.
inline constexpr size_t kLogPathCapacity = 1024;
inline constexpr char kDefaultLogDirectory[] = "log";

// Sets the log directory for every later path (null or "" gives "log").
// Writers, the start-up scan and the queries read it beside the change.
void SetLogDirectory(const char* directory);
// The setting itself, for the fork guard (none means "log").
AtomicText& LogDirectorySetting();

// The log directory with its closing separator into `path`. `base`, when
// given, receives the directory it was found from: the working directory,
// or the configured directory itself when that is absolute. False when the
// working directory cannot be read or the path does not fit; the caller
// must not use a cut path.
bool ComposeLogDirectory(char* path, size_t capacity, char* base = nullptr,
                         size_t base_capacity = 0);

// Creates the directory `path` when it is missing, with the permission bits
// of DirectoryModeFor(file_mode). True when it is there afterwards.
bool CreateLogDirectory(const char* path, uint32_t file_mode);

class LogDirectoryPath {
  public:
    // Composes the log directory, creates it when it is missing, and
    // appends `name`. False, with text() holding what could be built, when
    // the directory cannot be composed or the path does not fit: the caller
    // must not use a cut path.
    // A created directory gets the bits of DirectoryModeFor(file_mode).
    bool Build(const char* name, uint32_t file_mode);
    // The full path (or as much of it as was built).
    const char* text() const { return path_; }
    // The directory it was found from (see ComposeLogDirectory; "" when the
    // working directory was needed and unreadable).
    const char* working_directory() const { return working_directory_; }

  private:
    char working_directory_[kLogPathCapacity - 1] = {};
    char path_[kLogPathCapacity] = {};
};

}  // namespace torin_log

#endif
