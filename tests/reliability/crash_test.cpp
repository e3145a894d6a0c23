// Crash durability: a child process writes records as fast as it can and
// tells the parent through a pipe about every call that returned 1; the
// parent kills it with SIGKILL at a random moment, several times, each new
// child continuing the same files as a restarted service would. Every record
// reported before a kill must be whole in its file, with its packet where
// the record says, and a service started afterwards must still find every
// reported error record and its packet.
#ifndef _WIN32  // fork, pipes and SIGKILL are POSIX's
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/kill_rounds.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::FoundRecord;
using torin_test::RecordKind;

std::string Id(int round, uint32_t index) {
    return std::to_string(round) + ":" + std::to_string(index);
}

RecordKind KindOf(uint32_t index) {
    return torin_test::kAllRecordKinds[index % torin_test::kRecordKindCount];
}

// The child: starts the service on the files of the rounds before and
// writes until it is killed, reporting each index whose call returned 1.
[[noreturn]] void WriteUntilKilled(int round, int report_fd) {
    torin_log::CLog* log = torin_test::StartReliabilityService();
    if (log == nullptr) _exit(3);
    for (uint32_t index = 0;; ++index) {
        if (torin_test::WriteRecord(log, KindOf(index), Id(round, index)) != 1) _exit(4);
        if (!torin_test::ReportCall(report_fd, 0, index)) _exit(5);
    }
}

class ReliabilityCrash : public torin_test::ServiceTest {};

TEST_F(ReliabilityCrash, RecordsReportedBeforeAKillAreWholeInTheFiles) {
    const int rounds = torin_test::ScaledCount(10, 4);
    std::mt19937 random(20170112);
    std::uniform_int_distribution<size_t> records_before_kill(100, 4000);
    std::uniform_int_distribution<int> microseconds_after(0, 3000);

    std::set<std::string> reported[torin_test::kRecordKindCount];
    size_t reported_count = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        torin_test::KilledRound result = torin_test::RunAndKill(
            [round](int report_fd) { WriteUntilKilled(round, report_fd); },
            records_before_kill(random), std::chrono::microseconds(microseconds_after(random)));
        ASSERT_TRUE(result.killed) << "the child ended by itself, status " << result.status;
        ASSERT_FALSE(result.reported.empty());
        for (const torin_test::ReportedCall& call : result.reported) {
            reported[static_cast<int>(KindOf(call.index))].insert(Id(round, call.index));
        }
        reported_count += result.reported.size();
    }

    // Every reported record is whole, once; a part that is not whole can only
    // be the record a kill interrupted.
    torin_test::RecordCensus census;
    std::vector<FoundRecord> error_records;
    for (const char* extension : {".log", ".biz", ".bizx"}) {
        std::vector<FoundRecord> found = torin_test::FindRecords(torin_test::ReadFile(
            scratch_.LogPath(std::string("2017-01-12-App-Svr-1-7") + extension)));
        torin_test::AddToCensus(found, &census);
        if (std::string(extension) == ".biz") error_records = found;
    }
    EXPECT_LE(census.broken.size(), static_cast<size_t>(rounds));
    for (const std::string& broken : census.broken) {
        std::printf("cut by a kill (at most 400 bytes shown):\n%s\n", broken.c_str());
    }
    EXPECT_EQ(torin_test::ExpectReportedWholeOnce(reported, census), 0);

    const std::string bin = torin_test::ReadFile(scratch_.LogPath("2017-01-12-App-Svr-1-7.bin"));
    size_t whole_sys_errors = 0;
    for (const FoundRecord& record : error_records) {
        if (!record.whole) continue;
        if (record.kind == RecordKind::kSysError) ++whole_sys_errors;
        const std::string packet = torin_test::PacketOf(record.id);
        EXPECT_EQ(bin.compare(record.packet_location - 1, packet.size(), packet), 0) << record.id;
    }

    // A service started after the last kill finds every whole system error
    // record, and each with its own packet.
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, "99:0"), 1);
    torin_test::Answer counted =
        torin_test::Manage(MemoryManagementRequest{{"function_id", 3}, {"fun", 7}});
    const int count = counted.response.Find(0, "count")->number;
    EXPECT_GE(count, static_cast<int>(whole_sys_errors) + 1);
    size_t fetched_whole = 0;
    for (int index = 0; index < count; ++index) {
        torin_test::Answer answer = torin_test::Manage(
            MemoryManagementRequest{{"function_id", 5}, {"fun", 7}, {"index", index}});
        ASSERT_EQ(answer.response.Rows().size(), 1u) << index;
        const std::string info = answer.response.Find(0, "BizErrinfo")->text;
        const std::string id = info.substr(4, info.find_first_not_of("0123456789:", 4) - 4);
        if (info != "sys " + id + torin_test::FillerOf(id) + "\n") continue;
        ++fetched_whole;
        EXPECT_EQ(answer.response.Find(0, "ReqPack")->text, torin_test::PacketOf(id)) << id;
    }
    EXPECT_EQ(fetched_whole, whole_sys_errors + 1);

    torin_test::ReportFigures(
        "crash", std::to_string(rounds) + " SIGKILLs survived, " + std::to_string(reported_count) +
                     " reported records all whole, " + std::to_string(census.records) +
                     " records in the files, " + std::to_string(census.broken.size()) +
                     " cut by a kill, " + std::to_string(fetched_whole) +
                     " error records fetched afterwards");
}

// A kill in the middle of a write leaves a record cut short at the end of
// the file (made here by cutting the file, as the kill would). The service
// started afterwards writes its records on lines of their own, so that the
// queries find them, each with its own packet.
TEST_F(ReliabilityCrash, ARecordCutByAKillDoesNotHideTheRecordsAfterTheRestart) {
    torin_test::ChildResult first = torin_test::RunInChild([] {
        torin_log::CLog* log = torin_test::StartReliabilityService();
        if (log == nullptr) _exit(3);
        for (uint32_t index = 0; index < 3; ++index) {
            if (torin_test::WriteRecord(log, RecordKind::kSysError, Id(0, index)) != 1) _exit(4);
            if (torin_test::WriteRecord(log, RecordKind::kEvent, Id(0, index)) != 1) _exit(4);
        }
    });
    ASSERT_TRUE(first.exited && first.exit_code == 0);
    // The last record of each file loses its end, in the middle of a line.
    for (const char* extension : {".biz", ".log"}) {
        const std::string path =
            scratch_.LogPath(std::string("2017-01-12-App-Svr-1-7") + extension);
        const std::string content = torin_test::ReadFile(path);
        const std::string last = torin_test::ExpectedRecord(
            extension == std::string(".biz") ? RecordKind::kSysError : RecordKind::kEvent, "0:2");
        ASSERT_GT(content.size(), last.size());
        torin_test::WriteFile(path, content.substr(0, content.size() - last.size() + 60));
    }

    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    for (uint32_t index = 0; index < 2; ++index) {
        ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, Id(1, index)), 1);
        ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kEvent, Id(1, index)), 1);
    }
    torin_test::Answer counted =
        torin_test::Manage(MemoryManagementRequest{{"function_id", 3}, {"fun", 7}});
    ASSERT_EQ(counted.response.Find(0, "count")->number, 4);  // 0:0, 0:1, 1:0, 1:1
    for (int index = 2; index < 4; ++index) {
        const std::string id = Id(1, static_cast<uint32_t>(index - 2));
        torin_test::Answer answer = torin_test::Manage(
            MemoryManagementRequest{{"function_id", 5}, {"fun", 7}, {"index", index}});
        ASSERT_EQ(answer.response.Rows().size(), 1u);
        EXPECT_EQ(answer.response.Find(0, "BizErrinfo")->text, "sys " + id + "\n");
        EXPECT_EQ(answer.response.Find(0, "ReqPack")->text, torin_test::PacketOf(id));
    }
    std::vector<FoundRecord> events = torin_test::FindRecords(
        torin_test::ReadFile(scratch_.LogPath("2017-01-12-App-Svr-1-7.log")));
    ASSERT_EQ(events.size(), 5u);
    EXPECT_FALSE(events[2].whole);  // the cut one, then the new ones on their own lines
    EXPECT_EQ(events[3].text, torin_test::ExpectedRecord(RecordKind::kEvent, "1:0"));
    EXPECT_EQ(events[4].text, torin_test::ExpectedRecord(RecordKind::kEvent, "1:1"));
}

}  // namespace

#endif
