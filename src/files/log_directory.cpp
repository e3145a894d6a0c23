#include "files/log_directory.h"

#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "torin_os/os.h"

namespace torin_log {

bool CreateLogDirectory(const char* path, uint32_t file_mode) {
    if (TORIN2::IsDir(path)) return true;
    return platform::MakeDirectory(path, DirectoryModeFor(file_mode)) || TORIN2::IsDir(path);
}

bool LogDirectoryPath::Build(const char* name, uint32_t file_mode) {
    path_[0] = '\0';
    // Without the working directory the path would point at the root's log
    // directory: nothing is opened or deleted then.
    if (!platform::CurrentDirectory(working_directory_, sizeof(working_directory_))) return false;
    int length =
        std::snprintf(path_, sizeof(path_), "%s%s", working_directory_, platform::kLogDirectory);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path_)) return false;
    CreateLogDirectory(path_, file_mode);
    size_t directory_length = static_cast<size_t>(length);
    int added = std::snprintf(path_ + directory_length, sizeof(path_) - directory_length, "%s",
                              name != nullptr ? name : "");
    return added >= 0 && static_cast<size_t>(added) < sizeof(path_) - directory_length;
}

}  // namespace torin_log
