// Load: 32 threads write all five record kinds while one thread queries the
// error log and the settings through the management object and another moves
// the event threshold. Afterwards every file is read back: each call that
// returned 1 left exactly one whole record, nothing is torn or interleaved,
// and every packet a query fetched is the one its record was written with.
// The piece-mode run rolls the files over and deletes old pieces during the
// load; the pieces that remain hold whole records only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_file_set_peer.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_load.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::Field;
using torin_test::FoundRecord;
using torin_test::kWriterThreads;
using torin_test::RecordKind;
using torin_test::ReliabilityLoad;

constexpr const char* kExtensions[] = {".log", ".biz", ".bin", ".bizx"};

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
        const uint32_t newest = torin_log::LogFileSetTestPeer::sequence(
            torin_log::LogServiceTestPeer::files(log_))[kind];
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
    ASSERT_EQ(torin_log::LogFileSetTestPeer::sequence(
                  torin_log::LogServiceTestPeer::files(log_))[torin_log::kKindBin],
              1u);
    ASSERT_EQ(torin_log::LogFileSetTestPeer::sequence(
                  torin_log::LogServiceTestPeer::files(log_))[torin_log::kKindBiz],
              0u);

    MemoryManagementRequest request{{"function_id", 5}, {"fun", 7}, {"index", 0}};
    torin_test::Answer answer = torin_test::Manage(request);
    ASSERT_EQ(answer.response.Rows().size(), 1u);
    EXPECT_EQ(Field(answer.response, "BizErrinfo")->text, "sys 0:0\n");
    const std::string packet = Field(answer.response, "ReqPack")->text;
    EXPECT_TRUE(packet.empty() || packet == first_packet)
        << "got " << packet.size() << " bytes: " << packet.substr(0, 16);
}

}  // namespace
