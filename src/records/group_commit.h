// Group commit: every record goes to its files under the lock of its file
// group (GroupLock, files/group_lock.h), but a writer that finds the lock
// taken does not wait for its own turn at the file. It queues its record;
// the thread that holds the lock takes the queued records, in the order they
// came, and writes them with its own: each file's share of the batch in one
// write call. It then writes, in one more batch, the records that came
// meanwhile, and hands the lock to the first of any later ones. A writer's call returns only once
// its record has reached the operating system, with the result it would have had alone: a record
// wholly written succeeds, the one a short write cut and those after it get
// their short-write result. Without contention a record goes alone, in one
// write call, and costs no more than the lock.
//
// Records are laid out before the lock is taken; what needs the lock (the
// date and size checks, the time stamp, the packet of an error record, the
// counters) happens in WriteUnderLock, on the thread that holds the lock.
#ifndef TORIN_LOG_RECORDS_GROUP_COMMIT_H
#define TORIN_LOG_RECORDS_GROUP_COMMIT_H

#include <cstddef>

#include "files/group_lock.h"
#include "records/write_step.h"

namespace torin_log {

// A record's result when all its bytes reach the system, and when they do
// not.
struct RecordResults {
    int whole;
    int cut;
};

class QueuedRecord : public GroupLock::Waiter {
  public:
    QueuedRecord() : GroupLock::Waiter(true) {}

    // Under the lock, on the holder's thread, while the record's writer
    // waits: makes the files ready and hands the record's bytes to them
    // through `step`. The writer's own arguments stay valid meanwhile.
    virtual RecordResults WriteUnderLock(WriteStep& step) = 0;
    // Asks for the record's bytes to be brought into the cache of the thread
    // that will write them, before their turn.
    virtual void Prefetch() const {}
    // The record's result, once it was written.
    int result() const { return result_; }

  protected:
    ~QueuedRecord() = default;

  private:
    friend int CommitRecord(LogFileSet& files, const RecordOptions& options, CLogFile& group_file,
                            QueuedRecord& record);
    friend void WriteBatch(LogFileSet& files, const RecordOptions& options,
                           QueuedRecord* const* records, size_t count);
    RecordResults results_{0, 0};
    bool cut_ = false;
    int result_ = 0;
};

// Writes `record` under the lock of the group whose main file is
// `group_file` (log_file, biz_file or bizx_file), alone or in a batch;
// returns the record's result once its bytes have reached the system.
int CommitRecord(LogFileSet& files, const RecordOptions& options, CLogFile& group_file,
                 QueuedRecord& record);

// Runs the records' WriteUnderLock in order, flushes their files and sets
// each record's result. Called under the group's lock.
void WriteBatch(LogFileSet& files, const RecordOptions& options, QueuedRecord* const* records,
                size_t count);

}  // namespace torin_log

#endif
