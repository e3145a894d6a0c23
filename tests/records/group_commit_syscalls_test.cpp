// Catalogue events written through the service, from one thread and from
// eight at once. Under ctest these check the records in the file;
// check_common_case_syscalls.sh also runs them under strace with
// TORIN_RECORD_COUNT set to 0 and to 10000 and compares the system calls:
// one thread makes one write call per record and nothing else that touches
// the file system, eight threads make fewer write calls than records (their
// records go out in batches) and nothing else either.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_test::RecordKind;

long RecordCount() {
    const char* text = std::getenv("TORIN_RECORD_COUNT");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 10000;
}

class GroupCommit : public torin_test::ServiceTest {
  protected:
    void WriteAndCheck(int threads) {
        torin_log::CLog* log = torin_test::StartReliabilityService();
        ASSERT_NE(log, nullptr);
        // The first record opens the file, in both of the strace runs.
        ASSERT_EQ(torin_test::WriteRecord(log, RecordKind::kEvent, "0:0"), 1);
        const long share = RecordCount() / threads;
        std::atomic<long> failed{0};
        std::vector<std::thread> writers;
        for (int thread = 1; thread <= threads; ++thread) {
            writers.emplace_back([&, thread] {
                for (long index = 0; index < share; ++index) {
                    const std::string id = std::to_string(thread) + ":" + std::to_string(index);
                    if (torin_test::WriteRecord(log, RecordKind::kEvent, id) != 1) ++failed;
                }
            });
        }
        for (std::thread& writer : writers) writer.join();
        EXPECT_EQ(failed.load(), 0);
        torin_test::RecordCensus census;
        torin_test::AddToCensus(torin_test::FindRecords(torin_test::ReadFile(
                                    scratch_.LogPath("2017-01-12-App-Svr-1-7.log"))),
                                &census);
        EXPECT_TRUE(census.broken.empty());
        EXPECT_EQ(census.whole[static_cast<int>(RecordKind::kEvent)].size(),
                  static_cast<size_t>(share * threads + 1));
    }
};

TEST_F(GroupCommit, OneThread) {
    WriteAndCheck(1);
}

TEST_F(GroupCommit, EightThreads) {
    WriteAndCheck(8);
}

}  // namespace
