// The index of the error log's records that this process writes: where each
// one begins and its three keys, a few bytes a record. The error writers
// extend it as they append (they know the offset and the keys), so the
// error-log reader answers a query from it without reading the file again.
//
// One WrittenRecords describes one opening of the error log: the records
// appended through that file object since it was opened at `base`. Writers
// extend it under the error log's lock. A reader copies the shared pointer,
// count(), end() and lost() as the writers published them (a snapshot) and
// may then read entries below the count it copied without any lock: entries
// are never changed or moved once written, and the storage lives as long as
// a pointer to it. Next to the entries the writers keep the positions of
// each function id's entries (function_lists.h), read the same way.
#ifndef TORIN_LOG_FILES_ERROR_LOG_INDEX_H
#define TORIN_LOG_FILES_ERROR_LOG_INDEX_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/error_keys.h"
#include "files/function_lists.h"

namespace torin_log {

// One system error record of the error log.
struct IndexedRecord {
    uint32_t offset;  // where its time-stamp line begins
    ErrorKeys keys;
};
static_assert(sizeof(IndexedRecord) == 16, "16 bytes an entry, 4 more in a function's list");

// The memory the error-log index may take, in bytes: 20 bytes a record
// (the entry, and its place in a list by function id: the writers' for
// the records they wrote, the reader's for those it walked), for the
// records this process writes and those a reader found by walking,
// together. The default is 64 MiB, about 3.3 million records (a 1 GiB error
// log holds about 2.6 million); 0 turns the index off.
inline constexpr size_t kDefaultErrorLogIndexBytes = size_t{64} << 20;
// A limit of `bytes` in records.
constexpr size_t ErrorLogIndexCapacity(size_t bytes) {
    return bytes / (sizeof(IndexedRecord) + sizeof(uint32_t));
}

class WrittenRecords {
  public:
    // Records appended from `base` on; at most `capacity` of them are kept.
    WrittenRecords(uint64_t base, size_t capacity);
    ~WrittenRecords();
    WrittenRecords(const WrittenRecords&) = delete;
    WrittenRecords& operator=(const WrittenRecords&) = delete;

    // A record of `length` bytes went whole to the end, after `lead` bytes
    // (a line feed that ends a record cut short). `keys` names a system
    // error record; null any other record.
    void Add(size_t lead, size_t length, const IndexedRecord* keys);
    // A write went wrong, or the index is full: from here on the file holds
    // bytes this index does not describe.
    void Lose() { lost_ = true; }

    // The packet file `path` turned out shorter than this process had
    // written it (emptied by an operator, replaced): a packet landed at
    // `at`, where packets of records written before may have been. Those
    // records (the error log's records before end()) have lost their
    // packets if they reach past `at`.
    void AddPacketCut(const char* path, uint64_t at);
    struct PacketCut {
        std::unique_ptr<char[]> path;
        uint64_t at = 0;
        uint64_t before = 0;  // error-log offset: records before it are older
    };
    size_t cut_count() const { return cut_count_; }
    // Cut `index` (below a cut_count() copied under the lock).
    const PacketCut& cut(size_t index) const { return cuts_[index]; }

    uint64_t base() const { return base_; }
    uint64_t end() const { return end_; }
    size_t count() const { return count_; }
    bool lost() const { return lost_; }
    // Entry `index` (below a count() copied under the lock).
    const IndexedRecord& at(size_t index) const {
        return chunks_[index / kChunkEntries][index % kChunkEntries];
    }
    // The entries' positions by function id.
    const FunctionLists& function_lists() const { return function_lists_; }

  private:
    static constexpr size_t kChunkEntries = size_t{1} << 16;

    uint64_t base_;
    uint64_t end_;
    size_t count_ = 0;
    size_t capacity_;
    bool lost_ = false;
    std::unique_ptr<std::unique_ptr<IndexedRecord[]>[]> chunks_;
    FunctionLists function_lists_;
    // Kept to a few: past them the index is lost and queries walk.
    static constexpr size_t kMaxCuts = 8;
    PacketCut cuts_[kMaxCuts];
    size_t cut_count_ = 0;
};

}  // namespace torin_log

#endif
