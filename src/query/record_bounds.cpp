/*
 * Finds record boundaries by looking for `[` just after a line feed and giving that line to the
 * time-stamp check. FirstRecordFrom settles where a walk begins, ReadRecordText describes one
 * record up to the next boundary, and FindRecordEnd carries the search on for a record that
 * outgrows kRecordTextLimit. They share the caller's window, which a search may move, so pointers
 * into it must be taken again afterwards.
 */
#include "query/record_bounds.h"

#include <algorithm>
#include <cstring>

namespace torin_log {

bool TimeStampLineAt(FileWindow& window, uint64_t position) {
    size_t present = std::min(window.Ensure(position, kLineLimit), kLineLimit);
    const char* line = window.At(position);
    const void* feed = std::memchr(line, '\n', present);
    size_t length =
        feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - line) + 1 : present;
    return IsTimeStampText(line, length);
}

RecordStart NextTimeStampLine(FileWindow& window, uint64_t after, uint64_t stop) {
    // A time-stamp line begins with "[" right after a line feed, so only the
    // brackets of the file need a closer look.
    uint64_t position = after + 1;
    while (position <= stop) {
        size_t present = window.Ensure(position - 1, 2);
        if (present < 2) return RecordStart{window.end(), false};
        const char* from = window.At(position);
        // `present` also counts the byte before `position`, so one less is left to scan, and the
        // other bound keeps the scan from passing `stop`. With present 10, position 50 and stop
        // 53, span is 4: bytes 50 to 53.
        size_t span = static_cast<size_t>(std::min<uint64_t>(present - 1, stop - position + 1));
        const void* hit = std::memchr(from, '[', span);
        if (hit == nullptr) {
            position += span;
            continue;
        }
        const char* bracket = static_cast<const char*>(hit);
        uint64_t candidate = position + static_cast<uint64_t>(bracket - from);
        if (bracket[-1] == '\n' && TimeStampLineAt(window, candidate)) {
            return RecordStart{candidate, true};
        }
        // The check may have moved the window to start at `candidate`. The next round asks from
        // `position - 1`, which is `candidate` itself, and so stays inside the window.
        position = candidate + 1;
    }
    return RecordStart{stop, false};
}

RecordStart FirstRecordFrom(FileWindow& window, uint64_t offset) {
    if (window.Ensure(offset, 1) == 0) return RecordStart{window.end(), false};
    if (TimeStampLineAt(window, offset)) return RecordStart{offset, true};
    return NextTimeStampLine(window, offset, UINT64_MAX);
}

bool ReadRecordText(FileWindow& window, uint64_t start, bool start_checked, RecordText* record) {
    // Every Ensure below stays inside [start, start + kRecordKeep).
    window.KeepFrom(start, kRecordKeep);
    if (window.Ensure(start, 1) == 0) return false;
    if (!start_checked && !TimeStampLineAt(window, start)) return false;

    record->start = start;
    record->next = NextTimeStampLine(window, start, start + kRecordTextLimit);
    const char* text = window.At(start);
    size_t span = static_cast<size_t>(record->next.position - start);

    const void* feed = std::memchr(text, '\n', span);
    size_t first_line =
        feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - text) + 1 : span;
    record->first_line = text;
    record->first_line_length = std::min(first_line, kLineLimit);
    record->text = text;
    // A time-stamp line followed at once by the next record or by the end of
    // the file leaves the record without text.
    record->length = first_line < span ? span : 0;
    return true;
}

RecordStart FindRecordEnd(FileWindow& window, const RecordText& record) {
    if (record.next.found) return record.next;
    uint64_t searched = record.start + kRecordTextLimit;
    if (record.next.position < searched) return record.next;  // the file ended
    // The first search already covered offset `searched` itself, so this one begins just past it
    // and neither skips nor repeats a line start.
    return NextTimeStampLine(window, searched, UINT64_MAX);
}

}  // namespace torin_log
