/*
 * Builds the six log-file objects, hands them to the writers through atomic pointers, and deletes
 * them with the set. CreateFiles leaves ownership with its caller until PublishFiles stores the
 * pointers, since the destructor deletes only what was published. SetFilePrefix keeps the current
 * prefix and a newest-first list of those used.
 */
#include "files/log_file_set.h"

#include <cstring>
#include <new>
#include <string>

namespace torin_log {

LogFileSet::~LogFileSet() {
    delete log_file.exchange(nullptr);
    delete biz_file.exchange(nullptr);
    delete bin_file.exchange(nullptr);
    delete bizx_file.exchange(nullptr);
    delete err_file.exchange(nullptr);
    delete warning_file.exchange(nullptr);
}

LogFileSet::NewFiles LogFileSet::CreateFiles() {
    NewFiles files;
    files.bizx = new (std::nothrow) CBaseLogFile;
    files.bin = new (std::nothrow) CLogFile;
    files.log = new (std::nothrow) CBaseLogFile;
    files.biz = new (std::nothrow) CBizLogFile;
    files.warning = new (std::nothrow) CLogFile;
    files.err = new (std::nothrow) CLogFile;
    return files;
}

void LogFileSet::PublishFiles(const NewFiles& files) {
    // Pairs with the acquire load in FileOfKind: a writer that sees a pointer also sees the object
    // fully constructed.
    constexpr auto kPublish = std::memory_order_release;
    bizx_file.store(files.bizx, kPublish);
    bin_file.store(files.bin, kPublish);
    log_file.store(files.log, kPublish);
    biz_file.store(files.biz, kPublish);
    warning_file.store(files.warning, kPublish);
    err_file.store(files.err, kPublish);
}

size_t LogFileSet::GroupLocks(GroupLock* (&locks)[kGroupCount]) const {
    size_t count = 0;
    for (int kind : {kKindLog, kKindBiz, kKindBizx}) {
        CLogFile* main = FileOfKind(kind);
        // A missing object leaves no gap; entries past the returned count are not written.
        if (main != nullptr) locks[count++] = &main->group_lock;
    }
    return count;
}

void LogFileSet::SetFilePrefix(const char* prefix) {
    file_prefix.Set(prefix);
    // A line feed would split into two entries of the list, so such a prefix becomes current
    // without being listed.
    if (prefix == nullptr || std::strchr(prefix, '\n') != nullptr) return;
    try {
        // The newest first; a prefix used before keeps its place.
        std::string used = std::string(prefix) + "\n";
        // Counts the new prefix itself, so at most 15 earlier ones follow it and a 17th prefix
        // pushes out the oldest.
        int count = 1;
        for (const char* line = used_prefixes.GetOrEmpty(); *line != '\0';) {
            const char* end = std::strchr(line, '\n');
            if (end == nullptr) break;
            const std::string name(line, static_cast<size_t>(end - line));
            if (name == prefix) return;
            if (count < kMaxUsedPrefixes) {
                used += name + "\n";
                ++count;
            }
            line = end + 1;
        }
        used_prefixes.Set(used.c_str());
    } catch (const std::bad_alloc&) {
        // The earlier prefixes are kept as they were.
    }
}

}  // namespace torin_log
