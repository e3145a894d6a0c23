// The start-up in piece mode while threads already write: a host whose
// components log from their own threads while it is still configuring the
// service. Until the start-up is done they get 3003 (or 0 for the error
// records); their first records then continue the newest piece the scan
// found, and no piece 0 appears beside the old pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/reliability_records.h"
#include "support/service_reset.h"
#include "support/test_environment.h"

namespace {

using torin_test::RecordKind;

constexpr int kWriterThreads = 4;
constexpr int kOldPieces[] = {4, 5, 6, 7};

std::string PieceName(int piece, const char* extension) {
    return std::string(torin_test::kReliabilityApp) + "_" + std::to_string(piece) + extension;
}

class ReliabilityStartupRace : public torin_test::ServiceTest {};

TEST_F(ReliabilityStartupRace, WritersBeforeTheStartUpContinueTheNewestPiece) {
    const int per_writer = torin_test::ScaledCount(200, 50);
    ASSERT_TRUE(torin_test::MakeDirectory(scratch_.path() + "/log"));
    for (int piece : kOldPieces) {
        for (const char* extension : {".log", ".biz"}) {
            torin_test::WriteFile(scratch_.LogPath(PieceName(piece, extension)), "");
        }
    }
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    ASSERT_NE(log, nullptr);

    // Each writer retries a record until it is written: before the start-up
    // there is no file to write to.
    std::atomic<int> trying{0};
    std::atomic<int> refused_before{0};
    std::atomic<int> given_up{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriterThreads; ++t) {
        writers.emplace_back([&, t] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool first = true;
            for (int i = 0; i < per_writer; ++i) {
                const RecordKind kind =
                    torin_test::kAllRecordKinds[(t + i) % torin_test::kRecordKindCount];
                const std::string id = std::to_string(t) + ":" + std::to_string(i);
                while (torin_test::WriteRecord(log, kind, id) != 1) {
                    if (first) {
                        trying.fetch_add(1);
                        first = false;
                    }
                    refused_before.fetch_add(1, std::memory_order_relaxed);
                    if (std::chrono::steady_clock::now() > deadline) {
                        given_up.fetch_add(1);
                        return;
                    }
                }
            }
        });
    }
    while (trying.load() < kWriterThreads) std::this_thread::yield();
    // Five pieces of 10 MB: the old pieces are all in the window.
    ASSERT_NE(torin_test::StartReliabilityService("total_file_size=\"50\" max_file_size=\"10\""),
              nullptr);
    for (std::thread& writer : writers) writer.join();
    ASSERT_EQ(given_up.load(), 0);

    // The main log and the error log continue piece 7; the business
    // exception log had no pieces and starts at 0.
    std::vector<std::string> expected;
    for (int piece : kOldPieces) {
        for (const char* extension : {".log", ".biz"})
            expected.push_back(PieceName(piece, extension));
    }
    expected.push_back(PieceName(0, ".bin"));
    expected.push_back(PieceName(0, ".bizx"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(torin_test::ListDirectory(scratch_.path() + "/log"), expected);

    torin_test::RecordCensus census;
    for (const char* name : {"_7.log", "_7.biz", "_0.bizx"}) {
        const std::string path = scratch_.LogPath(std::string(torin_test::kReliabilityApp) + name);
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(path)), &census);
    }
    for (const std::string& broken : census.broken) ADD_FAILURE() << "not whole:\n" << broken;
    EXPECT_EQ(census.records, static_cast<size_t>(kWriterThreads * per_writer));
    torin_test::ReportFigures(
        "start-up race", std::to_string(kWriterThreads) + " writers racing the start-up, " +
                             std::to_string(refused_before.load()) + " calls refused before it, " +
                             std::to_string(census.records) + " records all in piece 7");
}

// A thread that finds the service (as the fork handler does, without making
// it) while another thread makes it finds it whole: its management and
// argument objects are there.
TEST_F(ReliabilityStartupRace, TheServiceIsFoundOnlyOnceMade) {
    const int rounds = torin_test::ScaledCount(2000, 500);
    int half_made = 0;
    for (int round = 0; round < rounds; ++round) {
        torin_log::ResetLogServiceForTests();
        std::atomic<bool> go{false};
        bool whole = false;
        std::thread finder([&] {
            go.store(true);
            torin_log::CLog* found = nullptr;
            while ((found = torin_log::ExistingLogService()) == nullptr) {
            }
            IKnown* manager = nullptr;
            IKnown* ioc = nullptr;
            whole = found->QueryInterface(torin::kManagerId, &manager) == 1 && manager != nullptr &&
                    found->QueryInterface(torin::kIoCId, &ioc) == 1 && ioc != nullptr;
        });
        while (!go.load()) {
        }
        ASSERT_NE(torin_log::GetLogServiceInstance(), nullptr);
        finder.join();
        if (!whole) ++half_made;
    }
    EXPECT_EQ(half_made, 0) << "of " << rounds << " rounds";
}

}  // namespace
