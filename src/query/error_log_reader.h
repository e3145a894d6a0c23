// CErrorLogReader: finds the system error records of an error log again.
// It counts the records that match up to three keys, remembers where each
// match begins, and parses one of them completely. It reads a snapshot of
// the error log (error_log_snapshot.h) through a descriptor of its own, so
// no writer waits while it reads.
//
// The answers come from an index of whole records (offset and keys): the
// records this process wrote, which the writers note as they append, and
// those it found by one walk of the file's other bytes. The index is used
// only while the file is the one it describes; bytes it does not know
// (appended by another process) are walked, a truncated or replaced file is
// walked anew. Past its memory limit (ErrorLogIndexLimit) each query walks
// the whole file instead. Either way the answers are those of a walk.
//
// All state is the reader's own. Its callers hold query_mutex around every
// call and the use of what it returns.
#ifndef TORIN_LOG_QUERY_ERROR_LOG_READER_H
#define TORIN_LOG_QUERY_ERROR_LOG_READER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "files/error_keys.h"
#include "files/error_log_index.h"
#include "platform/owned_text.h"
#include "query/error_log_matches.h"
#include "query/error_log_snapshot.h"
#include "query/record_bounds.h"
#include "torin_os/os.h"

namespace torin_log {

class CErrorLogReader {
  public:
    CErrorLogReader() = default;
    CErrorLogReader(const CErrorLogReader&) = delete;
    CErrorLogReader& operator=(const CErrorLogReader&) = delete;

    // Counts the system error records of the snapshot matching the keys (0
    // matches all) and remembers which they are.
    int32_t CountMatches(const ErrorLogSnapshot& snapshot, const ErrorKeys& keys);
    // The detail record of match `index` of the keys' count over the
    // snapshot, or null. The matches of the last count are kept and only
    // extended by what was written since.
    DetailRecord* GetMatch(const ErrorLogSnapshot& snapshot, const ErrorKeys& keys, int32_t index);
    // All fields of the record that begins at `offset`; null when none
    // begins there. Valid until the next parse.
    DetailRecord* ParseDetailAt(const ErrorLogSnapshot& snapshot, uint32_t offset);

    // The "File Name" value of the record the last ParseDetailAt parsed,
    // without its line feed: the packet file that record's packet went to.
    const char* packet_file_name() const { return packet_file_name_.get(); }
    // True when the packet file of the record GetMatch last gave was cut
    // (emptied, replaced) after that record was written, at a place below
    // the end of its packet: the bytes there are another record's now.
    bool FetchedPacketWasCut(const ErrorLogSnapshot& snapshot) const;
    // How many records the last count matched, and where match `index`
    // (below the count) begins: GetMatch parses the record there.
    int32_t match_count() const;
    uint32_t MatchOffset(size_t index) const;

    // Serialises the queries: the reader's state is one.
    TORIN2::CThreadMutex query_mutex;
    // Kept between the queries' snapshots (used under query_mutex).
    SnapshotSource snapshot_source;

  private:
    static constexpr size_t kMarkLength = 24;
    // The index's view of the snapshot: walked_, then the first
    // written_count_ entries of written_.
    IndexView View() const {
        return IndexView{walked_.data(), walked_.size(), written_.get(), written_count_};
    }
    size_t ViewSize() const { return walked_.size() + written_count_; }
    const IndexedRecord& ViewAt(size_t index) const { return View().at(index); }
    // Brings the index up to the snapshot. Returns how many entries at the
    // front of the view are the same as before; false in `*usable` when the
    // index cannot serve (memory limit, no memory).
    size_t UpdateIndex(const ErrorLogSnapshot& snapshot, bool* usable);
    void DropIndex();
    // The file fits no index: queries of it walk until another file comes.
    void GiveUpIndex(const platform::FileIdentity& file);
    // Notes the file's size and change time as this query's look (unless
    // keep_looks_); true when it was rewritten in place since the last one.
    bool NoteLook(const platform::FileIdentity& file);
    // The file's first bytes.
    struct FileHead {
        char bytes[kMarkLength];
        size_t length;
    };
    FileHead ReadHead(const ErrorLogSnapshot& snapshot) const;
    void KeepHead(const FileHead& head);
    // Notes the bytes before walked_end_.
    void KeepTail(const ErrorLogSnapshot& snapshot);
    // True when the file's first bytes (`head`), and the last ones the walk
    // read, are still those the index saw: a file replaced under the same
    // file number starts with another time-stamp line, and one truncated
    // and written again since the last query holds other bytes before
    // walked_end_.
    bool SameBytes(const ErrorLogSnapshot& snapshot, const FileHead& head) const;
    // The index describes the snapshot's file up to walked_end_: the same
    // file, no shorter, not `rewritten`, with the same bytes.
    bool StillDescribes(const ErrorLogSnapshot& snapshot, bool rewritten,
                        const FileHead& head) const;
    // The writers' records of the snapshot continue the index: nothing
    // else was written in between or after, and they were not distrusted.
    bool WrittenFits(const ErrorLogSnapshot& snapshot) const;
    // Walks from the last record found to `target`, keeping at most
    // `limit` entries; false when they did not fit.
    bool WalkOn(const ErrorLogSnapshot& snapshot, uint64_t target, size_t limit);
    // The read buffer, allocated on first use; null when memory ran out.
    char* Window();

    // ---- the index ----
    bool indexed_ = false;
    platform::FileIdentity indexed_file_;
    char head_[kMarkLength] = {};
    size_t head_length_ = 0;
    char tail_[kMarkLength] = {};  // the bytes before walked_end_
    size_t tail_length_ = 0;
    std::vector<IndexedRecord> walked_;  // records found by walking [0, walked_end_)
    uint64_t walked_end_ = 0;
    // The walk resumes at the last record it found (it may have been cut by
    // the snapshot's end): resume_, which is walked_'s last entry when
    // resume_found_.
    uint64_t resume_ = 0;
    bool resume_found_ = false;
    std::shared_ptr<const WrittenRecords> written_;  // from walked_end_ on
    size_t written_count_ = 0;
    // The size and change time of the last look: the same size with another
    // change time is a rewrite in place (appends make the file longer).
    uint64_t looked_size_ = 0;
    int64_t looked_changed_ = 0;
    bool keep_looks_ = false;  // a fetch after a count: no new look
    // The writers' record of an opening that was rewritten in place since
    // they noted it: never used again.
    std::weak_ptr<const WrittenRecords> distrusted_;
    // The file the index last did not fit for: it walks without an index.
    platform::FileIdentity unindexed_file_;
    bool unindexed_ = false;

    // ---- the last count ----
    ErrorKeys query_keys_{-1, -1, -1};
    bool counted_ = false;
    bool counted_by_index_ = false;
    platform::FileIdentity counted_file_;
    IndexMatches matches_;                     // a count from the index
    std::vector<IndexedRecord> walk_matches_;  // a count without the index

    DetailRecord detail_record{};
    // The texts detail_record points to.
    OwnedText time_line_, location_text_, err_info_, sys_err_info_, packet_file_name_;
    WindowBuffer window_;
    uint32_t fetched_offset_ = 0;  // of the record GetMatch last gave
};

}  // namespace torin_log

#endif
