#include "files/log_directory.h"

#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "torin_os/os.h"

namespace torin_log {

bool LogDirectoryPath::Build(const char* name) {
    path_[0] = '\0';
    // Without the working directory the path would point at the root's log
    // directory: nothing is opened or deleted then.
    if (!platform::CurrentDirectory(working_directory_, sizeof(working_directory_))) return false;
    int length =
        std::snprintf(path_, sizeof(path_), "%s%s", working_directory_, platform::kLogDirectory);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path_)) return false;
    if (!TORIN2::IsDir(path_)) TORIN2::CreateDir(path_);
    size_t directory_length = static_cast<size_t>(length);
    int added = std::snprintf(path_ + directory_length, sizeof(path_) - directory_length, "%s",
                              name != nullptr ? name : "");
    return added >= 0 && static_cast<size_t>(added) < sizeof(path_) - directory_length;
}

}  // namespace torin_log
