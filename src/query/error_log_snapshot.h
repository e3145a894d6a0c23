// What a query reads: the error log as it stood when the query began. The
// snapshot is taken under the error log's lock in a few cheap steps (which
// file, a descriptor of its own, its identity and size, the state of the
// index of written records); the reading happens afterwards without any
// writer lock, and records written meanwhile belong to the next query.
#ifndef TORIN_LOG_QUERY_ERROR_LOG_SNAPSHOT_H
#define TORIN_LOG_QUERY_ERROR_LOG_SNAPSHOT_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/error_log_index.h"
#include "platform/read_file.h"

namespace torin_log {

class CBizLogFile;
class LogFileSet;

inline constexpr size_t kErrorLogDateLength = 10;

struct ErrorLogSnapshot {
    // Null or closed when there is no error log to read.
    std::shared_ptr<const platform::ReadOnlyFile> file;
    platform::FileIdentity identity;  // identity.size bounds what the query reads
    // The index of the records this process wrote to that file, with the
    // part of it that existed at the snapshot; null when there is none.
    std::shared_ptr<const WrittenRecords> written;
    size_t written_count = 0;
    uint64_t written_end = 0;
    bool written_lost = false;
    size_t cut_count = 0;  // packet-file cuts the writers saw
    // The records the index may hold, of the service's settings.
    size_t index_capacity = ErrorLogIndexCapacity(kDefaultErrorLogIndexBytes);
    // The first ten characters of the error log's name (its date in date
    // mode), or the whole name when shorter; "" before it was first named.
    char date[kErrorLogDateLength + 1] = {};

    bool readable() const { return file != nullptr && file->is_open(); }
    // The file to read: a closed one when there is none.
    const platform::ReadOnlyFile& File() const;
};

// What the queries keep between snapshots: a descriptor of the file the
// writers have open, for as long as they keep it open, and what goes with
// it. With it a snapshot needs no lock (CBizLogFile::published).
struct SnapshotSource {
    const CBizLogFile* error_log = nullptr;
    uint32_t opening = 0;
    std::shared_ptr<platform::ReadOnlyFile> file;
    platform::FileIdentity identity;  // of `file`; its size is read afresh
    std::shared_ptr<const WrittenRecords> written;
    char date[kErrorLogDateLength + 1] = {};
};

// Takes the snapshot of the service's error log: the file the error writers
// have open or, before this process has written to it, today's error log
// (date mode: today's name; piece mode: the piece the writers will continue),
// opened for reading only. While the writers keep the file `source` has a
// descriptor for, no lock is taken: the index's published state and the
// file's size are read around the writers' sequence number. Otherwise the
// lock of biz_file (its group_lock) is held while it looks. Without an error
// log object the snapshot is empty.
void TakeErrorLogSnapshot(LogFileSet& files, SnapshotSource* source, ErrorLogSnapshot* snapshot);

}  // namespace torin_log

#endif
