/*
 * Grows an append-only index in chunks allocated on demand, so entries stay in place for readers.
 * Each append moves the end offset, but just those with keys take an entry. The first failed
 * allocation or exceeded limit sets the lost flag, and both adding methods then return at once.
 */
#include "files/error_log_index.h"

#include <atomic>
#include <cstring>
#include <new>

namespace torin_log {

WrittenRecords::WrittenRecords(uint64_t base, size_t capacity)
    : base_(base), end_(base), capacity_(capacity), function_lists_(capacity) {
    const size_t chunks = (capacity + kChunkEntries - 1) / kChunkEntries;
    chunks_.reset(new (std::nothrow) std::unique_ptr<IndexedRecord[]>[chunks]);
    // With capacity 0 the first record with keys marks the index lost before the null table is
    // touched.
    if (!chunks_) capacity_ = 0;
}

WrittenRecords::~WrittenRecords() = default;

void WrittenRecords::AddPacketCut(const char* path, uint64_t at) {
    if (lost_ || path == nullptr) return;
    if (cut_count_ == kMaxCuts) {
        lost_ = true;
        return;
    }
    PacketCut& cut = cuts_[cut_count_];
    const size_t length = std::strlen(path);
    cut.path.reset(new (std::nothrow) char[length + 1]);
    if (!cut.path) {
        lost_ = true;
        return;
    }
    std::memcpy(cut.path.get(), path, length + 1);
    cut.at = at;
    cut.before = end_;
    ++cut_count_;
}

void WrittenRecords::Add(size_t lead, size_t length, const IndexedRecord* keys) {
    if (lost_) return;
    const uint64_t start = end_ + lead;
    // Records without keys count too, or later offsets would be wrong: end 100, lead 1, length 50
    // give start 101, end 151.
    end_ = start + length;
    if (keys == nullptr) return;
    // Offsets are 32 bits; a record past them is left to a walk.
    if (start > UINT32_MAX || count_ == capacity_) {
        lost_ = true;
        return;
    }
    std::unique_ptr<IndexedRecord[]>& chunk = chunks_[count_ / kChunkEntries];
    if (!chunk) {
        chunk.reset(new (std::nothrow) IndexedRecord[kChunkEntries]);
        if (!chunk) {
            lost_ = true;
            return;
        }
    }
    IndexedRecord& entry = chunk[count_ % kChunkEntries];
    entry = *keys;
    entry.offset = static_cast<uint32_t>(start);
    // The entry is complete before its position is listed and counted.
    function_lists_.Add(keys->keys.function_id, count_);
    ++count_;
}

}  // namespace torin_log
