// Crash durability of group commit: a child process writes records of every
// kind from eight threads at once, so that its records reach the files in
// batches, and reports every call that returned 1; the parent kills it with
// SIGKILL at a random moment, several times, each new child continuing the
// same files; once with every kind, once with error records only (their
// batches of packets and records the larger). Every reported record must be
// whole in its file, once, with its packet where it says. A kill stops at most one write per file
// group
// (".log", ".biz", ".bizx"), so no round leaves more than one cut record in
// each of those files: a torn or interleaved record would show as more.
#ifndef _WIN32  // fork, pipes and SIGKILL are POSIX's
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/kill_rounds.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_test::FoundRecord;
using torin_test::RecordKind;

constexpr int kThreads = 8;
const char* const kRecordFiles[] = {".log", ".biz", ".bizx"};

// Round and thread in the first number of the id, the thread's index in the
// second.
std::string Id(int round, uint32_t thread, uint32_t index) {
    return std::to_string(round * 100 + static_cast<int>(thread)) + ":" + std::to_string(index);
}

// The kinds a round writes: every kind, or only error records, whose
// batches then hold more records and their packets.
struct KindMix {
    const char* name;
    const RecordKind* kinds;
    uint32_t count;
};
const RecordKind kErrorKinds[] = {RecordKind::kSysError, RecordKind::kBizError};
const KindMix kMixes[] = {{"EveryKind", torin_test::kAllRecordKinds, torin_test::kRecordKindCount},
                          {"ErrorRecords", kErrorKinds, 2}};

RecordKind KindOf(const KindMix& mix, uint32_t thread, uint32_t index) {
    return mix.kinds[(thread + index) % mix.count];
}

// The child: the service on the files of the rounds before, eight threads
// writing until the kill.
[[noreturn]] void WriteFromThreadsUntilKilled(const KindMix& mix, int round, int report_fd) {
    torin_log::CLog* log = torin_test::StartReliabilityService();
    if (log == nullptr) _exit(3);
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (uint32_t thread = 0; thread < kThreads; ++thread) {
        writers.emplace_back([&, thread] {
            while (!go.load()) std::this_thread::yield();
            for (uint32_t index = 0;; ++index) {
                const RecordKind kind = KindOf(mix, thread, index);
                if (torin_test::WriteRecord(log, kind, Id(round, thread, index)) != 1) _exit(4);
                if (!torin_test::ReportCall(report_fd, thread, index)) _exit(5);
            }
        });
    }
    go.store(true);
    for (std::thread& writer : writers) writer.join();
    _exit(6);
}

class ReliabilityBatchCrash : public torin_test::ServiceTest,
                              public testing::WithParamInterface<KindMix> {};

TEST_P(ReliabilityBatchCrash, EightThreadsKilledInTheirBatchesLeaveEveryReportedRecordWhole) {
    const KindMix& mix = GetParam();
    const int rounds = torin_test::ScaledCount(10, 4);
    std::mt19937 random(20170113);
    std::uniform_int_distribution<size_t> records_before_kill(400, 8000);
    std::uniform_int_distribution<int> microseconds_after(0, 2000);

    std::set<std::string> reported[torin_test::kRecordKindCount];
    size_t reported_count = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        torin_test::KilledRound result = torin_test::RunAndKill(
            [&mix, round](int report_fd) { WriteFromThreadsUntilKilled(mix, round, report_fd); },
            records_before_kill(random), std::chrono::microseconds(microseconds_after(random)));
        ASSERT_TRUE(result.killed) << "the child ended by itself, status " << result.status;
        ASSERT_FALSE(result.reported.empty());
        for (const torin_test::ReportedCall& call : result.reported) {
            reported[static_cast<int>(KindOf(mix, call.thread, call.index))].insert(
                Id(round, call.thread, call.index));
        }
        reported_count += result.reported.size();
    }

    torin_test::RecordCensus census;
    std::vector<FoundRecord> error_records;
    for (const char* extension : kRecordFiles) {
        torin_test::RecordCensus of_file;
        std::vector<FoundRecord> found = torin_test::FindRecords(torin_test::ReadFile(
            scratch_.LogPath(std::string("2017-01-12-App-Svr-1-7") + extension)));
        torin_test::AddToCensus(found, &of_file);
        torin_test::AddToCensus(found, &census);
        EXPECT_LE(of_file.broken.size(), static_cast<size_t>(rounds)) << extension;
        if (std::string(extension) == ".biz") error_records = found;
    }
    for (const std::string& broken : census.broken) {
        std::printf("cut by a kill (at most 400 bytes shown):\n%s\n",
                    broken.substr(0, 400).c_str());
    }
    EXPECT_EQ(torin_test::ExpectReportedWholeOnce(reported, census), 0);

    const std::string bin = torin_test::ReadFile(scratch_.LogPath("2017-01-12-App-Svr-1-7.bin"));
    for (const FoundRecord& record : error_records) {
        if (!record.whole) continue;
        const std::string packet = torin_test::PacketOf(record.id);
        EXPECT_EQ(bin.compare(record.packet_location - 1, packet.size(), packet), 0) << record.id;
    }
    torin_test::ReportFigures(std::string("batch crash, ") + mix.name,
                              std::to_string(rounds) + " SIGKILLs of " + std::to_string(kThreads) +
                                  " writing threads survived, " + std::to_string(reported_count) +
                                  " reported records all whole, " + std::to_string(census.records) +
                                  " records in the files, " + std::to_string(census.broken.size()) +
                                  " cut by a kill");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReliabilityBatchCrash, testing::ValuesIn(kMixes),
                         [](const testing::TestParamInfo<KindMix>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

#endif
