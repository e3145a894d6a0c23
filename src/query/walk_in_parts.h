// A long walk of a log file in parts, on threads of their own. Records
// begin at the lines that pass the time-stamp check, so where each begins
// does not depend on where a walk started: each part begins at the first
// record at or after its share of the file and visits the records that
// begin before the next part's first, and the parts together visit what
// one walk from the start visits. The service's walks of the error log and
// torin-log's counts go through this one driver.
#ifndef TORIN_LOG_QUERY_WALK_IN_PARTS_H
#define TORIN_LOG_QUERY_WALK_IN_PARTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/read_file.h"

namespace torin_log {

// How the walk of a part ended.
enum class PartEnd {
    kWhole,    // every record that begins before the part's end was visited
    kStopped,  // the walk ends here: a record it cannot read, or the visitor stopped it
    kFull,     // memory ran out or a limit was passed
};

// The walk of one part; each part has its own, used on the part's thread
// only.
class PartVisitor {
  public:
    virtual ~PartVisitor() = default;
    // Visits the records of `file` that begin in [from, until), reading
    // nothing at or past `to`, through `buffer` (kWindowCapacity bytes).
    virtual PartEnd Walk(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                         uint64_t until, uint64_t to) = 0;
};

// A walk of at least this many bytes is made in parts, on at most
// kMaxWalkParts threads (the caller's one of them) and never on more than
// half the processors.
inline constexpr uint64_t kPartedWalkSize = uint64_t{64} << 20;
inline constexpr unsigned kMaxWalkParts = 4;
// The number of parts for a walk of `span` bytes on `processors`.
unsigned WalkParts(uint64_t span, unsigned processors);
// The same on this machine's processors, which are counted only for a walk
// long enough for parts.
unsigned WalkPartsHere(uint64_t span);

struct PartsWalked {
    // False when the walk could not start (no memory for the parts' buffers).
    bool started = false;
    // How each part that was walked ended, in file order: the first ones
    // of `visitors`, fewer than given when the file is too short for them
    // or cannot be read where a part would begin (then one part walks it).
    std::vector<PartEnd> ends;
};

// Walks [from, to) of `file` in `visitors.size()` parts (at least one),
// visitor 0 on the caller's thread through `buffer` (kWindowCapacity bytes),
// the others on threads of their own through buffers of their own; a part
// whose thread cannot start is walked on the caller's thread afterwards.
PartsWalked WalkInParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                        uint64_t to, const std::vector<PartVisitor*>& visitors);

}  // namespace torin_log

#endif
