// Catalogue events written through the service, from one thread and from
// eight at once. Under ctest these check the records in the file;
// check_common_case_syscalls.sh also runs them under strace with
// TORIN_RECORD_COUNT set to 0 and to 10000 and compares the system calls:
// one thread makes one write call per record and nothing else that touches
// the file system, eight threads make fewer write calls than records (their
// records go out in batches) and nothing else either. Error records, two
// write calls each alone (the packet and the record), from eight threads
// make fewer than two write calls a record, and fewer fstat and lseek calls
// (one of each a batch) than records. On two processors few records meet
// another at the lock, so the bounds are what batching at all gives.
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
    // `threads` writers write records of `kind` (after a first one from
    // this thread) into the file of the day with `extension`; every record
    // must be there whole, once, and an error record's packet must be where
    // the record says.
    void WriteAndCheck(int threads, RecordKind kind = RecordKind::kEvent,
                       const char* extension = ".log") {
        torin_log::CLog* log = torin_test::StartReliabilityService();
        ASSERT_NE(log, nullptr);
        // The first record opens the files, in both of the strace runs.
        ASSERT_EQ(torin_test::WriteRecord(log, kind, "0:0"), 1);
        const long share = RecordCount() / threads;
        std::atomic<long> failed{0};
        std::vector<std::thread> writers;
        for (int thread = 1; thread <= threads; ++thread) {
            writers.emplace_back([&, thread] {
                for (long index = 0; index < share; ++index) {
                    const std::string id = std::to_string(thread) + ":" + std::to_string(index);
                    if (torin_test::WriteRecord(log, kind, id) != 1) ++failed;
                }
            });
        }
        for (std::thread& writer : writers) writer.join();
        EXPECT_EQ(failed.load(), 0);
        const std::vector<torin_test::FoundRecord> found =
            torin_test::FindRecords(torin_test::ReadFile(
                scratch_.LogPath(std::string("2017-01-12-App-Svr-1-7") + extension)));
        torin_test::RecordCensus census;
        torin_test::AddToCensus(found, &census);
        EXPECT_TRUE(census.broken.empty());
        EXPECT_EQ(census.whole[static_cast<int>(kind)].size(),
                  static_cast<size_t>(share * threads + 1));
        if (kind == RecordKind::kEvent) return;
        const std::string packets =
            torin_test::ReadFile(scratch_.LogPath("2017-01-12-App-Svr-1-7.bin"));
        size_t misplaced = 0;
        for (const torin_test::FoundRecord& record : found) {
            const std::string packet = torin_test::PacketOf(record.id);
            if (record.packet_location < 1 ||
                packets.compare(static_cast<size_t>(record.packet_location - 1), packet.size(),
                                packet) != 0) {
                ++misplaced;
            }
        }
        EXPECT_EQ(misplaced, 0u);
    }
};

TEST_F(GroupCommit, OneThread) {
    WriteAndCheck(1);
}

TEST_F(GroupCommit, EightThreads) {
    WriteAndCheck(8);
}

// Error records from eight threads: their packets and records go out in
// batches, a batch's packets in one write call and its records in another.
TEST_F(GroupCommit, EightThreadsErrorRecords) {
    WriteAndCheck(8, RecordKind::kSysError, ".biz");
}

}  // namespace
