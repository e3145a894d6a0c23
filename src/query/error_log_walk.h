// The walk of an error log that the error-log reader's index and its counts
// without the index are made of: every record in file order, each system
// error record with its keys. Records begin at the lines that pass the
// time-stamp check, so where each begins does not depend on where a walk
// started: a long walk is made in parts, each from the first record at or
// after its share of the file, on threads of their own, and gives what one
// walk from the start gives.
#ifndef TORIN_LOG_QUERY_ERROR_LOG_WALK_H
#define TORIN_LOG_QUERY_ERROR_LOG_WALK_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/error_log_index.h"
#include "platform/read_file.h"

namespace torin_log {

// Walks the records of `file` that begin in [from, to), reading nothing at
// or past `to`, through `buffer` (kWindowCapacity bytes): each system error
// record goes to `found` when it matches `keys` (null: every one). Returns
// where the last record visited begins (or `from`) and whether it went to
// `found`. False when memory ran out or more than `limit` entries matched.
// Offsets are 32 bits: the walk ends before a record that begins past them.
bool WalkErrorLog(const platform::ReadOnlyFile& file, char* buffer, uint64_t from, uint64_t to,
                  const int32_t* keys, size_t limit, std::vector<IndexedRecord>* found,
                  uint64_t* last_start, bool* last_found);

// The same walk in `parts` parts (1: all on the caller's thread).
bool WalkErrorLogInParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                         uint64_t to, const int32_t* keys, size_t limit,
                         std::vector<IndexedRecord>* found, uint64_t* last_start, bool* last_found,
                         unsigned parts);

// A walk of at least this many bytes is made in parts, on at most
// kMaxWalkParts threads (the caller's one of them) and never on more than
// half the processors.
inline constexpr uint64_t kPartedWalkSize = uint64_t{64} << 20;
inline constexpr unsigned kMaxWalkParts = 4;
// The number of parts for a walk of `span` bytes on `processors`.
unsigned WalkParts(uint64_t span, unsigned processors);

}  // namespace torin_log

#endif
