// A window over the bytes of a log file, read at offsets through a
// descriptor of the reader's own in large blocks, never past the end the
// file had when the query took its snapshot. The error-log reader finds
// lines and labels in it with memchr instead of reading line by line.
#ifndef TORIN_LOG_QUERY_ERROR_LOG_WINDOW_H
#define TORIN_LOG_QUERY_ERROR_LOG_WINDOW_H

#include <cstddef>
#include <cstdint>

#include "platform/read_file.h"

namespace torin_log {

class FileWindow {
  public:
    // `buffer` of `capacity` bytes stays the caller's. Each read asks for at
    // least `read_size` bytes (a walk reads big blocks, a single record
    // less). Nothing at or past `file_end` is read: records written after
    // the snapshot belong to the next query, and a file that never ends (a
    // link to a device) cannot keep the reader busy for ever.
    FileWindow(const platform::ReadOnlyFile& file, uint64_t file_end, char* buffer, size_t capacity,
               size_t read_size);

    // Empties the window and places it at file offset `offset`. False when
    // the file is not open or there is no buffer.
    bool Start(uint64_t offset);

    // Makes the bytes [from, from + count) present, or as many of them as
    // the file holds, and returns how many bytes from `from` are present
    // (possibly more than `count`). `from` must lie in [base(), end()] and
    // `count` at most the capacity. Keeps the bytes from base() in place as
    // long as base() + capacity covers from + count; otherwise the window
    // moves to start at `from`.
    size_t Ensure(uint64_t from, size_t count);

    // Makes room so that later Ensure calls inside [from, from + span) keep
    // the bytes from `from` in place (span at most the capacity). Reads
    // nothing; `from` must lie in [base(), end()].
    void KeepFrom(uint64_t from, size_t span);

    // The byte at file offset `position` (base() <= position < end()).
    const char* At(uint64_t position) const { return buffer_ + (position - base_); }
    uint64_t base() const { return base_; }
    // The file offset just past the last byte present.
    uint64_t end() const { return base_ + filled_; }
    // True once a read met the end of the file: end() is the file's end.
    bool exhausted() const { return exhausted_; }

  private:
    // Moves the bytes from `from` to the front of the buffer.
    void MoveTo(uint64_t from);

    const platform::ReadOnlyFile& file_;
    uint64_t file_end_;
    char* buffer_;
    size_t capacity_;
    size_t read_size_;
    uint64_t base_ = 0;
    size_t filled_ = 0;
    bool exhausted_ = true;
};

}  // namespace torin_log

#endif
