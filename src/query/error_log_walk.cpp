#include "query/error_log_walk.h"

#include <algorithm>
#include <new>

#include "format/written_record.h"
#include "query/error_log_window.h"
#include "query/record_bounds.h"

namespace torin_log {

namespace {

// Records read the fast way in one call.
constexpr size_t kRunLength = 64;

// One part of a walk: each system error record that matches the keys goes
// to `found`, up to `limit` entries.
class ErrorLogPart final : public PartVisitor {
  public:
    ErrorLogPart(const ErrorKeys& keys, size_t limit, std::vector<IndexedRecord>* found)
        : keys_(keys), limit_(limit), found_(found) {}

    PartEnd Walk(const platform::ReadOnlyFile& file, char* buffer, uint64_t from, uint64_t until,
                 uint64_t to) override;

    // Where the last record visited begins, whether it went to `found`;
    // false in `visited` when the part visited none.
    uint64_t last_start = 0;
    bool last_found = false;
    bool visited = false;

  private:
    // Takes the record that begins at `start`; false when the limit is
    // passed.
    bool Visit(uint64_t start, bool sys_error, const ErrorKeys& keys_read) {
        visited = true;
        last_start = start;
        last_found = false;
        if (!sys_error) return true;
        if (!keys_.Matches(keys_read)) return true;
        if (found_->size() >= limit_) return false;
        found_->push_back({static_cast<uint32_t>(start), keys_read});
        last_found = true;
        return true;
    }

    const ErrorKeys keys_;
    const size_t limit_;
    std::vector<IndexedRecord>* found_;
};

PartEnd ErrorLogPart::Walk(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                           uint64_t until, uint64_t to) {
    FileWindow window(file, to, buffer, kWindowCapacity, kWalkReadSize);
    // Every record is visited; one that is not a whole system error record
    // (a business error record, one cut short) is stepped over.
    RecordStart next =
        window.Start(from) ? FirstRecordFrom(window, from) : RecordStart{from, false};
    ErrorKeys record_keys;
    StampMemo memo;
    try {
        // The first walk of an index keeps every record: room for a file of
        // small ones is made at once, within the limit (or, short of memory,
        // as the records come).
        if (keys_.MatchesAll() && found_->empty() && until > from) {
            try {
                found_->reserve(
                    static_cast<size_t>(std::min<uint64_t>(limit_, (until - from) / 256 + 1)));
            } catch (const std::bad_alloc&) {
            }
        }
        while (next.found && next.position < until) {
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
                    if (start >= until) return PartEnd::kWhole;
                    if (start > UINT32_MAX) return PartEnd::kStopped;
                    if (!Visit(start, run[i].sys_error, run[i].keys)) return PartEnd::kFull;
                }
                const uint64_t following = next.position + consumed;
                next = RecordStart{following, following < window.end()};
                continue;
            }
            RecordText record;
            if (!ReadRecordText(window, next.position, true, &record)) return PartEnd::kStopped;
            const bool parsed = ParseSummaryText(record.text, record.length, &record_keys);
            if (!Visit(record.start, parsed, record_keys)) return PartEnd::kFull;
            next = FindRecordEnd(window, record);
        }
    } catch (const std::bad_alloc&) {
        return PartEnd::kFull;
    }
    return PartEnd::kWhole;
}

}  // namespace

ErrorLogWalk WalkErrorLog(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                          uint64_t to, const ErrorKeys& keys, size_t limit,
                          std::vector<IndexedRecord>* found) {
    // Parts are placed by 32-bit offsets only.
    const unsigned parts = to > from && to <= UINT32_MAX ? WalkPartsHere(to - from) : 1;
    return WalkErrorLogInParts(file, buffer, from, to, keys, limit, found, parts);
}

ErrorLogWalk WalkErrorLogInParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                                 uint64_t to, const ErrorKeys& keys, size_t limit,
                                 std::vector<IndexedRecord>* found, unsigned count) {
    ErrorLogWalk walk;
    walk.last_start = from;
    if (count == 0) count = 1;
    // The first part goes straight into `found`, the others into their own.
    std::vector<std::vector<IndexedRecord>> founds;
    std::vector<ErrorLogPart> parts;
    std::vector<PartVisitor*> visitors;
    try {
        founds.resize(count);
        parts.reserve(count);
        for (unsigned k = 0; k < count; ++k) {
            parts.emplace_back(keys, limit, k == 0 ? found : &founds[k]);
            visitors.push_back(&parts.back());
        }
    } catch (const std::bad_alloc&) {
        return walk;
    }
    // The first walk of an index keeps every record: with room for all of
    // them at once, the first part's entries are never moved and the
    // others' are copied once, each part's freed as it is joined.
    if (count > 1 && keys.MatchesAll() && found->empty() && to > from) {
        try {
            found->reserve(static_cast<size_t>(std::min<uint64_t>(limit, (to - from) / 256 + 1)));
        } catch (const std::bad_alloc&) {
        }
    }
    const PartsWalked walked = WalkInParts(file, buffer, from, to, visitors);
    if (!walked.started) return walk;

    // In file order, as one walk would have found them.
    for (size_t k = 0; k < walked.ends.size(); ++k) {
        const ErrorLogPart& part = parts[k];
        if (walked.ends[k] == PartEnd::kFull) return walk;
        if (k > 0) {
            std::vector<IndexedRecord>& own = founds[k];
            if (own.size() > limit - std::min(limit, found->size())) return walk;
            try {
                found->insert(found->end(), own.begin(), own.end());
            } catch (const std::bad_alloc&) {
                return walk;
            }
            std::vector<IndexedRecord>().swap(own);
        }
        if (part.visited) {
            walk.last_start = part.last_start;
            walk.last_found = part.last_found;
        }
        if (walked.ends[k] == PartEnd::kStopped) break;
    }
    walk.complete = true;
    return walk;
}

}  // namespace torin_log
