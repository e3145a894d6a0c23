#include "manager/error_log_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"

namespace torin_log {

StreamWindow::StreamWindow(FILE* stream, char* buffer, size_t capacity, size_t read_size)
    : stream_(stream), buffer_(buffer), capacity_(capacity), read_size_(read_size) {}

bool StreamWindow::Start(uint64_t offset) {
    base_ = offset;
    filled_ = 0;
    exhausted_ = true;
    if (stream_ == nullptr || buffer_ == nullptr) return false;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    // The window never reads past the end the file has now: the writers wait
    // for the reader's lock, and a file that never ends (a link to a device
    // such as /dev/full or /dev/zero) must not keep the reader, and with it
    // every error writer, busy for ever.
    if (!platform::SeekStream(stream_, 0, SEEK_END)) return false;
    int64_t file_end = platform::StreamPosition(stream_);
    if (file_end < 0) return false;
    file_end_ = static_cast<uint64_t>(file_end);
    if (!platform::SeekStream(stream_, static_cast<int64_t>(offset), SEEK_SET)) return false;
    exhausted_ = offset >= file_end_;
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
    uint64_t left_in_file = file_end_ > end() ? file_end_ - end() : 0;
    if (left_in_file == 0) {
        exhausted_ = true;
        return present;
    }
    size_t goal =
        filled_ + static_cast<size_t>(std::min<uint64_t>(std::min(wanted, room), left_in_file));
    while (filled_ < goal) {
        size_t asked = goal - filled_;
        size_t got = std::fread(buffer_ + filled_, 1, asked, stream_);
        filled_ += got;
        if (got < asked || end() >= file_end_) {
            // The file's end or a read error: either way nothing more comes.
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
