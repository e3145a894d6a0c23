#include "records/group_commit.h"

namespace torin_log {

namespace {

// A holder writes at most this many records for others at a time; the rest
// wait for the next holder.
constexpr size_t kMaxBatch = 64;

}  // namespace

void WriteBatch(LogFileSet& files, const RecordOptions& options, QueuedRecord* const* records,
                size_t count) {
    BatchFiles batch;
    for (size_t i = 0; i < count; ++i) {
        QueuedRecord& record = *records[i];
        record.cut_ = false;
        WriteStep step(files, options, batch, &record.cut_);
        record.results_ = record.WriteUnderLock(step);
    }
    batch.FlushAll();
    for (size_t i = 0; i < count; ++i) {
        QueuedRecord& record = *records[i];
        record.result_ = record.cut_ ? record.results_.cut : record.results_.whole;
    }
}

namespace {

// Adds the queued records to `batch` (which holds `count`) up to kMaxBatch,
// asking for their bytes at once; the new count.
size_t TakeQueuedRecords(GroupLock& lock, QueuedRecord** batch, size_t count) {
    while (count < kMaxBatch) {
        GroupLock::Waiter* queued = lock.TakeQueued();
        if (queued == nullptr) break;
        batch[count] = static_cast<QueuedRecord*>(queued);
        batch[count++]->Prefetch();
    }
    return count;
}

}  // namespace

int CommitRecord(LogFileSet& files, const RecordOptions& options, CLogFile& group_file,
                 QueuedRecord& record) {
    GroupLock& lock = group_file.group_lock;
    // Joining returns false once another holder wrote the record.
    if (!lock.TryAcquire() && !lock.Join(record)) return record.result_;
    QueuedRecord* batch[kMaxBatch];
    batch[0] = &record;
    // Without contention the queue is empty (a load, no atomic operation),
    // and the record goes alone.
    const size_t count = TakeQueuedRecords(lock, batch, 1);
    WriteBatch(files, options, batch, count);
    const int result = record.result_;
    // The records that came meanwhile go in one more batch of this thread,
    // which is running, where handing the lock on would wait for another
    // thread to get going; later ones wait for the next holder.
    const size_t served = TakeQueuedRecords(lock, batch, count);
    for (size_t i = 1; i < count; ++i) GroupLock::Complete(*batch[i]);
    if (served > count) WriteBatch(files, options, batch + count, served - count);
    lock.Release();
    for (size_t i = count; i < served; ++i) GroupLock::Complete(*batch[i]);
    return result;
}

}  // namespace torin_log
