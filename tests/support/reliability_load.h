// The load of the reliability tests: 32 writer threads write all five
// record kinds while a management thread queries the error log and the
// settings and another moves the event threshold; then the files are read
// back.
#ifndef TORIN_TESTS_SUPPORT_RELIABILITY_LOAD_H
#define TORIN_TESTS_SUPPORT_RELIABILITY_LOAD_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/log_service.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace torin_test {

inline constexpr int kWriterThreads = 32;

// What the management thread saw.
struct QueryTally {
    int counts = 0;
    int fetches = 0;
    int rows = 0;
    int packets_equal = 0;
    int packets_empty = 0;
    int infos = 0;
    int level_changes = 0;
    std::vector<std::string> problems;

    void Problem(const std::string& text) {
        if (problems.size() < 20) problems.push_back(text);
    }
};

// The field `name` of the first row of `response`, or null.
const torin_packets::RecordingManagementResponse::Value* Field(
    const torin_packets::RecordingManagementResponse& response, const char* name);

class ReliabilityLoad : public ServiceTest {
  protected:
    // Starts the service; piece mode keeps `piece_count` pieces of at most
    // `max_file_size` bytes (set directly: the configuration counts whole
    // megabytes).
    void Start(bool piece_mode, uint32_t piece_count = 0, uint32_t max_file_size = 0);

    // The writers, the management thread and the level thread; `per_thread`
    // records of each kind per writer.
    void RunLoad(int per_thread);

    // GetLogCount over all system error records, three fetches, GetLogInfo.
    void QueryRound(int round);

    bool IsMainLogName(const std::string& name) const;

    // GetLogByIndex of one counted record: every field must be that of one
    // written record, and its packet that record's packet (or, in piece
    // mode, none when the packet's piece has gone).
    void Fetch(int index);

    // The records of all files of `extension` still present.
    std::vector<FoundRecord> RecordsOf(const std::string& extension,
                                       std::vector<std::string>* paths = nullptr);

    // Each error record's packet lies at its Packet Location in the packet
    // file it names, when that file is still there.
    void ExpectPacketsWhereTheRecordsSay(const std::vector<FoundRecord>& records, int* checked);

    void ExpectNoQueryProblems();

    int Written() const;

    torin_log::CLog* log_ = nullptr;
    bool piece_mode_ = false;
    int per_thread_ = 0;
    std::atomic<int> returned_one_[kRecordKindCount] = {};
    std::atomic<int> other_results_{0};
    std::atomic<int> level_changes_{0};
    std::atomic<int> level_refusals_{0};
    QueryTally tally_;  // the management thread's own
    int last_crushed_count_ = 0;
};

}  // namespace torin_test

#endif
