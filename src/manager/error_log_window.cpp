#include "manager/error_log_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace torin_log {

StreamWindow::StreamWindow(CLogFile* file, char* buffer, size_t capacity, size_t read_size)
    : file_(file), buffer_(buffer), capacity_(capacity), read_size_(read_size) {}

bool StreamWindow::Start(uint64_t offset) {
    base_ = offset;
    filled_ = 0;
    exhausted_ = true;
    if (file_ == nullptr || file_->stream == nullptr || buffer_ == nullptr) return false;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    if (!file_->SeekForReading(static_cast<int64_t>(offset))) return false;
    exhausted_ = false;
    return true;
}

size_t StreamWindow::Ensure(uint64_t from, size_t count) {
    if (from < base_ || from > end()) return 0;
    count = std::min(count, capacity_);
    size_t present = static_cast<size_t>(end() - from);
    if (present >= count || exhausted_) return present;

    if (static_cast<size_t>(from - base_) + count > capacity_) MoveTo(from);
    size_t wanted = std::max(count - present, read_size_);
    size_t room = capacity_ - filled_;
    size_t goal = filled_ + std::min(wanted, room);
    while (filled_ < goal) {
        size_t asked = goal - filled_;
        size_t got = std::fread(buffer_ + filled_, 1, asked, file_->stream);
        filled_ += got;
        if (got < asked) {
            // End of file or a read error: either way nothing more comes.
            exhausted_ = true;
            break;
        }
    }
    return static_cast<size_t>(end() - from);
}

void StreamWindow::KeepFrom(uint64_t from, size_t span) {
    if (from < base_ || from > end()) return;
    if (static_cast<size_t>(from - base_) + std::min(span, capacity_) > capacity_) MoveTo(from);
}

void StreamWindow::MoveTo(uint64_t from) {
    // The stream keeps standing at end(): only the buffer's front changes.
    size_t present = static_cast<size_t>(end() - from);
    std::memmove(buffer_, At(from), present);
    base_ = from;
    filled_ = present;
}

}  // namespace torin_log
