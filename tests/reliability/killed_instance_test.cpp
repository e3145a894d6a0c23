// Another instance sharing the log directory killed in the middle of a
// record: 30 times, a second process writes two error records into the same
// error log, then the first part of a third, and is killed with SIGKILL.
// Each time this process then writes a record of its own. Every record it
// reported must start a line of its own, be whole in the file, and be
// counted and fetched as itself, with its own fields and packet.
#ifndef _WIN32  // the other instance is a forked process
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>

#include "support/kill_rounds.h"
#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_load.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace {

using torin_packets::MemoryManagementRequest;
using torin_test::RecordKind;

constexpr int kRounds = 30;

struct Mode {
    const char* name;
    const char* args;
};

class ReliabilityKilledInstance : public torin_test::ServiceTest,
                                  public ::testing::WithParamInterface<Mode> {};

TEST_P(ReliabilityKilledInstance, ItsCutRecordNeverSwallowsOurs) {
    torin_log::CLog* log = torin_test::StartReliabilityService(GetParam().args);
    ASSERT_NE(log, nullptr);
    // The error log is open: the other instance appends to the same file.
    ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, "1:0"), 1);
    const std::string path = torin_log::LogServiceTestPeer::files(log).biz_file.load()->GetPath();

    std::set<std::string> reported[torin_test::kRecordKindCount];
    reported[static_cast<int>(RecordKind::kSysError)].insert("1:0");
    int killed = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const torin_test::KilledRound other = torin_test::RunAndKill(
            [&](int report_fd) {
                for (int k = 0; k < 2; ++k) {
                    const std::string id = std::to_string(1000 + round) + ":" + std::to_string(k);
                    if (torin_test::WriteRecord(log, RecordKind::kSysError, id) == 1) {
                        torin_test::ReportCall(report_fd, 0, static_cast<uint32_t>(k));
                    }
                }
                // The record it was writing when it was killed: its first
                // part only, without the final line feed.
                const std::string cut =
                    torin_test::ExpectedRecord(RecordKind::kSysError, "9:" + std::to_string(round))
                        .substr(0, 40 + round * 7);
                const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
                if (fd >= 0 &&
                    write(fd, cut.data(), cut.size()) == static_cast<ssize_t>(cut.size())) {
                    torin_test::ReportCall(report_fd, 0, 2);
                }
                for (;;) pause();
            },
            3, std::chrono::microseconds(500));
        if (other.killed) ++killed;
        ASSERT_EQ(other.reported.size(), 3u) << "round " << round;
        const std::string id = "1:" + std::to_string(round);
        ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kSysError, id), 1);
        reported[static_cast<int>(RecordKind::kSysError)].insert(id);
    }
    EXPECT_EQ(killed, kRounds);

    // Whole in the file, each once.
    torin_test::RecordCensus census;
    torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(path)), &census);
    EXPECT_EQ(torin_test::ExpectReportedWholeOnce(reported, census), 0);
    // The cut records are the only parts that are not whole.
    EXPECT_EQ(census.broken.size(), static_cast<size_t>(kRounds));

    // Counted and fetched as themselves: every record of ours is among the
    // counted ones, with its own text and packet.
    const torin_test::Answer count = torin_test::Manage({{"function_id", 3}, {"fun", 7}});
    const auto* counted = torin_test::Field(count.response, "count");
    ASSERT_NE(counted, nullptr);
    std::set<std::string> fetched;
    for (int index = 0; index < counted->number; ++index) {
        const torin_test::Answer answer =
            torin_test::Manage({{"function_id", 5}, {"fun", 7}, {"index", index}});
        const auto* info = torin_test::Field(answer.response, "BizErrinfo");
        const auto* packet = torin_test::Field(answer.response, "ReqPack");
        ASSERT_NE(info, nullptr) << index;
        ASSERT_NE(packet, nullptr) << index;
        if (info->text.rfind("sys 1:", 0) != 0) continue;
        const std::string own =
            info->text.substr(4, info->text.find_first_not_of("0123456789:", 4) - 4);
        EXPECT_EQ(packet->text, torin_test::PacketOf(own)) << own;
        EXPECT_TRUE(fetched.insert(own).second) << own << " fetched twice";
    }
    EXPECT_EQ(fetched, reported[static_cast<int>(RecordKind::kSysError)]);
    torin_test::ReportFigures(
        std::string("killed_instance_") + GetParam().name,
        std::to_string(kRounds) + " other instances killed in the middle of a record; " +
            std::to_string(fetched.size()) + " of our " +
            std::to_string(reported[static_cast<int>(RecordKind::kSysError)].size()) +
            " records counted and fetched as themselves among " + std::to_string(counted->number));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReliabilityKilledInstance,
    ::testing::Values(Mode{"date", ""},
                      Mode{"pieces", "total_file_size=\"50\" max_file_size=\"10\""}),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
#endif
