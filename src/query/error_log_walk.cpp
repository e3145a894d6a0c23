#include "query/error_log_walk.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "query/record_bounds.h"
#include "query/error_log_window.h"
#include "format/written_record.h"
#include "platform/quiet_thread.h"

namespace torin_log {

namespace {

// Records read the fast way in one call.
constexpr size_t kRunLength = 64;

enum class PartEnd {
    kWhole,    // every record that begins before the part's end was visited
    kStopped,  // the walk ends here: a record it cannot read, or past 32 bits
    kFull,     // memory ran out or the limit was passed
};

struct Part {
    uint64_t from = 0;   // where its first record begins (or the walk's start)
    uint64_t until = 0;  // the records it visits begin before this
    std::vector<IndexedRecord> found;
    uint64_t last_start = 0;
    bool last_found = false;
    bool visited = false;
    PartEnd end = PartEnd::kWhole;
};

// Walks the records that begin in [part->from, part->until), the file
// being read up to `to`.
PartEnd WalkPart(const platform::ReadOnlyFile& file, char* buffer, uint64_t to, const int32_t* keys,
                 size_t limit, Part* part, std::vector<IndexedRecord>* found) {
    FileWindow window(file, to, buffer, kWindowCapacity, kWalkReadSize);
    // Every record is visited; one that is not a whole system error record
    // (a business error record, one cut short) is stepped over.
    RecordStart next = window.Start(part->from) ? FirstRecordFrom(window, part->from)
                                                : RecordStart{part->from, false};
    auto visit = [&](uint64_t start, bool sys_error, const SummaryRecord& keys_read) {
        part->visited = true;
        part->last_start = start;
        part->last_found = false;
        if (!sys_error) return true;
        const IndexedRecord entry{static_cast<uint32_t>(start), keys_read.function_no,
                                  keys_read.err_no, keys_read.sys_err_no};
        if (!MatchesKeys(keys, entry)) return true;
        if (found->size() >= limit) return false;
        found->push_back(entry);
        part->last_found = true;
        return true;
    };
    SummaryRecord summary;
    StampMemo memo;
    try {
        // The first walk of an index keeps every record: room for a file of
        // small ones is made at once, within the limit (or, short of memory,
        // as the records come).
        if (keys == nullptr && found->empty() && part->until > part->from) {
            try {
                found->reserve(static_cast<size_t>(
                    std::min<uint64_t>(limit, (part->until - part->from) / 256 + 1)));
            } catch (const std::bad_alloc&) {
            }
        }
        while (next.found && next.position < part->until) {
            if (next.position > UINT32_MAX) return PartEnd::kStopped;
            // Records as the writers lay them out take the fast way, a run
            // of them at a time. A window that holds a whole record from
            // here needs no call.
            size_t present = next.position <= window.end()
                                 ? static_cast<size_t>(window.end() - next.position)
                                 : 0;
            if (present < kRecordKeep) {
                window.KeepFrom(next.position, kRecordKeep);
                present = window.Ensure(next.position, kRecordKeep);
            }
            WrittenEntry run[kRunLength];
            size_t consumed = 0;
            const size_t read = present > 0 ? ReadWrittenRecords(window.At(next.position), present,
                                                                 window.exhausted(), &memo, run,
                                                                 kRunLength, &consumed)
                                            : 0;
            if (read > 0) {
                for (size_t i = 0; i < read; ++i) {
                    const uint64_t start = next.position + run[i].start;
                    if (start >= part->until) return PartEnd::kWhole;
                    if (start > UINT32_MAX) return PartEnd::kStopped;
                    if (!visit(start, run[i].sys_error, run[i].summary)) return PartEnd::kFull;
                }
                const uint64_t following = next.position + consumed;
                next = RecordStart{following, following < window.end()};
                continue;
            }
            RecordText record;
            if (!ReadRecordText(window, next.position, true, &record)) return PartEnd::kStopped;
            const bool parsed = ParseSummaryText(record.text, record.length, &summary);
            if (!visit(record.start, parsed, summary)) return PartEnd::kFull;
            next = FindRecordEnd(window, record);
        }
    } catch (const std::bad_alloc&) {
        return PartEnd::kFull;
    }
    return PartEnd::kWhole;
}

struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};

// Where the parts after the first begin: the first record at or after each
// one's share of [from, to). False when the file cannot be read there.
bool PlaceParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from, uint64_t to,
                std::vector<Part>* parts) {
    const uint64_t span = to - from;
    const size_t count = parts->size();
    for (size_t k = 1; k < count; ++k) {
        // A record begins at a line start: the first one at or after the
        // share's offset is the first after the byte before it.
        const uint64_t share = from + span / count * k;
        FileWindow window(file, to, buffer, kWindowCapacity, kLineLimit + 1);
        if (!window.Start(share - 1)) return false;
        const RecordStart first = NextTimeStampLine(window, share - 1, to);
        (*parts)[k].from = std::max(first.found ? first.position : to, (*parts)[k - 1].from);
        (*parts)[k - 1].until = (*parts)[k].from;
    }
    parts->back().until = to;
    return true;
}

}  // namespace

unsigned WalkParts(uint64_t span, unsigned processors) {
    if (span < kPartedWalkSize) return 1;
    return std::clamp<unsigned>(processors / 2, 1, kMaxWalkParts);
}

bool WalkErrorLog(const platform::ReadOnlyFile& file, char* buffer, uint64_t from, uint64_t to,
                  const int32_t* keys, size_t limit, std::vector<IndexedRecord>* found,
                  uint64_t* last_start, bool* last_found) {
    // Parts are placed by 32-bit offsets only, and the processors are
    // counted only for a walk long enough for parts.
    const unsigned parts = to > from && to - from >= kPartedWalkSize && to <= UINT32_MAX
                               ? WalkParts(to - from, std::thread::hardware_concurrency())
                               : 1;
    return WalkErrorLogInParts(file, buffer, from, to, keys, limit, found, last_start, last_found,
                               parts);
}

bool WalkErrorLogInParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                         uint64_t to, const int32_t* keys, size_t limit,
                         std::vector<IndexedRecord>* found, uint64_t* last_start, bool* last_found,
                         unsigned count) {
    *last_start = from;
    *last_found = false;
    if (buffer == nullptr) return false;
    if (count == 0 || to <= from || to - from < count) count = 1;
    std::vector<Part> parts;
    std::vector<std::unique_ptr<char, FreeBuffer>> buffers;
    try {
        parts.resize(count);
        for (unsigned k = 1; k < count; ++k) {
            buffers.emplace_back(static_cast<char*>(std::malloc(kWindowCapacity)));
            if (!buffers.back()) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    parts[0].from = from;
    parts[0].until = to;
    if (count > 1 && !PlaceParts(file, buffer, from, to, &parts)) parts.resize(1);
    parts[0].until = parts.size() > 1 ? parts[0].until : to;
    // The first walk of an index keeps every record: with room for all of
    // them at once, the first part's entries are never moved and the
    // others' are copied once, each part's freed as it is joined.
    if (parts.size() > 1 && keys == nullptr && found->empty()) {
        try {
            found->reserve(static_cast<size_t>(std::min<uint64_t>(limit, (to - from) / 256 + 1)));
        } catch (const std::bad_alloc&) {
        }
    }

    // The first part goes straight into `found`, the others on threads of
    // their own into theirs; a part whose thread cannot start is walked
    // here after the first.
    std::vector<std::thread> threads(parts.size());
    std::vector<bool> started(parts.size(), false);
    for (size_t k = 1; k < parts.size(); ++k) {
        Part* part = &parts[k];
        char* own = buffers[k - 1].get();
        try {
            started[k] =
                platform::StartQuietThread(&threads[k], [&file, own, to, keys, limit, part] {
                    part->end = WalkPart(file, own, to, keys, limit, part, &part->found);
                });
        } catch (const std::bad_alloc&) {
            // No room for the thread's task: the part is walked here.
        }
    }
    parts[0].end = WalkPart(file, buffer, to, keys, limit, &parts[0], found);
    for (size_t k = 1; k < parts.size(); ++k) {
        if (started[k]) {
            threads[k].join();
        } else {
            parts[k].end =
                WalkPart(file, buffers[k - 1].get(), to, keys, limit, &parts[k], &parts[k].found);
        }
    }

    // In file order, as one walk would have found them.
    for (size_t k = 0; k < parts.size(); ++k) {
        Part& part = parts[k];
        if (part.end == PartEnd::kFull) return false;
        if (k > 0) {
            if (part.found.size() > limit - std::min(limit, found->size())) return false;
            try {
                found->insert(found->end(), part.found.begin(), part.found.end());
            } catch (const std::bad_alloc&) {
                return false;
            }
            std::vector<IndexedRecord>().swap(part.found);
        }
        if (part.visited) {
            *last_start = part.last_start;
            *last_found = part.last_found;
        }
        if (part.end == PartEnd::kStopped) break;
    }
    return true;
}

}  // namespace torin_log
