// Where the records of an error log begin and end inside a FileWindow: a
// record begins at a line that passes the time-stamp check
// (format/error_log_records.h) and runs up to the next such line, or to the
// end of the file.
#ifndef TORIN_LOG_QUERY_RECORD_BOUNDS_H
#define TORIN_LOG_QUERY_RECORD_BOUNDS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "format/error_log_records.h"
#include "platform/owned_text.h"
#include "query/error_log_window.h"

namespace torin_log {

// A walk reads the error log in blocks of this size; reading one record
// asks for this much at a time. The reader's window holds a block and a
// record.
inline constexpr size_t kWalkReadSize = size_t{1} << 20;
inline constexpr size_t kRecordReadSize = 8 * 1024;
inline constexpr size_t kWindowCapacity = kWalkReadSize + kRecordKeep;

// The buffer of a window, kWindowCapacity bytes; null when memory ran out.
using WindowBuffer = OwnedText;
inline WindowBuffer NewWindowBuffer() {
    return WindowBuffer(static_cast<char*>(std::malloc(kWindowCapacity)));
}

// Whether a record begins at `position` or later.
struct RecordStart {
    uint64_t position;  // where it begins; otherwise where the search stopped
    bool found;
};

// True when the line at `position` passes the time-stamp check.
bool TimeStampLineAt(FileWindow& window, uint64_t position);
// The first line start p with after < p <= stop that passes the time-stamp
// check. Not found: position is `stop`, or the end of the file when the
// file ends first.
RecordStart NextTimeStampLine(FileWindow& window, uint64_t after, uint64_t stop);
// The record at `offset` or, when none begins there, the next one.
RecordStart FirstRecordFrom(FileWindow& window, uint64_t offset);

// One record as it lies in the window.
struct RecordText {
    uint64_t start;
    const char* first_line;    // the time-stamp line, valid until the window moves
    size_t first_line_length;  // with its line feed, at most kLineLimit
    // The record's text from its first byte, at most kRecordTextLimit bytes;
    // empty when nothing follows the time-stamp line inside the record.
    const char* text;
    size_t length;
    RecordStart next;  // found: where the next record begins
};

// Reads the record at `start`. False when its first line does not pass the
// time-stamp check (which the caller may have done: `start_checked`).
bool ReadRecordText(FileWindow& window, uint64_t start, bool start_checked, RecordText* record);
// Where the next record after `record` begins, or the end of the file; may
// move the window, so the record's pointers are stale afterwards.
RecordStart FindRecordEnd(FileWindow& window, const RecordText& record);

}  // namespace torin_log

#endif
