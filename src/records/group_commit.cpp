#include "records/group_commit.h"

namespace torin_log {

namespace {

// A holder writes at most this many records for others at a time; the rest
// wait for the next holder.
constexpr size_t kMaxBatch = 64;

}  // namespace

void WriteBatch(CLog& log, QueuedRecord* const* records, size_t count) {
    BatchFiles files;
    for (size_t i = 0; i < count; ++i) {
        QueuedRecord& record = *records[i];
        record.cut_ = false;
        WriteStep step(log, files, &record.cut_);
        record.results_ = record.WriteUnderLock(step);
    }
    files.FlushAll();
    for (size_t i = 0; i < count; ++i) {
        QueuedRecord& record = *records[i];
        record.result_ = record.cut_ ? record.results_.cut : record.results_.whole;
    }
}

int CommitRecord(CLog& log, CLogFile& group_file, QueuedRecord& record) {
    GroupLock& lock = group_file.group_lock;
    // Joining returns false once another holder wrote the record.
    if (!lock.TryAcquire() && !lock.Join(record)) return record.result_;
    QueuedRecord* batch[kMaxBatch];
    size_t count = 0;
    batch[count++] = &record;
    // Without contention the queue is empty (a load, no atomic operation),
    // and the record goes alone.
    while (count < kMaxBatch) {
        GroupLock::Waiter* queued = lock.TakeQueued();
        if (queued == nullptr) break;
        batch[count++] = static_cast<QueuedRecord*>(queued);
        batch[count - 1]->Prefetch();
    }
    WriteBatch(log, batch, count);
    const int result = record.result_;
    lock.Release();
    for (size_t i = 1; i < count; ++i) GroupLock::Complete(*batch[i]);
    return result;
}

}  // namespace torin_log
