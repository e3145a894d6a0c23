/*
 * Drives the logging service from many threads at once and then checks what it answered and wrote.
 * Start brings the service up, and RunLoad runs the writers beside one thread of management
 * queries and one that keeps changing the level. Each record is derived from an id, so Fetch can
 * rebuild the expected fields and packet from the id it reads back. Problems seen by the queries
 * collect in tally_, and ExpectNoQueryProblems turns them into test failures after the load.
 * RecordsOf and ExpectPacketsWhereTheRecordsSay work on the files instead of the answers.
 */
#include "support/reliability_load.h"

#include <cstdlib>
#include <map>
#include <thread>

#include "support/log_service_peer.h"
#include "support/management_helpers.h"

namespace torin_test {

namespace {

using torin_packets::MemoryManagementRequest;
using torin_packets::RecordingManagementResponse;

// Thread 3 at index 12 gives "3:12", the form that Fetch takes apart again.
std::string Id(int thread, int index) {
    return std::to_string(thread) + ":" + std::to_string(index);
}

}  // namespace

const RecordingManagementResponse::Value* Field(const RecordingManagementResponse& response,
                                                const char* name) {
    return response.Find(0, name);
}

// ASSERT_NE returns from Start alone, so a test must check for a fatal failure before it calls
// RunLoad with a null log_. The piece limits are stored once the service is up and have to be in
// place before the writers begin.
void ReliabilityLoad::Start(bool piece_mode, uint32_t piece_count, uint32_t max_file_size) {
    piece_mode_ = piece_mode;
    log_ = StartReliabilityService(piece_mode ? "total_file_size=\"50\"" : "");
    ASSERT_NE(log_, nullptr);
    if (piece_mode) {
        torin_log::LogServiceTestPeer::settings(log_).piece_count.store(piece_count);
        torin_log::LogServiceTestPeer::settings(log_).max_file_size.store(max_file_size);
    }
}

void ReliabilityLoad::RunLoad(int per_thread) {
    per_thread_ = per_thread;
    std::atomic<int> writers_left{kWriterThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriterThreads; ++t) {
        threads.emplace_back([this, t, &writers_left] {
            // Results are counted in locals and added to the shared atomics once per thread, which
            // keeps the writers from contending on counters between writes.
            int ones[kRecordKindCount] = {};
            int others = 0;
            for (int i = 0; i < per_thread_; ++i) {
                // Each writer starts its round at another kind, so the
                // kinds are mixed at every moment.
                for (int k = 0; k < kRecordKindCount; ++k) {
                    // For t = 2 and i = 4 the kinds run 1, 2, 3, 4, 0: the start shifts, but each
                    // kind is still written once per index.
                    int kind = (k + t + i) % kRecordKindCount;
                    int result = WriteRecord(log_, kAllRecordKinds[kind], Id(t, i));
                    if (result == 1) {
                        ++ones[kind];
                    } else {
                        ++others;
                    }
                }
            }
            for (int kind = 0; kind < kRecordKindCount; ++kind) {
                returned_one_[kind].fetch_add(ones[kind]);
            }
            other_results_.fetch_add(others);
            // This comes after the thread's last write and its totals, so a count of zero means
            // that the writers have finished both.
            writers_left.fetch_sub(1);
        });
    }
    std::thread management([this, &writers_left] {
        // One more round after the writers are done, so the last state
        // is queried too.
        bool last_round = false;
        for (int round = 0; !last_round; ++round) {
            // The count is read before the round, not after it. A round that starts with zero
            // writers left is therefore known to see all their records.
            last_round = writers_left.load() == 0;
            QueryRound(round);
        }
    });
    std::thread levels([this, &writers_left] {
        for (int step = 0; writers_left.load() > 0; ++step) {
            // The step modulo 5 cycles through levels 0 to 4, and each of them has to be accepted
            // with result 0.
            MemoryManagementRequest request{{"function_id", 1}, {"level", step % 5}};
            Answer answer = Manage(request);
            if (answer.result != 0) level_refusals_.fetch_add(1);
            level_changes_.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // The threads refer to the local writers_left, so all of them must be joined before this
    // function returns. tally_ has no lock: the management thread alone changes it until its join,
    // which is why the level thread counts in atomics that are copied over afterwards.
    for (std::thread& thread : threads) thread.join();
    management.join();
    levels.join();
    tally_.level_changes = level_changes_.load();
    if (level_refusals_.load() != 0) tally_.Problem("SetLevel refused a level from 0 to 4");
}

void ReliabilityLoad::QueryRound(int round) {
    MemoryManagementRequest count_request{{"function_id", 3}, {"fun", 7}};
    Answer counted = Manage(count_request);
    ++tally_.counts;
    const auto* count_value = Field(counted.response, "count");
    if (counted.result != 0 || count_value == nullptr) {
        tally_.Problem("GetLogCount gave no count");
        return;
    }
    const int count = count_value->number;
    if (count > 0) {
        // Takes the first, the last and a wandering index. With a count of 100, round 3 fetches 0,
        // 99 and 23757 % 100 = 57; with a count of 1 all three are 0.
        for (int index : {0, count - 1, (round * 7919) % count}) Fetch(index);
    }

    Answer info = Manage(MemoryManagementRequest{{"function_id", 2}});
    ++tally_.infos;
    const auto* crushed = Field(info.response, "count_before_start_crushed");
    const auto* level = Field(info.response, "level");
    const auto* name = Field(info.response, "filename");
    if (info.result != 0 || crushed == nullptr || level == nullptr || name == nullptr) {
        tally_.Problem("GetLogInfo answered no row");
        return;
    }
    // The counter may stand still between rounds but must not fall.
    if (crushed->number < last_crushed_count_) tally_.Problem("event counter went back");
    last_crushed_count_ = crushed->number;
    if (level->number < 0 || level->number > 4) {
        tally_.Problem("level " + std::to_string(level->number));
    }
    // An empty filename is accepted; any other has to fit the naming of the current mode.
    if (!name->text.empty() && !IsMainLogName(name->text)) {
        tally_.Problem("filename " + name->text);
    }
}

bool ReliabilityLoad::IsMainLogName(const std::string& name) const {
    if (!piece_mode_) return name == "2017-01-12-App-Svr-1-7.log";
    const std::string prefix = "App-Svr-1-7_";
    // The shortest accepted name has one digit and ".log" after the prefix, as in
    // "App-Svr-1-7_3.log". The length test also keeps the unsigned subtraction below from
    // wrapping.
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 5) {
        return false;
    }
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    return name.compare(name.size() - 4, 4, ".log") == 0 && !digits.empty() &&
           digits.find_first_not_of("0123456789") == std::string::npos;
}

void ReliabilityLoad::Fetch(int index) {
    MemoryManagementRequest request{{"function_id", 5}, {"fun", 7}, {"index", index}};
    Answer answer = Manage(request);
    ++tally_.fetches;
    if (answer.response.Rows().empty()) {
        // The error log may have rolled over since the count.
        if (!piece_mode_) tally_.Problem("no row for index " + std::to_string(index));
        return;
    }
    ++tally_.rows;
    const RecordingManagementResponse& r = answer.response;
    const std::string info = Field(r, "BizErrinfo")->text;
    if (info.compare(0, 4, "sys ") != 0) {
        tally_.Problem("BizErrinfo " + info.substr(0, 80));
        return;
    }
    // The id ends at the first character that is neither digit nor colon, which is the filler or
    // the newline. In "sys 3:12\n" that is position 8, so four characters are taken: thread 3,
    // number 12.
    const std::string id = info.substr(4, info.find_first_not_of("0123456789:", 4) - 4);
    int thread = std::atoi(id.c_str());
    int number = std::atoi(id.c_str() + id.find(':') + 1);
    bool fields_ok =
        Field(r, "Time")->text == "[2017-01-12 09:05:07]\n" &&
        info == "sys " + id + FillerOf(id) + "\n" && Field(r, "BizErrno")->number == thread &&
        Field(r, "SysErrno")->number == number && Field(r, "SysErrinfo")->text == "busy\n" &&
        Field(r, "Location")->text == "{App-Svr-1-7}::Worker\n" &&
        Field(r, "FunctionID")->number == 7;
    if (!fields_ok) tally_.Problem("fields of " + id + " differ from the written record");
    const std::string& packet = Field(r, "ReqPack")->text;
    // An empty packet is tolerated in piece mode only; a packet belonging to another record is a
    // problem in both modes.
    if (packet == PacketOf(id)) {
        ++tally_.packets_equal;
    } else if (packet.empty() && piece_mode_) {
        ++tally_.packets_empty;
    } else {
        tally_.Problem("packet of " + id + " is " + std::to_string(packet.size()) +
                       " bytes of another: " + packet.substr(0, 24));
    }
}

std::vector<FoundRecord> ReliabilityLoad::RecordsOf(const std::string& extension,
                                                    std::vector<std::string>* paths) {
    std::vector<FoundRecord> all;
    for (const std::string& path : FilesWithExtension(scratch_.path() + "/log", extension)) {
        if (paths != nullptr) paths->push_back(path);
        std::vector<FoundRecord> found = FindRecords(ReadFile(path));
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

void ReliabilityLoad::ExpectPacketsWhereTheRecordsSay(const std::vector<FoundRecord>& records,
                                                      int* checked) {
    std::map<std::string, std::string> bins;
    int mismatches = 0;
    for (const FoundRecord& record : records) {
        if (!FileExists(record.bin_path)) continue;
        // Many records name the same packet file, so its content is read once and kept by path.
        auto cached = bins.find(record.bin_path);
        if (cached == bins.end()) {
            cached = bins.emplace(record.bin_path, ReadFile(record.bin_path)).first;
        }
        const std::string packet = PacketOf(record.id);
        // Packet locations count from 1: location 1 is offset 0 in the file. Testing for less than
        // 1 first keeps the subtraction from going below zero.
        if (record.packet_location < 1 ||
            cached->second.compare(record.packet_location - 1, packet.size(), packet) != 0) {
            if (++mismatches < 5)
                ADD_FAILURE() << "packet of " << record.id << " not at " << record.packet_location;
        }
        // Mismatches are counted here too, and the caller's number is added to, not reset. Records
        // whose packet file is gone are left out.
        ++*checked;
    }
    EXPECT_EQ(mismatches, 0);
}

void ReliabilityLoad::ExpectNoQueryProblems() {
    // Guards against a run that passes because the queries hardly ran or never got a row.
    EXPECT_GT(tally_.counts, 1);
    EXPECT_GT(tally_.rows, 0);
    for (const std::string& problem : tally_.problems) ADD_FAILURE() << problem;
}

int ReliabilityLoad::Written() const {
    int total = 0;
    for (const auto& ones : returned_one_) total += ones.load();
    return total;
}

}  // namespace torin_test
