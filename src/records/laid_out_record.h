// A record laid out before the lock of its group is taken (catalogue events
// and business exceptions), into the writer's own buffer, and written into
// the main log (with its copies) or the business exception log by the group
// commit. It is laid out with a placeholder time-stamp line of
// kTimeStampLength bytes; under the lock, once its file is ready, the
// record's own time stamp takes the placeholder's place.
#ifndef TORIN_LOG_RECORDS_LAID_OUT_RECORD_H
#define TORIN_LOG_RECORDS_LAID_OUT_RECORD_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/group_commit.h"
#include "records/level_counters.h"
#include "records/record_writer.h"

namespace torin_log {

class LaidOutRecord final : public QueuedRecord {
  public:
    // A record of file kind `kind`: kKindLog (copied by `level`, see
    // WriteStep::WriteToMainLog) or kKindBizx. With `counters`, the record
    // counts as an event of `level` once its file is ready.
    LaidOutRecord(CLogFile& file, int kind, int32_t level, LevelCounters* counters)
        : file_(file), kind_(kind), level_(level), counters_(counters) {}

    // The time-stamp line to lay the record out with.
    static std::string_view Placeholder();

    // The file the record goes to.
    CLogFile& file() const { return file_; }
    char* buffer() { return buffer_; }
    static constexpr size_t capacity() { return kEventBufferSize; }
    // The record's length; `status`, when not 1, is the result of a record
    // that is refused (3007) once its file is ready, and nothing is written.
    void Set(size_t length, int status = torin::kWriteOk) {
        length_ = length;
        status_ = status;
    }

    RecordResults WriteUnderLock(WriteStep& step) override;
    void Prefetch() const override {
        for (size_t at = 0; at < length_; at += 64) __builtin_prefetch(buffer_ + at);
    }

  private:
    // Puts the record's time stamp in place of the placeholder. A line of
    // another length (a year past 9999) is spliced in, and a record that
    // then grows past the buffer loses its end but keeps a final line feed.
    void FillTimeStamp(std::string_view time_stamp);

    CLogFile& file_;
    const int kind_;
    const int32_t level_;
    LevelCounters* const counters_;
    int status_ = torin::kWriteOk;
    size_t length_ = 0;
    char buffer_[kEventBufferSize];
};

}  // namespace torin_log

#endif
