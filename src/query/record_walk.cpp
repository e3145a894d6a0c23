/*
 * Hands records to the visitor one after another, using the end of each as the start of the next.
 * ReadWrittenRecord is tried first and yields keys and length together; when it declines,
 * ReadRecordText finds the bounds by searching. Both paths fill a RecordText that points into the
 * one window, so the visitor must be done with it before the loop advances.
 */
#include "query/record_walk.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "format/written_record.h"
#include "query/error_log_window.h"

namespace torin_log {

WalkResult WalkRecords(const platform::ReadOnlyFile& file, uint64_t file_end, uint64_t offset,
                       RecordVisitor& visitor, uint64_t* end, char* buffer) {
    *end = offset;
    // The window of a count of the error-log reader: a block and a record.
    WindowBuffer own;
    if (buffer == nullptr) {
        own = NewWindowBuffer();
        if (!own) return WalkResult::kNoMemory;
        buffer = own.get();
    }
    FileWindow window(file, file_end, buffer, kWindowCapacity, kWalkReadSize);
    if (!window.Start(offset)) return WalkResult::kReadError;

    RecordStart next = FirstRecordFrom(window, offset);
    // Bytes before the first record are reported once, here. When no record is found that is the
    // whole range read, and the loop below does not run.
    if (next.position > offset) visitor.Unrecognised(offset, next.position);
    ErrorKeys record_keys;
    StampMemo memo;
    while (next.found) {
        // System error records as the writers lay them out take the
        // reader's fast way; every other record the general one.
        window.KeepFrom(next.position, kRecordKeep);
        const size_t present = window.Ensure(next.position, kRecordKeep);
        size_t length = 0;
        if (present > 0 && ReadWrittenRecord(window.At(next.position), present, window.exhausted(),
                                             &memo, &record_keys, &length)) {
            const char* text = window.At(next.position);
            const void* feed = std::memchr(text, '\n', length);
            // A record of 300 bytes at offset 1000 gives `following` 1300. If the window ends
            // there too, `found` is false and the walk finishes with `*end` at 1300.
            const uint64_t following = next.position + length;
            RecordText record{next.position,
                              text,
                              static_cast<size_t>(static_cast<const char*>(feed) - text) + 1,
                              text,
                              length,
                              RecordStart{following, following < window.end()}};
            WalkedRecord walked{&record, following, true, &record_keys};
            if (!visitor.Visit(walked)) {
                *end = following;
                return WalkResult::kStopped;
            }
            next = record.next;
            continue;
        }
        RecordText record;
        if (!ReadRecordText(window, next.position, true, &record)) return WalkResult::kReadError;
        WalkedRecord walked{&record, 0, false, nullptr};
        // The record's end is known without moving the window unless the
        // record outgrows kRecordTextLimit.
        if (record.next.found || record.next.position < record.start + kRecordTextLimit) {
            walked.end = record.next.position;
            walked.ends_with_line_feed = walked.end > record.start &&
                                         walked.end - 1 >= window.base() &&
                                         *window.At(walked.end - 1) == '\n';
        }
        // An end still at 0 marks a record beyond kRecordTextLimit. Its end is searched for only
        // after the visit, because the search may move the window and leave the pointers the
        // visitor was given stale.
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
