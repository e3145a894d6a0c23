// For the tests, benchmarks and fuzz targets of the error-log reader: a
// snapshot of a file by its path, as torin-log takes one, and where the
// matches of the reader's last count begin.
#ifndef TORIN_TESTS_SUPPORT_ERROR_LOG_READING_H
#define TORIN_TESTS_SUPPORT_ERROR_LOG_READING_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "query/error_log_reader.h"
#include "query/error_log_snapshot.h"

namespace torin_test {

// A snapshot of the file at `path`, without any index.
inline bool SnapshotOfPath(const char* path, torin_log::ErrorLogSnapshot* snapshot) {
    auto file = std::make_shared<torin_log::platform::ReadOnlyFile>();
    if (!file->Open(path) || !file->Identify(&snapshot->identity)) return false;
    snapshot->file = std::move(file);
    return true;
}

// The offsets of the last count's matches, in file order: the records
// GetMatch fetches.
inline std::vector<uint32_t> MatchOffsets(const torin_log::CErrorLogReader& reader) {
    std::vector<uint32_t> offsets;
    const size_t count = static_cast<size_t>(reader.match_count());
    for (size_t index = 0; index < count; ++index) offsets.push_back(reader.MatchOffset(index));
    return offsets;
}

}  // namespace torin_test

#endif
