// What a query reads: the error log as it stood when the query began. The
// snapshot is taken under the error log's lock in a few cheap steps (which
// file, a descriptor of its own, its identity and size, the state of the
// index of written records); the reading happens afterwards without any
// writer lock, and records written meanwhile belong to the next query.
#ifndef TORIN_LOG_MANAGER_ERROR_LOG_SNAPSHOT_H
#define TORIN_LOG_MANAGER_ERROR_LOG_SNAPSHOT_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/error_log_index.h"
#include "platform/read_file.h"

namespace torin_log {

class CLogManager;

inline constexpr size_t kErrorLogDateLength = 10;

struct ErrorLogSnapshot {
    platform::ReadOnlyFile file;      // closed when there is no error log to read
    platform::FileIdentity identity;  // identity.size bounds what the query reads
    // The index of the records this process wrote to that file, with the
    // part of it that existed at the snapshot; null when there is none.
    std::shared_ptr<const WrittenRecords> written;
    size_t written_count = 0;
    uint64_t written_end = 0;
    bool written_lost = false;
    size_t cut_count = 0;  // packet-file cuts the writers saw
    // The first ten characters of the error log's name (its date in date
    // mode), or the whole name when shorter; "" before it was first named.
    char date[kErrorLogDateLength + 1] = {};

    bool readable() const { return file.is_open(); }
};

// Takes the snapshot of the service's error log: the file the error writers have
// open or, before this process has written to it, today's error log (date
// mode: today's name; piece mode: the piece the writers will continue),
// opened for reading only. Holds the mutex of biz_file only while it looks.
// False when the service has an error log object without a mutex (the
// query answers no row); without an error log object the snapshot is empty.
bool TakeErrorLogSnapshot(CLogManager& manager, ErrorLogSnapshot* snapshot);

// A snapshot of the file at `path`, without any index (tests, tools).
bool SnapshotOfPath(const char* path, ErrorLogSnapshot* snapshot);

}  // namespace torin_log

#endif
