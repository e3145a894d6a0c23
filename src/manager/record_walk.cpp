#include "manager/record_walk.h"

#include <cstdlib>
#include <memory>

#include "manager/error_log_window.h"

namespace torin_log {

namespace {

// A walk reads the file in blocks of this size, as a count of the error-log
// reader does.
constexpr size_t kWalkReadSize = size_t{1} << 20;
constexpr size_t kWalkWindowCapacity = kWalkReadSize + kRecordKeep;

// The window's buffer comes from malloc, so unique_ptr's default delete would not match it.
struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};

}  // namespace

WalkResult WalkRecords(FILE* stream, uint64_t offset, RecordVisitor& visitor, uint64_t* end) {
    *end = offset;
    std::unique_ptr<char, FreeBuffer> buffer(static_cast<char*>(std::malloc(kWalkWindowCapacity)));
    if (!buffer) return WalkResult::kNoMemory;
    StreamWindow window(stream, buffer.get(), kWalkWindowCapacity, kWalkReadSize);
    if (!window.Start(offset)) return WalkResult::kReadError;

    RecordStart next = FirstRecordFrom(window, offset);
    if (next.position > offset) visitor.Unrecognised(offset, next.position);
    while (next.found) {
        RecordText record;
        if (!ReadRecordText(window, next.position, true, &record)) return WalkResult::kReadError;
        WalkedRecord walked{&record, 0, false};
        // The record's end is known without moving the window unless the
        // record outgrows kRecordTextLimit.
        if (record.next.found || record.next.position < record.start + kRecordTextLimit) {
            walked.end = record.next.position;
            walked.ends_with_line_feed = walked.end > record.start &&
                                         walked.end - 1 >= window.base() &&
                                         *window.At(walked.end - 1) == '\n';
        }
        if (!visitor.Visit(walked)) {
            *end = walked.end != 0 ? walked.end : FindRecordEnd(window, record).position;
            return WalkResult::kStopped;
        }
        next = FindRecordEnd(window, record);
    }
    *end = next.position;
    return WalkResult::kDone;
}

}  // namespace torin_log
