// The records of the reliability tests: one deterministic record per kind and
// id, written through the service's own operations, and the check of a log
// file's content against them (whole records only, each named by its id).
//
// Ids are texts of the form "<a>:<b>" (thread and index, or round and index);
// every record and packet carries its id, so a record that is torn,
// interleaved or holds another record's bytes is told apart from a whole one.
#ifndef TORIN_TESTS_SUPPORT_RELIABILITY_RECORDS_H
#define TORIN_TESTS_SUPPORT_RELIABILITY_RECORDS_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugin/log_service.h"

namespace torin_test {

enum class RecordKind { kEvent, kTextEvent, kSysError, kBizError, kBizException };
inline constexpr int kRecordKindCount = 5;
inline constexpr RecordKind kAllRecordKinds[kRecordKindCount] = {
    RecordKind::kEvent, RecordKind::kTextEvent, RecordKind::kSysError, RecordKind::kBizError,
    RecordKind::kBizException};
const char* RecordKindName(RecordKind kind);

// The catalogue of the reliability tests: events 1001 (values) and 1002
// (texts), both of level 4, so that no threshold from 0 to 4 drops them.
inline constexpr int kValueEvent = 1001;
inline constexpr int kTextEvent = 1002;
inline constexpr char kReliabilityApp[] = "App-Svr-1-7";

// Writes log.xml into the working directory and hands the "plugin" section
// (the args element gets `extra_args`, e.g. total_file_size="50") and the
// "pub" section to the service, which starts up. Null when it did not start.
torin_log::CLog* StartReliabilityService(const std::string& extra_args = "");

// The packet of the error records of `id`: 20 to 299 bytes, the id inside.
std::string PacketOf(const std::string& id);
// A long text for every 16th index, so that some records are larger than a
// stream buffer; empty otherwise.
std::string FillerOf(const std::string& id);

// Writes the record of `kind` and `id` through the service; its result.
int WriteRecord(torin_log::CLog* log, RecordKind kind, const std::string& id);

// The whole record of `kind` and `id`. Error records name their packet file
// and packet location.
std::string ExpectedRecord(RecordKind kind, const std::string& id, const std::string& bin_path = "",
                           long packet_location = 0);

// One record found in a file.
struct FoundRecord {
    RecordKind kind;
    std::string id;
    bool whole = false;    // equal to ExpectedRecord of its kind and id
    std::string bin_path;  // error records: the File Name line
    long packet_location = 0;
    std::string text;
};

// Splits `content` at every line that is the tests' time-stamp line (the
// clock stands still) and identifies each part. A part whose kind or id
// cannot be told is reported with an empty id and whole false.
std::vector<FoundRecord> FindRecords(const std::string& content);

// Counts of whole records per id, and every part that was not whole.
struct RecordCensus {
    std::map<std::string, int> whole[kRecordKindCount];
    std::vector<std::string> broken;
    size_t records = 0;
};
void AddToCensus(const std::vector<FoundRecord>& found, RecordCensus* census);

// Adds a failure for each id of `reported` (one set per kind) that `census`
// does not hold whole exactly once; the count of ids not held whole.
int ExpectReportedWholeOnce(const std::set<std::string> (&reported)[kRecordKindCount],
                            const RecordCensus& census);

// The files in `directory` whose names end in `extension` exactly.
std::vector<std::string> FilesWithExtension(const std::string& directory,
                                            const std::string& extension);

// Sanitizer builds run smaller loads: the count to use for a load of
// `release_count` in a release build. TORIN_RELIABILITY_SCALE (a whole
// number) multiplies it, for longer runs by hand.
int ScaledCount(int release_count, int sanitizer_count);
bool SanitizedBuild();

// Prints one line of figures ("[  FIGURES ] ...") and records it as a test
// property, for the reliability page's figures.
void ReportFigures(const std::string& key, const std::string& line);

}  // namespace torin_test

#endif
