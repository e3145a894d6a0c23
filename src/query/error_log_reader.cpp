// The error-log reader's counts and fetches, and the index they answer from.
#include "query/error_log_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "query/error_log_walk.h"

namespace torin_log {

CErrorLogReader::FileHead CErrorLogReader::ReadHead(const ErrorLogSnapshot& snapshot) const {
    FileHead head;
    head.length = snapshot.File().ReadAt(0, head.bytes, kMarkLength);
    return head;
}

void CErrorLogReader::KeepHead(const FileHead& head) {
    std::memcpy(head_, head.bytes, head.length);
    head_length_ = head.length;
}

bool CErrorLogReader::SameBytes(const ErrorLogSnapshot& snapshot, const FileHead& head) const {
    if (head.length < head_length_ || std::memcmp(head.bytes, head_, head_length_) != 0) {
        return false;
    }
    char tail[kMarkLength];
    const uint64_t from = walked_end_ - tail_length_;
    return snapshot.File().ReadAt(from, tail, tail_length_) == tail_length_ &&
           std::memcmp(tail, tail_, tail_length_) == 0;
}

void CErrorLogReader::KeepTail(const ErrorLogSnapshot& snapshot) {
    tail_length_ = static_cast<size_t>(std::min<uint64_t>(walked_end_, kMarkLength));
    tail_length_ = snapshot.File().ReadAt(walked_end_ - tail_length_, tail_, tail_length_);
}

void CErrorLogReader::DropIndex() {
    indexed_ = false;
    head_length_ = 0;
    tail_length_ = 0;
    std::vector<IndexedRecord>().swap(walked_);
    walked_end_ = 0;
    resume_ = 0;
    resume_found_ = false;
    written_.reset();
    written_count_ = 0;
}

void CErrorLogReader::GiveUpIndex(const platform::FileIdentity& file) {
    unindexed_ = true;
    unindexed_file_ = file;
    DropIndex();
}

bool CErrorLogReader::NoteLook(const platform::FileIdentity& file) {
    // A change within the file system's clock step of the last look, or a
    // rewrite that also made the file longer, is not seen here.
    const bool rewritten = !keep_looks_ && indexed_ && indexed_file_.SameFile(file) &&
                           file.size == looked_size_ && file.changed != looked_changed_;
    if (!keep_looks_) {
        looked_size_ = file.size;
        looked_changed_ = file.changed;
    }
    return rewritten;
}

bool CErrorLogReader::StillDescribes(const ErrorLogSnapshot& snapshot, bool rewritten,
                                     const FileHead& head) const {
    const platform::FileIdentity& file = snapshot.identity;
    return indexed_ && indexed_file_.SameFile(file) && file.size >= walked_end_ && !rewritten &&
           SameBytes(snapshot, head);
}

bool CErrorLogReader::WrittenFits(const ErrorLogSnapshot& snapshot) const {
    const WrittenRecords* written = snapshot.written.get();
    return written != nullptr && !snapshot.written_lost &&
           snapshot.written_end == snapshot.identity.size && walked_end_ <= written->base() &&
           distrusted_.lock() != snapshot.written;
}

bool CErrorLogReader::WalkOn(const ErrorLogSnapshot& snapshot, uint64_t target, size_t limit) {
    const ErrorLogWalk walk =
        WalkErrorLog(snapshot.File(), Window(), resume_, target, ErrorKeys{}, limit, &walked_);
    if (!walk.complete) return false;
    resume_ = walk.last_start;
    resume_found_ = walk.last_found;
    walked_end_ = target;
    KeepTail(snapshot);
    return true;
}

size_t CErrorLogReader::UpdateIndex(const ErrorLogSnapshot& snapshot, bool* usable) {
    *usable = false;
    const size_t capacity = snapshot.index_capacity;
    const platform::FileIdentity& file = snapshot.identity;
    if (capacity == 0 || (unindexed_ && unindexed_file_.SameFile(file))) {
        DropIndex();
        return 0;
    }
    unindexed_ = false;
    size_t unchanged = ViewSize();
    // Rewritten in place (same file, same size, changed since the last
    // look): neither what was walked nor what the writers noted may hold.
    const bool rewritten = NoteLook(file);
    if (rewritten && snapshot.written != nullptr) distrusted_ = snapshot.written;
    // Another file, or this one truncated or rewritten: everything is
    // walked anew.
    const FileHead head = ReadHead(snapshot);
    if (!StillDescribes(snapshot, rewritten, head)) {
        DropIndex();
        indexed_ = true;
        indexed_file_ = file;
        unchanged = 0;
    }
    KeepHead(head);
    // The records this process wrote describe the file from their base on
    // only while nothing else came in between: the file ends where they do.
    const bool written_fits = WrittenFits(snapshot);
    if (written_ != nullptr && (!written_fits || written_ != snapshot.written)) {
        unchanged = std::min(unchanged, walked_.size());
        written_.reset();
        written_count_ = 0;
    }
    const size_t written_count = written_fits ? snapshot.written_count : 0;
    if (written_count > capacity) {
        GiveUpIndex(file);
        return 0;
    }
    const uint64_t target = written_fits ? snapshot.written->base() : file.size;
    if (walked_end_ < target) {
        // The last record found may have been cut by the last snapshot's
        // end: the walk goes on from its start.
        if (resume_found_) walked_.pop_back();
        unchanged = std::min(unchanged, walked_.size());
        if (!WalkOn(snapshot, target, capacity - written_count)) {
            GiveUpIndex(file);
            return 0;
        }
    }
    if (written_fits) {
        written_ = snapshot.written;
        written_count_ = written_count;
    }
    *usable = true;
    return unchanged;
}

int32_t CErrorLogReader::CountMatches(const ErrorLogSnapshot& snapshot, const ErrorKeys& keys) {
    counted_ = false;
    walk_matches_.clear();
    if (!snapshot.readable()) {
        matches_.Truncate(0);
        counted_by_index_ = false;
        return 0;
    }
    bool usable = false;
    const size_t unchanged = UpdateIndex(snapshot, &usable);
    if (usable) {
        // What is known of the unchanged entries is kept; only the rest is
        // looked at.
        matches_.Truncate(counted_by_index_ ? unchanged : 0);
        if (!matches_.Update(keys, View())) return 0;
        counted_by_index_ = true;
    } else {
        matches_.Truncate(0);
        counted_by_index_ = false;
        if (!WalkErrorLog(snapshot.File(), Window(), 0, snapshot.identity.size, keys, SIZE_MAX,
                          &walk_matches_)
                 .complete) {
            // No room for the matches: the count gives nothing.
            walk_matches_.clear();
            return 0;
        }
    }
    query_keys_ = keys;
    counted_file_ = snapshot.identity;
    counted_ = true;
    return match_count();
}

DetailRecord* CErrorLogReader::GetMatch(const ErrorLogSnapshot& snapshot, const ErrorKeys& keys,
                                        int32_t index) {
    // With the index a count is brought up to date cheaply. A count that
    // walked serves the same keys over the same file without a new walk.
    const bool same_count =
        counted_ && query_keys_ == keys && counted_file_.SameFile(snapshot.identity);
    if (!same_count) {
        CountMatches(snapshot, keys);
    } else if (counted_by_index_) {
        // The fetch keeps naming what the count counted, as it does after
        // a walk: a rewrite in place is for the next count to see.
        keep_looks_ = true;
        CountMatches(snapshot, keys);
        keep_looks_ = false;
    }
    if (!counted_ || index < 0 || index >= match_count()) return nullptr;
    const uint32_t offset = MatchOffset(static_cast<size_t>(index));
    fetched_offset_ = offset;
    return ParseDetailAt(snapshot, offset);
}

bool CErrorLogReader::FetchedPacketWasCut(const ErrorLogSnapshot& snapshot) const {
    const DetailRecord& record = detail_record;
    const char* packet_file = packet_file_name_.get();
    if (snapshot.written == nullptr || packet_file == nullptr || record.packet_location <= 0 ||
        record.packet_length <= 0) {
        return false;
    }
    const uint64_t packet_end = static_cast<uint64_t>(record.packet_location) - 1 +
                                static_cast<uint64_t>(record.packet_length);
    for (size_t index = 0; index < snapshot.cut_count; ++index) {
        const WrittenRecords::PacketCut& cut = snapshot.written->cut(index);
        if (fetched_offset_ < cut.before && packet_end > cut.at &&
            std::strcmp(cut.path.get(), packet_file) == 0) {
            return true;
        }
    }
    return false;
}

int32_t CErrorLogReader::match_count() const {
    const size_t count = counted_by_index_ ? matches_.count() : walk_matches_.size();
    return static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
}

uint32_t CErrorLogReader::MatchOffset(size_t index) const {
    return counted_by_index_ ? ViewAt(matches_.position(index)).offset
                             : walk_matches_[index].offset;
}

}  // namespace torin_log
