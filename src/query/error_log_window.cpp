/*
 * Keeps one contiguous run of file bytes in the caller's buffer and slides it forward on demand.
 * `base_` and `filled_` describe that run, and Start sets both before the first read. Ensure
 * appends at the tail; it and KeepFrom call MoveTo when the wanted span would overrun the buffer,
 * which makes earlier pointers from At stale.
 */
#include "query/error_log_window.h"

#include <algorithm>
#include <cstring>

namespace torin_log {

FileWindow::FileWindow(const platform::ReadOnlyFile& file, uint64_t file_end, char* buffer,
                       size_t capacity, size_t read_size)
    : file_(file),
      file_end_(file_end),
      buffer_(buffer),
      capacity_(capacity),
      read_size_(read_size) {}

bool FileWindow::Start(uint64_t offset) {
    base_ = offset;
    filled_ = 0;
    exhausted_ = true;
    if (!file_.is_open() || buffer_ == nullptr) return false;
    exhausted_ = offset >= file_end_;
    return true;
}

size_t FileWindow::Ensure(uint64_t from, size_t count) {
    if (from < base_ || from > end()) return 0;
    count = std::min(count, capacity_);
    size_t present = static_cast<size_t>(end() - from);
    if (present >= count || exhausted_) return present;

    // With capacity 100, base 0 and `from` 60, a count of 50 would need 110 bytes, so the bytes
    // from 60 shift to the front first.
    if (static_cast<size_t>(from - base_) + count > capacity_) MoveTo(from);
    size_t wanted = std::max(count - present, read_size_);
    size_t room = capacity_ - filled_;
    uint64_t left_in_file = file_end_ > end() ? file_end_ - end() : 0;
    if (left_in_file == 0) {
        exhausted_ = true;
        return present;
    }
    size_t asked = static_cast<size_t>(std::min<uint64_t>(std::min(wanted, room), left_in_file));
    size_t got = file_.ReadAt(end(), buffer_ + filled_, asked);
    filled_ += got;
    // The snapshot's end, or a read error: either way nothing more comes.
    if (got < asked || end() >= file_end_) exhausted_ = true;
    return static_cast<size_t>(end() - from);
}

void FileWindow::KeepFrom(uint64_t from, size_t span) {
    if (from < base_ || from > end()) return;
    if (static_cast<size_t>(from - base_) + std::min(span, capacity_) > capacity_) MoveTo(from);
}

void FileWindow::MoveTo(uint64_t from) {
    size_t present = static_cast<size_t>(end() - from);
    // The two ranges may overlap, hence memmove. At still needs the old base_, so base_ changes
    // only afterwards.
    std::memmove(buffer_, At(from), present);
    base_ = from;
    filled_ = present;
}

}  // namespace torin_log
