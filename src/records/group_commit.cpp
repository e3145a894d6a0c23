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
    ErrorBatch errors(files);
    for (size_t i = 0; i < count; ++i) {
        QueuedRecord& record = *records[i];
        record.cut_ = false;
        WriteStep step(files, options, batch, errors, &record.cut_, count == 1);
        record.results_ = record.WriteUnderLock(step);
    }
    errors.WriteKept();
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

namespace {

// The holder's hold on the lock and on the records it took: whatever way the
// holder leaves, every record it took is completed (those not written with
// the result of a record that was not written) and the lock given back, so
// no writer waits for ever on a holder that is gone.
class HeldGroup {
  public:
    HeldGroup(GroupLock& lock, QueuedRecord* const* batch) : lock_(lock), batch_(batch) {}
    ~HeldGroup() {
        if (held_) lock_.Release();
        CompleteUpTo(taken_);
    }
    HeldGroup(const HeldGroup&) = delete;
    HeldGroup& operator=(const HeldGroup&) = delete;

    // The records in the batch so far, the holder's own first.
    void Took(size_t count) { taken_ = count; }
    // Lets the writers of the batch's records up to `end` go on.
    void CompleteUpTo(size_t end) {
        for (; completed_ < end; ++completed_) GroupLock::Complete(*batch_[completed_]);
    }
    void Release() {
        held_ = false;
        lock_.Release();
    }

  private:
    GroupLock& lock_;
    QueuedRecord* const* batch_;
    bool held_ = true;
    size_t completed_ = 1;  // the holder's own record needs no completion
    size_t taken_ = 1;
};

}  // namespace

int CommitRecord(LogFileSet& files, const RecordOptions& options, CLogFile& group_file,
                 QueuedRecord& record) {
    GroupLock& lock = group_file.group_lock;
    // Joining returns false once another holder wrote the record.
    if (!lock.TryAcquire() && !lock.Join(record)) return record.result_;
    QueuedRecord* batch[kMaxBatch];
    batch[0] = &record;
    HeldGroup held(lock, batch);
    // Without contention the queue is empty (a load, no atomic operation),
    // and the record goes alone.
    const size_t count = TakeQueuedRecords(lock, batch, 1);
    held.Took(count);
    WriteBatch(files, options, batch, count);
    const int result = record.result_;
    // The records that came meanwhile go in one more batch of this thread,
    // which is running, where handing the lock on would wait for another
    // thread to get going; later ones wait for the next holder.
    const size_t served = TakeQueuedRecords(lock, batch, count);
    held.Took(served);
    held.CompleteUpTo(count);
    if (served > count) WriteBatch(files, options, batch + count, served - count);
    held.Release();
    held.CompleteUpTo(served);
    return result;
}

}  // namespace torin_log
