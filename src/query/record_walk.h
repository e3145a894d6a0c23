// A walk over every record of a log file in file order, through the same
// FileWindow and record boundaries the error-log reader uses: a record
// begins at a line that passes the time-stamp check and runs to the next
// one. The walk reads up to the end it is given (the file's size when the
// caller looked).
#ifndef TORIN_LOG_QUERY_RECORD_WALK_H
#define TORIN_LOG_QUERY_RECORD_WALK_H

#include <cstdint>

#include "platform/read_file.h"
#include "query/record_bounds.h"

namespace torin_log {

// One record of the walk. `record` is valid only during the visit.
struct WalkedRecord {
    const RecordText* record;
    // Where the record ends (the next one begins, or the file ends); 0 when
    // the record is longer than kRecordTextLimit, which no writer produces:
    // its end is found only after the visit.
    uint64_t end;
    // The record's last byte is a line feed, as every whole record's is.
    bool ends_with_line_feed;
    // A system error record exactly as the writers lay it out, read the
    // error-log reader's fast way: its keys; null for any other record.
    const ErrorKeys* written_sys_error;
};

class RecordVisitor {
  public:
    virtual ~RecordVisitor() = default;
    // False stops the walk before the next record.
    virtual bool Visit(const WalkedRecord& record) = 0;
    // Bytes [from, to) before the first record that are no record.
    virtual void Unrecognised(uint64_t from, uint64_t to) = 0;
};

enum class WalkResult {
    kDone,       // every record up to the file's end was visited
    kStopped,    // the visitor stopped it
    kReadError,  // the file is not open
    kNoMemory,
};

// Visits the records of `file` that begin at `offset` or later, reading
// nothing at or past `file_end`, through `buffer` (kWindowCapacity bytes;
// null: one of its own). `*end` is where the walk stopped: the end of the
// bytes read, or the end of the last record visited when the visitor
// stopped it.
WalkResult WalkRecords(const platform::ReadOnlyFile& file, uint64_t file_end, uint64_t offset,
                       RecordVisitor& visitor, uint64_t* end, char* buffer = nullptr);

}  // namespace torin_log

#endif
