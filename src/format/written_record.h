// The walk's fast way through a system error record as the writers lay it
// out; every other shape is left to the general parse of
// error_log_records.h, which gives the same answers for the records this
// one accepts.
#ifndef TORIN_LOG_FORMAT_WRITTEN_RECORD_H
#define TORIN_LOG_FORMAT_WRITTEN_RECORD_H

#include <cstddef>

#include "format/error_log_records.h"

namespace torin_log {

// The last writers' stamp a walk judged: records of one second share their
// stamp, so its 20 bytes are judged once. Belongs to one walk.
struct StampMemo {
    char stamp[20];
    bool passes = false;
    bool known = false;
};

// The time-stamp line, then the nine labelled lines in order, each value on
// its own line, then the next record's time-stamp line or the end of the
// bytes (when `at_end`: `available` bytes from `text` are all there are).
// Reads the keys into `keys` and the record's length; false for any
// other shape (not enough bytes, another line, a label missing), which the
// general parse then reads. `memo` is the walk's own.
bool ReadWrittenRecord(const char* text, size_t available, bool at_end, StampMemo* memo,
                       ErrorKeys* keys, size_t* length);

// One record of ReadWrittenRecords: where it begins (from its `text`) and,
// for a system error record, its keys.
struct WrittenEntry {
    size_t start;
    bool sys_error;
    ErrorKeys keys;
};

// Reads the records that follow one another from `text` in the writers'
// layouts, at most `capacity`: system error records as ReadWrittenRecord
// reads them, and records whose lines after the time-stamp line all begin
// with a tab (business error records), which hold no system error record.
// Stops at the first record of another shape, and where fewer than
// kRecordKeep bytes are left unless `at_end`, so that each record is read
// with the bytes a walk gives one record. Returns how many records it read;
// `*consumed` is their length together.
size_t ReadWrittenRecords(const char* text, size_t available, bool at_end, StampMemo* memo,
                          WrittenEntry* entries, size_t capacity, size_t* consumed);

}  // namespace torin_log

#endif
