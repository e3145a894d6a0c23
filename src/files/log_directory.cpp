/*
 * Turns the configured log directory into the paths log files are opened under. One shared setting
 * holds the directory, and each composition takes a fresh reading of it, so a change affects later
 * paths but not those already built. Building a file path composes the directory, creates it if
 * missing, then appends the name.
 */
#include "files/log_directory.h"

#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "torin_os/os.h"

namespace torin_log {

namespace {

AtomicText log_directory_setting;

bool EndsWithSeparator(const char* text) {
    const size_t length = std::strlen(text);
    return length > 0 && (text[length - 1] == '/' || text[length - 1] == platform::kPathSeparator);
}

}  // namespace

void SetLogDirectory(const char* directory) {
    // Empty text is stored as null, so ComposeLogDirectory tests only for null to choose the
    // default.
    log_directory_setting.Set(directory != nullptr && directory[0] != '\0' ? directory : nullptr);
}

AtomicText& LogDirectorySetting() {
    return log_directory_setting;
}

bool ComposeLogDirectory(char* path, size_t capacity, char* base, size_t base_capacity) {
    if (path == nullptr || capacity == 0) return false;
    path[0] = '\0';
    if (base != nullptr && base_capacity > 0) base[0] = '\0';
    const AtomicText::Reading reading(log_directory_setting);
    const char* directory = reading.get() != nullptr ? reading.get() : kDefaultLogDirectory;
    // "logs" gains a separator and "logs/" gains nothing, so a name can follow directly.
    const char closing[2] = {EndsWithSeparator(directory) ? '\0' : platform::kPathSeparator, '\0'};
    int length = -1;
    if (platform::IsAbsolutePath(directory)) {
        length = std::snprintf(path, capacity, "%s%s", directory, closing);
        if (base != nullptr && base_capacity > 0)
            std::snprintf(base, base_capacity, "%s", directory);
    } else {
        // Without the working directory the path would point at the root's
        // log directory: nothing is opened or deleted then.
        char working_directory[kLogPathCapacity - 1];
        if (!platform::CurrentDirectory(working_directory, sizeof(working_directory))) return false;
        length = std::snprintf(path, capacity, "%s%c%s%s", working_directory,
                               platform::kPathSeparator, directory, closing);
        if (base != nullptr && base_capacity > 0)
            std::snprintf(base, base_capacity, "%s", working_directory);
    }
    // snprintf returns the untruncated length without the terminator: with capacity 1024, 1023
    // fits and 1024 means a cut path.
    return length >= 0 && static_cast<size_t>(length) < capacity;
}

bool CreateLogDirectory(const char* path, uint32_t file_mode) {
    if (TORIN2::IsDir(path)) return true;
    // Another thread or process may create the directory after the first check, making
    // MakeDirectory fail; the second check still counts that as success.
    return platform::MakeDirectory(path, DirectoryModeFor(file_mode)) || TORIN2::IsDir(path);
}

bool LogDirectoryPath::Build(const char* name, uint32_t file_mode) {
    path_[0] = '\0';
    if (!ComposeLogDirectory(path_, sizeof(path_), working_directory_, sizeof(working_directory_)))
        return false;
    CreateLogDirectory(path_, file_mode);
    size_t directory_length = std::strlen(path_);
    int added = std::snprintf(path_ + directory_length, sizeof(path_) - directory_length, "%s",
                              name != nullptr ? name : "");
    // After 1000 directory characters 24 bytes remain, so a 23-character name fits and a longer
    // one returns false.
    return added >= 0 && static_cast<size_t>(added) < sizeof(path_) - directory_length;
}

}  // namespace torin_log
