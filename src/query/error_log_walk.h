// The walk of an error log that the error-log reader's index and its counts
// without the index are made of: every record in file order, each system
// error record with its keys, a long walk in parts that gives what one walk
// from the start gives.
#ifndef TORIN_LOG_QUERY_ERROR_LOG_WALK_H
#define TORIN_LOG_QUERY_ERROR_LOG_WALK_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/error_keys.h"
#include "files/error_log_index.h"
#include "platform/read_file.h"
#include "query/walk_in_parts.h"

namespace torin_log {

// What a walk of the error log gives besides its entries.
struct ErrorLogWalk {
    // False when memory ran out or more than the limit of entries matched.
    bool complete = false;
    // Where the last record visited begins (or the walk's start), and
    // whether it went to the entries.
    uint64_t last_start = 0;
    bool last_found = false;
};

// Walks the records of `file` that begin in [from, to), reading nothing at
// or past `to`, through `buffer` (kWindowCapacity bytes): each system error
// record that matches `keys` goes to `found`, at most `limit` of them. A
// long walk is made in parts (walk_in_parts.h). Offsets are 32 bits: the
// walk ends before a record that begins past them.
ErrorLogWalk WalkErrorLog(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                          uint64_t to, const ErrorKeys& keys, size_t limit,
                          std::vector<IndexedRecord>* found);

// The same walk in `parts` parts (1: all on the caller's thread).
ErrorLogWalk WalkErrorLogInParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                                 uint64_t to, const ErrorKeys& keys, size_t limit,
                                 std::vector<IndexedRecord>* found, unsigned parts);

}  // namespace torin_log

#endif
