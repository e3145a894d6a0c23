#include "files/log_file.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "files/event_log_report.h"
#include "platform/file_system.h"
#include "platform/owned_text.h"
#include "platform/read_file.h"
#include "platform/stream_write.h"

namespace torin_log {

namespace {

// The write buffer holds the longest record whole (an error record of up to
// 20000 bytes), so that Write only copies and each Flush hands a record to
// the operating system in one write call.
constexpr size_t kWriteBufferSize = 32768;
// The event-log text of a failed open is cut to this many characters.
constexpr size_t kOpenFailureTextLength = 354;
// How long an end inside a line must hold still before it counts as left by
// a writer that is gone: looks, and the wait before each.
constexpr int kSettleLooks = 8;
constexpr std::chrono::microseconds kSettleWait{50};

void ReportOpenFailure(const char* path, int32_t error_no) {
    char text[kOpenFailureTextLength + 1];
    if (std::snprintf(text, sizeof(text), "open file[%s] failed, return=%d\n", path, error_no) <
        0) {
        text[0] = '\0';
    }
    ReportToEventLog(kEventSourceName, text, nullptr, true);
}

// Whether the last byte of the non-empty file of `stream` is a line feed;
// leaves the stream at the end.
bool EndsWithLineFeed(FILE* stream) {
    int last = EOF;
    if (platform::SeekStream(stream, -1, SEEK_END)) last = std::fgetc(stream);
    platform::SeekStream(stream, 0, SEEK_END);
    return last == '\n';
}

}  // namespace

CLogFile::CLogFile(const char* path) {
    if (path != nullptr) Open(path);
}

CLogFile::~CLogFile() {
    Close();
    delete[] write_buffer_;
    write_buffer_ = nullptr;
}

FILE* CLogFile::Open(const char* new_path) {
    if (new_path == nullptr) return nullptr;
    // new_path may be this object's own path (a reopen): copy it before the
    // old one goes. Without the copy nothing is opened and nothing reported.
    OwnedText copy = CopyText(new_path);
    // Callers close first; an object never holds two streams.
    if (stream_ != nullptr) Close();
    if (copy == nullptr) return nullptr;

    FILE* opened = platform::OpenForAppending(copy.get(), create_mode_);
    if (opened == nullptr) {
        int32_t error_no = TORIN2::GetErrorNo();
        ++open_failures_;
        if (open_failures_ == 1) ReportOpenFailure(copy.get(), error_no);
        return nullptr;
    }
    if (write_buffer_ == nullptr) write_buffer_ = new (std::nothrow) char[kWriteBufferSize];
    std::free(path_);
    path_ = copy.release();
    stream_ = opened;
    ++open_count_;
    // Continue an existing file: the size is where its end lies.
    int64_t end = -1;
    if (platform::SeekStream(stream_, 0, SEEK_END)) end = platform::StreamPosition(stream_);
    size = end > 0 ? end : 0;
    ends_inside_line = size > 0 && !EndsWithLineFeed(stream_);
    return stream_;
}

bool CLogFile::Close() {
    if (stream_ == nullptr) return true;
    const bool written = WritePending();
    bool closed = std::fclose(stream_) == 0 && written;
    stream_ = nullptr;
    std::free(path_);
    path_ = nullptr;
    return closed;
}

int CLogFile::Write(const void* data, int length) {
    if (stream_ == nullptr || data == nullptr || length <= 0) return 0;
    BufferKeptRecord();
    const size_t count = static_cast<size_t>(length);
    if (write_buffer_ != nullptr && count <= kWriteBufferSize - write_pending_) {
        std::memcpy(write_buffer_ + write_pending_, data, count);
        write_pending_ += count;
        size += static_cast<int64_t>(count);
        ends_inside_line = static_cast<const char*>(data)[count - 1] != '\n';
        return length;
    }
    // More than the buffer holds: what waits in it goes first, then these
    // bytes straight away. The stream was opened for appending, so they land
    // at the end of the file.
    if (!WritePending()) {
        DiscardUnwritten();
        return 0;
    }
    const size_t written = platform::WriteToStreamFile(stream_, data, count);
    if (written < count) {
        DiscardUnwritten();
    } else {
        size += static_cast<int64_t>(written);
        ends_inside_line = static_cast<const char*>(data)[count - 1] != '\n';
    }
    return static_cast<int>(written);
}

bool CLogFile::Flush() {
    if (stream_ == nullptr) return true;
    if (WritePending()) return true;
    DiscardUnwritten();
    return false;
}

void CLogFile::Append(const char* record, size_t length, bool* cut, bool stays) {
    if (length == 0) return;
    if (stream_ != nullptr && write_buffer_ != nullptr &&
        (length + 1 > kWriteBufferSize - write_pending_ - kept_length_ ||
         pending_record_count_ == kMaxPendingRecords)) {
        // The records before go out first, each with its own result.
        Flush();
    }
    if (stream_ == nullptr || write_buffer_ == nullptr || length + 1 > kWriteBufferSize) {
        // Closed, or no buffer: written at once, as Write and Flush do.
        if (ends_inside_line) Write("\n", 1);
        const int expected = static_cast<int>(length);
        const bool whole = Write(record, expected) == expected;
        if (!Flush() || !whole) *cut = true;
        return;
    }
    const bool line_feed = ends_inside_line;
    size += static_cast<int64_t>(length + (line_feed ? 1 : 0));
    ends_inside_line = record[length - 1] != '\n';
    if (stays && !line_feed && write_pending_ == 0 && kept_ == nullptr) {
        // Alone so far: it is written from where it lies, without a copy.
        kept_ = record;
        kept_length_ = length;
        pending_records_[pending_record_count_++] = PendingRecord{length, cut};
        return;
    }
    BufferKeptRecord();
    if (line_feed) write_buffer_[write_pending_++] = '\n';
    std::memcpy(write_buffer_ + write_pending_, record, length);
    write_pending_ += length;
    pending_records_[pending_record_count_++] = PendingRecord{write_pending_, cut};
}

void CLogFile::WriteNow(const char* record, size_t length, bool* cut) {
    if (length == 0) return;
    if (stream_ == nullptr || ends_inside_line || write_pending_ != 0 || kept_ != nullptr ||
        pending_record_count_ != 0) {
        Append(record, length, cut, true);
        Flush();
        return;
    }
    if (platform::WriteToStreamFile(stream_, record, length) == length) {
        size += static_cast<int64_t>(length);
        ends_inside_line = record[length - 1] != '\n';
        return;
    }
    *cut = true;
    DiscardUnwritten();
}

size_t CLogFile::BufferRoom() const {
    if (stream_ == nullptr || write_buffer_ == nullptr || kept_ != nullptr ||
        pending_record_count_ == kMaxPendingRecords) {
        return 0;
    }
    return kWriteBufferSize - write_pending_;
}

void CLogFile::DropPending(int64_t old_size, bool old_inside_line) {
    write_pending_ = 0;
    pending_record_count_ = 0;
    kept_ = nullptr;
    kept_length_ = 0;
    size = old_size;
    ends_inside_line = old_inside_line;
}

void CLogFile::BufferKeptRecord() {
    if (kept_ == nullptr) return;
    // Nothing was buffered before it, so its end in the buffer is its length.
    std::memcpy(write_buffer_, kept_, kept_length_);
    write_pending_ = kept_length_;
    kept_ = nullptr;
    kept_length_ = 0;
}

bool CLogFile::WritePending() {
    const size_t records = pending_record_count_;
    pending_record_count_ = 0;
    const char* bytes = write_buffer_;
    size_t pending = write_pending_;
    if (kept_ != nullptr) {
        bytes = kept_;
        pending = kept_length_;
        kept_ = nullptr;
        kept_length_ = 0;
    }
    if (pending == 0) return true;
    write_pending_ = 0;
    const size_t written = platform::WriteToStreamFile(stream_, bytes, pending);
    for (size_t i = 0; i < records; ++i) {
        if (pending_records_[i].end > written) *pending_records_[i].cut = true;
    }
    return written == pending;
}

void CLogFile::DiscardUnwritten() {
    // Whatever is still buffered would otherwise reach the file with a later
    // record. The reopen finds the end of what did get out.
    write_pending_ = 0;
    kept_ = nullptr;
    kept_length_ = 0;
    if (path_ == nullptr) return;
    Open(path_);
}

int64_t CLogFile::EndOfLastWrite() {
    if (stream_ == nullptr) return -1;
    const int64_t end = platform::DescriptorPosition(stream_);
    if (end >= 0) size = end;
    return end;
}

bool CLogFile::FollowFileEnd() {
    if (stream_ == nullptr || write_pending_ != 0 || kept_ != nullptr) return true;
    int64_t end = size;
    bool inside_line = ends_inside_line;
    if (!platform::StreamFileEnd(stream_, size, &end, &inside_line) || end == size) return true;
    // A record that another process is writing at this moment shows as a
    // file that ends inside a line until its write is done (the system
    // grows the file page by page): a line counts as left open only once
    // the end has held still a while, or a few looks did not see it end.
    for (int look = 0; inside_line && look < kSettleLooks; ++look) {
        std::this_thread::sleep_for(kSettleWait);
        int64_t now = end;
        bool inside_now = inside_line;
        if (!platform::StreamFileEnd(stream_, end, &now, &inside_now)) break;
        end = now;
        inside_line = inside_now;
    }
    size = end;
    ends_inside_line = inside_line;
    return false;
}

uint32_t CLogFile::GetPosition() const {
    return stream_ != nullptr ? static_cast<uint32_t>(size + 1) : 0;
}

CBaseLogFile::CBaseLogFile() = default;

CBaseLogFile::~CBaseLogFile() = default;

CBizLogFile::CBizLogFile() = default;

CBizLogFile::~CBizLogFile() = default;

void CBizLogFile::BeginRecord() {
    const uint32_t sequence = published_.sequence.load(std::memory_order_relaxed);
    published_.sequence.store(sequence + 1, std::memory_order_relaxed);
}

void CBizLogFile::EndRecord() {
    const WrittenRecords* index =
        written_ != nullptr && written_opening_ == GetOpenCount() ? written_.get() : nullptr;
    // Release stores: a reader that sees one of these values also sees the
    // odd sequence number stored before them, and the index entries.
    published_.opening.store(GetOpenCount(), std::memory_order_release);
    published_.index.store(index, std::memory_order_release);
    published_.count.store(index != nullptr ? index->count() : 0, std::memory_order_release);
    published_.end.store(index != nullptr ? index->end() : 0, std::memory_order_release);
    published_.lost.store(index != nullptr && index->lost(), std::memory_order_release);
    published_.cuts.store(index != nullptr ? index->cut_count() : 0, std::memory_order_release);
    const uint32_t sequence = published_.sequence.load(std::memory_order_relaxed);
    published_.sequence.store(sequence + 1, std::memory_order_release);
}

WrittenRecords* CBizLogFile::IndexOfOpenFile(size_t capacity) {
    if (!IsOpen()) return nullptr;
    if (written_ == nullptr || written_opening_ != GetOpenCount()) {
        written_.reset();
        if (capacity == 0) return nullptr;
        try {
            written_ = std::make_shared<WrittenRecords>(static_cast<uint64_t>(size), capacity);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        written_opening_ = GetOpenCount();
    }
    return written_.get();
}

}  // namespace torin_log
