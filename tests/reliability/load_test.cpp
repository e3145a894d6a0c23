// Load: 32 threads write all five record kinds while one thread queries the
// error log and the settings through the management object and another moves
// the event threshold. Afterwards every file is read back: each call that
// returned 1 left exactly one whole record, nothing is torn or interleaved,
// and every packet a query fetched is the one its record was written with.
// The piece-mode run rolls the files over and deletes old pieces during the
// load; the pieces that remain hold whole records only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "manager/log_manager.h"
#include "support/log_file_set_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_packets::RecordingManagementResponse;
using torin_test::FoundRecord;
using torin_test::RecordKind;

constexpr int kWriterThreads = 32;
constexpr const char* kExtensions[] = {".log", ".biz", ".bin", ".bizx"};

std::string Id(int thread, int index) {
    return std::to_string(thread) + ":" + std::to_string(index);
}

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

const RecordingManagementResponse::Value* Field(const RecordingManagementResponse& response,
                                                const char* name) {
    return response.Find(0, name);
}

class ReliabilityLoad : public torin_test::ServiceTest {
  protected:
    // Starts the service; piece mode keeps `piece_count` pieces of at most
    // `max_file_size` bytes (set directly: the configuration counts whole
    // megabytes).
    void Start(bool piece_mode, uint32_t piece_count = 0, uint32_t max_file_size = 0) {
        piece_mode_ = piece_mode;
        log_ = torin_test::StartReliabilityService(piece_mode ? "total_file_size=\"50\"" : "");
        ASSERT_NE(log_, nullptr);
        if (piece_mode) {
            log_->settings.piece_count.store(piece_count);
            log_->settings.max_file_size.store(max_file_size);
        }
    }

    // The writers, the management thread and the level thread; `per_thread`
    // records of each kind per writer.
    void RunLoad(int per_thread) {
        per_thread_ = per_thread;
        std::atomic<int> writers_left{kWriterThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kWriterThreads; ++t) {
            threads.emplace_back([this, t, &writers_left] {
                int ones[torin_test::kRecordKindCount] = {};
                int others = 0;
                for (int i = 0; i < per_thread_; ++i) {
                    // Each writer starts its round at another kind, so the
                    // kinds are mixed at every moment.
                    for (int k = 0; k < torin_test::kRecordKindCount; ++k) {
                        int kind = (k + t + i) % torin_test::kRecordKindCount;
                        int result = torin_test::WriteRecord(
                            log_, torin_test::kAllRecordKinds[kind], Id(t, i));
                        if (result == 1) {
                            ++ones[kind];
                        } else {
                            ++others;
                        }
                    }
                }
                for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
                    returned_one_[kind].fetch_add(ones[kind]);
                }
                other_results_.fetch_add(others);
                writers_left.fetch_sub(1);
            });
        }
        std::thread management([this, &writers_left] {
            // One more round after the writers are done, so the last state
            // is queried too.
            bool last_round = false;
            for (int round = 0; !last_round; ++round) {
                last_round = writers_left.load() == 0;
                QueryRound(round);
            }
        });
        std::thread levels([this, &writers_left] {
            for (int step = 0; writers_left.load() > 0; ++step) {
                MemoryManagementRequest request{{"function_id", 1}, {"level", step % 5}};
                torin_test::Answer answer = torin_test::Manage(request);
                if (answer.result != 0) level_refusals_.fetch_add(1);
                level_changes_.fetch_add(1);
                std::this_thread::yield();
            }
        });
        for (std::thread& thread : threads) thread.join();
        management.join();
        levels.join();
        tally_.level_changes = level_changes_.load();
        if (level_refusals_.load() != 0) tally_.Problem("SetLevel refused a level from 0 to 4");
    }

    // GetLogCount over all system error records, three fetches, GetLogInfo.
    void QueryRound(int round) {
        MemoryManagementRequest count_request{{"function_id", 3}, {"fun", 7}};
        torin_test::Answer counted = torin_test::Manage(count_request);
        ++tally_.counts;
        const auto* count_value = Field(counted.response, "count");
        if (counted.result != 0 || count_value == nullptr) {
            tally_.Problem("GetLogCount gave no count");
            return;
        }
        const int count = count_value->number;
        if (count > 0) {
            for (int index : {0, count - 1, (round * 7919) % count}) Fetch(index);
        }

        torin_test::Answer info = torin_test::Manage(MemoryManagementRequest{{"function_id", 2}});
        ++tally_.infos;
        const auto* crushed = Field(info.response, "count_before_start_crushed");
        const auto* level = Field(info.response, "level");
        const auto* name = Field(info.response, "filename");
        if (info.result != 0 || crushed == nullptr || level == nullptr || name == nullptr) {
            tally_.Problem("GetLogInfo answered no row");
            return;
        }
        if (crushed->number < last_crushed_count_) tally_.Problem("event counter went back");
        last_crushed_count_ = crushed->number;
        if (level->number < 0 || level->number > 4) {
            tally_.Problem("level " + std::to_string(level->number));
        }
        if (!name->text.empty() && !IsMainLogName(name->text)) {
            tally_.Problem("filename " + name->text);
        }
    }

    bool IsMainLogName(const std::string& name) const {
        if (!piece_mode_) return name == "2017-01-12-App-Svr-1-7.log";
        const std::string prefix = "App-Svr-1-7_";
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 5) {
            return false;
        }
        std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        return name.compare(name.size() - 4, 4, ".log") == 0 && !digits.empty() &&
               digits.find_first_not_of("0123456789") == std::string::npos;
    }

    // GetLogByIndex of one counted record: every field must be that of one
    // written record, and its packet that record's packet (or, in piece
    // mode, none when the packet's piece has gone).
    void Fetch(int index) {
        MemoryManagementRequest request{{"function_id", 5}, {"fun", 7}, {"index", index}};
        torin_test::Answer answer = torin_test::Manage(request);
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
        const std::string id = info.substr(4, info.find_first_not_of("0123456789:", 4) - 4);
        int thread = std::atoi(id.c_str());
        int number = std::atoi(id.c_str() + id.find(':') + 1);
        bool fields_ok = Field(r, "Time")->text == "[2017-01-12 09:05:07]\n" &&
                         info == "sys " + id + torin_test::FillerOf(id) + "\n" &&
                         Field(r, "BizErrno")->number == thread &&
                         Field(r, "SysErrno")->number == number &&
                         Field(r, "SysErrinfo")->text == "busy\n" &&
                         Field(r, "Location")->text == "{App-Svr-1-7}::Worker\n" &&
                         Field(r, "FunctionID")->number == 7;
        if (!fields_ok) tally_.Problem("fields of " + id + " differ from the written record");
        const std::string& packet = Field(r, "ReqPack")->text;
        if (packet == torin_test::PacketOf(id)) {
            ++tally_.packets_equal;
        } else if (packet.empty() && piece_mode_) {
            ++tally_.packets_empty;
        } else {
            tally_.Problem("packet of " + id + " is " + std::to_string(packet.size()) +
                           " bytes of another: " + packet.substr(0, 24));
        }
    }

    // The records of all files of `extension` still present.
    std::vector<FoundRecord> RecordsOf(const std::string& extension,
                                       std::vector<std::string>* paths = nullptr) {
        std::vector<FoundRecord> all;
        for (const std::string& path :
             torin_test::FilesWithExtension(scratch_.path() + "/log", extension)) {
            if (paths != nullptr) paths->push_back(path);
            std::vector<FoundRecord> found = torin_test::FindRecords(torin_test::ReadFile(path));
            all.insert(all.end(), found.begin(), found.end());
        }
        return all;
    }

    // Each error record's packet lies at its Packet Location in the packet
    // file it names, when that file is still there.
    void ExpectPacketsWhereTheRecordsSay(const std::vector<FoundRecord>& records, int* checked) {
        std::map<std::string, std::string> bins;
        int mismatches = 0;
        for (const FoundRecord& record : records) {
            if (!torin_test::FileExists(record.bin_path)) continue;
            auto cached = bins.find(record.bin_path);
            if (cached == bins.end()) {
                cached = bins.emplace(record.bin_path, torin_test::ReadFile(record.bin_path)).first;
            }
            const std::string packet = torin_test::PacketOf(record.id);
            if (record.packet_location < 1 ||
                cached->second.compare(record.packet_location - 1, packet.size(), packet) != 0) {
                if (++mismatches < 5)
                    ADD_FAILURE() << "packet of " << record.id << " not at "
                                  << record.packet_location;
            }
            ++*checked;
        }
        EXPECT_EQ(mismatches, 0);
    }

    void ExpectNoQueryProblems() {
        EXPECT_GT(tally_.counts, 1);
        EXPECT_GT(tally_.rows, 0);
        for (const std::string& problem : tally_.problems) ADD_FAILURE() << problem;
    }

    int Written() const {
        int total = 0;
        for (const auto& ones : returned_one_) total += ones.load();
        return total;
    }

    torin_log::CLog* log_ = nullptr;
    bool piece_mode_ = false;
    int per_thread_ = 0;
    std::atomic<int> returned_one_[torin_test::kRecordKindCount] = {};
    std::atomic<int> other_results_{0};
    std::atomic<int> level_changes_{0};
    std::atomic<int> level_refusals_{0};
    QueryTally tally_;  // the management thread's own
    int last_crushed_count_ = 0;
};

TEST_F(ReliabilityLoad, ThirtyTwoWritersWithQueriesAndLevelChanges) {
    Start(false);
    RunLoad(torin_test::ScaledCount(500, 100));
    const int expected = kWriterThreads * per_thread_;
    EXPECT_EQ(other_results_.load(), 0);
    for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
        EXPECT_EQ(returned_one_[kind].load(), expected)
            << RecordKindName(torin_test::kAllRecordKinds[kind]);
    }

    torin_test::RecordCensus census;
    torin_test::AddToCensus(RecordsOf(".log"), &census);
    torin_test::AddToCensus(RecordsOf(".bizx"), &census);
    const std::vector<FoundRecord> error_records = RecordsOf(".biz");
    torin_test::AddToCensus(error_records, &census);
    for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
    for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
        SCOPED_TRACE(RecordKindName(torin_test::kAllRecordKinds[kind]));
        const auto& whole = census.whole[kind];
        EXPECT_EQ(static_cast<int>(whole.size()), returned_one_[kind].load());
        for (const auto& [id, times] : whole) EXPECT_EQ(times, 1) << id;
    }
    // Level-4 events have no copies.
    EXPECT_TRUE(torin_test::FilesWithExtension(scratch_.path() + "/log", ".err").empty());

    const std::string bin_path = scratch_.LogPath("2017-01-12-App-Svr-1-7.bin");
    size_t packet_bytes = 0;
    for (const FoundRecord& record : error_records) {
        EXPECT_EQ(record.bin_path, bin_path);
        packet_bytes += torin_test::PacketOf(record.id).size();
    }
    EXPECT_EQ(packet_bytes, torin_test::ReadFile(bin_path).size());
    int packets_checked = 0;
    ExpectPacketsWhereTheRecordsSay(error_records, &packets_checked);

    // The counters and the final count agree with what was written.
    torin_test::Answer info = torin_test::Manage(MemoryManagementRequest{{"function_id", 2}});
    EXPECT_EQ(Field(info.response, "count_before_start_crushed")->number, 2 * expected);
    torin_test::Answer count =
        torin_test::Manage(MemoryManagementRequest{{"function_id", 3}, {"fun", 7}});
    EXPECT_EQ(Field(count.response, "count")->number, expected);

    ExpectNoQueryProblems();
    EXPECT_EQ(tally_.packets_equal, tally_.rows);
    torin_test::ReportFigures(
        "load", std::to_string(kWriterThreads) + " writer threads, " + std::to_string(Written()) +
                    " records (" + std::to_string(expected) + " of each kind), " +
                    std::to_string(tally_.counts) + " counts, " + std::to_string(tally_.rows) +
                    " records fetched with their packets, " + std::to_string(tally_.level_changes) +
                    " level changes");
}

TEST_F(ReliabilityLoad, PieceModeRollsOverAndDeletesDuringTheLoad) {
    constexpr uint32_t kPieces = 4;
    constexpr uint32_t kMaxSize = 32 * 1024;
    Start(true, kPieces, kMaxSize);
    RunLoad(torin_test::ScaledCount(500, 100));
    EXPECT_EQ(other_results_.load(), 0);
    for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
        EXPECT_EQ(returned_one_[kind].load(), kWriterThreads * per_thread_);
    }

    const std::string log_dir = scratch_.path() + "/log";
    torin_test::RecordCensus census;
    std::vector<FoundRecord> error_records;
    int rollovers = 0;
    for (int kind = 0; kind < 4; ++kind) {
        const std::string extension = kExtensions[kind];
        SCOPED_TRACE(extension);
        // Far more pieces were made than are kept, so old ones were deleted.
        const uint32_t newest = torin_log::LogFileSetTestPeer::sequence(log_->files)[kind];
        rollovers += static_cast<int>(newest);
        EXPECT_GT(newest, kPieces);
        ASSERT_GE(newest, kPieces);
        std::vector<std::string> expected_names;
        for (uint32_t piece = newest - kPieces + 1; piece <= newest; ++piece) {
            expected_names.push_back(log_dir + "/App-Svr-1-7_" + std::to_string(piece) + extension);
        }
        std::sort(expected_names.begin(), expected_names.end());
        const std::vector<std::string> paths = torin_test::FilesWithExtension(log_dir, extension);
        EXPECT_EQ(paths, expected_names);
        // Every piece but the newest is full, and became full only with its
        // last record.
        const std::string newest_path =
            log_dir + "/App-Svr-1-7_" + std::to_string(newest) + extension;
        for (const std::string& path : paths) {
            if (path == newest_path) continue;
            const size_t size = torin_test::ReadFile(path).size();
            EXPECT_GE(size, kMaxSize) << path;
            EXPECT_LT(size, kMaxSize + 8096 + 20000) << path;
        }
        if (kind == torin_log::kKindBin) continue;
        std::vector<FoundRecord> found = RecordsOf(extension);
        torin_test::AddToCensus(found, &census);
        if (kind == torin_log::kKindBiz) error_records = found;
    }
    for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
    EXPECT_GT(census.records, 0u);
    for (int kind = 0; kind < torin_test::kRecordKindCount; ++kind) {
        for (const auto& [id, times] : census.whole[kind]) EXPECT_EQ(times, 1) << id;
    }
    int packets_checked = 0;
    ExpectPacketsWhereTheRecordsSay(error_records, &packets_checked);
    EXPECT_GT(packets_checked, 0);

    ExpectNoQueryProblems();
    torin_test::ReportFigures(
        "load_pieces",
        std::to_string(kWriterThreads) + " writer threads in piece mode (" +
            std::to_string(kPieces) + " pieces of " + std::to_string(kMaxSize / 1024) + " KiB), " +
            std::to_string(Written()) + " records, " + std::to_string(rollovers) + " rollovers, " +
            std::to_string(census.records) + " records in the remaining pieces, " +
            std::to_string(tally_.rows) + " records fetched (" +
            std::to_string(tally_.packets_empty) + " without their rolled-over packet)");
}

// The packet file rolls over on its own, by the size of the packets: a
// record whose packet lay in an earlier piece must not be answered with the
// bytes that now lie at its place in the current piece.
TEST_F(ReliabilityLoad, AFetchNeverGivesThePacketOfAnotherPiece) {
    Start(true, 4, 32 * 1024);
    const std::string first_packet = torin_test::PacketOf("0:0");
    ASSERT_EQ(torin_test::WriteRecord(log_, RecordKind::kSysError, "0:0"), 1);
    const std::string big(20000, 'B');
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(log_->WriteSysErrorData(big.data(), static_cast<int>(big.size()), 7, "Worker", 1,
                                          "big", 2, "busy"),
                  1);
    }
    // The packet file has moved to its second piece, the error log has not.
    ASSERT_EQ(torin_log::LogFileSetTestPeer::sequence(log_->files)[torin_log::kKindBin], 1u);
    ASSERT_EQ(torin_log::LogFileSetTestPeer::sequence(log_->files)[torin_log::kKindBiz], 0u);

    MemoryManagementRequest request{{"function_id", 5}, {"fun", 7}, {"index", 0}};
    torin_test::Answer answer = torin_test::Manage(request);
    ASSERT_EQ(answer.response.Rows().size(), 1u);
    EXPECT_EQ(Field(answer.response, "BizErrinfo")->text, "sys 0:0\n");
    const std::string packet = Field(answer.response, "ReqPack")->text;
    EXPECT_TRUE(packet.empty() || packet == first_packet)
        << "got " << packet.size() << " bytes: " << packet.substr(0, 16);
}

}  // namespace
