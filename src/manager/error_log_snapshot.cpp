#include "manager/error_log_snapshot.h"

#include <cstdio>
#include <cstring>

#include "files/file_name.h"
#include "manager/log_manager.h"
#include "platform/file_system.h"
#include "plugin/log_service.h"
#include "records/local_time.h"

namespace torin_log {

namespace {

void CopyDate(const char* name, ErrorLogSnapshot* snapshot) {
    const size_t length = strnlen(name, kErrorLogDateLength);
    std::memcpy(snapshot->date, name, length);
    snapshot->date[length] = '\0';
}

// The name the error writers will give the error log when they first write
// to it now: date mode, today's name; piece mode, the piece they continue
// (the newest one the start-up scan found). "" in date mode with pieces,
// where that name holds the time of the first write. Called under the lock
// of biz_file, which guards the naming state.
void ComingErrorLogName(CLog& log, char (&name)[kFileNameCapacity]) {
    name[0] = '\0';
    const char* prefix = log.manager->file_prefix.GetOrEmpty();
    if (log.total_file_size.load(std::memory_order_relaxed) != 0) {
        uint32_t piece = log.sequence[kKindBiz];
        FormatPieceName(name, sizeof(name), prefix, piece == kNoPieceNumber ? 0 : piece, kKindBiz);
        return;
    }
    if (log.manager->is_piece.load(std::memory_order_relaxed)) return;
    const LocalTimeNow& now = CurrentLocalTime();
    if (now.converted) FormatDateName(name, sizeof(name), now.local, prefix, kKindBiz);
}

// Opens the error log `name` of the log directory for reading, when it is
// a regular file.
void OpenByName(const char* name, ErrorLogSnapshot* snapshot) {
    char path[kFileNameCapacity + 1024];
    char directory[1024];
    if (name[0] == '\0' || !platform::CurrentDirectory(directory, sizeof(directory))) return;
    const int length =
        std::snprintf(path, sizeof(path), "%s%s%s", directory, platform::kLogDirectory, name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path)) return;
    if (!snapshot->file.Open(path) || !snapshot->file.Identify(&snapshot->identity) ||
        !snapshot->identity.regular) {
        snapshot->file.Close();
    }
}

}  // namespace

bool TakeErrorLogSnapshot(CLogManager& manager_object, ErrorLogSnapshot* snapshot) {
    CLogManager* manager = &manager_object;
    CLog* log = manager->owner;
    CBizLogFile* error_log =
        log != nullptr ? log->biz_file.load(std::memory_order_acquire) : nullptr;
    if (error_log == nullptr) {
        // Before start-up nothing can name the error log.
        CopyDate(manager->file_names[kKindBiz], snapshot);
        return true;
    }
    if (error_log->mutex == nullptr) return false;
    char name[kFileNameCapacity];
    {
        TORIN2::CAutoMutex lock(error_log->mutex);
        CopyDate(manager->file_names[kKindBiz], snapshot);
        if (error_log->stream != nullptr) {
            if (!snapshot->file.OpenSameAs(error_log->stream) ||
                !snapshot->file.Identify(&snapshot->identity)) {
                snapshot->file.Close();
                return true;
            }
            if (error_log->written != nullptr &&
                error_log->written_opening == error_log->open_count) {
                const WrittenRecords& written = *error_log->written;
                snapshot->written = error_log->written;
                snapshot->written_count = written.count();
                snapshot->written_end = written.end();
                snapshot->written_lost = written.lost();
                snapshot->cut_count = written.cut_count();
            }
            return true;
        }
        ComingErrorLogName(*log, name);
    }
    // Not open yet: nothing of this process is in it, and the writers that
    // open it meanwhile only append.
    OpenByName(name, snapshot);
    if (snapshot->readable()) CopyDate(name, snapshot);
    return true;
}

bool SnapshotOfPath(const char* path, ErrorLogSnapshot* snapshot) {
    if (!snapshot->file.Open(path) || !snapshot->file.Identify(&snapshot->identity)) {
        snapshot->file.Close();
        return false;
    }
    return true;
}

}  // namespace torin_log
