// The file-ready check run before every write into a log file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/log_directory.h"
#include "files/log_file_set.h"
#include "platform/local_time.h"

namespace torin_log {

namespace {

[[noreturn]] void EndProcessForFirstFile(const char* path, const char* working_directory) {
    std::printf(
        "ERROR:CREAT LOG FILE[%s] FAILED!!PATH[%s] MAY NOT HAVE PERMISSION TO WRITE!!PLEASE USE "
        "COMMAND \"chown\" FIRST!!\n",
        path, working_directory);
    std::fflush(stdout);
    // A start-up that cannot log is a failure, and the host's supervisor
    // must see it as one.
    std::exit(EXIT_FAILURE);
}

}  // namespace

bool LogFileSet::PrepareFileAnew(int kind, CLogFile& file_object, bool full,
                                 BeforeFileChange* before_change) {
    CLogFile* file = &file_object;
    // A file whose open failed is tried again at its next record under the same
    // name: a failure that has passed (a directory in the way, no descriptor
    // left) must not silence the kind until the next day, or for good in
    // piece mode, where a closed file never rolls over.
    if (!ComposeFileName(kind, full, before_change) && file->GetPath() != nullptr) return true;

    const uint32_t file_mode = limits_.file_mode.load(std::memory_order_relaxed);
    LogDirectoryPath path;
    bool built = path.Build(file_names_[kind], file_mode);
    if (!built) {
        // No usable path: the kind's file counts as not opened, so nothing is
        // written into a file that no longer has the current name.
        if (before_change != nullptr) before_change->BeforeChange();
        file->Close();
    } else {
        const char* current = file->GetPath();
        if (current == nullptr || std::strcmp(current, path.text()) != 0) {
            if (before_change != nullptr) before_change->BeforeChange();
            file->Close();
            file->SetCreateMode(file_mode);
            file->Open(path.text());
        }
    }
    if (!built || file->GetPath() == nullptr) {
        if (first_open_pending.load())
            EndProcessForFirstFile(path.text(), path.working_directory());
        return false;
    }
    first_open_pending.store(false);
    return true;
}

}  // namespace torin_log
