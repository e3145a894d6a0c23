// An error log rewritten in place by someone else (same file, same size, the
// keys of records in the middle changed) while this process has it open and
// indexed: the counts answer from what the file holds now, with the index
// on as with it off.
#ifndef _WIN32  // the file's change time is read with POSIX calls
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/log_service_peer.h"
#include "support/management_helpers.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

class ReliabilityRewrittenErrorLog : public torin_test::ServiceTest,
                                     public ::testing::WithParamInterface<const char*> {};

int CountOf(int business_error) {
    const auto rows = torin_test::RowList(
        torin_test::Manage({{"function_id", 3}, {"business_error", business_error}}).response);
    return rows.size() == 1 ? std::stoi(rows[0][0].substr(2)) : -1;
}

TEST_P(ReliabilityRewrittenErrorLog, CountsFollowTheRewrite) {
    torin_log::CLog* log = torin_test::StartReliabilityService(GetParam());
    ASSERT_NE(log, nullptr);
    constexpr int kRecords = 40;
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_EQ(log->WriteSysErrorData("packet", 6, 7, "Worker", 1, "failed", 2, "sys"), 1);
    }
    ASSERT_EQ(CountOf(1), kRecords);  // the index knows every record now

    // Someone else turns "Error no. = 1" into "= 5" in ten records in the
    // middle, byte for byte, in the same file.
    const std::string path = torin_log::LogServiceTestPeer::files(log).biz_file.load()->GetPath();
    std::string content = torin_test::ReadFile(path);
    const std::string from = "Error no.       = 1\n";
    const std::string to = "Error no.       = 5\n";
    size_t at = 0;
    for (int i = 0; i < 15; ++i) at = content.find(from, at) + from.size();
    for (int i = 0; i < 10; ++i) {
        at = content.find(from, at);
        ASSERT_NE(at, std::string::npos);
        content.replace(at, from.size(), to);
        at += to.size();
    }
    // Past the coarse clock of the file's change time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
    close(fd);

    EXPECT_EQ(CountOf(1), kRecords - 10);
    EXPECT_EQ(CountOf(5), 10);
    // And the records written after the rewrite are indexed again.
    ASSERT_EQ(log->WriteSysErrorData("packet", 6, 7, "Worker", 5, "failed", 2, "sys"), 1);
    EXPECT_EQ(CountOf(5), 11);
    EXPECT_EQ(CountOf(1), kRecords - 10);
}

INSTANTIATE_TEST_SUITE_P(Index, ReliabilityRewrittenErrorLog,
                         ::testing::Values("", "error_index_size=\"0\""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "IndexOn" : "IndexOff");
                         });

}  // namespace
#endif
