#include "query/error_log_snapshot.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "files/file_name.h"
#include "files/log_directory.h"
#include "files/log_file_set.h"
#include "platform/file_system.h"

namespace torin_log {

namespace {

void CopyDate(const char* name, ErrorLogSnapshot* snapshot) {
    const size_t length = strnlen(name, kErrorLogDateLength);
    std::memcpy(snapshot->date, name, length);
    snapshot->date[length] = '\0';
}

// Opens the error log `name` of the log directory for reading, when it is
// a regular file.
void OpenByName(const char* name, ErrorLogSnapshot* snapshot) {
    char path[kFileNameCapacity + 1024];
    char directory[kLogPathCapacity];
    if (name[0] == '\0' || !ComposeLogDirectory(directory, sizeof(directory))) return;
    const int length = std::snprintf(path, sizeof(path), "%s%s", directory, name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path)) return;
    auto file = std::make_shared<platform::ReadOnlyFile>();
    if (file->Open(path) && file->Identify(&snapshot->identity) && snapshot->identity.regular) {
        snapshot->file = std::move(file);
    }
}

// A writer stays inside a record for the few microseconds of its write
// calls. A query that meets one waits for it to finish (a few quick looks,
// then giving its core away, then short sleeps) rather than take the
// writers' lock: there the other writers would queue behind the query
// while it opens the file again. Only a writer held up for longer (a slow
// disk) sends the query to the lock, where it waits as well.
constexpr int kQuickLooks = 4;
constexpr auto kYielding = std::chrono::microseconds(100);
constexpr auto kSleep = std::chrono::microseconds(50);
constexpr auto kWriterWait = std::chrono::milliseconds(10);

// The snapshot from the published state, when `source` holds the file the
// writers have open: the state and the size are read between two looks at
// the sequence number; a writer in between means another try.
bool TakeWithoutLock(const CBizLogFile& error_log, const SnapshotSource& source,
                     ErrorLogSnapshot* snapshot) {
    if (source.error_log != &error_log || source.file == nullptr) return false;
    const CBizLogFile::Published& published = error_log.GetPublished();
    using Clock = std::chrono::steady_clock;
    Clock::time_point waiting_since;
    for (int attempt = 0;; ++attempt) {
        if (attempt == kQuickLooks) {
            waiting_since = Clock::now();
        } else if (attempt > kQuickLooks) {
            const Clock::duration waited = Clock::now() - waiting_since;
            if (waited > kWriterWait) return false;
            if (waited < kYielding) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(kSleep);
            }
        }
        const uint32_t before = published.sequence.load(std::memory_order_acquire);
        if (before % 2 != 0) continue;
        // Acquire loads: the second look at the sequence number cannot move
        // before them, and the entries below `count` are visible.
        if (published.opening.load(std::memory_order_acquire) != source.opening ||
            published.index.load(std::memory_order_acquire) != source.written.get()) {
            return false;
        }
        const size_t count = published.count.load(std::memory_order_acquire);
        const uint64_t end = published.end.load(std::memory_order_acquire);
        const bool lost = published.lost.load(std::memory_order_acquire);
        const size_t cuts = published.cuts.load(std::memory_order_acquire);
        platform::FileIdentity identity = source.identity;
        // Size and change time as they are now.
        if (!source.file->Identify(&identity)) return false;
        if (published.sequence.load(std::memory_order_relaxed) != before) continue;
        snapshot->file = source.file;
        snapshot->identity = identity;
        snapshot->written = source.written;
        snapshot->written_count = count;
        snapshot->written_end = end;
        snapshot->written_lost = lost;
        snapshot->cut_count = cuts;
        std::memcpy(snapshot->date, source.date, sizeof(snapshot->date));
        return true;
    }
}

}  // namespace

void TakeErrorLogSnapshot(LogFileSet& files, SnapshotSource* source, ErrorLogSnapshot* snapshot) {
    snapshot->index_capacity = files.limits().error_index_capacity();
    CBizLogFile* error_log = files.biz_file.load(std::memory_order_acquire);
    if (error_log == nullptr) {
        // Before start-up nothing can name the error log.
        CopyDate(files.FileName(kKindBiz), snapshot);
        return;
    }
    if (TakeWithoutLock(*error_log, *source, snapshot)) return;
    char name[kFileNameCapacity];
    {
        GroupLock::Holder lock(error_log->group_lock);
        // No writer is inside a record now: a kept descriptor of the file
        // they still have open serves at once, without opening it again
        // while they wait.
        if (TakeWithoutLock(*error_log, *source, snapshot)) return;
        CopyDate(files.FileName(kKindBiz), snapshot);
        *source = SnapshotSource();
        if (error_log->IsOpen()) {
            auto file = std::make_shared<platform::ReadOnlyFile>();
            if (!file->OpenSameAs(error_log->GetStream(), error_log->GetPath()) ||
                !file->Identify(&snapshot->identity)) {
                return;
            }
            snapshot->file = file;
            if (std::shared_ptr<WrittenRecords> index = error_log->IndexOfThisOpening()) {
                const WrittenRecords& written = *index;
                snapshot->written = std::move(index);
                snapshot->written_count = written.count();
                snapshot->written_end = written.end();
                snapshot->written_lost = written.lost();
                snapshot->cut_count = written.cut_count();
            }
            // Kept for the next queries while the writers keep this
            // opening and its index.
            const CBizLogFile::Published& published = error_log->GetPublished();
            if (published.opening.load(std::memory_order_relaxed) == error_log->GetOpenCount() &&
                published.index.load(std::memory_order_relaxed) == snapshot->written.get()) {
                source->error_log = error_log;
                source->opening = error_log->GetOpenCount();
                source->file = std::move(file);
                source->identity = snapshot->identity;
                source->written = snapshot->written;
                std::memcpy(source->date, snapshot->date, sizeof(source->date));
            }
            return;
        }
        files.ComingFileName(kKindBiz, name, sizeof(name));
    }
    // Not open yet: nothing of this process is in it, and the writers that
    // open it meanwhile only append.
    OpenByName(name, snapshot);
    if (snapshot->readable()) CopyDate(name, snapshot);
}

const platform::ReadOnlyFile& ErrorLogSnapshot::File() const {
    static const platform::ReadOnlyFile kClosed;
    return file != nullptr ? *file : kClosed;
}

}  // namespace torin_log
