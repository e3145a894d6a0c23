// Group commit: the records of a batch reach the file in one write, each
// with the result it would have had alone when that write is cut short; the
// group lock lets one holder at a time in and hands every queued record to a
// holder exactly once.
#include "records/group_commit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/group_lock.h"
#include "files/log_file.h"
#include "records/laid_out_record.h"
#include "support/file_size_limit.h"
#include "support/log_service_peer.h"
#include "support/reliability_records.h"
#include "support/test_environment.h"

namespace {

using torin_log::CLogFile;
using torin_test::ReadFile;

class GroupCommitFile : public torin_test::ServiceTest {
  protected:
    std::string PathOf(const std::string& name) const { return scratch_.path() + "/" + name; }
};

#ifndef _WIN32
std::string RecordOf(char letter) {
    return "[" + std::string(98, letter) + "\n";  // 100 bytes
}

// Four records appended, then flushed by Flush or by the Close of a
// rollover, into a file that takes only `limit` bytes: the records wholly
// written are not cut, the one the limit cuts and those after it are, and
// the next record begins a line of its own.
TEST_F(GroupCommitFile, AShortWriteCutsTheRecordItStopsInAndThoseAfter) {
    struct Case {
        const char* name;
        rlim_t limit;
        bool close;
        std::vector<bool> cut;
    } cases[] = {
        {"all fit", 400, false, {false, false, false, false}},
        {"cut inside the second", 150, false, {false, true, true, true}},
        {"cut after the first", 100, false, {false, true, true, true}},
        {"nothing fits", 0, false, {true, true, true, true}},
        {"cut at a rollover", 250, true, {false, false, true, true}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = PathOf(std::string(test.name) + ".log");
        CLogFile file;
        ASSERT_NE(file.Open(path.c_str()), nullptr);
        const std::string records[] = {RecordOf('a'), RecordOf('b'), RecordOf('c'), RecordOf('d')};
        bool cut[4] = {false, false, false, false};
        {
            torin_test::FileSizeLimit limit(test.limit == 0 ? 1 : test.limit);
            ASSERT_TRUE(limit.active());
            if (test.limit == 0) {  // the one byte that fits
                file.Write("x", 1);
                file.Flush();
            }
            for (int i = 0; i < 4; ++i) {
                file.Append(records[i].data(), records[i].size(), &cut[i], i % 2 == 0);
            }
            if (test.close) {
                file.Close();
            } else {
                file.Flush();
            }
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cut[i], test.cut[i]) << i;
        const std::string written = ReadFile(path);
        if (test.close) {
            ASSERT_NE(file.Open(path.c_str()), nullptr);
        }
        const std::string next = RecordOf('e');
        bool next_cut = false;
        file.Append(next.data(), next.size(), &next_cut, true);
        ASSERT_TRUE(file.Flush());
        EXPECT_FALSE(next_cut);
        const std::string after = ReadFile(path);
        const bool ends_in_line = !written.empty() && written.back() != '\n';
        EXPECT_EQ(after, written + (ends_in_line ? "\n" : "") + next);
    }
}
#endif

// A holder of the lock is alone; every record handed to a holder is written
// once, by one of the threads, and its writer gets its own result.
TEST(GroupLock, OneHolderAtATimeAndEveryQueuedRecordServedOnce) {
    constexpr int kThreads = 8;
    constexpr int kRecords = 2000;
    torin_log::GroupLock lock;
    long inside = 0;  // deliberately not atomic: only the lock keeps it right
    long held = 0;
    std::vector<int> served(kThreads * kRecords, 0);
    struct Counted final : torin_log::GroupLock::Waiter {
        Counted() : Waiter(true) {}
        int id = 0;
        int result = 0;
    };
    auto serve = [&](Counted& record) {
        ++inside;
        ++served[record.id];
        record.result = record.id + 1;
        --inside;
    };
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i) {
                if (i % 100 == 0) {
                    torin_log::GroupLock::Holder hold(lock);
                    if (inside != 0) ++wrong;
                    ++held;
                    continue;
                }
                Counted record;
                record.id = t * kRecords + i;
                if (!lock.TryAcquire() && !lock.Join(record)) {
                    if (record.result != record.id + 1) ++wrong;
                    continue;
                }
                std::vector<Counted*> batch{&record};
                while (auto* queued = lock.TakeQueued())
                    batch.push_back(static_cast<Counted*>(queued));
                for (Counted* each : batch) serve(*each);
                lock.Release();
                for (size_t k = 1; k < batch.size(); ++k) torin_log::GroupLock::Complete(*batch[k]);
                if (record.result != record.id + 1) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(held, kThreads * kRecords / 100);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRecords; ++i) {
            EXPECT_EQ(served[t * kRecords + i], i % 100 == 0 ? 0 : 1) << t << ":" << i;
        }
    }
}

#ifndef _WIN32
// Three main-log records of one batch, the write cut inside the second:
// the first succeeds (1), the cut one and the one after it get the main
// log's short-write result (3001); the next record is whole, on a line of
// its own.
TEST_F(GroupCommitFile, ABatchOfEventsGetsEachRecordsOwnResult) {
    torin_log::CLog* log = torin_test::StartReliabilityService();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(torin_test::WriteRecord(log, torin_test::RecordKind::kEvent, "0:0"), 1);
    torin_log::CBaseLogFile& main_log = *torin_log::LogServiceTestPeer::files(log).log_file.load();
    const std::string path = main_log.GetPath();
    const size_t before = ReadFile(path).size();

    torin_log::QueuedRecord* records[3];
    std::vector<std::unique_ptr<torin_log::LaidOutRecord>> owned;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(std::make_unique<torin_log::LaidOutRecord>(
            main_log, torin_log::kKindLog, torin_log::WriteStep::kNoCopy, nullptr));
        const std::string bytes = std::string(torin_log::LaidOutRecord::Placeholder()) +
                                  std::string(77, static_cast<char>('a' + i)) + "\n";
        bytes.copy(owned[i]->buffer(), bytes.size());
        owned[i]->Set(bytes.size());
        records[i] = owned[i].get();
    }
    {
        torin_test::FileSizeLimit limit(before + 150);
        ASSERT_TRUE(limit.active());
        torin_log::GroupLock::Holder hold(main_log.group_lock);
        torin_log::WriteBatch(torin_log::LogServiceTestPeer::files(log),
                              torin_log::LogServiceTestPeer::settings(log), records, 3);
    }
    EXPECT_EQ(records[0]->result(), 1);
    EXPECT_EQ(records[1]->result(), 3001);
    EXPECT_EQ(records[2]->result(), 3001);
    ASSERT_EQ(torin_test::WriteRecord(log, torin_test::RecordKind::kEvent, "0:1"), 1);
    const std::string content = ReadFile(path);
    EXPECT_EQ(content.size(),
              before + 150 + 1 +
                  torin_test::ExpectedRecord(torin_test::RecordKind::kEvent, "0:1").size());
    EXPECT_EQ(content.substr(before, 100), "[2017-01-12 09:05:07]\n" + std::string(77, 'a') + "\n");
}
#endif

}  // namespace
